#pragma once
// The packaging side of appended files: adds files behind another executable (64-bit
// little-endian ELF), records them in that executable's ".afile2" section, extracts and removes
// them. The section is found through the file's section headers. Nothing in the player packages a
// course; this stays idle.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ElfSection.h"
#include "storage/AppendedDirectory.h"
#include "storage/File.h"

// The section by which the course player marks its own executable: a copy of the program that
// carries it opens a course appended behind it. Other programs of ours may carry a directory of
// appended files too (the test programs do), but not this.
inline constexpr char kPlayerSectionName[] = ".corvane_player";
// The player's help page, beside the program; a packaged copy carries it behind its course under
// this name.
inline constexpr char kPlayerHelpName[] = "corvane-help.html";

// Asks where to save: gets the proposed file name and the filter, gives the chosen path. False
// when the person cancels.
using SaveFileChooser =
    std::function<bool(const std::string& proposedName, const std::string& filter, std::string& path)>;

class CExeHeader {
 public:
  // Results of the operations: 0 for success, else one of these.
  enum : int {
    kNoDirectoryRead = 1,
    kCannotOpen = 107,      // no such file, it cannot be opened read-write, or a file to add cannot be read
    kShortHeader = 109,     // fewer bytes than the 64 of the file header
    kNoSignature = 111,     // not an ELF file
    kNotExecutable = 113,   // not a 64-bit little-endian executable
    kNoSectionTable = 115,  // the section table or the section names cannot be had (damaged headers)
    kNoDirectory = 119,     // no usable ".afile2" section
    kDirectoryFull = 120,
    kExtractFailed = 121,
    kCannotRecord = 122,  // name, offset or size does not fit a directory entry
  };
  enum : int { kStateClosed = 0, kStateFilesAppended = 1, kStateEmpty = 2 };

  CExeHeader() = default;
  ~CExeHeader();
  CExeHeader(const CExeHeader&) = delete;
  CExeHeader& operator=(const CExeHeader&) = delete;

  int Open(const char* path);
  // Appends the file behind the executable and records it under its name without folder.
  int AddAFile(const char* path);
  // Asks for a destination (the chooser installed by the window layer) and extracts there; 107
  // when nothing is open or appended, 121 when extracting fails, else 0 (also when cancelled).
  int ExtractWithDialog(const char* name);
  BOOL Extract(const char* name, const char* destination);
  // Removes the file's data and entry; the executable is cut after what remains. Always 0.
  int RemoveAFile(const char* name);
  void Close();

  // The entry of exactly that name, null when none; valid until the next change.
  const ADirEntry* FindEntry(const char* name) const;
  // The section of that name in the open executable; FALSE when none.
  BOOL FindSection(const char* name, corvane::ElfSectionInfo& section) const;

  int GetState() const;
  uint32_t GetEntryCount() const { return m_directory.count; }
  const std::vector<ADirEntry>& GetEntries() const { return m_directory.entries; }
  // Where the directory lies in the executable.
  const corvane::ElfSectionInfo& GetDirectorySection() const { return m_dirSection; }
  // The offset of the first appended file, or the file's length when nothing is appended.
  uint64_t GetImageEnd() const { return m_imageEnd; }

  static void SetSaveFileChooser(SaveFileChooser chooser);

 private:
  int ReadLayout();
  corvane::ElfReadFn ReadFn() const;
  bool WriteDirectory(const std::string& section);

  std::string m_path;
  CFile m_file;
  uint64_t m_size = 0;
  corvane::ElfSectionInfo m_dirSection;
  std::string m_ADir;  // a copy of the section's raw data; empty when no directory was read
  ADirectory m_directory;
  uint64_t m_imageEnd = 0;
};
