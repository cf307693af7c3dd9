#pragma once
// The forms a host takes in an address an author writes, for the tests of what is shown of such
// an address: whatever the host looks like, a login written before it stays out of sight.
#include <string>
#include <vector>

namespace net::testing_hosts {

struct HostForm {
  const char* what;
  std::string host;  // with its port, as written after the login's "@"
};

inline const std::vector<HostForm>& HostForms() {
  static const std::vector<HostForm> forms = {
      {"IPv4 and port", "127.0.0.1:2121"},
      {"IPv6 and port", "[::1]:2121"},
      {"IPv6", "[2001:db8::7]"},
      {"IPv6 with a zone", "[fe80::1%25eth0]"},
      {"IDN", "b\xC3\xBC" "cher.example"},
      {"IDN in another script and port", "\xE4\xBE\x8B\xE3\x81\x88.jp:21"},
      {"IDN as punycode", "xn--bcher-kva.example"},
      {"underscore", "score_files.example"},
      {"name and port", "files.example:2121"},
      {"none", ""},
      {"none but a port", ":2121"},
  };
  return forms;
}

// Logins with their password, as an author may write them into an address without escaping:
// "@" in the password, a Windows-style user with its domain before a "/", a "#" in the user.
inline const std::vector<std::string>& Logins() {
  static const std::vector<std::string> logins = {"learner:S3cret9", "learner:S3@cret9", "learner:@S3cret9@",
                                                  "dept/learner:S3cret9", "learner#2:S3cret9"};
  return logins;
}

// Whether a login ends the part of the address that names the host before its "@" (a "/", "\\",
// "?" or "#" in it): the "@" then stands after that part, and the address cannot be read.
inline bool LoginEndsTheHostPart(const std::string& login) { return login.find_first_of("/\\?#") != std::string::npos; }

// What is shown of an address that cannot be read: its scheme, and the file name after its last
// separator when that follows its last "@".
inline std::string ShownUnread(const std::string& scheme, const std::string& address, char separator) {
  const size_t mark = address.rfind(separator);
  const size_t at = address.rfind('@');
  if (mark == std::string::npos || mark < scheme.size() || (at != std::string::npos && mark < at)) return scheme;
  return scheme + ".../" + address.substr(mark + 1);
}

// How an author may begin the address before the login: a scheme and its "//", backslashes for
// the slashes, no scheme at all. separator is what the author writes between the path's parts.
struct AddressForm {
  const char* what;
  std::string scheme;
  char separator;
};

inline const std::vector<AddressForm>& AddressForms() {
  static const std::vector<AddressForm> forms = {
      {"ftp://", "ftp://", '/'},
      {"http://", "http://", '/'},
      {"no scheme", "", '/'},
      {"backslashes", "ftp:\\\\", '\\'},
  };
  return forms;
}

}  // namespace net::testing_hosts
