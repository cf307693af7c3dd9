#include "scoring/net/InternetSession.h"

#include <gtest/gtest.h>

#include "scoring/net/testing/HostForms.h"
#include "testsupport/TestEnv.h"

namespace net {
namespace {

TEST(TemporaryUploadName, ReplacesTheExtensionOfTheLastSegmentOnly) {
  const struct {
    const char* target;
    const char* temporary;
  } cases[] = {
      {"abc.txt", "abc.C0DE.tmp"},
      {"abc", "abc.C0DE.tmp"},
      {"dir.old/abc", "dir.old/abc.C0DE.tmp"},
      {"scores/run.1.EDF", "scores/run.1.C0DE.tmp"},
      {"abc.tmp", "abc.C0DE.tmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(TemporaryUploadName(c.target, "C0DE"), c.temporary) << c.target;
}

// The path of a course's FTP address as the server gets it: written letters in UTF-8 (the bytes
// Python's cp1252 codec turns into UTF-8), escapes as the bytes they name.
TEST(FtpWirePath, WrittenLettersGoInUtf8AndEscapesAsTheyStand) {
  const std::string script = testenv::MakeTempDir("wire") + "/wire.py";
  ASSERT_TRUE(testenv::WriteFileBytes(script,
                                      "import sys\n"
                                      "with open(sys.argv[1], 'w') as result:\n"
                                      "    for arg in sys.argv[2:]:\n"
                                      "        raw = bytes.fromhex(arg)[1:]\n"
                                      "        out = b''\n"
                                      "        for i, part in enumerate(raw.split(b'%')):\n"
                                      "            if i: out += bytes.fromhex(part[:2].decode()); part = part[2:]\n"
                                      "            out += part.decode('cp1252').encode('utf-8')\n"
                                      "        result.write(out.hex() + '\\n')\n"));
  const std::vector<std::string> written = {
      "/\xDC" "bungen/AB200005031407D1S.TXT", "/Pr\xFC" "fung%20%E2%80%93%20Teil\x80/x", "/%C3%9C" "bungen/x",
      "/%DC" "bungen/x", "/plain/a.txt", "/\xE9t\xE9%2Fhiver/x"};
  const auto hex = [](const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) (out += kDigits[c >> 4]) += kDigits[c & 15];
    return out;
  };
  const std::string dir = testenv::MakeTempDir("wire-out");
  std::vector<std::string> args = {script, dir + "/out"};
  for (const std::string& w : written) args.push_back(hex(w));
  ASSERT_EQ(testenv::RunProgram("/usr/bin/python3", args, dir + "/log"), 0) << testenv::ReadFileBytes(dir + "/log");
  std::string got;
  for (const std::string& w : written) {
    std::string wire;
    ASSERT_TRUE(FtpWirePath(w, wire)) << w;
    got += hex(wire) + "\n";
  }
  EXPECT_EQ(got, testenv::ReadFileBytes(dir + "/out"));

  // A broken escape or a control character, written or escaped, never reaches a command.
  for (const char* bad : {"/a%G1", "/a%4", "/a%0Ab", "/a\x7F", "/a\tb", "/%7F"}) {
    std::string wire;
    EXPECT_FALSE(FtpWirePath(bad, wire)) << bad;
  }
}

TEST(ParseInternetUrl, TakesServicePortServerAndPath) {
  const struct {
    const char* url;
    const char* service;
    const char* server;
    const char* object;
    const char* rawObject;
    int port;
    const char* userName = "";
    const char* password = "";
  } cases[] = {
      {"ftp://files.example/scores/a.txt", "ftp", "files.example", "/scores/a.txt", "/scores/a.txt", 21},
      {"FTP://127.0.0.1:2121/a.txt", "ftp", "127.0.0.1", "/a.txt", "/a.txt", 2121},
      {"http://127.0.0.1", "http", "127.0.0.1", "/", "/", 80},
      {"https://host/x?y=1#frag", "https", "host", "/x?y=1", "/x?y=1", 443},
      // A login written into the address is the address's own.
      {"ftp://user:pw@host/my%20file.txt", "ftp", "host", "/my file.txt", "/my%20file.txt", 21, "user", "pw"},
      {"ftp://a%40b:p@ss@host/x", "ftp", "host", "/x", "/x", 21, "a@b", "p@ss"},
      {"ftp://only@host/x", "ftp", "host", "/x", "/x", 21, "only", ""},
      {"http://host/a b", "http", "host", "/a b", "/a%20b", 80},
      // An IPv6 literal: the server without its brackets, the port after them.
      {"ftp://u:p@[::1]:2121/up", "ftp", "::1", "/up", "/up", 2121, "u", "p"},
      {"ftp://[2001:db8::7]/a.txt", "ftp", "2001:db8::7", "/a.txt", "/a.txt", 21},
      {"http://[::ffff:127.0.0.1]:8080", "http", "::ffff:127.0.0.1", "/", "/", 8080},
      // Folders whose names hold "@" and "#", escaped.
      {"ftp://127.0.0.1:2121/team%40north/inbox", "ftp", "127.0.0.1", "/team@north/inbox", "/team%40north/inbox", 2121},
      {"ftp://127.0.0.1:2121/C%23/scores", "ftp", "127.0.0.1", "/C#/scores", "/C%23/scores", 2121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    CInternetUrl url;
    ASSERT_TRUE(ParseInternetUrl(c.url, url));
    EXPECT_EQ(url.service, c.service);
    EXPECT_EQ(url.server, c.server);
    EXPECT_EQ(url.object, c.object);
    EXPECT_EQ(url.rawObject, c.rawObject);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.userName, c.userName);
    EXPECT_EQ(url.password, c.password);
    EXPECT_EQ(url.hasFragment, std::string(c.url).find('#') != std::string::npos);
  }
}

// The addresses of a folder an author may write, read for the transfer and for the display
// alike: the display names the host and folder the transfer goes to, and an address the transfer
// refuses names no host and no login.
TEST(UrlForDisplay, NamesTheHostAndFolderTheTransferReads) {
  const struct {
    const char* url;
    const char* server;  // empty: the address cannot be read
    const char* object;
    const char* shown;
  } cases[] = {
      {"ftp://dept/learner:S3cretSlash@127.0.0.1:2121/up/S.TXT", "", "", "ftp://.../S.TXT"},
      {"ftp://dept\\learner:S3cretBack@127.0.0.1:2121/up/S.TXT", "", "", "ftp://.../S.TXT"},
      {"ftp://user?x:S3cretQ@127.0.0.1:2121/up/S.TXT", "", "", "ftp://.../S.TXT"},
      {"ftp://learner#2:S3cretHash@127.0.0.1:2121/up/S.TXT", "", "", "ftp://.../S.TXT"},
      {"ftp://127.0.0.1:2121/team@north/inbox/S.TXT", "", "", "ftp://.../S.TXT"},
      {"ftp://learner:S3cret@127.0.0.1:2121/team@north/inbox/S.TXT", "", "", "ftp://.../S.TXT"},
      {"ftp://learner:S3cret@127.0.0.1:2121/team%40north/inbox/S.TXT", "127.0.0.1", "/team@north/inbox/S.TXT",
       "ftp://127.0.0.1:2121/team%40north/inbox/S.TXT"},
      {"ftp://127.0.0.1:2121/C%23/scores/S.TXT", "127.0.0.1", "/C#/scores/S.TXT", "ftp://127.0.0.1:2121/C%23/scores/S.TXT"},
      {"ftp://learner:S3@cret@files.example/up/S.TXT", "files.example", "/up/S.TXT", "ftp://files.example/up/S.TXT"},
      {"ftp://plain:4711/up", "plain", "/up", "ftp://plain:4711/up"},
      {"ftp://plain:99999/up", "", "", "ftp://.../up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    CInternetUrl url;
    const bool read = ParseInternetUrl(c.url, url);
    EXPECT_EQ(read, *c.server != 0);
    if (read) {
      EXPECT_EQ(url.server, c.server);
      EXPECT_EQ(url.object, c.object);
    }
    const std::string shown = UrlForDisplay(c.url);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(shown.find("S3"), std::string::npos);
  }
}

// What may be shown or traced of an address: never the login written into it.
TEST(UrlForDisplay, LeavesTheLoginOut) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"ftp://learner:secret@host:21/in/", "ftp://host:21/in/"},
      {"ftp://a%40b:p@ss@host/x", "ftp://host/x"},
      {"ftp://user@host", "ftp://host"},
      // An "@" in a path: the address cannot be read, and what may be a login is not shown.
      {"ftp://host/dir/a@b.txt", "ftp://"},
      {"ftp://host/dir/a@b/c.txt", "ftp://.../c.txt"},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlForDisplay(c.url), c.shown) << c.url;
}

// A password an author wrote into the address as it stands, holding any character a URL
// reserves: the shown address starts at the host after the login's last "@"; one whose password
// ends the part naming the host cannot be read and shows its scheme and file name at most.
TEST(UrlForDisplay, LeavesOutPasswordsHoldingAnyReservedCharacter) {
  const std::string reserved = ":/?#[]@!$&'()*+,;=%";
  const struct {
    const char* before;  // scheme and user up to the password
    const char* after;   // the host and what follows it
  } addresses[] = {
      {"ftp://learner:", "@127.0.0.1:2121/in/score.txt"},
      {"ftp://learner:", "@127.0.0.1"},
      {"FTP://learner:", "@127.0.0.1/in/"},
      {"http://learner:", "@127.0.0.1:8080/in?x=1#top"},
  };
  for (const char c : reserved) {
    for (const std::string& password : {std::string("Se") + c + "cret9", std::string(1, c) + "cret9" + c,
                                        std::string("Se") + c + c + "cret9"}) {
      for (const auto& a : addresses) {
        const std::string url = a.before + password + a.after;
        const std::string scheme = std::string(a.before).substr(0, std::string(a.before).find("://") + 3);
        const std::string shown = UrlForDisplay(url);
        // A "/", "?" or "#" in the password ends the part that names the host before its "@".
        if (testing_hosts::LoginEndsTheHostPart(password))
          EXPECT_EQ(shown, testing_hosts::ShownUnread(scheme, url, '/')) << url;
        else
          EXPECT_EQ(shown, scheme + std::string(a.after).substr(1)) << url;
        EXPECT_EQ(shown.find("cret9"), std::string::npos) << url;
        EXPECT_EQ(shown.find("learner"), std::string::npos) << url;
      }
    }
  }
}

// A login written before a host of any form (an IPv6 literal, a name in any script, an
// underscore, a port, no host at all), with or without a path: the shown address is what
// Python's urllib.parse makes of it with everything up to the authority's last "@" left out.
TEST(UrlForDisplay, LeavesTheLoginOutWhateverTheHostIs) {
  std::vector<std::string> urls;
  for (const std::string& login : testing_hosts::Logins())
    for (const testing_hosts::HostForm& form : testing_hosts::HostForms())
      // urllib ends the authority at a "/" or "#" of the user; those logins are the next test's.
      if (login.find_first_of("/?#") == std::string::npos)
      for (const char* scheme : {"ftp://", "http://"})
        for (const char* rest : {"/up/score.txt", "", "/", "?x=1#top"}) urls.push_back(scheme + login + "@" + form.host + rest);
  const std::string dir = testenv::MakeTempDir("urls");
  std::string listed;
  for (const std::string& url : urls) listed += url + "\n";
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/urls.txt", listed));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/shown.py",
                                      "import sys\n"
                                      "from urllib.parse import urlsplit, urlunsplit\n"
                                      "out = open(sys.argv[2], 'w', encoding='utf-8', newline='\\n')\n"
                                      "for url in open(sys.argv[1], encoding='utf-8').read().splitlines():\n"
                                      "    u = urlsplit(url)\n"
                                      "    host = u.netloc.rpartition('@')[2]\n"
                                      "    out.write(urlunsplit((u.scheme, host, u.path, u.query, u.fragment)) + '\\n')\n"));
  const std::string log = dir + "/log.txt";
  ASSERT_EQ(testenv::RunProgram("/usr/bin/python3", {dir + "/shown.py", dir + "/urls.txt", dir + "/shown.txt"}, log), 0)
      << testenv::ReadFileBytes(log);
  std::vector<std::string> expected;
  std::string text = testenv::ReadFileBytes(dir + "/shown.txt");
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    expected.push_back(text.substr(start, end - start));
  ASSERT_EQ(expected.size(), urls.size());
  for (size_t i = 0; i < urls.size(); ++i) {
    const std::string shown = UrlForDisplay(urls[i]);
    EXPECT_EQ(shown, expected[i]) << urls[i];
    EXPECT_EQ(shown.find("cret9"), std::string::npos) << urls[i];
    EXPECT_EQ(shown.find("learner"), std::string::npos) << urls[i];
  }
}

// Every login before every host form, however the address begins (a scheme, backslashes for its
// slashes, none at all): the shown address is the address put together without the login and its
// "@", the way the test wrote it; a login with a "/" or "#" leaves the address unread.
TEST(UrlForDisplay, LeavesTheLoginOutWhateverTheAddressForm) {
  for (const testing_hosts::AddressForm& address : testing_hosts::AddressForms()) {
    const std::string sep(1, address.separator);
    for (const std::string& login : testing_hosts::Logins()) {
      for (const testing_hosts::HostForm& form : testing_hosts::HostForms()) {
        for (const std::string& rest : {sep + "up" + sep + "score.txt", std::string(), sep, std::string("?x=1#top")}) {
          const std::string url = address.scheme + login + "@" + form.host + rest;
          SCOPED_TRACE(url);
          const std::string shown = UrlForDisplay(url);
          if (testing_hosts::LoginEndsTheHostPart(login))
            EXPECT_EQ(shown, testing_hosts::ShownUnread(address.scheme, url, address.separator));
          else
            EXPECT_EQ(shown, address.scheme + form.host + rest);
          EXPECT_EQ(shown.find("cret9"), std::string::npos);
          EXPECT_EQ(shown.find("learner"), std::string::npos);
        }
      }
    }
  }
}

// A login written without its "@" cannot be told from a host: the address shows its scheme and
// file name only. An address whose part before the path is a host and port shows as it is.
TEST(UrlForDisplay, AnAddressThatCannotBeReadShowsItsSchemeAndFileNameOnly) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"ftp://learner:S3cret9/up/score.txt", "ftp://.../score.txt"},
      {"ftp:\\\\learner:S3cret9\\up", "ftp:\\\\.../up"},
      {"learner:S3cret9/up", ".../up"},
      {"ftp://learner:S3cret9", "ftp://"},
      {"ftp://[::1:S3cret9/up", "ftp://.../up"},
      {"ftp://[::1]:2121/up", "ftp://[::1]:2121/up"},
      {"ftp://127.0.0.1:2121/up", "ftp://127.0.0.1:2121/up"},
      {"ftp://files.example/in/", "ftp://files.example/in/"},
      // A port is 1 to 65535, written in at most five digits.
      {"ftp://plain:4711/up", "ftp://plain:4711/up"},
      {"ftp://plain:65535/up", "ftp://plain:65535/up"},
      {"ftp://plain:65536/up", "ftp://.../up"},
      {"ftp://plain:0/up", "ftp://.../up"},
      {"ftp://plain:004711/up", "ftp://.../up"},
      {"ftp://plain:99999999999999999999/up", "ftp://.../up"},
      {"ftp://[::1]:0/up", "ftp://.../up"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlForDisplay(c.url), c.shown) << c.url;
}

TEST(ParseInternetUrl, RefusesWhatItCannotRead) {
  const char* const cases[] = {
      "",
      "files.example/a.txt",
      "://host/a",
      "mailto://host/a",
      "ftp:///a.txt",
      "ftp://host:0/a",
      "ftp://host:65536/a",
      "ftp://host:21x/a",
      "ftp://ho st/a",
      "ftp://host/a%0D%0ADELE%20b",
      "ftp://host/a\nb",
      "ftp://host/broken%2",
      "ftp://host/broken%zz",
      "ftp://[::1/a",
      "ftp://[]/a",
      "ftp://[::1]x/a",
      "ftp://[::1]:/a",
      "ftp://[::g]/a",
      "ftp://[fe80::1%25eth0]/a",
      // An "@" after the part that names the host.
      "ftp://dept/learner:S3cretSlash@127.0.0.1:2121/up",
      "ftp://dept\\learner:S3cretBack@127.0.0.1:2121/up",
      "ftp://user?x:S3cretQ@127.0.0.1:2121/up",
      "ftp://learner#2:S3cretHash@127.0.0.1/up",
      "ftp://127.0.0.1:2121/team@north/inbox",
      "http://dept/learner:S3cretHttp@127.0.0.1/up",
      // A path written with backslashes.
      "ftp://127.0.0.1\\up",
  };
  for (const char* text : cases) {
    CInternetUrl url;
    EXPECT_FALSE(ParseInternetUrl(text, url)) << text;
  }
}

TEST(ServerForUrl, PutsAnIPv6LiteralBackInItsBrackets) {
  EXPECT_EQ(ServerForUrl("::1"), "[::1]");
  EXPECT_EQ(ServerForUrl("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ServerForUrl("files.example"), "files.example");
}

TEST(EscapeUrlPath, EscapesAllButUnreservedBytesAndSlashes) {
  EXPECT_EQ(EscapeUrlPath("dir/a b%.txt"), "dir/a%20b%25.txt");
  EXPECT_EQ(EscapeUrlPath("\xE9t\xE9~_-"), "%E9t%E9~_-");
}

TEST(SharedInternetSession, IsMadeOnceAndClosedByItsLastUser) {
  ASSERT_EQ(SharedInternetSessionUsers(), 0);
  CInternetSession* first = AcquireSharedInternetSession("Corvane", "");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsOpen());
  // A later user takes the session as it is, proxy and all.
  CInternetSession* second = AcquireSharedInternetSession("Other", "proxy.example:8080");
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->Proxy(), "");
  EXPECT_EQ(SharedInternetSessionUsers(), 2);
  ReleaseSharedInternetSession();
  EXPECT_EQ(SharedInternetSessionUsers(), 1);
  ReleaseSharedInternetSession();
  EXPECT_EQ(SharedInternetSessionUsers(), 0);
  // Releasing once too often changes nothing.
  ReleaseSharedInternetSession();
  EXPECT_EQ(SharedInternetSessionUsers(), 0);
  CInternetSession* fresh = AcquireSharedInternetSession("Corvane", "proxy.example:8080");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Proxy(), "proxy.example:8080");
  ReleaseSharedInternetSession();
}

// A byte above 127 is escaped and the service name is found in any ASCII letter case, whatever
// the user's locale calls a letter.
TEST(InternetSessionTest, UrlsAreTheSameUnderATurkishLocale) {
  const testenv::TurkishLocale turkish;
  if (!turkish.Active()) CORVANE_SKIP_UNLESS_CI(turkish.Why());
  EXPECT_EQ(EscapeUrlPath("/d\xE7r/Bilgi \xFD.txt"), "/d%E7r/Bilgi%20%FD.txt");
  CInternetUrl url;
  ASSERT_TRUE(ParseInternetUrl("HTTP://127.0.0.1/x", url));
  EXPECT_EQ(url.port, 80);
}

}  // namespace
}  // namespace net
