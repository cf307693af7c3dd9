#pragma once
// Helpers of the multimedia cache tests.
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace cachetest {

// Holds the whole-file lock of the cache index through a descriptor of its own, as another copy
// of the program would.
struct OtherCopyLock {
  explicit OtherCopyLock(const std::string& path) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
  }
  OtherCopyLock(const OtherCopyLock&) = delete;
  OtherCopyLock& operator=(const OtherCopyLock&) = delete;
  void Release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~OtherCopyLock() { Release(); }
  int fd = -1;
  bool held = false;
};

}  // namespace cachetest
