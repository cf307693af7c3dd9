#pragma once
// A small file over a POSIX descriptor, shaped like the framework file class the course code was
// written against: open by name and flags, read, write, seek, length, position, close. Errors come
// back as return values; CFileException only carries the details where a caller asks for them.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

class CFileException : public std::exception {
 public:
  // Causes, numbered as the course code expects them.
  enum Cause : int {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException() = default;
  CFileException(int cause, int osError, std::string fileName)
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

  // Fills cause, error and name from an errno value.
  void SetFromErrno(int err, const std::string& fileName);
  static int CauseFromErrno(int err);
  const char* what() const noexcept override;

  int m_cause = none;
  int m_lOsError = 0;  // errno, or the caller's own error number
  std::string m_strFileName;

 private:
  mutable std::string what_;
};

// What the status of a file reports. Times are seconds since 1970; -1 where a store has none.
struct CFileStatus {
  int64_t m_ctime = 0;
  int64_t m_mtime = 0;
  int64_t m_atime = 0;
  uint64_t m_size = 0;
  uint8_t m_attribute = 0;
  std::string m_szFullName;
};

class CFile {
 public:
  static constexpr unsigned modeRead = 0x0000;
  static constexpr unsigned modeWrite = 0x0001;
  static constexpr unsigned modeReadWrite = 0x0002;
  static constexpr unsigned modeCreate = 0x1000;
  // With modeCreate: keep an existing file's contents instead of truncating it.
  static constexpr unsigned modeNoTruncate = 0x2000;
  // With modeCreate: the name must be new (a link of that name counts as taken, the error is
  // EEXIST) and the file is the owner's alone. For files made in folders other users can write
  // to: what is opened is the file this call made, never one put there under its name.
  static constexpr unsigned modeCreateNew = 0x4000;
  // With modeCreateNew: the file is made with the mode the umask allows, as other programs'
  // files, for a folder whose owner collects what is written there.
  static constexpr unsigned modeCreateShared = 0x8000;

  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens a disk file; false (and the details in error, when given) on failure. A file already
  // open in this object is closed first.
  virtual bool Open(const std::string& name, unsigned flags, CFileException* error = nullptr);
  // Reads up to count bytes; fewer only at the end of the file or on an error (0 then).
  virtual size_t Read(void* buffer, size_t count);
  // Writes count bytes; the number written (less than count only on an error).
  virtual size_t Write(const void* buffer, size_t count);
  // Moves to offset from origin (0 begin, 1 current, 2 end); the new position, or -1 on an
  // error (a bad origin, a negative target, a closed file).
  virtual int64_t Seek(int64_t offset, int origin);
  virtual uint64_t GetLength() const;
  virtual uint64_t GetPosition() const;
  virtual void Close();
  // Cuts or extends the file to length bytes.
  virtual bool SetLength(uint64_t length);
  virtual bool Flush();

  // Positioned transfers that leave the file position alone; the same short-count rules as
  // Read and Write.
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
  size_t WriteAt(uint64_t offset, const void* buffer, size_t count);

  // Status of the open file, or of a file by name; false when it cannot be had.
  virtual bool GetStatus(CFileStatus& status) const;
  static bool GetStatus(const std::string& name, CFileStatus& status);
  // Writes the access and modification times of a status back to the named file.
  static bool SetStatus(const std::string& name, const CFileStatus& status);

  const std::string& GetFilePath() const { return m_strFileName; }
  bool IsOpen() const { return m_fd >= 0; }
  int GetHandle() const { return m_fd; }

 protected:
  int m_fd = -1;
  std::string m_strFileName;
};
