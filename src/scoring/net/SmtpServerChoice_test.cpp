// The two mail programs' server places in the registry and the list the server dialog starts
// with.
#include "scoring/net/SmtpServerChoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/ProfileStore.h"
#include "scoring/net/testing/SmtpTestServers.h"

namespace {

class ServerPlaces : public ::testing::Test {
 protected:
  // A fatal assertion returns only from this helper, not from the calling test, so a failed write
  // is reported and the test goes on to its own checks.
  static void Write(const std::string& key, const char* name, const std::string& value) {
    CRegistry r;
    ASSERT_TRUE(r.Connect(HKEY_CURRENT_USER));
    ASSERT_TRUE(r.Create(key.c_str()));
    ASSERT_TRUE(r.SetStringValue(name, value));
  }

 private:
  // GoogleTest builds a new fixture object for each test, so this member is constructed anew
  // before each body and destroyed after it.
  smtptest::FreshProfile profile_;
};

constexpr const char* kAccounts = "Software\\Microsoft\\Internet Account Manager";
constexpr const char* kBiff = "Software\\Netscape\\Netscape Navigator\\biff";

TEST_F(ServerPlaces, EmptyUntilWritten) {
  EXPECT_EQ(GetDefaultSmtpServer(), "");
  EXPECT_EQ(GetNavigatorSmtpServer(), "");
  // The marker text proves that a key that cannot be opened returns before the output is written.
  char out[kRegistryStringSize] = "untouched";
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kAccounts, "Default Mail Account", out), 0);
  EXPECT_STREQ(out, "untouched");
}

TEST_F(ServerPlaces, EachLookupFollowsItsNameToTheServer) {
  Write(kAccounts, "Default Mail Account", "Learning Office");
  Write(std::string(kAccounts) + "\\Accounts\\Learning Office", "SMTP Server", "mail.example.org");
  Write(kBiff, "CurrentUser", "learner");
  Write(std::string(kBiff) + "\\users\\learner", "defaultServer", "smtp.example.net");
  EXPECT_EQ(GetDefaultSmtpServer(), "mail.example.org");
  EXPECT_EQ(GetNavigatorSmtpServer(), "smtp.example.net");
}

TEST_F(ServerPlaces, AnAccountWithoutItsServerValueGivesNothing) {
  Write(kAccounts, "Default Mail Account", "Learning Office");
  // The account key exists here but lacks the value that is asked for, so the first read succeeds
  // and the second one fails.
  Write(std::string(kAccounts) + "\\Accounts\\Learning Office", "POP3 Server", "pop.example.org");
  EXPECT_EQ(GetDefaultSmtpServer(), "");
}

TEST_F(ServerPlaces, AValueThatFillsTheBufferIsCutAndEnded) {
  Write(kBiff, "CurrentUser", std::string(300, 'u'));
  char out[kRegistryStringSize];
  // Filling the array first shows that this failure does write: the key opens, the value does not
  // fit, and the zeroed buffer is copied over the x bytes. An unopened key would leave them in
  // place.
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kBiff, "CurrentUser", out), 0);
  EXPECT_EQ(std::string(out), "");
  // With its terminating zero, a text of 255 characters takes exactly the 256 bytes of the buffer,
  // which makes it the longest one that is read whole.
  Write(kBiff, "CurrentUser", std::string(255, 'u'));
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kBiff, "CurrentUser", out), 1);
  EXPECT_EQ(std::string(out), std::string(255, 'u'));
}

TEST(ServerChoices, WhatTheListHoldsAndWhetherItOpens) {
  struct Case {
    std::string given, d, n;
    std::vector<std::string> entries;
    bool open;
  };
  // Each row gives the name, the default account's server and the Navigator server, then the
  // expected entries in insertion order and whether the list opens. Duplicates are dropped
  // whichever source they come from.
  const std::vector<Case> cases = {
      {"", "", "", {}, true},
      {"", "mail.example.org", "mail.example.org", {"mail.example.org"}, true},
      {"", "mail.example.org", "smtp.example.net", {"mail.example.org", "smtp.example.net"}, true},
      {"mine.example.org", "mail.example.org", "mine.example.org", {"mine.example.org", "mail.example.org"}, false},
      // Compared exactly: another case is another name, and an empty lookup beside a given name
      // is listed as an empty line.
      {"Mail.example.org", "mail.example.org", "", {"Mail.example.org", "mail.example.org", ""}, false},
  };
  for (const Case& c : cases) {
    const SmtpServerChoices got = ChooseSmtpServers(c.given, c.d, c.n);
    EXPECT_EQ(got.entries, c.entries) << c.given << "|" << c.d << "|" << c.n;
    EXPECT_EQ(got.openList, c.open) << c.given;
  }
}

TEST(ServerChoices, WithoutAWindowTheChoiceIsCancelled) {
  // The starting text must survive, since a cancelled choice may not change the caller's server.
  std::string server = "kept";
  EXPECT_EQ(RunSmtpServerChoice(server), 2);
  EXPECT_EQ(server, "kept");
}

}  // namespace
