#pragma once
// What the file transfers share: the Internet session (the process-wide libcurl set-up, the
// program's agent name and the proxy), the one session that every file transfer dialog uses with
// its use count, and the reading of transfer URLs.
#include <cstdint>
#include <string>

namespace net {

// The components of a URL such as "ftp://host:2121/dir/name.txt". The service is not checked against the
// protocol that uses the URL: an FTP transfer takes an "http://" URL too (on port 80).
struct CInternetUrl {
  std::string service;  // lower case: "ftp", "http", "https"
  std::string server;  // an IPv6 literal without its brackets
  // What follows the server, from its "/" on ("/" when nothing follows). Percent escapes are
  // decoded; control characters are never let through (an FTP command would carry them).
  std::string object;
  // The same as written in the URL (escapes kept, the fragment dropped), for protocols that pass
  // it on as it is.
  std::string rawObject;
  uint16_t port = 0;  // the URL's own, else the service's usual port
  // A user name and password written into the address ("ftp://user:pass@host/..."), percent
  // escapes decoded; empty when it holds none. They log in to that address and are never shown.
  std::string userName;
  std::string password;
};

// False for a text without "service://", a service we do not know, an empty or malformed server,
// a port outside 1 to 65535, or a path that holds a control character.
bool ParseInternetUrl(const std::string& url, CInternetUrl& out);

// The address as it may be shown or traced: whatever stands before its last "@" is left out
// ("ftp://user:pass@host/dir" gives "ftp://host/dir", "ftp:\\dept/user:pass@host\up" gives
// "ftp:\\host\up"), whatever the login holds and however the address is written; an "@" in a
// path ("ftp://host/a@b.txt" gives "ftp://b.txt") is taken for the login's end too, so that no
// password is ever shown. An address without "@" whose part before the path is no host and port
// ("ftp://user:pass/up", a login whose "@" was left out) shows its scheme and file name only
// ("ftp://.../up").
std::string UrlForDisplay(const std::string& url);

// A server path as it may be shown or traced: what follows its last "@" ("dept/user:pass@host/up",
// what an address with a "/" in its login leaves as the path, gives "host/up"), by the rule the
// addresses follow.
std::string PathForDisplay(const std::string& path);

// The server of a parsed URL as it is written back into one: an IPv6 literal ("::1") in its
// brackets, any other server as it is.
std::string ServerForUrl(const std::string& server);

// The object path written back for a URL: every byte outside the unreserved set and "/"
// percent-escaped.
std::string EscapeUrlPath(const std::string& path);

// The name an upload is written under before it takes the target's name: the extension of the
// last path segment replaced by ".tmp" ("abc.txt" and "abc" give "abc.tmp", "dir.old/abc" gives
// "dir.old/abc.tmp"). A target already named so gets ".tmp" appended, so the two never meet.
std::string TemporaryUploadName(const std::string& remotePath);

class CInternetSession {
 public:
  // An empty proxy uses the system's configured access (the proxy variables of the
  // environment; loopback addresses always go direct); otherwise every transfer of the session
  // goes through that proxy.
  CInternetSession(std::string agent, std::string proxy);
  ~CInternetSession();
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // False when the network library could not be set up; the session is then of no use.
  bool IsOpen() const { return m_open; }
  const std::string& Agent() const { return m_agent; }
  const std::string& Proxy() const { return m_proxy; }

 private:
  std::string m_agent;
  std::string m_proxy;
  bool m_open = false;
};

// The session shared by all file transfer dialogs. Acquire makes it on first use (with that
// proxy; a later user takes it as it is) and counts one more user; null when it cannot be made.
// Release counts one user less; the last one closes it.
CInternetSession* AcquireSharedInternetSession(const std::string& agent, const std::string& proxy);
void ReleaseSharedInternetSession();
int SharedInternetSessionUsers();

}  // namespace net
