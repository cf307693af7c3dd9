/*
 * Speaks the client side of SMTP over a timed socket and builds the message it sends. A caller
 * goes through CallServer, SendHelo, SendMailFrom, SendRcptTo and SendData, then sends header,
 * text part and optional attachment, and finishes with SendEnd and SendQuit. Command steps return
 * the server's reply code, while steps that only send data return 250 once the bytes are handed
 * over; local failures use the class's own codes. The last reply and the first noted connection
 * failure are kept, so that DescribeFailure can explain a code afterwards. An attachment is
 * encoded whole, then sent in pieces from a stored position.
 */
#include "scoring/net/SmtpSocket.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include <sys/random.h>
#include <unistd.h>

#include <ctime>

#include "foundation/FilePaths.h"
#include "platform/Ascii.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"
#include "scoring/net/MailAddress.h"

namespace {

constexpr const char* kSettingsSection = "TechSupport";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Nineteen groups of four characters make lines of 76, the figure Base64Capacity divides by; the
// two must change together.
constexpr uint32_t kGroupsPerLine = 19;
// A reply longer than this is taken as it stands rather than waited on further.
constexpr size_t kMaxReplyLength = 64 * 1024;

// Zero and negative settings count as unset and give way to the default, so a timeout cannot
// become zero or endless through the profile.
int PositiveSetting(const char* key, int def) {
  const int32_t value = platform::GetProfileInt(kSettingsSection, key, def);
  return value > 0 ? value : def;
}

// A continuation line of a multi-line reply: three digits and a hyphen.
bool IsContinuation(std::string_view line) {
  // The length test comes first because the four characters are then read by index. For example,
  // "250-SIZE" continues a reply, while "250 OK" and an empty line do not.
  return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
         line[3] == '-';
}

// Inside a double-quoted parameter value a quote or backslash needs its backslash.
std::string QuotedName(const std::string& name) {
  // A file called a"b.trk becomes a\"b.trk, so its quote does not close the parameter early.
  std::string out;
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

constexpr size_t kQuotedPrintableLine = 76;

bool IsEightBit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void AppendHexByte(std::string& out, unsigned char byte) {
  out += '=';
  out += ascii::kHexUpper[byte >> 4];
  out += ascii::kHexUpper[byte & 15];
}

// The domain a Message-ID names: the sender's when it looks like one, else this machine's.
std::string MessageIdDomain(const std::string& from) {
  const size_t at = from.rfind('@');
  std::string domain = at == std::string::npos ? std::string() : from.substr(at + 1);
  if (!domain.empty() && domain.back() == '>') domain.pop_back();
  const auto valid = [](const std::string& d) {
    return !d.empty() && d.size() <= 253 &&
           std::all_of(d.begin(), d.end(), [](char c) { return ascii::IsAlnum(c) || c == '.' || c == '-'; });
  };
  if (valid(domain)) return domain;
  // The array starts zeroed and its last byte is withheld from gethostname, so the name is
  // terminated even if it was cut.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && valid(host)) return host;
  return "localhost";
}

// A Message-ID no other message has: the time and 64 random bits.
std::string MakeMessageId(const std::string& from) {
  uint8_t random[8] = {};
  // A short count is treated like an error, and the fallback then overwrites all eight bytes
  // rather than mixing the two sources.
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without the kernel's generator the address of a stack byte and the clock still differ
    // between messages.
    const uint64_t fallback = static_cast<uint64_t>(std::clock()) ^ reinterpret_cast<uintptr_t>(&random);
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<uint8_t>(fallback >> (8 * i));
  }
  std::string id = "<" + std::to_string(static_cast<long long>(std::time(nullptr))) + ".";
  for (uint8_t b : random) {
    id += ascii::kHexLower[b >> 4];
    id += ascii::kHexLower[b & 15];
  }
  return id + ".corvane@" + MessageIdDomain(from) + ">";
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // The smart pointer closes the file on every return path, including the early ones in the loop.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  uint8_t block[65536];
  for (;;) {
    const size_t got = std::fread(block, 1, sizeof block, file.get());
    bytes.insert(bytes.end(), block, block + got);
    // A short block means either the end of the file or a read error, and ferror tells them apart.
    // An empty file therefore succeeds with no bytes.
    if (got < sizeof block) return std::ferror(file.get()) == 0;
    // The encoded text's length has to fit its 32-bit count.
    if (bytes.size() > std::numeric_limits<uint32_t>::max() / 2) return false;
  }
}

}  // namespace

// Settings are read once, at construction, so a later profile change affects only sockets made
// after it. The clamp precedes the narrowing cast: a setting of 70000 gives port 65535, where a
// bare cast would wrap around to 4464.
CSMTPSocket::CSMTPSocket()
    : m_port(static_cast<uint16_t>(std::clamp(PositiveSetting("SmtpPort", kDefaultPort), 1, 65535))),
      m_connectTimeoutMs(PositiveSetting("SmtpConnectTimeout", 15000)),
      m_replyTimeoutMs(PositiveSetting("SmtpReplyTimeout", 60000)),
      m_dataEndTimeoutMs(PositiveSetting("SmtpDataEndTimeout", 120000)) {}

CSMTPSocket::~CSMTPSocket() = default;

// The explicit length of 3 keeps the zero byte in the search set; a view made from the literal
// alone would end before it. Fields holding one of these characters are refused, since a line
// break inside a field would start a further command or header line.
bool CSMTPSocket::BreaksLine(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Resolves the server text, connects and returns the code of the greeting, which the server sends
// before it gets any command. On the paths that fail here, m_failure tells DescribeFailure whether
// the name was unusable or the host was not reached.
int CSMTPSocket::CallServer(const std::string& server) {
  if (BreaksLine(server)) return kInternalError;
  const CMailServerName name = ReadMailServerName(server, m_port);
  // Recorded before connecting, so that a failure message can name the host even when no
  // connection came about; m_strServer is set only after success.
  m_strCalled = name.host;
  m_failure = Failure::None;
  if (!name.why.empty()) {
    m_failure = Failure::Unusable;
    m_strUnusable = name.why;
    return kInternalError;
  }
  switch (m_socket.Connect(name.host, m_port, m_connectTimeoutMs)) {
    case net::TimedSocket::ConnectResult::Connected:
      break;
    case net::TimedSocket::ConnectResult::CreateFailed:
      platform::ShowMessageBox({"Halvenworks", "Can't create WinSock.", platform::kMbOk | platform::kMbIconStop});
      return kInternalError;
    case net::TimedSocket::ConnectResult::Failed:
      m_failure = Failure::NotReached;
      return kInternalError;
  }
  m_strServer = name.host;
  m_strLastReply.clear();
  return ReadReply(m_replyTimeoutMs);
}

void CSMTPSocket::NoteFailure(net::TimedSocket::Result result) {
  // The first failure is kept, because later steps on a broken connection fail too and would hide
  // the original cause.
  if (m_failure != Failure::None) return;
  if (result == net::TimedSocket::Result::TimedOut) m_failure = Failure::TimedOut;
  if (result == net::TimedSocket::Result::Closed || result == net::TimedSocket::Result::Failed)
    m_failure = Failure::Closed;
}

// Here 250 means only that the text was handed to the socket within the timeout. It is the local
// success value, not an answer from the server.
int CSMTPSocket::SendString(std::string_view text) {
  const auto result = m_socket.SendAll(text, m_replyTimeoutMs);
  if (result == net::TimedSocket::Result::Ok) return 250;
  NoteFailure(result);
  return kInternalError;
}

// The command is not checked for line breaks at this point, so callers must have refused such text
// before building it. One reply is read for each command, which keeps replies and commands in
// step.
int CSMTPSocket::CommandStep(const std::string& command) {
  if (SendString(command) != 250 || SendString("\r\n") != 250) return kInternalError;
  return ReadReply(m_replyTimeoutMs);
}

// Collects blocks until a complete reply has arrived, since one reply may be spread over several
// receives. The timeout applies to each receive, not to the reply as a whole.
int CSMTPSocket::ReadReply(int timeoutMs) {
  m_strLastReply.clear();
  char buffer[kReplyBufferSize];
  while (!ReplyIsWhole(m_strLastReply) && m_strLastReply.size() < kMaxReplyLength) {
    size_t got = 0;
    const auto r = m_socket.Receive(buffer, sizeof buffer - 1, got, timeoutMs);
    // If the server closes after sending something, that text is still evaluated, even without its
    // line end. A close before any text is noted as a failure, and the empty reply yields code 0.
    if (r == net::TimedSocket::Result::Closed) {
      if (m_strLastReply.empty()) NoteFailure(r);
      break;
    }
    if (r != net::TimedSocket::Result::Ok) {
      NoteFailure(r);
      return kInternalError;
    }
    m_strLastReply.append(buffer, got);
  }
  return GetReplyCode(m_strLastReply);
}

// A reply is whole once a finished line is not a continuation. "250-first\r\n" alone is not whole;
// adding "250 last\r\n" completes it, and adding "250 la" without a line end does not.
bool CSMTPSocket::ReplyIsWhole(std::string_view text) {
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    if (!IsContinuation(text.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

int CSMTPSocket::GetReplyCode(const std::string& reply) {
  int code = 0;
  // Nine digits at most keep the sum within a 32-bit int. Reading stops at the first other
  // character, so "250-first" gives 250 and text without leading digits gives 0.
  for (size_t i = 0; i < reply.size() && i < 9 && std::isdigit(static_cast<unsigned char>(reply[i])); ++i)
    code = code * 10 + (reply[i] - '0');
  return code;
}

std::string CSMTPSocket::ExtractAddress(const std::string& reply) {
  const size_t open = reply.find('<');
  if (open == std::string::npos) return {};
  const size_t close = reply.find('>', open + 1);
  // When the closing bracket is absent, everything after the opening one is taken.
  return reply.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Sends the address and, on a 551 reply, tries again with the address the server names in angle
// brackets. At most kMaxForwards retries follow the first attempt, so two servers' answers
// pointing at each other cannot loop. The address of the last attempt stays in stored.
int CSMTPSocket::ForwardableStep(const char* verb, std::string address, std::string& stored) {
  int code = 0;
  for (int forwards = 0;; ++forwards) {
    // Checked on every pass, because a forwarding address comes from the server's reply, and a
    // multi-line reply can hold a line break between its brackets.
    if (BreaksLine(address)) return kRefusedField;
    stored = address;
    code = CommandStep(std::string(verb) + ":<" + address + ">");
    if (code != 551 || forwards == kMaxForwards) return code;
    address = ExtractAddress(m_strLastReply);
  }
}

int CSMTPSocket::SendHelo() { return CommandStep("helo " + m_strServer); }

namespace {

// The address a mailbox text puts on the wire; "" for a blank text (the null path "<>").
bool WireAddress(const std::string& text, std::string& address) {
  address.clear();
  if (text.find_first_not_of(" \t") == std::string::npos) return true;
  CMailbox mailbox;
  if (!ReadMailbox(text, mailbox)) return false;
  address = mailbox.address;
  return true;
}

}  // namespace

int CSMTPSocket::SendMailFrom(const std::string& address) {
  std::string wire;
  if (BreaksLine(address) || !WireAddress(address, wire)) return kRefusedField;
  return ForwardableStep("mail from", wire, m_strSender);
}

int CSMTPSocket::SendRcptTo(const std::string& address) {
  std::string wire;
  if (BreaksLine(address) || !WireAddress(address, wire)) return kRefusedField;
  return ForwardableStep("rcpt to", wire, m_strRecipient);
}

int CSMTPSocket::SendData() { return CommandStep("data"); }

int CSMTPSocket::SendHeader(const std::string& subject, const std::string& organization, const std::string& from,
                            const std::string& to) {
  // All four fields are checked before a byte is built or sent, so a refused field leaves no
  // partial header on the connection.
  for (const std::string* field : {&subject, &organization, &from, &to})
    if (BreaksLine(*field)) return kRefusedField;
  m_strMessage.clear();
  // Every message needs its date; the Message-ID lets the receiving side tell copies apart.
  m_strMessage += "Date: " + MailDate(static_cast<int64_t>(std::time(nullptr))) + "\r\n";
  m_strMessage += "Message-ID: " + MakeMessageId(from) + "\r\n";
  if (!subject.empty()) m_strMessage += "Subject: " + EncodeHeaderValue(subject) + "\r\n";
  if (!from.empty()) m_strMessage += "From: " + from + "\r\n";
  m_strMessage += "To: " + to + "\r\n";
  if (!organization.empty()) m_strMessage += "Organization: " + organization + "\r\n";
  m_strMessage += "X-Mailer: Vexanta Corvane Professional\r\n";
  m_strMessage += "MIME-Version: 1.0\r\n";
  m_strMessage += "Content-Type: multipart/mixed; boundary=\"" + std::string(kBoundary) + "\"\r\n";
  m_strMessage += "Content-Transfer-Encoding: 7bit\r\n";
  m_strMessage += "X-Mozilla-Status: 8001\r\n";
  // The leading line end closes the header block with an empty line. The sentence after it stands
  // before the first boundary, where multipart readers ignore it.
  m_strMessage += "\r\nThis is a multi-part message in MIME format.\r\n";
  return SendString(m_strMessage);
}

// Turns every line end into CR LF and doubles a dot that begins a line; the receiving server
// removes the extra dot. "4\n.\nEnd" becomes "4\r\n..\r\nEnd". The text counts as starting on a
// new line, so a dot at its very beginning is doubled as well.
std::string CSMTPSocket::StuffText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF, a lone CR and a lone LF all end one line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      lineStart = true;
      continue;
    }
    // A line of its own holding "." would end the data early.
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = false;
  }
  return out;
}

std::string CSMTPSocket::EncodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 8);
  size_t lineLength = 0;
  // Adds one encoded piece, breaking the line first when the piece and a soft break's "=" would
  // not fit.
  const auto put = [&](std::string_view piece, bool lastOfLine) {
    // A line that will continue must leave a column for the "=" of the soft break. A run of 120 x
    // therefore becomes 75 of them and "=", then the remaining 45. Pieces arrive whole, so an
    // escape such as =E9 is never split across two lines.
    const size_t room = lastOfLine ? kQuotedPrintableLine : kQuotedPrintableLine - 1;
    if (lineLength + piece.size() > room) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += piece;
    lineLength += piece.size();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      // CR LF is consumed as one line end; otherwise it would produce two and insert an empty
      // line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      lineLength = 0;
      continue;
    }
    const bool lastOfLine = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
    // A blank that ends a line may be dropped on the way; a dot that starts one is spelled out,
    // so that no line of the text can look like the end of the data.
    const bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && lineLength == 0)) ||
                         ((c == ' ' || c == '\t') && !lastOfLine);
    if (literal) {
      put(std::string_view(text.data() + i, 1), lastOfLine);
    } else {
      // The byte 0xE9 becomes "=E9", an equals sign "=3D" and a blank at the end of a line "=20".
      std::string encoded;
      AppendHexByte(encoded, c);
      put(encoded, lastOfLine);
    }
  }
  return out;
}

std::string CSMTPSocket::EncodeHeaderValue(std::string_view text) {
  // Plain seven-bit text is passed through unchanged, so an ordinary subject stays readable in the
  // raw message.
  if (!IsEightBit(text)) return std::string(text);
  // Encoded words of at most 75 characters, folded onto continuation lines.
  constexpr std::string_view kOpen = "=?windows-1252?Q?";
  constexpr size_t kMaxWord = 75;
  std::string out;
  std::string word(kOpen);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    std::string piece;
    if (c == ' ')
      piece = "_";
    else if (ascii::IsAlnum(static_cast<char>(c)) || (c < 0x80 && std::string_view("!*+-/").find(ch) != std::string_view::npos))
      piece.assign(1, ch);
    else
      AppendHexByte(piece, c);
    // The 2 reserves room for the closing "?=". The opening takes 17 characters, leaving 56 for
    // content. A piece that does not fit moves whole to the next word, and readers drop the fold
    // between adjacent encoded words, so no blank is added to the text.
    if (word.size() + piece.size() + 2 > kMaxWord) {
      out += word + "?=\r\n ";
      word = std::string(kOpen);
    }
    word += piece;
  }
  // The word still being filled has no closing mark until here. "f\xFCr" comes out as
  // "=?windows-1252?Q?f=FCr?=".
  return out + word + "?=";
}

std::string CSMTPSocket::MailDate(int64_t t) {
  // The names are the mail format's own, whatever the process locale says.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  const long offset = tm.tm_gmtoff / 60;
  // The sign is printed separately, so hours and minutes are split from a positive number: an
  // offset of -210 minutes prints as -0330.
  const long absolute = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday % 7], tm.tm_mday,
                kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                absolute / 60, absolute % 60);
  return text;
}

// Starts a new part of the multipart body and sends its headers and text together. The charset is
// declared in both cases, since ASCII bytes mean the same in Windows-1252.
int CSMTPSocket::SendTextPart(const std::string& text) {
  // Course texts are Windows-1252 bytes; a text that holds none above 127 is plain ASCII.
  const bool eightBit = IsEightBit(text);
  m_strMessage = "\r\n--" + std::string(kBoundary) + "\r\n";
  m_strMessage += "Content-Type: text/plain; charset=windows-1252\r\n";
  m_strMessage += eightBit ? "Content-Transfer-Encoding: quoted-printable\r\n" : "Content-Transfer-Encoding: 7bit\r\n";
  m_strMessage += "\r\n";
  // Stuffing has to follow the encoding, because soft breaks create new line starts. A dot met at
  // column 75 in mid-line is kept literal and then moved to the next line by the break, where only
  // this step doubles it.
  m_strMessage += StuffText(eightBit ? EncodeQuotedPrintable(text) : text);
  m_strMessage += "\r\n";
  return SendString(m_strMessage);
}

uint64_t CSMTPSocket::Base64Capacity(uint32_t n) {
  // The product is formed in 64 bits, as four times a large 32-bit count would wrap. For 58 bytes
  // q is 80, and 80 + 2 + 3 gives 85: 80 characters, two line ends and the zero.
  const uint64_t q = (4 * static_cast<uint64_t>(n) + 8) / 3;
  // Two characters for each line end, the last line's included, and the terminating zero.
  return q + 2 * (q / 76) + 3;
}

// Writes the encoded lines and a terminating zero, and returns the length without that zero, or -1
// for unusable arguments. The capacity is tested once up front, which is why the writes below
// carry no checks. A null input is accepted for zero bytes, the case of an empty vector.
int64_t CSMTPSocket::Base64Encode(const uint8_t* input, uint32_t n, char* output, uint64_t capacity) {
  if ((input == nullptr && n != 0) || output == nullptr || capacity < Base64Capacity(n)) return -1;
  char* out = output;
  uint32_t onLine = 0;
  uint32_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes are joined into 24 bits and cut into four groups of six: 01 02 03 gives "AQID".
    const uint32_t v = (uint32_t{input[i]} << 16) | (uint32_t{input[i + 1]} << 8) | input[i + 2];
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = kAlphabet[v & 63];
    if (++onLine == kGroupsPerLine) {
      *out++ = '\r';
      *out++ = '\n';
      onLine = 0;
    }
  }
  // Left-over bytes are shifted to the same places as in a full group, and "=" fills the missing
  // characters: 01 alone gives "AQ==", and 01 02 gives "AQI=".
  if (n - i == 1) {
    const uint32_t v = uint32_t{input[i]} << 16;
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = '=';
    *out++ = '=';
  } else if (n - i == 2) {
    const uint32_t v = (uint32_t{input[i]} << 16) | (uint32_t{input[i + 1]} << 8);
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = '=';
  }
  *out++ = '\r';
  *out++ = '\n';
  *out = '\0';
  return out - output;
}

int CSMTPSocket::EncodeAttachment(const uint8_t* bytes, uint32_t length, int encoding) {
  m_encoded.clear();
  if (encoding != 0) return kEncodingNotSupported;
  // The string is first made large enough for the worst case, then cut to the returned length,
  // which also removes the terminating zero.
  std::string text(Base64Capacity(length), '\0');
  const int64_t written = Base64Encode(bytes, length, text.data(), text.size());
  if (written < 0) return kInternalError;
  text.resize(static_cast<size_t>(written));
  m_encoded = std::move(text);
  return 250;
}

// Reads and encodes the file before sending anything, so a missing file or an unsupported encoding
// leaves the message without a half-written part. Only the part's headers go out here; the content
// follows through SendNextPiece.
int CSMTPSocket::PrepareAttachment(const std::string& path, int encoding) {
  if (path.empty()) return kNoAttachment;
  std::string name = path;
  GetPathFileName(name);
  if (BreaksLine(name)) return kRefusedField;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return kNoAttachment;
  // The cast cannot lose bits, because ReadWholeFile stops at about half the 32-bit range.
  const int encoded = EncodeAttachment(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
  if (encoded != 250) return encoded;
  const std::string quoted = QuotedName(name);
  m_strMessage = "\r\n--" + std::string(kBoundary) + "\r\n";
  m_strMessage += "Content-Type: application/octet-stream; name=\"" + quoted + "\"\r\n";
  m_strMessage += "Content-Transfer-Encoding: base64\r\n";
  m_strMessage += "Content-Description: Score (Microsoft Word Document)\r\n";
  m_strMessage += "Content-Disposition: attachment; filename=\"" + quoted + "\"\r\n";
  if (SendString(m_strMessage) != 250 || SendString("\r\n") != 250) return kInternalError;
  // Each attachment starts from the beginning of its encoded text, whatever an earlier one left
  // behind.
  m_nPiecePosition = 0;
  return 250;
}

// Sends the next block and returns the new position, or 0 when sending failed. With 4106 encoded
// characters and blocks of 1024, the returned values are 1024, 2048, 3072, 4096 and 5120, and the
// fifth call sends just 10 characters.
uint32_t CSMTPSocket::SendNextPiece(uint32_t pieceSize) {
  const uint32_t length = GetEncodedSize();
  // Limiting the start to the length keeps the subtraction below from wrapping and substr from
  // throwing when a call comes after the last block.
  const uint32_t start = std::min(m_nPiecePosition, length);
  const uint32_t count = std::min(pieceSize, length - start);
  if (SendString(std::string_view(m_encoded).substr(start, count)) != 250) return 0;
  // The position moves by the whole block size, so the last, shorter block ends at or beyond the
  // length; it stays below the 32-bit limit.
  const uint64_t next = uint64_t{m_nPiecePosition} + pieceSize;
  m_nPiecePosition = static_cast<uint32_t>(std::min<uint64_t>(next, std::numeric_limits<uint32_t>::max()));
  return m_nPiecePosition;
}

int CSMTPSocket::SendLineEnd() { return SendString("\r\n"); }

int CSMTPSocket::SendEnd() {
  // The boundary with two trailing hyphens closes the multipart body, and the line with the single
  // dot ends the data phase. It is sent directly, without StuffText, so that its dot is not
  // doubled.
  if (SendString("--" + std::string(kBoundary) + "--\r\n.\r\n") != 250) return kInternalError;
  // This wait has its own setting, with a longer default than other replies, as a server may
  // process the whole message before it answers.
  return ReadReply(m_dataEndTimeoutMs);
}

int CSMTPSocket::SendQuit() { return CommandStep("quit"); }

// Explains a code using what the object remembers, so it should be called before another command
// replaces the last reply. Connection failures come first, then server refusals from 400 to 599
// with the server's own words, and the fixed texts cover the rest.
std::string CSMTPSocket::DescribeFailure(int code) const {
  const std::string server = m_strCalled.empty() ? std::string("The mail server") : "The mail server " + m_strCalled;
  if (code == kInternalError) {
    switch (m_failure) {
      case Failure::Unusable: return server + " cannot be reached: " + m_strUnusable + ".";
      case Failure::NotReached: return server + " could not be reached.";
      case Failure::TimedOut: return server + " did not answer in time.";
      case Failure::Closed: return server + " closed the connection.";
      case Failure::None: break;
    }
  }
  if (code >= 400 && code < 600) {
    std::string reply = m_strLastReply;
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    // Inner line ends become blanks so that a multi-line reply fits in one sentence; the CR LF
    // between two lines turns into two blanks.
    for (char& c : reply)
      if (c == '\r' || c == '\n') c = ' ';
    return server + " refused the message: " + reply;
  }
  return GetErrorText(code);
}

std::string CSMTPSocket::GetErrorText(int code) {
  switch (code) {
    case 220: return "No Error";
    case 221: return "Service Closed";
    case 250: return "Ok; No error";
    case 251: return "User not local auto";
    case 354: return "Start of mail";
    case 421: return "Invalid Service";
    case 500: return "Invalid Command";
    case 501: return "Invalid Parameter";
    case 504: return "Parameter not implemented";
    case 551: return "User not local";
    case kInternalError: return "Internal MFC Error";
    case kEncodingNotSupported: return "Encoding not Supported";
    case kNoAttachment: return "No Attachment";
    case kInterrupted: return "E-mail interrupted by user";
    default: return "Unknown Error Connection Terminated";
  }
}
