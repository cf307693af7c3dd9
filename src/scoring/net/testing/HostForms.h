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

// Logins with their password, as an author may write them into an address without escaping.
inline const std::vector<std::string>& Logins() {
  static const std::vector<std::string> logins = {"learner:S3cret9", "learner:S3@cret9", "learner:@S3cret9@"};
  return logins;
}

}  // namespace net::testing_hosts
