#include "platform/UserData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

// The home folder of this user as `getent passwd` prints it (name:pw:uid:gid:gecos:home:shell).
std::string HomeFromGetent() {
  const std::string command = "getent passwd " + std::to_string(::getuid());
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::string();
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  if (!read) return std::string();
  std::string text = line;
  for (int field = 0; field < 5; ++field) text.erase(0, text.find(':') + 1);
  return text.substr(0, text.find(':'));
}

class UserDataEnvVariable {
 public:
  explicit UserDataEnvVariable(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
  }
  ~UserDataEnvVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  void Set(const char* value) {
    if (value) ::setenv(name_, value, 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserData, DataFolderFromTheEnvironmentOrThePasswordDatabase) {
  const std::string home = HomeFromGetent();
  ASSERT_FALSE(home.empty()) << "getent knows no home folder of this user";
  const std::string fromDatabase = (home.back() == '/' ? home : home + "/") + ".local/share";
  struct Case {
    const char* data;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/srv/data", "/home/learner", "/srv/data"},
      {"relative/data", "/home/learner", "/home/learner/.local/share"},  // only an absolute one counts
      {"", "/home/learner/", "/home/learner/.local/share"},
      {nullptr, "/home/learner", "/home/learner/.local/share"},
      {nullptr, nullptr, fromDatabase},  // never "/" or a shared temporary folder
      {nullptr, "", fromDatabase},
      {nullptr, "learner", fromDatabase},
  };
  UserDataEnvVariable data("XDG_DATA_HOME"), homeVariable("HOME");
  for (const Case& c : cases) {
    data.Set(c.data);
    homeVariable.Set(c.home);
    EXPECT_EQ(UserDataDir(), c.expected) << (c.data ? c.data : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace platform
