/*
 * Makes directories level by level and reads files in small blocks, reporting through 1 or 0. The
 * tree call settles the quick cases, asks the user if told to, roots the path and leaves the work
 * to the level loop.
 */
#include "foundation/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/AppMessageBox.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int MakeDirectory(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  if (::mkdir(path, 0777) == 0) return 1;
  return errno == EEXIST && IsDirectory(path) ? 1 : 0;
}

int MakeDirectoryTree(const char* path, int ask) {
  if (path == nullptr || *path == '\0') return 0;
  std::string p = path;
  if (IsDirectory(p)) return 1;
  if (ask == 1 && AppMessageBoxF(106101, platform::kMbYesNoCancel, "Confirm make directory:%s", path) != platform::kIdYes)
    return 0;
  if (p.front() != '/') p.insert(p.begin(), '/');
  return MakeDirectoryLevels(p);
}

int MakeDirectoryLevels(const std::string& path) {
  if (path.empty() || path.front() != '/') return 0;
  for (size_t i = 1; i <= path.size(); ++i) {
    // Cuts the path at each slash and once more at its end: "/a/b" yields "/a" at 2 and "/a/b" at
    // 4.
    if (i < path.size() && path[i] != '/') continue;
    std::string level = path.substr(0, i);
    if (Exists(level)) continue;
    // Another process may make the level between the check and this call, so an existing directory
    // counts as success.
    if (::mkdir(level.c_str(), 0777) != 0 && !(errno == EEXIST && IsDirectory(level))) return 0;
  }
  return 1;
}

int FeedFileInBlocks(const BlockConsumer& consumer, const char* path) {
  if (!consumer || path == nullptr) return 0;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uint8_t block[512];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    // A signal cut the read short before any data came, so it is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    consumer(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return 1;
}
