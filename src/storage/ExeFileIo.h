#pragma once
// Plain positioned file access for the executable that carries appended files: one owned
// descriptor, reads and writes at explicit positions (no shared file pointer to go stale), and the
// 64 KB block copies that adding and extracting share.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace exeio {

constexpr size_t kCopyBlock = 65536;

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;
  ~File() { Close(); }

  // flags as for open(2); the descriptor is never inherited by programs started later.
  bool Open(const std::string& path, int flags, mode_t mode = 0644);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // The file's length, -1 when it cannot be had.
  int64_t Length() const;
  // Reads up to n bytes at pos; the count read (short only at the end of the file), -1 on error.
  int64_t ReadAt(uint64_t pos, void* buffer, size_t n) const;
  // Reads exactly n bytes at pos.
  bool ReadExactAt(uint64_t pos, void* buffer, size_t n) const;
  bool WriteAt(uint64_t pos, const void* data, size_t n);
  bool Truncate(uint64_t length);
  bool Flush();

 private:
  int fd_ = -1;
};

// Copies size bytes at offset of from into a new file at path, in 64 KB blocks. A short read or a
// write error removes the new file again; a size of 0 fails before anything is created.
bool CopyRangeToNewFile(const File& from, uint64_t offset, uint64_t size, const std::string& path);

// Copies size bytes from the start of from to position at of to, in 64 KB blocks; false on a short
// read or a write error (what was written stays).
bool CopyFileInto(const File& from, uint64_t size, File& to, uint64_t at);

// Moves the bytes [from, from + size) down to to (to < from) in pieces of at most 64 KB.
bool MoveDown(File& file, uint64_t from, uint64_t to, uint64_t size);

}  // namespace exeio
