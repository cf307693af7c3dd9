/*
 * Wraps a POSIX descriptor in open, transfer, seek, status and resize calls that report failure
 * through their return value. Open stores the descriptor and name only once it has succeeded, and
 * the other instance calls test m_fd first, so a closed object answers 0, -1 or false without a
 * system call. Read, Write and Seek share the kernel's file position, while ReadAt and WriteAt
 * carry their own offset. Open passes errno through SetFromErrno, which sorts it into a cause,
 * when the caller supplied an exception object.
 */
#include "storage/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Several errno values fold into one cause, so m_lOsError is what still tells ENOSPC from EDQUOT
// once both have become diskFull.
int CFileException::CauseFromErrno(int err) {
  switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOLCK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

void CFileException::SetFromErrno(int err, const std::string& fileName) {
  m_cause = CauseFromErrno(err);
  m_lOsError = err;
  m_strFileName = fileName;
}

// Rebuilds the text on each call, so an earlier returned pointer must not be kept across calls.
// Building strings can throw, which would end the program under noexcept, hence the fixed fallback
// text.
const char* CFileException::what() const noexcept {
  try {
    what_ = "file error " + std::to_string(m_cause) + " (" + std::to_string(m_lOsError) + ")";
    if (!m_strFileName.empty()) what_ += " on " + m_strFileName;
    return what_.c_str();
  } catch (...) {
    return "file error";
  }
}

CFile::~CFile() {
  if (m_fd >= 0) ::close(m_fd);
}

bool CFile::Open(const std::string& name, unsigned flags, CFileException* error) {
  Close();
  int oflags = O_CLOEXEC;
  switch (flags & 3u) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
  }
  // The umask still trims this: 0666 under umask 022 creates a 0644 file.
  mode_t permissions = 0666;
  if (flags & modeCreate) {
    oflags |= O_CREAT;
    // Truncation depends on modeCreate, so modeWrite alone leaves the old contents in place.
    if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    if (flags & modeCreateNew) {
      oflags |= O_EXCL | O_NOFOLLOW;
      if (!(flags & modeCreateShared)) permissions = 0600;
    }
  }
  int fd;
  do {
    fd = ::open(name.c_str(), oflags, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error) error->SetFromErrno(errno, name);
    return false;
  }
  struct stat st {};
  // The system lets a directory be opened for reading, so it is turned away here and reported as
  // EISDIR, which becomes accessDenied.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) error->SetFromErrno(EISDIR, name);
    return false;
  }
  m_fd = fd;
  m_strFileName = name;
  return true;
}

size_t CFile::Read(void* buffer, size_t count) {
  if (m_fd < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  // One read may return less than asked, so the loop goes on until count, end of file or an error.
  // With 5 bytes left and count 16, the passes yield 5, then 0, and the result is 5.
  while (done < count) {
    ssize_t n = ::read(m_fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t CFile::Write(const void* buffer, size_t count) {
  if (m_fd < 0) return 0;
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(m_fd, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int64_t CFile::Seek(int64_t offset, int origin) {
  if (m_fd < 0) return -1;
  int whence;
  switch (origin) {
    case begin: whence = SEEK_SET; break;
    case current: whence = SEEK_CUR; break;
    case end: whence = SEEK_END; break;
    default: return -1;
  }
  off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

uint64_t CFile::GetLength() const {
  if (m_fd < 0) return 0;
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t CFile::GetPosition() const {
  if (m_fd < 0) return 0;
  off_t r = ::lseek(m_fd, 0, SEEK_CUR);
  return r < 0 ? 0 : static_cast<uint64_t>(r);
}

void CFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  // Forgetting the number keeps a second Close or the destructor from closing a descriptor the
  // system has since reused.
  m_fd = -1;
  m_strFileName.clear();
}

size_t CFile::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (m_fd < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    // The offset advances with done, so a continued transfer resumes right after the bytes already
    // received.
    ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t CFile::WriteAt(uint64_t offset, const void* buffer, size_t count) {
  if (m_fd < 0) return 0;
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(m_fd, in + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

namespace {
void FillStatus(const struct stat& st, const std::string& name, CFileStatus& status) {
  status.m_ctime = static_cast<int64_t>(st.st_ctime);
  status.m_mtime = static_cast<int64_t>(st.st_mtime);
  status.m_atime = static_cast<int64_t>(st.st_atime);
  status.m_size = static_cast<uint64_t>(st.st_size);
  // Read-only when nobody may write it; otherwise an ordinary (archive) file.
  status.m_attribute = (st.st_mode & 0222) ? 0x20 : 0x01;
  // Replaces the value chosen above: a directory with mode 0555 first gets 0x01 and ends as 0x10.
  if (S_ISDIR(st.st_mode)) status.m_attribute = 0x10;
  status.m_szFullName = name;
}
}  // namespace

bool CFile::GetStatus(CFileStatus& status) const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return false;
  FillStatus(st, m_strFileName, status);
  return true;
}

bool CFile::GetStatus(const std::string& name, CFileStatus& status) {
  struct stat st {};
  if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
  FillStatus(st, name, status);
  return true;
}

bool CFile::SetStatus(const std::string& name, const CFileStatus& status) {
  // The order is fixed by utimensat: access time first, then modification time. Nanoseconds stay
  // zero, so only whole seconds are written.
  struct timespec times[2] {};
  times[0].tv_sec = static_cast<time_t>(status.m_atime);
  times[1].tv_sec = static_cast<time_t>(status.m_mtime);
  return ::utimensat(AT_FDCWD, name.c_str(), times, 0) == 0;
}

bool CFile::SetLength(uint64_t length) {
  if (m_fd < 0) return false;
  // The file position does not move, so after a cut it can lie beyond the new end.
  return ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}

bool CFile::Flush() {
  if (m_fd < 0) return false;
  return ::fsync(m_fd) == 0;
}
