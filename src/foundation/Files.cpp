#include "foundation/Files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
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

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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
    if (i < path.size() && path[i] != '/') continue;
    std::string level = path.substr(0, i);
    if (Exists(level)) continue;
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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    consumer(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return 1;
}

bool MatchWildcard(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") pattern = "*";
  // Greedy match with one back-tracking point: the last "*" seen.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> FindMatchingPaths(const std::string& pattern) {
  std::vector<std::string> out;
  if (pattern.empty()) return out;
  size_t slash = pattern.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash == 0 ? 1 : slash);
  std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (namePattern.empty()) return out;
  if (pattern.front() != '/') {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    if (ec) return out;
    folder = folder.empty() ? cwd : cwd + "/" + folder;
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return out;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  while (const dirent* e = ::readdir(dir))
    if (MatchWildcard(e->d_name, namePattern)) out.push_back(prefix + e->d_name);
  ::closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}
