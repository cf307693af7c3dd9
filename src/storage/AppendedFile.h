#pragma once
// Files carried behind the program's own executable. A packaged copy of the program has its course
// appended behind the executable file, and the directory that lists what is appended lives in the
// program's own ".afile2" section, which the loader maps with the rest of the image: the reader
// takes the directory from memory and the data from the executable file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "storage/AppendedDirectory.h"
#include "storage/File.h"

// The running program's executable file. FALSE (path untouched) when it cannot be found.
BOOL GetOwnExePath(std::string& path);

// True when path names the running program's executable file (through any link or other name of
// the same file). This is what tells a course path to be read from behind our own image.
bool IsOwnExePath(const std::string& path);

// Where a course carried behind the running program begins, for the compound file that is asked
// to open path. 0 when path is not the program's own executable; 1 when the first carried file
// could be opened, its offset in base; -1 when it could not, its name (maybe empty) in firstName.
int LocateAppendedCourse(const std::string& path, int64_t& base, std::string& firstName);

class CAppendedFileReader {
 public:
  // The directory of the running image, read against the program's own executable.
  CAppendedFileReader();
  // A directory image (the bytes of an ".afile2" section) read against another executable file.
  CAppendedFileReader(std::string_view directoryImage, std::string exePath);
  ~CAppendedFileReader();
  CAppendedFileReader(const CAppendedFileReader&) = delete;
  CAppendedFileReader& operator=(const CAppendedFileReader&) = delete;

  // The entry count when the directory is "FILLED", else 0.
  int GetFileCount() const;
  // The names of the entries in their order when the directory is "FILLED", else none.
  std::vector<std::string> GetFileNames() const;
  // The executable the entries are read from.
  std::string GetExePath() const;
  // The first entry's name when the directory is "FILLED" and not empty, else null.
  const char* GetFirstFileName() const;
  // True when the directory cannot be the one the build or the packager left: a status other than
  // "EMPTY" and "FILLED", a count that does not fit the section, or a "FILLED" directory without
  // entries or whose first entry has no name. A copy carrying such a directory carries a course
  // that cannot be read.
  bool IsDamaged() const;
  // The entry of exactly that name, null when none or when the directory is not "FILLED".
  const ADirEntry* FindEntry(const char* name) const;

  // Opens the executable at the named entry. FALSE when already open, when the directory is not
  // "FILLED", when no entry has that name, or when the entry's data does not lie inside the
  // executable (the reader is then closed).
  BOOL Open(const char* name);
  bool IsOpen() const;
  // The open entry's offset in the executable; 0 when not open.
  uint32_t GetOffset() const;
  // The open entry's size; -1 when not open.
  int64_t GetLength() const;
  // Reads at most count bytes, never past the entry's end. -1 when not open, when the position
  // lies outside the entry, or on a read error.
  int64_t Read(void* buffer, size_t count);
  // origin 0 from the entry's start, 1 from the current position, 2 from the entry's end. The new
  // position relative to the entry's start; -1 when it would lie before the file's start; 0 when
  // not open.
  int64_t Seek(int64_t offset, int origin);
  // The executable's status with the entry's size and name; FALSE when not open.
  BOOL GetStatus(CFileStatus& status) const;
  // Copies the open entry into a new file at path; a failure leaves no file there.
  BOOL Extract(const char* path);
  void Close();

 private:
  ADirectory m_directory;
  std::string m_exePath;  // empty: the running program's own executable
  std::string m_name;
  const ADirEntry* m_entry = nullptr;
  CFile m_file;
  uint64_t m_pos = 0;  // absolute position in the executable
};
