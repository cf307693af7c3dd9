// The mail client against a scripted server on 127.0.0.1: the bytes it sends, how it reads
// replies, the 551 rule, timeouts, the attachment's encoding and blocks, and refused fields.
#include "scoring/net/SmtpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include "platform/ProfileStore.h"
#include "scoring/net/testing/SmtpTestServers.h"

namespace {

// Written out here instead of taken from CSMTPSocket::kBoundary, so a change to that constant
// shows up as a wire mismatch in these tests.
constexpr const char* kBoundaryText = "____=Q29ydmFuZSBDb3Vyc2UgUGxheWVyIE1haWwgUGFydHM=";

// Tests against the scripted server. The base supplies `server`, where Next() sets up the script
// for the next connection and Wire() gives the bytes the client sent, and `scratch`, a directory
// for attachment files.
class SmtpWire : public smtptest::ScriptServerSuite<SmtpWire> {
 protected:
  // Returns the full path, ready for PrepareAttachment, which takes a path and reads the file
  // itself.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = scratch / name;
    smtptest::WriteFileText(path, bytes);
    return path;
  }
};

// An empty sender means the sender's command is not sent at all. `attachment` is a path, not file
// contents, and an empty one means no attachment.
struct WholeMessage {
  std::string sender, recipient, subject, organization, text, attachment;
};

// The calling order of a complete message, as the send-mail dialogs use it.
void SendWholeMessage(CSMTPSocket& client, const WholeMessage& m) {
  // The order matters: each step expects the reply code that belongs to it, and the wire text
  // compared later is the sum of the steps in this order.
  EXPECT_EQ(client.CallServer("127.0.0.1"), 220);
  EXPECT_EQ(client.SendHelo(), 250);
  // SendMailFrom with a blank text would still send a command, with "<>" as its address, so the
  // step has to be skipped here to keep it off the wire.
  if (!m.sender.empty()) {
    EXPECT_EQ(client.SendMailFrom(m.sender), 250);
  }
  EXPECT_EQ(client.SendRcptTo(m.recipient), 250);
  EXPECT_EQ(client.SendData(), 354);
  EXPECT_EQ(client.SendHeader(m.subject, m.organization, m.sender, m.recipient), 250);
  EXPECT_EQ(client.SendTextPart(m.text), 250);
  // Encoding 0 is base64. Success also means the part's header has gone out, so the encoded text
  // must follow directly.
  const int attached = client.PrepareAttachment(m.attachment, 0);
  if (attached == 250) {
    // SendNextPiece returns the new position, which moves on by the whole piece size and may pass
    // the end: the 10 characters for "Hello" take one round.
    for (uint32_t position = 0; position < client.GetEncodedSize();) {
      position = client.SendNextPiece(CSMTPSocket::kPieceSize);
      // 0 means the piece was not sent. Stopping here keeps the loop from starting over for ever.
      // The assertion leaves only this helper; the calling test goes on.
      ASSERT_NE(position, 0u);
    }
    // The encoded text already ends with CR LF. This adds the one that belongs to the closing
    // boundary, hence the blank line between "SGVsbG8=" and "--" in the expected bytes.
    EXPECT_EQ(client.SendLineEnd(), 250);
  } else {
    // Only a missing attachment is acceptable here. Any other code, such as a refused file name,
    // fails the test.
    EXPECT_EQ(attached, CSMTPSocket::kNoAttachment);
  }
  EXPECT_EQ(client.SendEnd(), 250);
  EXPECT_EQ(client.SendQuit(), 221);
}

// Compares the complete client side of the dialogue as one string, so a changed header order, a
// missing blank line or an extra CR LF fails as surely as a wrong command.
TEST_F(SmtpWire, AWholeMessageGoesOutByteForByte) {
  struct Case {
    const char* name;
    WholeMessage message;
    // The attachment's path depends on the scratch directory and is not known when the table is
    // built, so the table holds a flag and the loop fills in the path.
    bool withAttachment;
    std::string wire;
  };
  const std::string b = kBoundaryText;
  // Opens with the CR LF that belongs to the boundary. After the CR LF ending the preamble line,
  // this gives a blank line before "--".
  const std::string textPart = "\r\n--" + b +
                               "\r\nContent-Type: text/plain; charset=windows-1252\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
  // The part of the header that does not depend on the message, then the blank line that ends the
  // header, and the preamble shown by readers without MIME.
  const std::string headerTail = "X-Mailer: Vexanta Corvane Professional\r\nMIME-Version: 1.0\r\n"
                                 "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n"
                                 "Content-Transfer-Encoding: 7bit\r\nX-Mozilla-Status: 8001\r\n"
                                 "\r\nThis is a multi-part message in MIME format.\r\n";
  // Empty subject, sender and organization leave their header lines out, while an empty recipient
  // keeps both its command, as "rcpt to:<>", and a bare "To: " line.
  const std::vector<Case> cases = {
      {"every field and an attachment",
       {"learner@example.org", "tutor@example.org", "Score", "Halven", "Passed\nall.", ""},
       true,
       "helo 127.0.0.1\r\nmail from:<learner@example.org>\r\nrcpt to:<tutor@example.org>\r\ndata\r\n"
       "Subject: Score\r\nFrom: learner@example.org\r\nTo: tutor@example.org\r\nOrganization: Halven\r\n" +
           headerTail + textPart + "Passed\r\nall.\r\n" + "\r\n--" + b +
           "\r\nContent-Type: application/octet-stream; name=\"scores.trk\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Description: Score (Microsoft Word Document)\r\n"
           "Content-Disposition: attachment; filename=\"scores.trk\"\r\n\r\n"
           "SGVsbG8=\r\n\r\n--" + b + "--\r\n.\r\nquit\r\n"},
      {"no sender, subject or organization, no attachment",
       {"", "tutor@example.org", "", "", "Text", ""},
       false,
       "helo 127.0.0.1\r\nrcpt to:<tutor@example.org>\r\ndata\r\nTo: tutor@example.org\r\n" + headerTail + textPart +
           "Text\r\n--" + b + "--\r\n.\r\nquit\r\n"},
      {"no recipient either",
       {"", "", "", "", "", ""},
       false,
       "helo 127.0.0.1\r\nrcpt to:<>\r\ndata\r\nTo: \r\n" + headerTail + textPart + "\r\n--" + b + "--\r\n.\r\nquit\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WholeMessage m = c.message;
    if (c.withAttachment) m.attachment = WriteFile("scores.trk", "Hello");
    server->Next();
    CSMTPSocket client;
    SendWholeMessage(client, m);
    // The date and the Message-ID differ from message to message: they open the header, in the
    // form the mail format gives them, and are compared apart.
    std::string wire = server->Wire();
    // The pattern starts with the data command, so it matches only when Date and Message-ID, in
    // that order, come straight after it.
    const std::regex dated("data\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{1,2} "
                           "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d "
                           "[+-]\\d{4}\r\nMessage-ID: <[0-9]+\\.[0-9a-f]{16}\\.corvane@[A-Za-z0-9.-]+>\r\n");
    std::smatch found;
    // Must stop here on failure: without a match there is no valid position to cut at.
    ASSERT_TRUE(std::regex_search(wire, found, dated)) << wire;
    // The match took in the data command's own line, so that line is put back and just the two
    // varying headers disappear.
    wire.replace(static_cast<size_t>(found.position(0)), static_cast<size_t>(found.length(0)), "data\r\n");
    EXPECT_EQ(wire, c.wire);
  }
}

TEST_F(SmtpWire, ATextLineOfAPeriodIsDoubledAndEveryLineEndsWithCrLf) {
  server->Next();
  CSMTPSocket client;
  // One text with all three kinds of line end, LF, CR LF and a lone CR, and with lines starting
  // with one and with two periods.
  SendWholeMessage(client, {"", "tutor@example.org", "", "", ".\nscore 3\r\n..two\rend", ""});
  const std::string wire = server->Wire();
  // One period is added however many the line has: "." becomes ".." and "..two" becomes "...two".
  // The last line had no line end and gets one before the boundary.
  const std::string body = "\r\n\r\n..\r\nscore 3\r\n...two\r\nend\r\n--";
  EXPECT_NE(wire.find(body), std::string::npos) << wire;
  // The server saw the end of the data once, at the real end.
  EXPECT_EQ(wire.find("\r\n.\r\n"), wire.size() - std::string("\r\n.\r\nquit\r\n").size());
}

// CR LF counts as one line end, not two, and a period is doubled only at the start of a line:
// "x.y" stays as it is. No line end is added to a text that lacks one.
TEST(SmtpText, LineEndsAndLeadingPeriods) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\nb", "a\r\nb"},       {"a\r\nb", "a\r\nb"},   {"a\rb", "a\r\nb"},     {".", ".."},
      {"x\n.\ny", "x\r\n..\r\ny"}, {"x.y\n.z", "x.y\r\n..z"}, {"\n\n", "\r\n\r\n"}, {"", ""},
  };
  for (const auto& [text, sent] : cases) EXPECT_EQ(CSMTPSocket::StuffText(text), sent) << text;
}

// The digits must start at the first character, so a leading blank gives 0. The count of digits is
// not checked: "5" gives 5.
TEST(SmtpReplies, CodeOfAReply) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"250 Ok\r\n", 250}, {"250-first line\r\n", 250}, {"354 go ahead\r\n", 354}, {"hello\r\n", 0},
      {" 250 Ok\r\n", 0},  {"", 0},                      {"5", 5},
  };
  for (const auto& [reply, code] : cases) EXPECT_EQ(CSMTPSocket::GetReplyCode(reply), code) << reply;
  EXPECT_EQ(CSMTPSocket::GetErrorText(0), "Unknown Error Connection Terminated");
}

// Wholeness is about line structure, not content: "hello" with a bare LF is whole though it has no
// code, while "250 O" is not, since its LF has yet to arrive.
TEST(SmtpReplies, WholeOnceALineIsNotAContinuation) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"250 Ok\r\n", true},  {"250-first\r\n", false}, {"250-first\r\n250 last\r\n", true},
      {"250 O", false},       {"hello\n", true},          {"", false},
  };
  for (const auto& [reply, whole] : cases) EXPECT_EQ(CSMTPSocket::ReplyIsWhole(reply), whole) << reply;
}

// A code without a text of its own, such as 550, gets the same general text as code 0.
TEST(SmtpReplies, TextOfEveryCode) {
  const std::vector<std::pair<int, std::string>> cases = {
      {220, "No Error"},           {221, "Service Closed"},          {250, "Ok; No error"},
      {251, "User not local auto"}, {354, "Start of mail"},          {421, "Invalid Service"},
      {500, "Invalid Command"},    {501, "Invalid Parameter"},       {504, "Parameter not implemented"},
      {551, "User not local"},     {1024, "Internal MFC Error"},     {1025, "Encoding not Supported"},
      {1026, "No Attachment"},     {1027, "E-mail interrupted by user"}, {550, "Unknown Error Connection Terminated"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(CSMTPSocket::GetErrorText(code), text) << code;
}

// A missing ">" takes the rest of the text. A reply with no "<" gives "", which the repeated
// command then sends as "<>".
TEST(SmtpReplies, AddressOfA551Reply) {
  EXPECT_EQ(CSMTPSocket::ExtractAddress("551 User not local; please try <tutor@example.net>\r\n"), "tutor@example.net");
  EXPECT_EQ(CSMTPSocket::ExtractAddress("551 try <tutor@example.net"), "tutor@example.net");
  EXPECT_EQ(CSMTPSocket::ExtractAddress("551 User not local\r\n"), "");
}

TEST_F(SmtpWire, RepliesAreReadWholeHoweverTheyArrive) {
  struct Case {
    const char* name;
    // For each step, its replies in order; each reply is a list of the pieces it is sent in.
    std::vector<smtptest::ScriptReplies> replies;
    int greeting, helo;
    std::string heloReply;
  };
  // The splits fall inside the code ("22", "0 rea") and inside a continuation line, so a client
  // that judged the first piece alone would get 22 or stop too early. Replies without leading
  // digits give code 0 but keep their text.
  const std::vector<Case> cases = {
      {"multi-line", {{"greeting", {{"220-first\r\n220 second\r\n"}}}, {"helo", {{"250-a\r\n", "250-b\r\n", "250 c\r\n"}}}},
       220, 250, "250-a\r\n250-b\r\n250 c\r\n"},
      {"split over segments", {{"greeting", {{"22", "0 rea", "dy\r\n"}}}, {"helo", {{"250-first li", "ne\r\n250 last\r\n"}}}},
       220, 250, "250-first line\r\n250 last\r\n"},
      {"a letter first", {{"helo", {{"hello there\r\n"}}}}, 220, 0, "hello there\r\n"},
      {"a blank first", {{"helo", {{" 250 odd\r\n"}}}}, 220, 0, " 250 odd\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->Next(c.replies, 0.05);
    CSMTPSocket client;
    EXPECT_EQ(client.CallServer("127.0.0.1"), c.greeting);
    EXPECT_EQ(client.SendHelo(), c.helo);
    // The last reply keeps every line with its line ends, not just the final one.
    EXPECT_EQ(client.GetLastReply(), c.heloReply);
    // The next command is answered on its own: nothing of the last reply is left over.
    EXPECT_EQ(client.SendData(), 354);
    EXPECT_EQ(client.GetLastReply(), "354 go ahead\r\n");
  }
}

TEST_F(SmtpWire, A551ReplyRepeatsTheCommandWithTheAddressItNames) {
  struct Case {
    const char* name;
    // One entry for each time the command is sent, so the second entry answers the repeated
    // command.
    std::vector<std::vector<std::string>> rcpt;
    int code;
    std::string commands;
  };
  const std::vector<Case> cases = {
      {"with an address",
       {{"551 User not local; please try <tutor@example.net>\r\n"}, {"250 ok\r\n"}},
       250,
       "rcpt to:<tutor@example.org>\r\nrcpt to:<tutor@example.net>\r\n"},
      {"without an address", {{"551 User not local\r\n"}, {"250 ok\r\n"}}, 250, "rcpt to:<tutor@example.org>\r\nrcpt to:<>\r\n"},
      {"three times at most",
       {{"551 try <a@example.net>\r\n"}, {"551 try <b@example.net>\r\n"}, {"551 try <c@example.net>\r\n"}, {"551 try <d@example.net>\r\n"}},
       551,
       "rcpt to:<tutor@example.org>\r\nrcpt to:<a@example.net>\r\nrcpt to:<b@example.net>\r\nrcpt to:<c@example.net>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->Next({{"rcpt", c.rcpt}});
    CSMTPSocket client;
    ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
    EXPECT_EQ(client.SendRcptTo("tutor@example.org"), c.code);
    EXPECT_EQ(client.SendQuit(), 221);
    // The greeting and these two steps are the whole dialogue, so no helo appears; the client does
    // not insist on one.
    EXPECT_EQ(server->Wire(), c.commands + "quit\r\n");
  }
  // The sender's command follows the same rule.
  server->Next({{"mail", {{"551 try <learner@example.net>\r\n"}, {"250 ok\r\n"}}}});
  CSMTPSocket client;
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  EXPECT_EQ(client.SendMailFrom("learner@example.org"), 250);
  // The stored sender is the address the server finally accepted, not the one passed in.
  EXPECT_EQ(client.GetSender(), "learner@example.net");
  EXPECT_EQ(server->Wire(), "mail from:<learner@example.org>\r\nmail from:<learner@example.net>\r\n");
}

TEST_F(SmtpWire, ARefusalIsReturnedAsItsCode) {
  server->Next({{"rcpt", {{"550 No such user here\r\n"}}}});
  CSMTPSocket client;
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  EXPECT_EQ(client.SendRcptTo("nobody@example.org"), 550);
  EXPECT_EQ(CSMTPSocket::GetErrorText(550), "Unknown Error Connection Terminated");
}

TEST_F(SmtpWire, AStalledServerEndsTheStepWith1024) {
  // Written before the client exists. With the defaults of 60,000 and 120,000 milliseconds, each
  // stall would hold the test for a minute or more.
  platform::WriteProfileInt("TechSupport", "SmtpReplyTimeout", 300);
  // The answer to the end of the data has its own setting; the reply timeout alone would not
  // shorten the "end" case.
  platform::WriteProfileInt("TechSupport", "SmtpDataEndTimeout", 300);
  for (const char* stall : {"greeting", "helo", "end"}) {
    SCOPED_TRACE(stall);
    server->Next({}, 0, stall);
    CSMTPSocket client;
    const int greeting = client.CallServer("127.0.0.1");
    if (std::string(stall) == "greeting") {
      EXPECT_EQ(greeting, CSMTPSocket::kInternalError);
      continue;
    }
    // From here the greeting must have arrived, as the stall lies in a later step.
    ASSERT_EQ(greeting, 220);
    if (std::string(stall) == "helo") {
      EXPECT_EQ(client.SendHelo(), CSMTPSocket::kInternalError);
      continue;
    }
    ASSERT_EQ(client.SendHelo(), 250);
    ASSERT_EQ(client.SendRcptTo("tutor@example.org"), 250);
    ASSERT_EQ(client.SendData(), 354);
    ASSERT_EQ(client.SendTextPart("x"), 250);
    EXPECT_EQ(client.SendEnd(), CSMTPSocket::kInternalError);
  }
}

TEST_F(SmtpWire, AStopRequestEndsAWaitAtOnce) {
  // The server stays silent for minutes; the stop flag ends the wait.
  platform::WriteProfileInt("TechSupport", "SmtpReplyTimeout", 600000);
  // The stall comes after the greeting, so CallServer succeeds and the wait to be ended is the one
  // inside SendHelo.
  server->Next({}, 0, "helo");
  // Declared before the client, and so destroyed after it, because the client is given a pointer
  // to the flag. It is atomic because another thread sets it during the wait.
  std::atomic<bool> stop{false};
  CSMTPSocket client;
  client.SetStopFlag(&stop);
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  // A stopped wait returns 1024 like other failed waits, not kInterrupted. EXPECT, not ASSERT:
  // leaving the test before join() would destroy a running thread object, which ends the program.
  EXPECT_EQ(client.SendHelo(), CSMTPSocket::kInternalError);
  stopper.join();
}

TEST(SmtpConnect, NobodyListeningGives1024) {
  // Points the client at a port nobody listens on, so the connection attempt itself is what fails.
  platform::WriteProfileInt("TechSupport", "SmtpPort", smtptest::FreePort());
  CSMTPSocket client;
  EXPECT_EQ(client.CallServer("127.0.0.1"), CSMTPSocket::kInternalError);
  EXPECT_EQ(client.CallServer(""), CSMTPSocket::kInternalError);
  EXPECT_EQ(client.CallServer("127.0.0.1\r\nhelo"), CSMTPSocket::kInternalError);
  // After failed calls the server name stays empty, even though a host was asked for.
  EXPECT_EQ(client.GetServer(), "");
}

TEST(SmtpBase64, LayoutOfTheEncodedText) {
  std::string b57, b58;
  // 57 bytes make exactly one line, 57 / 3 * 4 = 76 characters. The full line ends with CR LF and
  // an empty last line follows with its own, as it does for empty input.
  for (int i = 0; i < 57; ++i) b57 += static_cast<char>(i);
  // One byte more than a full line: the last byte, 157, goes alone to a second line as "nQ==".
  // Values above 127 also show that bytes are not taken as signed.
  for (int i = 100; i < 158; ++i) b58 += static_cast<char>(i);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {b57, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n\r\n"},
      {b58, "ZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7fH1+f4CBgoOEhYaHiImKi4yNjo+QkZKTlJWWl5iZmpuc\r\nnQ==\r\n"},
      {"abc", "YWJj\r\n"},
      {"ab", "YWI=\r\n"},
      {"", "\r\n"},
  };
  for (const auto& [bytes, text] : cases) {
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    // Filled with '#' so that the zero checked below must have been written by the encoder.
    std::string out(CSMTPSocket::Base64Capacity(n), '#');
    const int64_t written =
        CSMTPSocket::Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), n, out.data(), out.size());
    // The count leaves out the terminating zero, which the capacity has to include.
    ASSERT_EQ(written, static_cast<int64_t>(text.size())) << n;
    EXPECT_EQ(out.substr(0, text.size()), text) << n;
    EXPECT_EQ(out[text.size()], '\0');
  }
}

TEST(SmtpBase64, RefusesMissingArgumentsAndTooSmallAnOutput) {
  const uint8_t bytes[3] = {1, 2, 3};
  char out[32];
  const uint64_t need = CSMTPSocket::Base64Capacity(3);
  // The stated capacity decides, not the real buffer: 32 bytes are there, yet one less than needed
  // is refused.
  EXPECT_EQ(CSMTPSocket::Base64Encode(bytes, 3, out, need - 1), -1);
  EXPECT_EQ(CSMTPSocket::Base64Encode(nullptr, 3, out, sizeof out), -1);
  EXPECT_EQ(CSMTPSocket::Base64Encode(bytes, 3, nullptr, sizeof out), -1);
  // Exactly the needed capacity is enough: three bytes give "AQID" and CR LF, 6 characters.
  EXPECT_EQ(CSMTPSocket::Base64Encode(bytes, 3, out, need), 6);
}

TEST_F(SmtpWire, TheEncodedTextGoesOutAThousandCharactersAtATime) {
  // 1,825 bytes encode to 2,502 characters: 32 lines of 76 with their CR LF, then "UA==" and
  // the last CR LF.
  const std::string path = WriteFile("blocks.bin", std::string(1825, 'P'));
  server->Next();
  CSMTPSocket client;
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  ASSERT_EQ(client.SendData(), 354);
  ASSERT_EQ(client.PrepareAttachment(path, 0), 250);
  ASSERT_EQ(client.GetEncodedSize(), 2502u);
  std::vector<uint32_t> positions;
  for (uint32_t position = 0; position < client.GetEncodedSize();) positions.push_back(position = client.SendNextPiece(1000));
  // Positions move by the requested size even for the last block, which holds 502 characters, so
  // the final position is 3000 and not 2502.
  EXPECT_EQ(positions, (std::vector<uint32_t>{1000, 2000, 3000}));
  EXPECT_EQ(client.SendLineEnd(), 250);
  EXPECT_EQ(client.SendEnd(), 250);
  const std::string wire = server->Wire();
  // The body starts after the blank line that follows the attachment's own header. Searching from
  // Content-Disposition skips the earlier blank lines of the message header and text part.
  const size_t body = wire.find("\r\n\r\n", wire.find("Content-Disposition")) + 4;
  // "-" is not a base64 character, so the first CR LF followed by "--" is the boundary's. The
  // encoded text's own last CR LF stays in the cut.
  const std::string encoded = wire.substr(body, wire.find("\r\n--", body) - body);
  ASSERT_EQ(encoded.size(), 2502u);
  std::string line;
  // Three bytes 'P' encode to "UFBQ", and 19 such groups fill a line of 76 characters.
  for (int group = 0; group < 19; ++group) line += "UFBQ";
  EXPECT_EQ(encoded.substr(0, 78), line + "\r\n");
  // 2496 is where the 33rd line starts: 32 lines of 78 characters with their line ends.
  EXPECT_EQ(encoded.substr(2496), "UA==\r\n");
}

TEST_F(SmtpWire, AMissingAttachmentLeavesThePartOut) {
  server->Next();
  CSMTPSocket client;
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  ASSERT_EQ(client.SendData(), 354);
  ASSERT_EQ(client.SendTextPart("Score"), 250);
  // A file that does not exist and an empty path give the same code, and neither sends anything,
  // so the message can be finished as text only.
  EXPECT_EQ(client.PrepareAttachment(scratch / "no-such-file.trk", 0), CSMTPSocket::kNoAttachment);
  EXPECT_EQ(client.PrepareAttachment("", 0), CSMTPSocket::kNoAttachment);
  EXPECT_EQ(client.SendEnd(), 250);
  const std::string wire = server->Wire();
  EXPECT_EQ(wire.find("application/octet-stream"), std::string::npos);
  const std::string end = "\r\n\r\nScore\r\n--" + std::string(kBoundaryText) + "--\r\n.\r\n";
  // Guards the subtraction below: with a shorter wire the unsigned result would wrap round and
  // substr would throw.
  ASSERT_GT(wire.size(), end.size());
  EXPECT_EQ(wire.substr(wire.size() - end.size()), end);
}

TEST_F(SmtpWire, AnEncodingOtherThanBase64Gives1025AndSendsNoPartHeader) {
  // The file exists and is readable, so the code can only come from the encoding.
  const std::string path = WriteFile("scores.trk", "Hello");
  server->Next();
  CSMTPSocket client;
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  EXPECT_EQ(client.PrepareAttachment(path, 1), CSMTPSocket::kEncodingNotSupported);
  EXPECT_EQ(client.GetEncodedSize(), 0u);
  EXPECT_EQ(client.SendQuit(), 221);
  EXPECT_EQ(server->Wire(), "quit\r\n");
}

TEST_F(SmtpWire, FieldsThatWouldBreakALineAreRefusedUnsent) {
  // The carriage return is in the file's name, which goes into the part's header lines; the
  // contents are harmless.
  const std::string badName = WriteFile("score\rs.trk", "Hello");
  server->Next();
  CSMTPSocket client;
  ASSERT_EQ(client.CallServer("127.0.0.1"), 220);
  // Sent as it is, this text would close the bracket and add a second command naming another
  // recipient.
  EXPECT_EQ(client.SendMailFrom("learner@example.org>\r\nrcpt to:<victim@example.org"), CSMTPSocket::kRefusedField);
  // The length is given because a string built from the literal alone would stop at the NUL: 17
  // characters of address, the NUL and "x" make 19.
  EXPECT_EQ(client.SendRcptTo(std::string("tutor@example.org\0x", 19)), CSMTPSocket::kRefusedField);
  EXPECT_EQ(client.SendHeader("Score\nBcc: victim@example.org", "", "", "tutor@example.org"), CSMTPSocket::kRefusedField);
  // A line break at the very end is refused too, not trimmed.
  EXPECT_EQ(client.SendHeader("", "", "", "tutor@example.org\r\n"), CSMTPSocket::kRefusedField);
  EXPECT_EQ(client.PrepareAttachment(badName, 0), CSMTPSocket::kRefusedField);
  EXPECT_EQ(client.SendQuit(), 221);
  // The refusals leave no bytes behind and the connection stays usable, so quit is still answered.
  EXPECT_EQ(server->Wire(), "quit\r\n");
}

}  // namespace
