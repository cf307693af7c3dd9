/*
 * Finds the user's data and configuration folders from the environment, falling back to the home
 * folder and then the password database. The paths are only put together here; nothing is created
 * or checked on disk.
 */
#include "platform/UserData.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::string HomeDir() {
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') return env;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit; 16384 bytes are used then, and for sizes of 1 MiB or
  // more.
  std::vector<char> buffer(size > 0 && size < (1 << 20) ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return std::string();
}

std::string UserFolder(const char* variable, const char* belowHome) {
  const char* own = std::getenv(variable);
  if (own && own[0] == '/') return own;
  std::string home = HomeDir();
  if (home.empty()) return std::string();
  if (home.back() != '/') home += '/';
  return home + belowHome;
}

}  // namespace

std::string UserDataDir() { return UserFolder("XDG_DATA_HOME", ".local/share"); }

std::string UserConfigDir() { return UserFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace platform
