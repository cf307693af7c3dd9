#include "scoring/net/InternetSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace net {
namespace {

struct ServiceInfo {
  const char* name;
  uint16_t port;
};
constexpr ServiceInfo kServices[] = {{"ftp", 21}, {"http", 80}, {"https", 443}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX; false for a broken escape or a control character, raw or decoded.
bool DecodePath(const std::string& raw, std::string& out) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      if (i + 2 >= raw.size()) return false;
      const int hi = HexValue(raw[i + 1]);
      const int lo = HexValue(raw[i + 2]);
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
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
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
  std::string service = url.substr(0, mark);
  std::transform(service.begin(), service.end(), service.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
  size_t authorityEnd = url.find_first_of("/?#", hostStart);
  if (authorityEnd == std::string::npos) authorityEnd = url.size();
  const size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
  if (at == std::string::npos || at < hostStart) return url;
  return url.substr(0, hostStart) + url.substr(at + 1);
}

std::string EscapeUrlPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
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
