#pragma once
// CSMTPSocket: the client side of SMTP over one TCP connection, one object per message. The
// caller drives the dialogue one step at a time (CallServer, SendHelo, SendMailFrom, ...) and
// compares each returned code with the one it expects: a server's three-digit reply code, or one
// of the client's own codes 1024 to 1027. The message is MIME multipart: one plain-text part and
// at most one base64 attachment sent in blocks of the caller's size.
//
// What goes on the wire is kept safe for any mail server: every line ends with CR LF, text lines
// that begin with "." have it doubled, replies are read whole (multi-line and split over
// segments), every wait has a timeout, and an address, subject or file name holding CR, LF or NUL
// is refused before anything is sent.
//
// The message carries Date and Message-ID headers; its text is Windows-1252, sent
// quoted-printable when it holds 8-bit bytes (a subject holding them is an encoded word).
//
// Hidden profile settings, section "TechSupport": "SmtpPort" (default 25), "SmtpConnectTimeout"
// (milliseconds, default 15,000), "SmtpReplyTimeout" (each reply and each send, default 60,000)
// and "SmtpDataEndTimeout" (the answer to the end of the data, default 120,000). A learner waits
// for these at the end of a test, so they are kept short; Cancel ends a wait at once.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "scoring/net/TimedSocket.h"

class CSMTPSocket {
 public:
  enum : int {
    kInternalError = 1024,
    kEncodingNotSupported = 1025,
    kNoAttachment = 1026,
    kInterrupted = 1027,
  };
  // Answered locally, without sending, when a field would break a command or header line.
  static constexpr int kRefusedField = 501;
  static constexpr std::string_view kBoundary = "____=Q29ydmFuZSBDb3Vyc2UgUGxheWVyIE1haWwgUGFydHM=";
  static constexpr uint16_t kDefaultPort = 25;
  static constexpr uint32_t kPieceSize = 1000;
  static constexpr size_t kReplyBufferSize = 1024;
  // How often a 551 reply makes a command go again with the address it names.
  static constexpr int kMaxForwards = 3;

  CSMTPSocket();
  ~CSMTPSocket();
  CSMTPSocket(const CSMTPSocket&) = delete;
  CSMTPSocket& operator=(const CSMTPSocket&) = delete;

  // server: the mail server setting, read by ReadMailServerName (MailAddress.h); one that cannot
  // be reached is refused before any name is looked up.
  int CallServer(const std::string& server);
  int SendHelo();
  // address: a mailbox as ReadMailbox reads it; what goes on the wire is its address in brackets
  // ("<>" for a blank text). A text that holds no address or more than one is refused with
  // kRefusedField.
  int SendMailFrom(const std::string& address);
  int SendRcptTo(const std::string& address);
  int SendData();
  int SendHeader(const std::string& subject, const std::string& organization, const std::string& from,
                 const std::string& to);
  int SendTextPart(const std::string& text);
  int PrepareAttachment(const std::string& path, int encoding);
  uint32_t GetEncodedSize() const { return static_cast<uint32_t>(m_encoded.size()); }
  uint32_t SendNextPiece(uint32_t pieceSize);
  int SendLineEnd();
  int SendEnd();
  int SendQuit();
  std::string GetLastReply() const { return m_strLastReply; }
  static std::string GetErrorText(int code);
  // What went wrong, in words a learner can act on: the server could not be reached, did not
  // answer in time, closed the connection, or refused (with its reply); the code's own text for
  // the rest.
  std::string DescribeFailure(int code) const;
  int GetConnectTimeoutMs() const { return m_connectTimeoutMs; }
  int GetReplyTimeoutMs() const { return m_replyTimeoutMs; }
  int GetDataEndTimeoutMs() const { return m_dataEndTimeoutMs; }

  // Set while a person wants the dialogue stopped: every wait of the connection ends at once.
  void SetStopFlag(const std::atomic<bool>* flag) { m_socket.SetCancelFlag(flag); }
  // No more sends on this connection (the callers close a client this way before deleting it).
  void ShutdownSend() { m_socket.ShutdownSend(); }
  const std::string& GetServer() const { return m_strServer; }
  uint16_t GetPort() const { return m_port; }
  const std::string& GetSender() const { return m_strSender; }
  const std::string& GetRecipient() const { return m_strRecipient; }

  // The value of the reply's leading digits; 0 when it does not begin with one.
  static int GetReplyCode(const std::string& reply);
  // True once the text holds a line ended by LF that is not a continuation line ("250-").
  static bool ReplyIsWhole(std::string_view text);
  // The text after the first "<" up to the next ">" or the end; "" without a "<".
  static std::string ExtractAddress(const std::string& reply);
  // Base64 of n bytes, 76 characters a line, every line (the last one too) ended by CR LF, and a
  // terminating zero. The number of characters written, or -1 for a missing argument or an
  // output smaller than Base64Capacity(n).
  static int64_t Base64Encode(const uint8_t* input, uint32_t n, char* output, uint64_t capacity);
  static uint64_t Base64Capacity(uint32_t n);
  // The text part's body as it goes out: every line end CR LF, a leading "." doubled.
  static std::string StuffText(std::string_view text);
  // True when the text holds CR, LF or NUL.
  static bool BreaksLine(std::string_view text);
  // Quoted-printable text: every line end CR LF, lines of at most 76 characters (soft breaks
  // "=" CR LF), bytes outside printable ASCII, "=" and blanks ending a line as "=XX".
  static std::string EncodeQuotedPrintable(std::string_view text);
  // A header value: as it is when it is ASCII, else one or more "=?windows-1252?Q?...?=" words.
  static std::string EncodeHeaderValue(std::string_view text);
  // "Tue, 15 Dec 2026 11:28:20 +0100" for a time in seconds since 1970, in local time.
  static std::string MailDate(int64_t t);

 private:
  // Why the connection failed, kept for DescribeFailure.
  enum class Failure { None, Unusable, NotReached, TimedOut, Closed };
  int SendString(std::string_view text);
  // Notes why a socket operation did not succeed.
  void NoteFailure(net::TimedSocket::Result result);
  int CommandStep(const std::string& command);
  // Step, and again with the address a 551 reply names.
  int ForwardableStep(const char* verb, std::string address, std::string& stored);
  int ReadReply(int timeoutMs);
  int EncodeAttachment(const uint8_t* bytes, uint32_t length, int encoding);

  net::TimedSocket m_socket;
  std::string m_strServer;
  std::string m_strCalled;  // the host asked for, also when it could not be reached; never a login
  Failure m_failure = Failure::None;
  std::string m_strUnusable;  // why the server setting cannot be reached, for Failure::Unusable
  std::string m_strSender;
  std::string m_strRecipient;
  std::string m_strMessage;
  std::string m_strLastReply;
  std::string m_encoded;
  uint32_t m_nPiecePosition = 0;
  uint16_t m_port = kDefaultPort;
  int m_connectTimeoutMs = 0;
  int m_replyTimeoutMs = 0;
  int m_dataEndTimeoutMs = 0;
};
