/*
 * Provides a temporary folder for the current user and makes files or paths in it. Both file
 * functions go through PrivateTempDir, which creates the folder if needed and checks it again on
 * each call. Failure comes back as an empty string or -1.
 */
#include "platform/PrivateTemp.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string CandidateDir() {
  if (const char* dir = std::getenv("CORVANE_PRIVATE_TMP"); dir != nullptr && *dir != '\0') return dir;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run == '/')
    return std::string(run) + "/corvane";
  return "/tmp/corvane-" + std::to_string(static_cast<unsigned long>(::geteuid()));
}

// Opens the folder without following a link and checks it through the descriptor, so nothing
// can be swapped in between the test and the use.
bool SecureExisting(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // Access for group or others is taken away, not rejected: 0755 & 077 is 055, so the folder
  // becomes 0700.
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  if (!ok && errno == 0) errno = EPERM;
  int saved = errno;
  ::close(fd);
  // close may overwrite errno, which the caller reads.
  errno = saved;
  return ok;
}

}  // namespace

std::string PrivateTempDir() {
  std::string dir = CandidateDir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  // Drops a leftover EEXIST, so that SecureExisting can take an errno of 0 to mean a failed
  // ownership check.
  errno = 0;
  if (!SecureExisting(dir)) {
    if (errno == ELOOP || errno == ENOTDIR) errno = EPERM;
    return std::string();
  }
  return dir;
}

int MakePrivateTempFile(const std::string& prefix, const std::string& suffix, std::string* path) {
  if (prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos) {
    errno = EINVAL;
    return -1;
  }
  std::string dir = PrivateTempDir();
  if (dir.empty()) return -1;
  std::string name = dir + "/" + prefix + "XXXXXX" + suffix;
  // Fills in the six X's inside name itself; the suffix length tells it where they end.
  int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return -1;
  if (path) *path = name;
  return fd;
}

std::string PrivateTempPath(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::string();
  std::string dir = PrivateTempDir();
  if (dir.empty()) return std::string();
  return dir + "/" + name;
}

}  // namespace platform
