#include "scoring/net/MailAddress.h"

#include <algorithm>

#include "scoring/net/SmtpSocket.h"

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// An address as SMTP carries it between "<" and ">": a local part and a domain around one "@",
// printable ASCII without blanks or the marks that separate or quote addresses.
bool IsAddress(std::string_view address) {
  constexpr size_t kMaxAddress = 254;
  if (address.empty() || address.size() > kMaxAddress) return false;
  const size_t at = address.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos)
    return false;
  return std::all_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && std::string_view("()<>[],;:\\\"").find(c) == std::string_view::npos;
  });
}

// A name in double quotes ("Smith, John"), a backslash taking the next character as it is: its
// text and where the quotes end; npos when they never close.
size_t ReadQuotedName(std::string_view text, std::string& name) {
  name.clear();
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') return i + 1;
    if (text[i] == '\\' && ++i == text.size()) break;
    name.push_back(text[i]);
  }
  return std::string_view::npos;
}

// The marks that give a name another meaning in a header unless it is quoted.
constexpr std::string_view kNameSpecials = "()<>[]:;@\\,.\"";

}  // namespace

bool ReadMailbox(std::string_view text, CMailbox& out) {
  text = Trimmed(text);
  std::string quoted;
  bool isQuoted = false;
  if (!text.empty() && text.front() == '"') {
    // Inside the quotes a name may hold the marks that otherwise separate mailboxes; the address
    // in brackets follows it and nothing else.
    const size_t end = ReadQuotedName(text, quoted);
    if (end == std::string_view::npos) return false;
    const std::string_view rest = Trimmed(text.substr(end));
    if (rest.empty() || rest.front() != '<') return false;
    text = rest;
    isQuoted = true;
  }
  const size_t open = text.find('<');
  std::string_view name;
  std::string_view address = text;
  if (open != std::string_view::npos) {
    const size_t close = text.find('>', open);
    // One pair of brackets, and nothing after it.
    if (close == std::string_view::npos || close + 1 != text.size() ||
        text.find_first_of("<>", open + 1) != close)
      return false;
    name = Trimmed(text.substr(0, open));
    address = Trimmed(text.substr(open + 1, close - open - 1));
    // A name that holds an address or a separator holds more than one mailbox.
    if (name.find_first_of("@,;<>") != std::string_view::npos) return false;
  }
  if (!IsAddress(address)) return false;
  out.name = isQuoted ? quoted : std::string(name);
  out.address = std::string(address);
  return true;
}

std::string MailboxHeaderValue(const CMailbox& mailbox) {
  if (mailbox.name.empty()) return mailbox.address;
  const bool eightBit = std::any_of(mailbox.name.begin(), mailbox.name.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  // An encoded word carries any mark escaped; a plain name with one is quoted, or a reader would
  // take "Smith, John" for two mailboxes.
  if (eightBit || mailbox.name.find_first_of(kNameSpecials) == std::string::npos)
    return CSMTPSocket::EncodeHeaderValue(mailbox.name) + " <" + mailbox.address + ">";
  std::string quoted = "\"";
  for (char c : mailbox.name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + mailbox.address + ">";
}

CMailServerName ReadMailServerName(std::string_view setting, uint16_t port) {
  setting = Trimmed(setting);
  CMailServerName name;
  const size_t at = setting.rfind('@');
  if (at != std::string_view::npos) {
    name.host = std::string(Trimmed(setting.substr(at + 1)));
    name.why = "the setting holds a login before the server's name, and mail is sent without one";
    return name;
  }
  if (!setting.empty() && setting.front() == '[') {
    const size_t close = setting.find(']');
    name.host = std::string(setting.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    name.why = "an IPv6 address is written without brackets";
    return name;
  }
  const size_t colon = setting.find(':');
  if (colon != std::string_view::npos && setting.find(':', colon + 1) == std::string_view::npos) {
    name.host = std::string(setting.substr(0, colon));
    name.why = "a port cannot be written after the server's name; mail goes to port " + std::to_string(port);
    return name;
  }
  name.host = std::string(setting);
  return name;
}
