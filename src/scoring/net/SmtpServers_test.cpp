// Whole messages through real servers on 127.0.0.1: the aiosmtpd sink, whose mailbox Python's
// email package reads back, and a private postfix that refuses bare line feeds and relays to the
// sink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"
#include "scoring/net/MailDialogue.h"
#include "scoring/net/SmtpSocket.h"
#include "scoring/net/testing/SmtpTestServers.h"
#include "testsupport/TestEnv.h"

namespace {

class NoReports : public MailDialogueSink {
 public:
  void AppendStatus(const std::string&) override {}
  void ShowReply(const std::string&) override {}
  void SetProgress(int) override {}
};

// Bytes of every value, so that a changed or lost byte shows.
std::string AttachmentBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

class RealServers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sink = new smtptest::SinkServer();
    if (sink->port() != 0) postfix = new smtptest::PostfixServer(sink->port());
  }
  static void TearDownTestSuite() {
    delete postfix;
    delete sink;
    postfix = nullptr;
    sink = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(sink->port(), 0) << "aiosmtpd did not start";
    platform::WriteProfileInt("TechSupport", "SmtpReplyTimeout", 10000);
    platform::WriteProfileInt("TechSupport", "SmtpDataEndTimeout", 10000);
  }
  // Sends a message with a 3,000-byte attachment through the server at the port and waits for
  // the sink to hold it; what Python's email read from it, and the attachment it decoded.
  std::string SendAndRead(uint16_t port, const std::string& subject, const std::string& text, std::string& attachment,
                          std::string& sent, std::string* utf8Text = nullptr) {
    platform::WriteProfileInt("TechSupport", "SmtpPort", port);
    sent = AttachmentBytes(3000);
    MailFields fields{"tutor@example.org", "learner@example.org", "127.0.0.1", subject, text, scratch / "scores.trk"};
    smtptest::WriteFileText(fields.attachment, sent);
    const size_t before = sink->Count();
    CSMTPSocket client;
    NoReports reports;
    EXPECT_EQ(RunMailDialogue(client, fields, reports), 250) << client.GetLastReply();
    if (!sink->WaitForMessages(before + 1, 20000)) return "(nothing arrived)";
    return sink->Parsed(&attachment, utf8Text);
  }
  static smtptest::SinkServer* sink;
  static smtptest::PostfixServer* postfix;
  smtptest::TempFolder scratch;
};
smtptest::SinkServer* RealServers::sink = nullptr;
smtptest::PostfixServer* RealServers::postfix = nullptr;

TEST_F(RealServers, TheSinkReceivesTheAttachmentByteIdentical) {
  std::string attachment, bytes;
  const std::string parsed = SendAndRead(sink->port(), "Vexanta Corvane Score Report", "Score: 3 of 4\n.\nEnd of report\n",
                                         attachment, bytes);
  EXPECT_NE(parsed.find("Subject: Vexanta Corvane Score Report\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("From: learner@example.org\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("To: tutor@example.org\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Parts: 2\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Attachment: scores.trk\n"), std::string::npos) << parsed;
  // The lone period line arrived as it was written (the server took the doubled dot off).
  EXPECT_NE(parsed.find("Text: 'Score: 3 of 4\\n.\\nEnd of report\\n\\n'"), std::string::npos) << parsed;
  EXPECT_EQ(attachment.size(), 3000u);
  EXPECT_TRUE(attachment == bytes);
}

// A report in Windows-1252 through postfix: Python reads it by the charset and transfer encoding
// the message declares, and finds the Date and Message-ID every message needs.
TEST_F(RealServers, EightBitReportArrivesAsWrittenWithItsHeaders) {
  ASSERT_NE(postfix, nullptr);
  if (postfix->port() == 0) CORVANE_SKIP_UNLESS_CI(postfix->WhyNot());
  // Windows-1252: 0xE9 e acute, 0x80 euro sign, 0xFC u diaeresis; a line longer than a mail line
  // may be, a dot line, a line ending in a blank and one holding "=".
  const std::string longLine(120, 'x');
  const std::string text = "Caf\xE9 costs \x80 5\n" + longLine + "\n.\nM\xFCller ends in a blank \na=b\n";
  const std::string expected =
      "Caf\xC3\xA9 costs \xE2\x82\xAC 5\n" + longLine + "\n.\nM\xC3\xBCller ends in a blank \na=b\n";
  std::string attachment, bytes, utf8;
  const std::string parsed =
      SendAndRead(postfix->port(), "Score f\xFCr M\xFCller", text, attachment, bytes, &utf8);
  EXPECT_NE(parsed.find("Charset: windows-1252\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Encoding: quoted-printable\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Line-lengths-ok: True\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Date-ok: True\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Message-ID-ok: True\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Subject-text: 'Score f\\xfcr M\\xfcller'\n"), std::string::npos) << parsed;
  // The text part ends with the line end the client adds after it.
  EXPECT_EQ(utf8, expected + "\n");
  EXPECT_TRUE(attachment == bytes);
}

// The Date and Message-ID checks above read what our client wrote: a message sent without them
// arrives without them.
TEST_F(RealServers, PostfixAddsNoDateOrMessageIdOfItsOwn) {
  ASSERT_NE(postfix, nullptr);
  if (postfix->port() == 0) CORVANE_SKIP_UNLESS_CI(postfix->WhyNot());
  const std::string script = scratch / "bare-headers.py";
  smtptest::WriteFileText(script,
                          "import smtplib, sys\n"
                          "with smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=20) as s:\n"
                          "    s.sendmail('learner@example.org', ['tutor@example.org'],\n"
                          "               b'From: learner@example.org\\r\\nTo: tutor@example.org\\r\\n'\n"
                          "               b'Subject: no date\\r\\n\\r\\nNo Date, no Message-ID.\\r\\n')\n"
                          "print('sent')\n");
  const size_t before = sink->Count();
  const auto sent = smtptest::RunToEnd({smtptest::kPython, script, std::to_string(postfix->port())}, scratch);
  ASSERT_TRUE(sent.has_value());
  ASSERT_EQ(*sent, "sent\n") << postfix->Log();
  ASSERT_TRUE(sink->WaitForMessages(before + 1, 20000)) << postfix->Log();
  const std::string parsed = sink->Parsed();
  EXPECT_NE(parsed.find("Subject: no date\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Date-ok: False\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Message-ID-ok: False\n"), std::string::npos) << parsed;
}

TEST_F(RealServers, PostfixRefusingBareLineFeedsAcceptsTheMessage) {
  ASSERT_NE(postfix, nullptr);
  if (postfix->port() == 0) CORVANE_SKIP_UNLESS_CI(postfix->WhyNot());
  // The same server refuses a message whose lines end with a bare line feed, so its check is on.
  const std::string bareScript = scratch / "bare.py";
  smtptest::WriteFileText(bareScript,
                          "import socket, sys\n"
                          "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
                          "f = s.makefile('rb')\n"
                          "def reply():\n"
                          "    while True:\n"
                          "        line = f.readline()\n"
                          "        if line[3:4] != b'-':\n"
                          "            return line[:3].decode()\n"
                          "reply()\n"
                          "for c in [b'helo x\\r\\n', b'mail from:<a@example.org>\\r\\n', b'rcpt to:<b@example.org>\\r\\n', b'data\\r\\n']:\n"
                          "    s.sendall(c); reply()\n"
                          "s.sendall(b'Subject: bare\\r\\n\\r\\nline one\\nline two\\r\\n.\\r\\n')\n"
                          "print(reply())\n"
                          "s.sendall(b'quit\\r\\n'); reply()\n");
  const auto refused = smtptest::RunToEnd({smtptest::kPython, bareScript, std::to_string(postfix->port())}, scratch);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(*refused, "550\n") << postfix->Log();

  // postfix relays it on to the sink.
  std::string attachment, bytes;
  const std::string parsed = SendAndRead(postfix->port(), "Relayed score", "Line one\nLine two\n", attachment, bytes);
  EXPECT_NE(parsed.find("Subject: Relayed score\n"), std::string::npos) << parsed;
  EXPECT_TRUE(attachment == bytes);
}

// A recipient written with the person's name, blanks around it or both, to the sink (aiosmtpd
// answers 501 to a command that carries the name) and through postfix: the message arrives for
// the address inside the brackets, and Python's email reads that address from its To header. A
// text with no address or more than one sends nothing, and says so.
TEST_F(RealServers, ARecipientWithANameOrBlanksIsDeliveredToItsAddress) {
  ASSERT_NE(postfix, nullptr);
  if (postfix->port() == 0) CORVANE_SKIP_UNLESS_CI(postfix->WhyNot());
  for (const auto& [server, recipient] : {std::pair{sink->port(), "Coach <tutor@example.org>"},
                                          std::pair{sink->port(), "\tCoach  < tutor@example.org > "},
                                          std::pair{sink->port(), "  tutor@example.org  "},
                                          std::pair{postfix->port(), "Coach <tutor@example.org>"},
                                          std::pair{postfix->port(), "  tutor@example.org  "}}) {
    SCOPED_TRACE(std::string("'") + recipient + "' to " + (server == sink->port() ? "the sink" : "postfix"));
    platform::WriteProfileInt("TechSupport", "SmtpPort", server);
    MailFields fields{recipient, recipient, "127.0.0.1", "Named recipient", "Score", ""};
    const size_t before = sink->Count();
    std::string failure;
    ASSERT_EQ(RunSendMail(fields, failure), platform::kIdOk) << failure << postfix->Log();
    ASSERT_TRUE(sink->WaitForMessages(before + 1, 20000)) << postfix->Log();
    const std::string parsed = sink->Parsed();
    EXPECT_NE(parsed.find("Subject: Named recipient\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Envelope-To: tutor@example.org\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("To-address: tutor@example.org\n"), std::string::npos) << parsed;
  }
  for (const char* recipient : {"Coach", "tutor@example.org, coach@example.org", "tutor@example.org coach@example.org",
                                "learner:S3cret@example.org"}) {
    SCOPED_TRACE(recipient);
    MailFields fields{recipient, "learner@example.org", "127.0.0.1", "Never sent", "Score", ""};
    const size_t before = sink->Count();
    std::string failure;
    EXPECT_EQ(RunSendMail(fields, failure), platform::kIdCancel);
    EXPECT_EQ(failure, "The recipient holds no mail address or more than one; nothing was sent.");
    EXPECT_EQ(sink->Count(), before);
  }
}

}  // namespace
