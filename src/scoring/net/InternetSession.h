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
  // The same as written in the address, escapes kept: an FTP login goes to the server in the
  // bytes its path would (FtpWireText).
  std::string rawUserName;
  std::string rawPassword;
  // A "#" stood in the address: what follows it is no part of the path above. A file transfer
  // has no use for it and refuses such an address ("%23" names a folder with a "#").
  bool hasFragment = false;
};

// Why an address cannot be read or sent (kNone when it can), in the order the reader meets them.
enum class AddressFault {
  kNone,
  kNoScheme,       // no "service://" at its start
  kUnknownScheme,  // a service no transfer speaks
  kAtAfterHost,    // an "@" after the part that names the host
  kBackslash,      // the part that names the host ends at a "\"
  kBadEscape,      // a broken "%" escape, or a control character, in the login or the path
  kBadPort,        // a port that is not 1 to 65535 written in digits
  kNoHost,         // nothing names the host
  kBadHost,        // a host with a character no host name has, or a broken IPv6 literal
  kFragment,       // a "#" in an FTP address (FTP has no fragments)
  kNoFileName,     // an FTP address that names no file
};

// Reads a transfer address. kNone for a "service://" of a known service with a host (a name of
// letters, digits, ".", "-" and "_", or a bracketed IPv6 literal), an optional port 1 to 65535,
// and a path without control characters; otherwise the first fault met, and out is left as it
// was. UrlForDisplay reads the login and the host the same way.
AddressFault ReadInternetUrl(const std::string& url, CInternetUrl& out);
// ReadInternetUrl gives kNone.
bool ParseInternetUrl(const std::string& url, CInternetUrl& out);

// An FTP transfer's address as the server gets it.
struct CFtpAddress {
  std::string server;  // an IPv6 literal without its brackets
  uint16_t port = 0;
  std::string path;  // from the login folder, as FtpWirePath gives it
  // A login written into the address ("ftp://user:pass@host/..."), as FtpWireText gives it; it
  // replaces the transfer's own. Never shown or traced.
  bool hasLogin = false;
  std::string userName;
  std::string password;
};

// The one reader of the addresses an FTP transfer sends, for the transfer and for whoever must
// know beforehand whether it will send one (the course builder): ReadInternetUrl, then a "#"
// anywhere, a path that names no file, or a path that FtpWirePath refuses is a fault too.
AddressFault ReadFtpAddress(const std::string& url, CFtpAddress& out);

// Why an FTP transfer does not send to the address, in words for the one who wrote it ("" when
// it does): FtpSchemeProblem's sentence for another protocol, else the fault ReadFtpAddress finds.
// It never repeats the address, which may hold a password.
std::string FtpAddressProblem(const std::string& url);

// The address as it may be shown or traced, read by the rule the transfer reads it: the part that
// names the host ends at its first "/", "\", "?" or "#", and whatever stands in it before its last
// "@" is a login and left out ("ftp://user:pass@host/dir" gives "ftp://host/dir"), however the
// address begins ("ftp://", "ftp:\\", no scheme at all). An address that cannot be read (an "@"
// after that part, as in "ftp://dept/user:pass@host/up" or "ftp://host/a@b/up"; a part that is no
// host and port, as in "ftp://user:pass/up" or a port outside 1 to 65535) reaches no host and
// shows its scheme and file name only ("ftp://.../up"), or its scheme alone when an "@" follows
// the last "/".
std::string UrlForDisplay(const std::string& url);

// The server of a parsed URL as it is written back into one: an IPv6 literal ("::1") in its
// brackets, any other server as it is.
std::string ServerForUrl(const std::string& server);

// The object path written back for a URL: every byte outside the unreserved set and "/"
// percent-escaped.
std::string EscapeUrlPath(const std::string& path);

// A text of an FTP address (a part of its path, a user name, a password) as the server gets it:
// each byte written as it stands is a Windows-1252 course text and goes in UTF-8; each "%XX" is
// the byte it names, as it stands. False for a broken escape or a control character.
bool FtpWireText(const std::string& written, std::string& out);

// A user name or password given apart from the address (a course text, taken as it stands) as
// the server gets it: in UTF-8. False when it holds a control character: a line end would end
// the USER or PASS command and send the rest as a command of its own.
bool FtpWireLogin(const std::string& courseText, std::string& out);

// The path an FTP address names, as the server gets it (what follows the host's "/", without
// the fragment): each byte written as it stands is a Windows-1252 course text and goes in
// UTF-8, as servers name their folders ("\xDCbungen" gives "\xC3\x9Cbungen"); each "%XX" is the
// byte it names, as it stands ("%C3%9C" is the same folder, "%DC" one named in Latin-1). False
// for a broken escape or a control character.
bool FtpWirePath(const std::string& rawObject, std::string& out);

// The name an upload is written under before it takes the target's name: the extension of the
// last path segment replaced by "." + the code + ".tmp" ("abc.txt" and "abc" give "abc.C0DE.tmp",
// "dir.old/abc" gives "dir.old/abc.C0DE.tmp"). Two uploads to one target draw different codes,
// so neither writes into the other's temporary file.
std::string TemporaryUploadName(const std::string& remotePath, const std::string& code);

// What a transfer's address says when it is not one an FTP transfer sends: "" for "ftp://"
// (or a text with no scheme, which fails on its own), otherwise a sentence saying that only
// ftp:// is sent ("ftps://" and "sftp://" are not).
std::string FtpSchemeProblem(const std::string& url);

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
