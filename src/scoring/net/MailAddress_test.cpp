#include "scoring/net/MailAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace {

// The texts a recipient or sender field may hold, and the address that goes on the wire (empty:
// the text holds no address or more than one).
struct MailboxCase {
  const char* text;
  const char* name;
  const char* address;
};

const std::vector<MailboxCase>& MailboxCases() {
  static const std::vector<MailboxCase> cases = {
      {"coach@example.org", "", "coach@example.org"},
      {"  coach@example.org\t", "", "coach@example.org"},
      {"Coach <coach@example.org>", "Coach", "coach@example.org"},
      {"  Coach  < coach@example.org >  ", "Coach", "coach@example.org"},
      {"<coach@example.org>", "", "coach@example.org"},
      {"Anna Coach <anna.coach+scores@mail.example.org>", "Anna Coach", "anna.coach+scores@mail.example.org"},
      {"", "", ""},
      {"   ", "", ""},
      {"Coach", "", ""},
      {"Coach <>", "", ""},
      {"Coach <coach>", "", ""},
      {"Coach <coach@example.org", "", ""},
      {"Coach <coach@example.org> x", "", ""},
      {"a@example.org, b@example.org", "", ""},
      {"a@example.org b@example.org", "", ""},
      {"a@example.org;b@example.org", "", ""},
      {"<a@example.org> <b@example.org>", "", ""},
      {"a@example.org <b@example.org>", "", ""},
      {"Coach <a@b@example.org>", "", ""},
      {"learner:S3cret@mail.example.org", "", ""},
      // A name in double quotes may hold the marks that otherwise separate mailboxes.
      {"\"Smith, John\" <js@example.org>", "Smith, John", "js@example.org"},
      {"  \"Smith; John (Sales)\"<js@example.org> ", "Smith; John (Sales)", "js@example.org"},
      {"\"a@example.org, b\" <c@example.org>", "a@example.org, b", "c@example.org"},
      {"\"Coach \\\"Big\\\" Smith\" <c@example.org>", "Coach \"Big\" Smith", "c@example.org"},
      {"\"Smith <js@example.org>\" <js@example.org>", "Smith <js@example.org>", "js@example.org"},
      {"\"Smith, John\" js@example.org", "", ""},
      {"\"Smith, John <js@example.org>", "", ""},
      {"Smith, John <js@example.org>", "", ""},
  };
  return cases;
}

TEST(ReadMailbox, TakesOneAddressWithOrWithoutANameAndBlanks) {
  for (const MailboxCase& c : MailboxCases()) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    CMailbox mailbox;
    const bool read = ReadMailbox(c.text, mailbox);
    EXPECT_EQ(read, *c.address != 0);
    if (!read) continue;
    EXPECT_EQ(mailbox.name, c.name);
    EXPECT_EQ(mailbox.address, c.address);
    // A name without marks is written as it was; how a quoted one is written the next test asks
    // Python's reader.
    if (std::string(c.name).find_first_of(",;()<>@\"") == std::string::npos) {
      EXPECT_EQ(MailboxHeaderValue(mailbox), *c.name ? std::string(c.name) + " <" + c.address + ">" : std::string(c.address));
    }
  }
}

// Python's email package reads every text the reader takes as one mailbox with the same address,
// and the header value written for it back to that name and address.
TEST(ReadMailbox, AgreesWithPythonsEmailPackage) {
  const std::string dir = testenv::MakeTempDir("mailboxes");
  std::string listed;
  std::vector<CMailbox> read;
  for (const MailboxCase& c : MailboxCases()) {
    CMailbox mailbox;
    if (!ReadMailbox(c.text, mailbox)) continue;
    listed += std::string(c.text) + "\n" + MailboxHeaderValue(mailbox) + "\n";
    read.push_back(mailbox);
  }
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/texts.txt", listed));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/read.py",
                                      "import sys\n"
                                      "from email.utils import getaddresses\n"
                                      "lines = open(sys.argv[1]).read().split('\\n')[:-1]\n"
                                      "with open(sys.argv[2], 'w') as out:\n"
                                      "    for text, header in zip(lines[0::2], lines[1::2]):\n"
                                      "        given = getaddresses([text])\n"
                                      "        written = getaddresses([header])\n"
                                      "        out.write('%d %s|%d %s %s\\n' % (len(given), given[0][1], len(written), written[0][0], written[0][1]))\n"));
  const std::string log = dir + "/log.txt";
  ASSERT_EQ(testenv::RunProgram("/usr/bin/python3", {dir + "/read.py", dir + "/texts.txt", dir + "/out.txt"}, log), 0)
      << testenv::ReadFileBytes(log);
  std::string expected;
  for (const CMailbox& m : read) expected += "1 " + m.address + "|1 " + m.name + " " + m.address + "\n";
  EXPECT_EQ(testenv::ReadFileBytes(dir + "/out.txt"), expected);
}

// The mail server setting: the host the client calls and shows, and why one cannot be reached.
TEST(ReadMailServerName, ShowsOnlyTheHostAndSaysWhyItCannotBeReached) {
  const struct {
    const char* setting;
    const char* host;
    const char* why;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1", ""},
      {"  mail.example.org ", "mail.example.org", ""},
      {"::1", "::1", ""},
      {"learner:S3cret@127.0.0.1", "127.0.0.1", "the setting holds a login before the server's name, and mail is sent without one"},
      {"dept/learner:S3@cret@mail.example.org", "mail.example.org",
       "the setting holds a login before the server's name, and mail is sent without one"},
      {"mail.example.org:587", "mail.example.org", "a port cannot be written after the server's name; mail goes to port 2525"},
      {"[::1]", "::1", "an IPv6 address is written without brackets"},
      {"[::1]:587", "::1", "an IPv6 address is written without brackets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const CMailServerName name = ReadMailServerName(c.setting, 2525);
    EXPECT_EQ(name.host, c.host);
    EXPECT_EQ(name.why, c.why);
  }
}

}  // namespace
