#pragma once
// Helpers of the multimedia cache tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "storage/MultimediaCache.h"

namespace cachetest {

// The index lock as every copy of the program takes it.
inline struct flock IndexLock() {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = static_cast<off_t>(kMMCacheIndexLockSpan);
  return fl;
}

// A copy of the program started on its own holds none of this process's descriptors. A forked
// child that stands for one lets go of what it inherited (but the descriptors given) first: the
// locks this process holds through an open file stay held while any descriptor of it is open.
// Safe in the child of a program with threads.
inline void CloseInheritedDescriptors(std::initializer_list<int> keep) {
  const long most = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 65536); ++fd) {
    bool kept = false;
    for (int k : keep) kept = kept || k == fd;
    if (!kept) ::close(fd);
  }
}

// Holds the lock of the cache index through a descriptor of its own, as another copy of the
// program would.
struct OtherCopyLock {
  explicit OtherCopyLock(const std::string& path) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock fl = IndexLock();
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

// The same lock held by another process: a child that takes it, says so, and lets go (by ending)
// when told, when this object goes, or at the latest after holdAtMostMs (so that a program that
// waits for it without letting the test go on is not held for ever).
struct OtherProcessLock {
  explicit OtherProcessLock(const std::string& path, int holdAtMostMs = -1) {
    int toChild[2], toParent[2];
    if (::pipe(toChild) != 0) return;
    if (::pipe(toParent) != 0) {
      ::close(toChild[0]);
      ::close(toChild[1]);
      return;
    }
    pid = ::fork();
    if (pid == 0) {
      // Only calls that are safe in the child of a program with threads.
      ::close(toChild[1]);
      ::close(toParent[0]);
      CloseInheritedDescriptors({toChild[0], toParent[1]});
      const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      struct flock fl = IndexLock();
      const char said = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'l' : 'f';
      if (::write(toParent[1], &said, 1) != 1) ::_exit(2);
      struct pollfd told {toChild[0], POLLIN, 0};
      (void)::poll(&told, 1, holdAtMostMs);
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    release = toChild[1];
    char said = 0;
    held = pid > 0 && ::read(toParent[0], &said, 1) == 1 && said == 'l';
    ::close(toParent[0]);
  }
  OtherProcessLock(const OtherProcessLock&) = delete;
  OtherProcessLock& operator=(const OtherProcessLock&) = delete;
  // Ends the child, and its lock with it.
  void Release() {
    if (release >= 0) ::close(release);
    release = -1;
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~OtherProcessLock() { Release(); }
  pid_t pid = -1;
  int release = -1;
  bool held = false;
};

// A UTF-8 text in Windows-1252, the characters of the program's texts: iconv's conversion.
inline std::string Utf8AsCp1252(const std::string& utf8) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8, out(utf8.size() * 4 + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t left = in.size(), room = out.size();
  EXPECT_NE(iconv(cd, &from, &left, &to, &room), static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

}  // namespace cachetest
