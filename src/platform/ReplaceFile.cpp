#include "platform/ReplaceFile.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {

namespace {

// What a temporary file's name adds to the name of the file it replaces, before its six letters.
constexpr char kTemporaryMark[] = ".writing-";

// The file a path leads to through its links, each resolved against the folder it lies in; ""
// with errno set when a link cannot be read or the chain is too long.
std::string FollowLinks(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the kernel allows
  std::string at = path;
  for (int i = 0; i <= kMostLinks; ++i) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
    if (n < 0) return std::string();
    to.resize(static_cast<size_t>(n));
    const size_t slash = at.rfind('/');
    if (!to.empty() && to.front() != '/' && slash != std::string::npos) to = at.substr(0, slash + 1) + to;
    at = to;
  }
  errno = ELOOP;
  return std::string();
}

}  // namespace

bool ReplaceFileContents(const std::string& name, std::string_view bytes, mode_t mode, std::string& error) {
  auto fail = [&](const char* what, const std::string& file) {
    error = std::string(what) + " " + file + ": " + std::strerror(errno);
    return false;
  };
  const std::string path = FollowLinks(name);
  if (path.empty()) return fail("cannot follow the link", name);
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  // A marker word before mkostemp's six letters: a learner's own copy beside the file (say
  // "profile.conf.backup") never has the form of a writer's left temporary file.
  std::string tmp = path + kTemporaryMark + "XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create", tmp);
  auto discard = [&](const char* what, const std::string& name) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(what, name);
  };
  if (::fchmod(fd, mode) != 0) return discard("cannot set the mode of", tmp);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return discard("cannot write", tmp);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0) return discard("cannot write", tmp);
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot write", tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot replace", path);
  }
  error.clear();
  return true;
}

void RemoveLeftTemporaryFiles(const std::string& name) {
  const std::string path = FollowLinks(name);
  if (path.empty()) return;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  // The marker, then the unique part mkostemp makes: six letters or digits.
  const auto madeByWriter = [&](const std::string& entry) {
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
      const char c = entry[i];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
  };
  std::vector<std::string> left;
  while (const dirent* e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (!madeByWriter(entry)) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      left.push_back(entry);
  }
  for (const std::string& entry : left) ::unlinkat(dirFd, entry.c_str(), 0);
  ::closedir(dir);
}

mode_t UmaskedMode(mode_t mode) {
  // Read where the kernel shows it: setting it to read it back would change it for other threads
  // meanwhile.
  std::FILE* status = std::fopen("/proc/self/status", "re");
  unsigned mask = 022;
  if (status) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    std::fclose(status);
  }
  return mode & ~static_cast<mode_t>(mask) & 07777;
}

}  // namespace platform
