#include "scoring/net/InternetTransfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "scoring/net/testing/LoopbackServer.h"
#include "scoring/net/testing/TransferTesting.h"
#include "scoring/net/testing/VsftpdServer.h"
#include "testsupport/TestEnv.h"

namespace net {
namespace {

using testing::CCompletionProbe;
using testing::PatternBytes;
using testing::WaitUntil;

// One FTP server for the whole suite; each test uses file names of its own.
class FtpTransfer : public testing::CServerSuite {
 protected:
  static std::string Url(const std::string& path) { return Servers().FtpUrl(path); }
  // The server's command lines for one user, in order.
  static std::vector<std::string> CommandsOf(const std::string& user) {
    std::vector<std::string> lines;
    std::istringstream in(testenv::ReadFileBytes(Servers().log));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(user + " ", 0) == 0) lines.push_back(line.substr(user.size() + 1));
    return lines;
  }

  // How many temporary upload files for targets named stem.* a folder of the server holds.
  static int TemporaryFilesIn(const std::string& folder, const std::string& stem) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(stem + ".", 0) == 0 && name.ends_with(".tmp")) ++count;
    }
    return count;
  }

  // Sets the engine up for the user with the probe as its receiver and starts it.
  int Begin(CInternetTransfer& engine, int download, const std::string& local, const std::string& remote,
            const std::string& user, CCompletionProbe& probe) {
    engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, user.empty() ? "" : "secret",
                 user);
    engine.SetDirection(download);
    return engine.Start(Url(remote));
  }
  // Runs one transfer to its end: the result its completion carried (-2 when it did not start).
  intptr_t Run(CInternetTransfer& engine, int download, const std::string& local, const std::string& remote,
               const std::string& user) {
    CCompletionProbe probe;
    if (Begin(engine, download, local, remote, user, probe) != CInternetTransfer::kStarted) return -2;
    const intptr_t result = probe.WaitResult();
    engine.Join();
    EXPECT_EQ(probe.Count(), 1u);
    EXPECT_EQ(engine.GetState(), CInternetTransfer::kEnded);
    return result;
  }

  // Starts an upload that the server never answers, and waits until its STOR has gone out.
  void BeginStalled(CInternetTransfer& engine, const std::string& name, CCompletionProbe& probe) {
    const std::string local = m_local + "/" + name;
    ASSERT_TRUE(testenv::WriteFileBytes(local, PatternBytes(1000)));
    ASSERT_EQ(Begin(engine, 0, local, name, "stall", probe), CInternetTransfer::kStarted);
    ASSERT_TRUE(WaitUntil([&] { return engine.GetState() >= CInternetTransfer::kOpening; }));
  }

  CInternetSession m_session{"Corvane", ""};
};

TEST_F(FtpTransfer, UploadGoesUnderTheTemporaryNameThenTakesTheTargetsPlace) {
  const std::string bytes = PatternBytes(300000);
  const std::string local = m_local + "/score.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, bytes));
  CInternetTransfer engine;
  CCompletionProbe probe;
  ASSERT_EQ(Begin(engine, 0, local, "upload.txt", "learner", probe), CInternetTransfer::kStarted);

  EXPECT_EQ(probe.WaitResult(), 0) << engine.GetFailureText();
  engine.Join();
  EXPECT_EQ(probe.Count(), 1u);
  EXPECT_EQ(probe.FirstMessage(), 0x464u);
  EXPECT_EQ(engine.GetState(), CInternetTransfer::kEnded);
  EXPECT_EQ(engine.GetBytesDone(), 300000);
  EXPECT_EQ(engine.GetTotalBytes(), 300000);
  EXPECT_TRUE(testenv::ReadFileBytes(Remote("upload.txt")) == bytes) << "content differs";
  EXPECT_EQ(TemporaryFilesIn(Servers().root, "upload"), 0);

  // The temporary name is looked up before it is written, the target before it is taken.
  const std::vector<std::string> wanted = {"SIZE upload.*.tmp", "STOR upload.*.tmp", "SIZE upload.txt",
                                           "RNFR upload.*.tmp", "RNTO upload.txt"};
  std::vector<std::string> seen;
  for (const std::string& line : CommandsOf("learner"))
    if (line.find("upload.") != std::string::npos) seen.push_back(testing::WithoutTemporaryCodes(line));
  EXPECT_EQ(seen, wanted);
}

// A file already under the target's name is another learner's: the upload leaves it as it was,
// fails and says why, and takes its own temporary file away again. With a source of other names
// the file goes under the first one that is free.
TEST_F(FtpTransfer, AnUploadNeverReplacesAFileItDidNotWrite) {
  const std::string local = m_local + "/mine.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "my score"));
  std::filesystem::create_directories(Remote("class"));
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("class/taken.txt"), "the other learner's score"));
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 0, local, "class/taken.txt", "learner"), 1);
  EXPECT_EQ(engine.GetFailureText(), "class/taken.txt is already on the server, and an upload never replaces a file.");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("class/taken.txt")), "the other learner's score");
  EXPECT_EQ(TemporaryFilesIn(Remote("class"), "taken"), 0);

  ASSERT_TRUE(testenv::WriteFileBytes(Remote("class/second.txt"), "a third learner's score"));
  std::vector<std::string> offered = {"second.txt", "third.txt"};
  size_t asked = 0;
  CInternetTransfer renamed;
  renamed.SetOtherName([&] { return offered.at(asked++); });
  EXPECT_EQ(Run(renamed, 0, local, "class/taken.txt", "learner"), 0) << renamed.GetFailureText();
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(renamed.GetStoredPath(), "class/third.txt");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("class/taken.txt")), "the other learner's score");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("class/second.txt")), "a third learner's score");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("class/third.txt")), "my score");
  EXPECT_EQ(TemporaryFilesIn(Remote("class"), "taken"), 0);
}

// A server without SIZE is asked with MDTM, and a taken name is kept all the same; a server that
// answers neither cannot say whether a name is taken, and gets no file at all.
TEST_F(FtpTransfer, AServerWithoutSizeIsAskedWithMdtmAndOneWithNeitherGetsNothing) {
  const std::string local = m_local + "/lookup.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "my score"));
  std::filesystem::create_directories(Remote("lookups"));
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("lookups/held.txt"), "the other learner's score"));
  CInternetTransfer mdtm;
  EXPECT_EQ(Run(mdtm, 0, local, "lookups/held.txt", "nosize"), 1);
  EXPECT_EQ(mdtm.GetFailureText(), "lookups/held.txt is already on the server, and an upload never replaces a file.");
  CInternetTransfer free;
  EXPECT_EQ(Run(free, 0, local, "lookups/free.txt", "nosize"), 0) << free.GetFailureText();
  EXPECT_EQ(testenv::ReadFileBytes(Remote("lookups/free.txt")), "my score");

  CInternetTransfer neither;
  EXPECT_EQ(Run(neither, 0, local, "lookups/other.txt", "nolookup"), 1);
  EXPECT_EQ(neither.GetFailureText(),
            "The server cannot tell whether a file is already there: the upload, which never replaces one, was not "
            "made.");
  EXPECT_FALSE(std::filesystem::exists(Remote("lookups/other.txt")));
  for (const std::string& line : CommandsOf("nolookup")) EXPECT_NE(line.rfind("STOR ", 0), 0u) << line;
  EXPECT_EQ(testenv::ReadFileBytes(Remote("lookups/held.txt")), "the other learner's score");
  EXPECT_EQ(TemporaryFilesIn(Remote("lookups"), "held"), 0);
  EXPECT_EQ(TemporaryFilesIn(Remote("lookups"), "free"), 0);
  EXPECT_EQ(TemporaryFilesIn(Remote("lookups"), "other"), 0);
}

// Two learners upload under one name at the same time: each writes a temporary file of its own,
// the first to end takes the name, and the other's upload leaves that file alone.
TEST_F(FtpTransfer, TwoUploadsToOneNameAtOnceKeepTheirBytesApart) {
  const std::string first = PatternBytes(48000);
  const std::string second = std::string(120000, 'b');
  ASSERT_TRUE(testenv::WriteFileBytes(m_local + "/first.txt", first));
  ASSERT_TRUE(testenv::WriteFileBytes(m_local + "/second.txt", second));
  CInternetTransfer a;
  CInternetTransfer b;
  CCompletionProbe probeA;
  CCompletionProbe probeB;
  ASSERT_EQ(Begin(a, 0, m_local + "/first.txt", "together.txt", "slow", probeA), CInternetTransfer::kStarted);
  ASSERT_EQ(Begin(b, 0, m_local + "/second.txt", "together.txt", "slow", probeB), CInternetTransfer::kStarted);
  EXPECT_EQ(probeA.WaitResult(), 0) << a.GetFailureText();
  EXPECT_EQ(probeB.WaitResult(), 1);
  a.Join();
  b.Join();
  EXPECT_TRUE(testenv::ReadFileBytes(Remote("together.txt")) == first) << "the first upload's bytes differ";
  EXPECT_EQ(b.GetFailureText(), "together.txt is already on the server, and an upload never replaces a file.");
  EXPECT_EQ(TemporaryFilesIn(Servers().root, "together"), 0);
}

// A folder written with accents in the course (Windows-1252 bytes) is the folder the server names
// in UTF-8; escapes name the bytes of the wire as they stand.
TEST_F(FtpTransfer, AnAccentedFolderReceivesItsUploadInUtf8) {
  const struct {
    const char* folder;   // as the course writes it
    const char* onDisk;   // as the server names it
  } cases[] = {
      {"\xDC" "bungen", "\xC3\x9C" "bungen"},
      {"Pr\xFC" "fung %E2%80%93 Teil\x80" "2", "Pr\xC3\xBC" "fung \xE2\x80\x93 Teil\xE2\x82\xAC" "2"},
      {"%C3%9C" "bungen", "\xC3\x9C" "bungen"},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directories(Remote(c.onDisk));
    const std::string name = "accent" + std::to_string(run++) + ".txt";
    const std::string local = m_local + "/" + name;
    ASSERT_TRUE(testenv::WriteFileBytes(local, "into the accented folder"));
    CInternetTransfer engine;
    EXPECT_EQ(Run(engine, 0, local, std::string(c.folder) + "/" + name, "learner"), 0) << engine.GetFailureText();
    EXPECT_EQ(testenv::ReadFileBytes(Remote(std::string(c.onDisk) + "/" + name)), "into the accented folder");
  }
}

// A user name and password with accents (course texts, Windows-1252 bytes) log in to a server
// that keeps them in UTF-8, as the folder does: given apart, or written into the address, as they
// stand or escaped in UTF-8. Escapes are the bytes of the wire: a password escaped in Latin-1 is
// not the server's.
TEST_F(FtpTransfer, AnAccentedLoginLogsInInUtf8) {
  const std::string url = Url("");
  const std::string hostAndPort = url.substr(6, url.size() - 7);
  const struct {
    const char* what;
    std::string user;      // given apart, as the course's settings or the dialog's field give it
    std::string password;
    std::string login;     // written into the address before its "@"
    const char* logged;    // the user as the server's log names it, in UTF-8
    bool arrives;
  } cases[] = {
      {"the password apart", "umlaut", "Gr\xFC\xDF" "e", "", "umlaut", true},
      {"user and password apart", "J\xFC" "rgen", "Gr\xFC\xDF" "e", "", "J\xC3\xBC" "rgen", true},
      {"in the address as written", "", "", "J\xFC" "rgen:Gr\xFC\xDF" "e", "J\xC3\xBC" "rgen", true},
      {"in the address escaped in UTF-8", "", "", "J%C3%BC" "rgen:Gr%C3%BC%C3%9F" "e", "J\xC3\xBC" "rgen", true},
      {"a password escaped in Latin-1", "", "", "umlaut:Gr%FC%DF" "e", "umlaut", false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "login" + std::to_string(run++) + ".txt";
    const std::string local = m_local + "/" + name;
    ASSERT_TRUE(testenv::WriteFileBytes(local, "an accented login"));
    CInternetTransfer engine;
    CCompletionProbe probe;
    engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, c.password, c.user);
    engine.SetDirection(0);
    const std::string address = "ftp://" + (c.login.empty() ? "" : c.login + "@") + hostAndPort + "/" + name;
    ASSERT_EQ(engine.Start(address), CInternetTransfer::kStarted);
    EXPECT_EQ(probe.WaitResult(), c.arrives ? 0 : 1) << engine.GetFailureText();
    engine.Join();
    if (c.arrives) {
      EXPECT_EQ(testenv::ReadFileBytes(Remote(name)), "an accented login");
      const std::vector<std::string> commands = CommandsOf(c.logged);
      EXPECT_NE(std::find(commands.begin(), commands.end(), "RNTO " + name), commands.end());
    } else {
      EXPECT_FALSE(std::filesystem::exists(Remote(name)));
      // The server refused the login; the learner's words never hold the password.
      EXPECT_NE(engine.GetFailureText().find("530"), std::string::npos) << engine.GetFailureText();
      EXPECT_EQ(engine.GetFailureText().find("Gr"), std::string::npos) << engine.GetFailureText();
    }
  }
}

// A line end in a login given apart would end its USER or PASS command and send the rest as a
// command of its own: such a login is refused before anything reaches the server.
TEST_F(FtpTransfer, ALoginHoldingALineEndSendsNothing) {
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("victim.txt"), "another learner's score"));
  const std::string local = m_local + "/injected.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "x"));
  const std::string before = testenv::ReadFileBytes(Servers().log);
  for (const auto& [user, password] : {std::pair<std::string, std::string>{"learner", "secret\r\nDELE victim.txt"},
                                       {"learner\r\nDELE victim.txt", "secret"},
                                       {"learner", "secret\nDELE victim.txt"}}) {
    CInternetTransfer engine;
    CCompletionProbe probe;
    engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, password, user);
    engine.SetDirection(0);
    EXPECT_EQ(engine.Start(Url("injected.txt")), CInternetTransfer::kBadUrl);
    engine.Join();
  }
  EXPECT_EQ(testenv::ReadFileBytes(Remote("victim.txt")), "another learner's score");
  EXPECT_EQ(testenv::ReadFileBytes(Servers().log), before);
}

TEST_F(FtpTransfer, DownloadCopiesTheFileAndLearnsItsSize) {
  const std::string bytes = PatternBytes(70000);
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("lesson.bin"), bytes));
  const std::string local = m_local + "/lesson.bin";
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 1, local, "lesson.bin", "learner"), 0) << engine.GetFailureText();
  EXPECT_EQ(engine.GetTotalBytes(), 70000);
  EXPECT_EQ(engine.GetBytesDone(), 70000);
  EXPECT_TRUE(testenv::ReadFileBytes(local) == bytes) << "content differs";
}

TEST_F(FtpTransfer, WithoutUserNameTheAnonymousLoginIsUsed) {
  const std::string local = m_local + "/anon.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "anonymous upload"));
  CInternetTransfer engine;
  EXPECT_EQ(engine.GetUserName(), "anonymous");
  EXPECT_EQ(Run(engine, 0, local, "anon.txt", ""), 0) << engine.GetFailureText();
  EXPECT_EQ(testenv::ReadFileBytes(Remote("anon.txt")), "anonymous upload");
  const std::vector<std::string> commands = CommandsOf("anonymous");
  EXPECT_NE(std::find(commands.begin(), commands.end(), "RNTO anon.txt"), commands.end());
}

// A user name and password written into the address log in, as any FTP client reads such an
// address (the separate fields are empty here).
TEST_F(FtpTransfer, CredentialsInTheAddressLogIn) {
  const std::string local = m_local + "/inline.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "inline login"));
  const std::string url = Servers().FtpUrl("inline.txt", "ftp://learner:secret@");
  CInternetTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, "", "");
  engine.SetDirection(0);
  ASSERT_EQ(engine.Start(url), CInternetTransfer::kStarted);
  EXPECT_EQ(probe.WaitResult(), 0) << engine.GetFailureText();
  engine.Join();
  EXPECT_EQ(testenv::ReadFileBytes(Remote("inline.txt")), "inline login");
  const std::vector<std::string> commands = CommandsOf("learner");
  EXPECT_NE(std::find(commands.begin(), commands.end(), "RNTO inline.txt"), commands.end());
}

// An address whose host is an IPv6 literal, with the login written into it: the upload reaches a
// pyftpdlib server listening on ::1 alone and arrives under the target's name.
TEST_F(FtpTransfer, UploadToAnIPv6LiteralArrives) {
  const std::string root = testenv::MakeTempDir("server-root-v6");
  const std::string logs = testenv::MakeTempDir("server-logs-v6");
  testing::CLoopbackServer server;
  if (!server.Start("ftp_server.py", {root, logs + "/commands.log", "::1"}, logs + "/ftp.stderr"))
    CORVANE_SKIP_UNLESS_CI("no FTP server on ::1 (no IPv6 loopback): " + testenv::ReadFileBytes(logs + "/ftp.stderr"));
  const std::string local = m_local + "/v6.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "over IPv6"));
  CInternetTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, "", "");
  engine.SetDirection(0);
  ASSERT_EQ(engine.Start("ftp://learner:secret@[::1]:" + std::to_string(server.Port()) + "/v6.txt"),
            CInternetTransfer::kStarted);
  EXPECT_EQ(probe.WaitResult(), 0) << engine.GetFailureText();
  engine.Join();
  EXPECT_EQ(testenv::ReadFileBytes(root + "/v6.txt"), "over IPv6");
}

// The same upload against vsftpd: the file arrives byte for byte under the target's name and no
// temporary file stays behind; an older file under that name stays as it was, and the upload
// takes the other name it is given.
TEST_F(FtpTransfer, UploadToVsftpdArrivesWholeUnderTheTargetsName) {
  testing::CVsftpdServer vsftpd;
  if (vsftpd.Port() == 0) CORVANE_SKIP_UNLESS_CI(vsftpd.WhyNot());
  const std::string bytes = PatternBytes(200000);
  const std::string local = m_local + "/AB200005031407D1S.EDF";
  ASSERT_TRUE(testenv::WriteFileBytes(local, bytes));
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older file under the name" : "a free name");
    const std::string target = older ? "AB200005031407D1T.EDF" : "AB200005031407D1S.EDF";
    if (older) {
      ASSERT_TRUE(testenv::WriteFileBytes(vsftpd.UploadFolder() + "/" + target, "an older score"));
    }
    CInternetTransfer engine;
    engine.SetOtherName([] { return std::string("AB200005031407D1U.EDF"); });
    CCompletionProbe probe;
    engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, "", "");
    engine.SetDirection(0);
    ASSERT_EQ(engine.Start(vsftpd.Url(target)), CInternetTransfer::kStarted);
    EXPECT_EQ(probe.WaitResult(), 0) << engine.GetFailureText() << testenv::ReadFileBytes(vsftpd.Log());
    engine.Join();
    const std::string stored = older ? "AB200005031407D1U.EDF" : target;
    EXPECT_EQ(engine.GetStoredPath(), "in/" + stored);
    EXPECT_TRUE(testenv::ReadFileBytes(vsftpd.UploadFolder() + "/" + stored) == bytes);
    if (older) {
      EXPECT_EQ(testenv::ReadFileBytes(vsftpd.UploadFolder() + "/" + target), "an older score");
    }
    EXPECT_EQ(TemporaryFilesIn(vsftpd.UploadFolder(), "AB200005031407D1S"), 0);
    EXPECT_EQ(TemporaryFilesIn(vsftpd.UploadFolder(), "AB200005031407D1T"), 0);
  }
  const std::string log = testenv::ReadFileBytes(vsftpd.Log());
  EXPECT_NE(log.find("OK RENAME"), std::string::npos) << log;
}

// A local user of vsftpd whose password has accents: the server checks it with the system's PAM
// against a shadow entry that openssl made from the password's UTF-8 bytes. The test runs itself
// again in a mount namespace of its own (unshare), where user databases holding that user stand
// in for the system's, which are never touched.
constexpr const char* kPrivateUsersDir = "CORVANE_PRIVATE_USERS_DIR";

TEST(VsftpdLogin, AnAccentedPasswordOfALocalUserLogsIn) {
  const std::string utf8Password = "Gr\xC3\xBC\xC3\x9F" "e";
  const char* inner = std::getenv(kPrivateUsersDir);
  if (!inner) {
    if (::geteuid() != 0 || !std::filesystem::exists("/usr/bin/unshare") || !std::filesystem::exists("/usr/bin/openssl") ||
        !std::filesystem::exists(testing::CVsftpdServer::kProgram))
      CORVANE_SKIP_UNLESS_CI("a local user of a private vsftpd needs root, unshare, openssl and vsftpd");
    const std::string dir = testenv::MakeTempDir("private-users");
    ASSERT_EQ(testenv::RunProgram("/usr/bin/openssl", {"passwd", "-6", utf8Password}, dir + "/hash.txt"), 0);
    std::string hash = testenv::ReadFileBytes(dir + "/hash.txt");
    hash.erase(hash.find_last_not_of("\r\n") + 1);
    ASSERT_EQ(hash.rfind("$6$", 0), 0u) << hash;
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/passwd", "root:x:0:0:root:/root:/bin/bash\n"
                                                         "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
                                                         "umlaut:x:4242:4242::/:/bin/bash\n"));
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/group", "root:x:0:\nnogroup:x:65534:\numlaut:x:4242:\n"));
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/shadow", "root:*:19000:0:99999:7:::\numlaut:" + hash + ":19000:0:99999:7:::\n"));
    ::chmod((dir + "/shadow").c_str(), 0600);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = dir + "/output.txt";
    const int status = testenv::RunProgram(
        "/usr/bin/unshare",
        {"-m", "/bin/sh", "-c",
         "mount --bind \"$1\"/passwd /etc/passwd && mount --bind \"$1\"/group /etc/group && "
         "mount --bind \"$1\"/shadow /etc/shadow && shift && exec \"$@\"",
         "sh", dir, self, std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        log, {std::string(kPrivateUsersDir) + "=" + dir});
    const std::string output = testenv::ReadFileBytes(log);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return;
  }

  CInternetSession session{"Corvane", ""};
  testing::CVsftpdServer vsftpd("umlaut");
  ASSERT_NE(vsftpd.Port(), 0) << vsftpd.WhyNot();
  const struct {
    const char* what;
    std::string user;  // given apart, as the course's settings give it
    std::string password;
    std::string login;  // written into the address
    bool arrives;
  } cases[] = {
      {"the password apart, a course text", "umlaut", "Gr\xFC\xDF" "e", "", true},
      {"the password in the address as written", "", "", "umlaut:Gr\xFC\xDF" "e", true},
      // The Windows-1252 bytes themselves are not the user's password.
      {"the password's Windows-1252 bytes", "", "", "umlaut:Gr%FC%DF" "e", false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "vsftpd-login" + std::to_string(run++) + ".txt";
    const std::string local = testenv::MakeTempDir("vsftpd-local") + "/" + name;
    ASSERT_TRUE(testenv::WriteFileBytes(local, "a local user's upload"));
    CInternetTransfer engine;
    CCompletionProbe probe;
    engine.Setup(probe.Receiver(), local, &session, CInternetTransfer::kDefaultMessage, c.password, c.user);
    engine.SetDirection(0);
    std::string url = vsftpd.Url(name);
    if (!c.login.empty()) url.insert(6, c.login + "@");
    ASSERT_EQ(engine.Start(url), CInternetTransfer::kStarted);
    EXPECT_EQ(probe.WaitResult(), c.arrives ? 0 : 1) << engine.GetFailureText() << testenv::ReadFileBytes(vsftpd.Log());
    engine.Join();
    EXPECT_EQ(testenv::ReadFileBytes(vsftpd.UploadFolder() + "/" + name), c.arrives ? "a local user's upload" : "");
  }
  const std::string log = testenv::ReadFileBytes(vsftpd.Log());
  EXPECT_NE(log.find("[umlaut] OK LOGIN"), std::string::npos) << log;
  EXPECT_NE(log.find("[umlaut] FAIL LOGIN"), std::string::npos) << log;
}

TEST_F(FtpTransfer, UploadIntoAFolderWithAPeriodKeepsTheFolderName) {
  std::filesystem::create_directories(Remote("dir.old"));
  const std::string local = m_local + "/abc";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "in a folder"));
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 0, local, "dir.old/abc", "learner"), 0) << engine.GetFailureText();
  EXPECT_EQ(testenv::ReadFileBytes(Remote("dir.old/abc")), "in a folder");
  const std::vector<std::string> commands = CommandsOf("learner");
  std::vector<std::string> codeless;
  for (const std::string& line : commands) codeless.push_back(testing::WithoutTemporaryCodes(line));
  EXPECT_NE(std::find(codeless.begin(), codeless.end(), "STOR dir.old/abc.*.tmp"), codeless.end());
  EXPECT_FALSE(std::filesystem::exists(Remote("dir.tmp")));
}

TEST_F(FtpTransfer, AbortedUploadLeavesTheTemporaryFileAndTheTargetAlone) {
  const std::string local = m_local + "/big.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, PatternBytes(4000000)));
  ASSERT_TRUE(testenv::WriteFileBytes(Remote("kept.txt"), "the old target"));
  CInternetTransfer engine;
  CCompletionProbe probe;
  ASSERT_EQ(Begin(engine, 0, local, "kept.txt", "slow", probe), CInternetTransfer::kStarted);
  ASSERT_TRUE(WaitUntil([&] { return engine.GetBytesDone() > 0; }));
  engine.Abort();
  EXPECT_EQ(probe.WaitResult(), 1);
  engine.Join();
  EXPECT_EQ(engine.GetState(), CInternetTransfer::kEnded);
  EXPECT_LT(engine.GetBytesDone(), 4000000);
  EXPECT_EQ(engine.GetFailureText(), "The transfer was cancelled.");
  EXPECT_EQ(testenv::ReadFileBytes(Remote("kept.txt")), "the old target");
  // The server may still be storing what reached it; the temporary file is there all the same.
  EXPECT_TRUE(WaitUntil([] { return TemporaryFilesIn(Servers().root, "kept") == 1; }));
  for (const std::string& line : CommandsOf("slow")) {
    if (line.find("kept.") != std::string::npos) {
      EXPECT_EQ(line.find("RNFR"), std::string::npos) << line;
    }
  }
}

TEST_F(FtpTransfer, RefusedRenameFailsTheUploadAndSaysSo) {
  const std::string local = m_local + "/refused.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "never renamed"));
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 0, local, "refused.txt", "refuse"), 1);
  EXPECT_EQ(testing::WithoutTemporaryCodes(engine.GetFailureText()),
            "The server refused to rename refused.*.tmp to refused.txt.");
  EXPECT_EQ(TemporaryFilesIn(Servers().root, "refused"), 1);
  EXPECT_FALSE(std::filesystem::exists(Remote("refused.txt")));
}

// An "@" in the path (what a login holding a "/" leaves there) makes the address unreadable: it is
// refused before anything reaches the server. A folder whose name holds an "@" is written "%40",
// and a refused rename names its paths as the server has them.
TEST_F(FtpTransfer, APathHoldingAnAtIsRefusedAndAnEscapedOneNamedAsItIs) {
  const std::string local = m_local + "/held.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "never renamed"));
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 0, local, "learner:S3cret9@held.txt", "refuse"), -2);
  EXPECT_FALSE(std::filesystem::exists(Remote("learner:S3cret9@held.tmp")));
  for (const std::string& line : CommandsOf("refuse")) EXPECT_EQ(line.find("held"), std::string::npos) << line;

  std::filesystem::create_directories(Remote("team@north"));
  EXPECT_EQ(Run(engine, 0, local, "team%40north/held.txt", "refuse"), 1);
  EXPECT_EQ(testing::WithoutTemporaryCodes(engine.GetFailureText()),
            "The server refused to rename team@north/held.*.tmp to team@north/held.txt.");
  EXPECT_EQ(TemporaryFilesIn(Remote("team@north"), "held"), 1);
}

// A "#" in an FTP address is no fragment: the address is refused before anything reaches the
// server, and no file takes the name written before it. "%23" names a folder holding one.
TEST_F(FtpTransfer, APathHoldingAHashIsRefusedAndAnEscapedOneUploaded) {
  const std::string local = m_local + "/hash.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "a score"));
  std::filesystem::create_directories(Remote("C#/scores"));
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 0, local, "C#/scores/hash.txt", "learner"), -2);
  EXPECT_FALSE(std::filesystem::exists(Remote("C")));
  EXPECT_EQ(TemporaryFilesIn(Servers().root, "C"), 0);
  for (const std::string& line : CommandsOf("learner")) {
    EXPECT_EQ(testing::WithoutTemporaryCodes(line).find(" C.*.tmp"), std::string::npos) << line;
    EXPECT_FALSE(line.ends_with(" C")) << line;
  }
  EXPECT_EQ(Run(engine, 0, local, "C%23/scores/hash.txt", "learner"), 0) << engine.GetFailureText();
  EXPECT_EQ(testenv::ReadFileBytes(Remote("C#/scores/hash.txt")), "a score");
}

TEST_F(FtpTransfer, DownloadOfAMissingFileFailsAtOpenAndLeavesAnEmptyLocalFile) {
  const std::string local = m_local + "/missing.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "content from before"));
  CInternetTransfer engine;
  EXPECT_EQ(Run(engine, 1, local, "no-such-file.txt", "learner"), 1);
  EXPECT_EQ(engine.GetFailureText(), "Can't Open Ftp File.");
  EXPECT_EQ(engine.GetState(), CInternetTransfer::kEnded);
  ASSERT_TRUE(std::filesystem::exists(local));
  EXPECT_EQ(std::filesystem::file_size(local), 0u);
}

TEST_F(FtpTransfer, CancelOnAStalledServerEndsWithinAboutASecond) {
  CInternetTransfer engine;
  CCompletionProbe probe;
  BeginStalled(engine, "stalled.txt", probe);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(engine.IsRunning());
  const auto begin = std::chrono::steady_clock::now();
  engine.Abort();
  engine.Join();
  const auto waited = std::chrono::steady_clock::now() - begin;
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_EQ(probe.Count(), 1u);
  EXPECT_EQ(probe.WaitResult(), 1);
  // The server would let it wait a minute; the abort is seen at the progress check, about once
  // a second. The bound leaves room for a loaded machine.
  EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(FtpTransfer, EngineDestroyedMidTransferStopsItsWorkerFirst) {
  const std::string local = m_local + "/destroyed.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, PatternBytes(4000000)));
  CCompletionProbe probe;
  auto engine = std::make_unique<CInternetTransfer>();
  ASSERT_EQ(Begin(*engine, 0, local, "destroyed.txt", "slow", probe), CInternetTransfer::kStarted);
  ASSERT_TRUE(WaitUntil([&] { return engine->GetBytesDone() > 0; }));
  engine.reset();
  // The worker ended (with its completion) before the engine's memory went.
  EXPECT_EQ(probe.Count(), 1u);
  EXPECT_EQ(probe.WaitResult(), 1);
}

TEST_F(FtpTransfer, FailureBeforeTheBlockLoopStillEndsWithACompletion) {
  const std::string local = m_local + "/refused-connection.txt";
  ASSERT_TRUE(testenv::WriteFileBytes(local, "x"));
  CInternetTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), local, &m_session, 0x465, "", "");
  engine.SetDirection(0);
  const int port = testing::UnusedLoopbackPort();
  ASSERT_EQ(engine.Start("ftp://127.0.0.1:" + std::to_string(port) + "/x.txt"), CInternetTransfer::kStarted);
  EXPECT_EQ(probe.WaitResult(), 1);
  engine.Join();
  EXPECT_EQ(probe.FirstMessage(), 0x465u);
  EXPECT_EQ(engine.GetState(), CInternetTransfer::kEnded);
  EXPECT_FALSE(engine.GetFailureText().empty());
}

struct StartCase {
  const char* name;
  int download;
  const char* url;
  bool localExists;
  int expected;
};

TEST_F(FtpTransfer, StartResults) {
  const StartCase cases[] = {
      {"no service", 1, "127.0.0.1/file.txt", true, CInternetTransfer::kBadUrl},
      {"unknown service", 1, "gopher2://127.0.0.1/file.txt", true, CInternetTransfer::kBadUrl},
      {"no file name", 0, "ftp://127.0.0.1/", true, CInternetTransfer::kBadUrl},
      {"command in the path", 0, "ftp://127.0.0.1/a%0d%0aDELE%20b", true, CInternetTransfer::kBadUrl},
      {"upload of a missing local file", 0, "ftp://127.0.0.1:1/file.txt", false, CInternetTransfer::kLocalFileError},
      {"download into a missing folder", 1, "ftp://127.0.0.1:1/file.txt", false, CInternetTransfer::kLocalFileError},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string local = c.localExists ? m_local + "/exists.txt" : m_local + "/no/such/file.txt";
    if (c.localExists) {
      ASSERT_TRUE(testenv::WriteFileBytes(local, "x"));
    }
    CInternetTransfer engine;
    CCompletionProbe probe;
    engine.Setup(probe.Receiver(), local, &m_session, CInternetTransfer::kDefaultMessage, "", "");
    engine.SetDirection(c.download);
    EXPECT_EQ(engine.Start(c.url), c.expected);
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_EQ(probe.Count(), 0u);
  }
}

TEST_F(FtpTransfer, WithoutASessionStartDoesNothing) {
  const std::string local = m_local + "/nosession.txt";
  CInternetTransfer engine;
  CCompletionProbe probe;
  engine.Setup(probe.Receiver(), local, nullptr, CInternetTransfer::kDefaultMessage, "", "");
  EXPECT_EQ(engine.Start(Url("nosession.txt")), CInternetTransfer::kStarted);
  EXPECT_FALSE(engine.IsRunning());
  EXPECT_EQ(engine.GetState(), CInternetTransfer::kIdle);
  EXPECT_FALSE(std::filesystem::exists(local));
  EXPECT_EQ(engine.GetServer(), "127.0.0.1");
  EXPECT_EQ(engine.GetRemotePath(), "nosession.txt");
}

TEST_F(FtpTransfer, SecondStartLeavesARunningWorkerAlone) {
  CInternetTransfer engine;
  CCompletionProbe probe;
  BeginStalled(engine, "twice.txt", probe);
  EXPECT_EQ(engine.Start(Url("other.txt")), CInternetTransfer::kStarted);
  EXPECT_EQ(engine.GetRemotePath(), "twice.txt");
  engine.Abort();
  engine.Join();
  EXPECT_EQ(probe.Count(), 1u);
}

}  // namespace
}  // namespace net
