/*
 * Owns one descriptor and moves bytes at explicit positions, hiding interrupted calls and partial
 * transfers behind loops, so that a caller sees a full count, the end of the file or a failure. A
 * File has to be opened first; on a closed one the length, read, write, truncate and flush calls
 * report failure without reaching the system. The copy functions are built on ReadExactAt and
 * WriteAt and pass their data through one heap block of kCopyBlock bytes.
 */
#include "storage/ExeFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace exeio {

File& File::operator=(File&& other) noexcept {
  // Without this check a self-assignment would close the descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = other.release();
  }
  return *this;
}

bool File::Open(const std::string& path, int flags, mode_t mode) {
  Close();
  do {
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd_ < 0 && errno == EINTR);
  return fd_ >= 0;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t File::Length() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t File::ReadAt(uint64_t pos, void* buffer, size_t n) const {
  // A position above the largest off_t would turn negative in the cast below.
  if (fd_ < 0 || pos > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return -1;
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(pos + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Zero means the end of the file, so the count so far goes back as a short read.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

bool File::ReadExactAt(uint64_t pos, void* buffer, size_t n) const {
  return ReadAt(pos, buffer, n) == static_cast<int64_t>(n);
}

bool File::WriteAt(uint64_t pos, const void* data, size_t n) {
  if (fd_ < 0 || pos > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
  size_t done = 0;
  const auto* in = static_cast<const char*>(data);
  while (done < n) {
    ssize_t w = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(pos + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would otherwise be repeated forever.
    if (w == 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

bool File::Truncate(uint64_t length) {
  return fd_ >= 0 && length <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
         ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

bool File::Flush() { return fd_ >= 0 && ::fdatasync(fd_) == 0; }

bool CopyRangeToNewFile(const File& from, uint64_t offset, uint64_t size, const std::string& path) {
  if (size == 0 || !from.IsOpen()) return false;
  File to;
  if (!to.Open(path, O_WRONLY | O_CREAT | O_TRUNC)) return false;
  std::vector<char> block(kCopyBlock);
  uint64_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBlock, size - done));
    ok = from.ReadExactAt(offset + done, block.data(), n) && to.WriteAt(done, block.data(), n);
    // done advances after a failure too; ok ends the loop then.
    done += n;
  }
  to.Close();
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool CopyFileInto(const File& from, uint64_t size, File& to, uint64_t at) {
  std::vector<char> block(kCopyBlock);
  for (uint64_t done = 0; done < size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBlock, size - done));
    if (!from.ReadExactAt(done, block.data(), n) || !to.WriteAt(at + done, block.data(), n)) return false;
    done += n;
  }
  return true;
}

bool MoveDown(File& file, uint64_t from, uint64_t to, uint64_t size) {
  // Working upward from the lowest piece never overwrites bytes that are still to be read: each
  // write ends below the next piece's start.
  std::vector<char> block(kCopyBlock);
  // Even a distance of one byte is enough: with from 101 and to 100 the first write covers 100 to
  // 65635, and the next read starts at 65637.
  for (uint64_t done = 0; done < size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBlock, size - done));
    if (!file.ReadExactAt(from + done, block.data(), n) || !file.WriteAt(to + done, block.data(), n)) return false;
    done += n;
  }
  return true;
}

}  // namespace exeio
