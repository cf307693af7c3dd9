#include "scoring/net/InternetSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/Ascii.h"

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

bool ParseInternetUrl(const std::string& url, CInternetUrl& out) {
  const size_t mark = url.find("://");
  if (mark == std::string::npos || mark == 0) return false;
  const std::string service = ascii::Lower(url.substr(0, mark));
  const ServiceInfo* known = nullptr;
  for (const ServiceInfo& s : kServices)
    if (service == s.name) known = &s;
  if (!known) return false;

  const size_t hostStart = mark + 3;
  size_t pathStart = url.find_first_of("/?#", hostStart);
  if (pathStart == std::string::npos) pathStart = url.size();
  std::string authority = url.substr(hostStart, pathStart - hostStart);
  std::string userName;
  std::string password;
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const std::string userInfo = authority.substr(0, at);
    const size_t colon = userInfo.find(':');
    if (!DecodePath(userInfo.substr(0, colon), userName)) return false;
    if (colon != std::string::npos && !DecodePath(userInfo.substr(colon + 1), password)) return false;
    authority.erase(0, at + 1);
  }

  uint16_t port = known->port;
  const size_t colon = authority.find(':');
  if (colon != std::string::npos) {
    const std::string digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    uint32_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    authority.erase(colon);
  }
  if (authority.empty() || !std::all_of(authority.begin(), authority.end(), ValidServerChar)) return false;

  std::string object;
  std::string rawPath = url.substr(pathStart);
  const size_t fragment = rawPath.find('#');
  if (fragment != std::string::npos) rawPath.erase(fragment);
  if (rawPath.empty() || rawPath[0] != '/') rawPath = "/" + rawPath;
  if (!DecodePath(rawPath, object)) return false;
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
  return true;
}

std::string UrlForDisplay(const std::string& url) {
  const size_t mark = url.find("://");
  if (mark == std::string::npos) return url;
  const size_t hostStart = mark + 3;
  // An author may write a password into the address as it stands, with "/", "?", "#" or "@" in
  // it, so the login cannot be told by where the address's parts would end, nor by what the host
  // looks like (a bracketed IPv6 literal, a name in any script, none at all). Without a ":" before
  // the first path mark the login, if any, ends before that mark; with one, a password may hold
  // the marks, and the login ends at the address's last "@". Everything from "://" to that "@"
  // goes; an "@" of a path after a port is taken for a login's too, which hides more than the
  // login but never shows a password.
  const size_t firstMark = url.find_first_of("/?#", hostStart);
  const bool colonBeforeMark = url.find(':', hostStart) < firstMark;
  const size_t end = colonBeforeMark || firstMark == std::string::npos ? url.size() : firstMark;
  const size_t cut = end > hostStart ? url.rfind('@', end - 1) : std::string::npos;
  if (cut == std::string::npos || cut < hostStart) return url;
  return url.substr(0, hostStart) + url.substr(cut + 1);
}

std::string EscapeUrlPath(const std::string& path) {
  return ascii::PercentEscape(path, [](unsigned char byte) {
    const char c = static_cast<char>(byte);
    return !(ascii::IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/');
  });
}

std::string TemporaryUploadName(const std::string& remotePath) {
  const size_t slash = remotePath.rfind('/');
  const size_t segment = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = remotePath.rfind('.');
  std::string name = dot != std::string::npos && dot >= segment ? remotePath.substr(0, dot) : remotePath;
  name += ".tmp";
  if (name == remotePath) name += ".tmp";
  return name;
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
