#include "scoring/net/InternetSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace net {
namespace {

struct ServiceInfo {
  const char* name;
  uint16_t port;
};
constexpr ServiceInfo kServices[] = {{"ftp", 21}, {"http", 80}, {"https", 443}};

// Decodes %XX; false for a broken escape or a control character, raw or decoded.
bool DecodePath(const std::string& raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      if (i + 2 >= raw.size()) return false;
      const int hi = ascii::HexValue(raw[i + 1]);
      const int lo = ascii::HexValue(raw[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    out.push_back(c);
  }
  return true;
}

bool ValidServerChar(char c) {
  return ascii::IsAlnum(c) || c == '.' || c == '-' || c == '_';
}

// Inside the brackets of an IPv6 literal: hex digits, colons, the dots of an embedded IPv4
// address.
bool ValidLiteralChar(char c) { return ascii::HexValue(c) >= 0 || c == ':' || c == '.'; }

// A port as an address writes it: one to five digits, 1 to 65535.
bool ReadPort(std::string_view digits, uint16_t& port) {
  if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ascii::IsDigit)) return false;
  uint32_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<uint32_t>(c - '0');
  if (value == 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

// How every address is read, for the transfer and for what is shown alike. The part that names
// the host ends at the first "/", "\\", "?" or "#" after the scheme; a login is what stands in it
// before its last "@". An "@" after that part cannot be told from a login whose user or password
// holds one of those marks ("ftp://dept/user:pass@host/up"), so the address cannot be read: it
// reaches no host and shows no part that might be a login. A folder named with an "@" is written
// "%40".
struct AddressSplit {
  size_t hostStart = 0;     // after the login's "@"; where the part begins when it holds none
  size_t authorityEnd = 0;  // where the part naming the host ends
  bool readable = false;
};

AddressSplit SplitAddress(const std::string& url, size_t start) {
  AddressSplit split;
  split.authorityEnd = std::min(url.find_first_of("/\\?#", start), url.size());
  split.hostStart = start;
  for (size_t i = start; i < split.authorityEnd; ++i)
    if (url[i] == '@') split.hostStart = i + 1;
  split.readable = url.find('@', split.authorityEnd) == std::string::npos;
  return split;
}

// The network library is set up once for all sessions alive; the last one takes it down.
std::mutex g_libraryMutex;
int g_libraryUsers = 0;

bool AcquireLibrary() {
  std::lock_guard<std::mutex> lock(g_libraryMutex);
  if (g_libraryUsers == 0 && curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
  ++g_libraryUsers;
  return true;
}

void ReleaseLibrary() {
  std::lock_guard<std::mutex> lock(g_libraryMutex);
  if (g_libraryUsers > 0 && --g_libraryUsers == 0) curl_global_cleanup();
}

std::mutex g_sharedMutex;
std::unique_ptr<CInternetSession> g_shared;
int g_sharedUsers = 0;

}  // namespace

AddressFault ReadInternetUrl(const std::string& url, CInternetUrl& out) {
  const size_t mark = url.find("://");
  if (mark == std::string::npos || mark == 0) return AddressFault::kNoScheme;
  const std::string service = ascii::Lower(url.substr(0, mark));
  const ServiceInfo* known = nullptr;
  for (const ServiceInfo& s : kServices)
    if (service == s.name) known = &s;
  if (!known) return AddressFault::kUnknownScheme;

  const size_t hostStart = mark + 3;
  const AddressSplit split = SplitAddress(url, hostStart);
  if (!split.readable) return AddressFault::kAtAfterHost;
  // A path written with backslashes is no path of this address.
  if (split.authorityEnd < url.size() && url[split.authorityEnd] == '\\') return AddressFault::kBackslash;
  const size_t pathStart = split.authorityEnd;
  std::string authority = url.substr(split.hostStart, pathStart - split.hostStart);
  std::string rawUserName;
  std::string rawPassword;
  std::string userName;
  std::string password;
  if (split.hostStart > hostStart) {
    const std::string userInfo = url.substr(hostStart, split.hostStart - 1 - hostStart);
    const size_t colon = userInfo.find(':');
    rawUserName = userInfo.substr(0, colon);
    if (colon != std::string::npos) rawPassword = userInfo.substr(colon + 1);
    if (!DecodePath(rawUserName, userName) || !DecodePath(rawPassword, password)) return AddressFault::kBadEscape;
  }

  uint16_t port = known->port;
  // A bracketed IPv6 literal ("[::1]") holds colons of its own; the port's comes after it.
  bool literal = false;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos || close == 1) return AddressFault::kBadHost;
    if (!std::all_of(authority.begin() + 1, authority.begin() + static_cast<std::ptrdiff_t>(close), ValidLiteralChar))
      return AddressFault::kBadHost;
    if (close + 1 < authority.size() && authority[close + 1] != ':') return AddressFault::kBadHost;
    literal = true;
  }
  const size_t colon = literal ? authority.find(']') + 1 : authority.find(':');
  if (colon != std::string::npos && colon < authority.size()) {
    if (!ReadPort(std::string_view(authority).substr(colon + 1), port)) return AddressFault::kBadPort;
    authority.erase(colon);
  }
  if (literal) {
    authority = authority.substr(1, authority.size() - 2);
  } else if (authority.empty()) {
    return AddressFault::kNoHost;
  } else if (!std::all_of(authority.begin(), authority.end(), ValidServerChar)) {
    return AddressFault::kBadHost;
  }

  std::string object;
  std::string rawPath = url.substr(pathStart);
  const size_t fragment = rawPath.find('#');
  const bool hasFragment = fragment != std::string::npos;
  if (fragment != std::string::npos) rawPath.erase(fragment);
  if (rawPath.empty() || rawPath[0] != '/') rawPath = "/" + rawPath;
  if (!DecodePath(rawPath, object)) return AddressFault::kBadEscape;
  // What goes on the wire must not carry a byte that breaks the request line.
  std::string wire;
  for (char c : rawPath) {
    if (c == ' ')
      wire += "%20";
    else
      wire.push_back(c);
  }

  out.service = std::move(service);
  out.server = std::move(authority);
  out.object = std::move(object);
  out.rawObject = std::move(wire);
  out.port = port;
  out.userName = std::move(userName);
  out.password = std::move(password);
  out.rawUserName = std::move(rawUserName);
  out.rawPassword = std::move(rawPassword);
  out.hasFragment = hasFragment;
  return AddressFault::kNone;
}

bool ParseInternetUrl(const std::string& url, CInternetUrl& out) {
  return ReadInternetUrl(url, out) == AddressFault::kNone;
}

AddressFault ReadFtpAddress(const std::string& url, CFtpAddress& out) {
  CInternetUrl parsed;
  const AddressFault fault = ReadInternetUrl(url, parsed);
  if (fault != AddressFault::kNone) return fault;
  // A "#" is no part of an FTP path: the file would otherwise go where the address does not say.
  if (parsed.hasFragment) return AddressFault::kFragment;
  if (parsed.object.size() < 2) return AddressFault::kNoFileName;
  CFtpAddress read;
  if (!FtpWirePath(parsed.rawObject, read.path)) return AddressFault::kBadEscape;
  // A user name written into the address logs in with the password beside it (none is an empty
  // one), as any FTP client reads such an address.
  read.hasLogin = !parsed.rawUserName.empty();
  if (read.hasLogin &&
      (!FtpWireText(parsed.rawUserName, read.userName) || !FtpWireText(parsed.rawPassword, read.password)))
    return AddressFault::kBadEscape;
  read.server = std::move(parsed.server);
  read.port = parsed.port;
  out = std::move(read);
  return AddressFault::kNone;
}

std::string FtpAddressProblem(const std::string& url) {
  const std::string scheme = FtpSchemeProblem(url);
  if (!scheme.empty()) return scheme;
  CFtpAddress address;
  switch (ReadFtpAddress(url, address)) {
    case AddressFault::kNone:
      return std::string();
    case AddressFault::kNoScheme:
    case AddressFault::kUnknownScheme:
      return "an address begins with ftp:// (ftp://host/folder).";
    case AddressFault::kAtAfterHost:
      return "an @ after the host cannot be read: a folder's @ is written %40, and a password's /, ?, # and @ as "
             "%2F, %3F, %23 and %40.";
    case AddressFault::kBackslash:
      return "folders are separated by /, not \\.";
    case AddressFault::kBadEscape:
      return "a % is followed by two hex digits, and no control character stands in an address.";
    case AddressFault::kBadPort:
      return "a port is a number from 1 to 65535.";
    case AddressFault::kNoHost:
      return "the address names no host (ftp://host/folder).";
    case AddressFault::kBadHost:
      return "a host is a name of letters, digits, ., - and _, or an IPv6 address in brackets.";
    case AddressFault::kFragment:
      return "a # ends an address: a folder's # is written %23.";
    case AddressFault::kNoFileName:
      return "the address names no file.";
  }
  return "the address cannot be read.";
}

namespace {

// The scheme and the marks written after it ("ftp://", "ftp:\\", "http:/"): their length, 0
// for a text that starts with none ("learner:pw@host/up" names no scheme: no "/" follows its ":").
size_t SchemePrefixLength(const std::string& url) {
  size_t i = 0;
  while (i < url.size() && (ascii::IsAlnum(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.')) ++i;
  if (i == 0 || !ascii::IsLetter(url[0]) || i >= url.size() || url[i] != ':') return 0;
  size_t end = i + 1;
  while (end < url.size() && (url[end] == '/' || url[end] == '\\')) ++end;
  return end > i + 1 ? end : 0;
}

// Whether the part naming the host is a host and nothing else: a name or a bracketed literal,
// with a port after a ":" as the transfer reads one. Anything else (a ":" before letters, more
// digits than a port has) may be a login whose "@" was left out.
bool IsPlainHostAndPort(std::string_view authority) {
  size_t hostEnd = 0;
  if (!authority.empty() && authority[0] == '[') {
    hostEnd = authority.find(']');
    if (hostEnd == std::string::npos) return false;
    ++hostEnd;
  } else {
    hostEnd = authority.find(':');
    if (hostEnd == std::string::npos) return true;
  }
  if (hostEnd == authority.size()) return true;
  uint16_t port = 0;
  return authority[hostEnd] == ':' && ReadPort(authority.substr(hostEnd + 1), port);
}

}  // namespace

std::string UrlForDisplay(const std::string& url) {
  const size_t prefix = SchemePrefixLength(url);
  const std::string scheme = url.substr(0, prefix);
  // The address is read as the transfer reads it: the login before the host goes, and the shown
  // address starts at the host after it.
  const AddressSplit split = SplitAddress(url, prefix);
  if (split.readable &&
      IsPlainHostAndPort(std::string_view(url).substr(split.hostStart, split.authorityEnd - split.hostStart)))
    return scheme + url.substr(split.hostStart);
  // An address that cannot be read reached no host; what might be a login is no part of what is
  // shown: the scheme and the file name, when that name follows every "@".
  const size_t lastMark = url.find_last_of("/\\");
  const size_t lastAt = url.rfind('@');
  if (lastMark == std::string::npos || lastMark < split.authorityEnd ||
      (lastAt != std::string::npos && lastMark < lastAt))
    return scheme;
  return scheme + ".../" + url.substr(lastMark + 1);
}

std::string ServerForUrl(const std::string& server) {
  return server.find(':') != std::string::npos ? "[" + server + "]" : server;
}

std::string EscapeUrlPath(const std::string& path) {
  return ascii::PercentEscape(path, [](unsigned char byte) {
    const char c = static_cast<char>(byte);
    return !(ascii::IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/');
  });
}

bool FtpWirePath(const std::string& rawObject, std::string& out) {
  std::string path = rawObject;
  const size_t fragment = path.find('#');
  if (fragment != std::string::npos) path.erase(fragment);
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  return FtpWireText(path, out);
}

bool FtpWireText(const std::string& path, std::string& out) {
  out.clear();
  // Each run of written bytes crosses from course text to UTF-8; what an escape names is a
  // byte of the wire already.
  std::string written;
  std::string decoded;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '%') {
      written.push_back(path[i]);
      continue;
    }
    out += platform::Cp1252ToUtf8(written);
    written.clear();
    if (i == path.size()) break;
    if (!DecodePath(path.substr(i, 3), decoded)) return false;
    out += decoded;
    i += 2;
  }
  return std::none_of(out.begin(), out.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool FtpWireLogin(const std::string& courseText, std::string& out) {
  out = platform::Cp1252ToUtf8(courseText);
  return std::none_of(out.begin(), out.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string TemporaryUploadName(const std::string& remotePath, const std::string& code) {
  const size_t slash = remotePath.rfind('/');
  const size_t segment = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = remotePath.rfind('.');
  std::string name = dot != std::string::npos && dot >= segment ? remotePath.substr(0, dot) : remotePath;
  return name + "." + code + ".tmp";
}

std::string FtpSchemeProblem(const std::string& url) {
  const size_t mark = url.find("://");
  if (mark == std::string::npos || mark == 0) return std::string();
  const std::string scheme = ascii::Lower(url.substr(0, mark));
  if (scheme == "ftp") return std::string();
  return "Only ftp:// addresses are sent; " + scheme + ":// is not.";
}

CInternetSession::CInternetSession(std::string agent, std::string proxy)
    : m_agent(std::move(agent)), m_proxy(std::move(proxy)), m_open(AcquireLibrary()) {}

CInternetSession::~CInternetSession() {
  if (m_open) ReleaseLibrary();
}

CInternetSession* AcquireSharedInternetSession(const std::string& agent, const std::string& proxy) {
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  if (!g_shared) {
    auto session = std::make_unique<CInternetSession>(agent, proxy);
    if (!session->IsOpen()) return nullptr;
    g_shared = std::move(session);
  }
  ++g_sharedUsers;
  return g_shared.get();
}

void ReleaseSharedInternetSession() {
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  if (g_sharedUsers == 0) return;
  if (--g_sharedUsers == 0) g_shared.reset();
}

int SharedInternetSessionUsers() {
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  return g_sharedUsers;
}

}  // namespace net
