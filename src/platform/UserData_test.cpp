/*
 * Checks the two folder lookups, and the profile path that has to follow them, over tables of
 * environment values. The expected fallback comes from getent, a separate route to the password
 * database, rather than from the code under test. Guards change the process environment for each
 * case and restore it at the end of the test.
 */
#include "platform/UserData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ProfileStore.h"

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
  // Each pass cuts one field with its colon, so after five the text begins at the home folder:
  // name:x:1000:1000:gecos:/home/u:/bin/sh becomes /home/u:/bin/sh.
  for (int field = 0; field < 5; ++field) text.erase(0, text.find(':') + 1);
  return text.substr(0, text.find(':'));
}

// Remembers a variable when built and restores it when destroyed, also after a failed ASSERT,
// which returns from the test. An unset variable stays apart from an empty one. The name is kept
// as a pointer, so its text must outlive the guard.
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
  // UserFolder adds a slash only when one is missing, so the expected path is joined the same way.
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
    // A null clears the variable, so each row sets both completely and nothing carries over from
    // the row before.
    data.Set(c.data);
    homeVariable.Set(c.home);
    EXPECT_EQ(UserDataDir(), c.expected) << (c.data ? c.data : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}


// The profile (recent courses, mail settings) follows the same rule, from any working folder:
// a relative $XDG_CONFIG_HOME or a missing $HOME never puts it below the working folder or into
// the shared temporary folder.
TEST(UserData, ConfigFolderAndProfileFromTheEnvironmentOrThePasswordDatabase) {
  const std::string home = HomeFromGetent();
  ASSERT_FALSE(home.empty()) << "getent knows no home folder of this user";
  const std::string fromDatabase = (home.back() == '/' ? home : home + "/") + ".config";
  struct Case {
    const char* config;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/srv/config", "/home/learner", "/srv/config"},
      {"relative/config", "/home/learner", "/home/learner/.config"},
      {"relative/config", nullptr, fromDatabase},
      {"", "/home/learner/", "/home/learner/.config"},
      {nullptr, "/home/learner", "/home/learner/.config"},
      {nullptr, nullptr, fromDatabase},
      {nullptr, "", fromDatabase},
      {nullptr, "learner", fromDatabase},
  };
  UserDataEnvVariable config("XDG_CONFIG_HOME"), homeVariable("HOME"), profile("CORVANE_PROFILE");
  // Cleared for the whole loop, so that a value from outside the test has no say in the expected
  // paths.
  profile.Set(nullptr);
  char before[4096] = {};
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir("/"), 0);  // another working folder than the test's own
  for (const Case& c : cases) {
    config.Set(c.config);
    homeVariable.Set(c.home);
    const std::string what = std::string(c.config ? c.config : "(unset)") + " " + (c.home ? c.home : "(unset)");
    EXPECT_EQ(UserConfigDir(), c.expected) << what;
    EXPECT_EQ(ProfileStore::DefaultPath(), c.expected + "/HalvenWorks/Halvenworks.conf") << what;
  }
  // The loop uses EXPECT, which goes on after a failure, so a wrong path still leads here and the
  // old working folder comes back.
  ASSERT_EQ(::chdir(before), 0);
}

}  // namespace
}  // namespace platform
