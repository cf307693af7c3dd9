#include "coursebuilder/PackagedCopy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/ElfSection.h"
#include "storage/AppendedDirectory.h"
#include "storage/BlockCopy.h"
#include "storage/ExeHeader.h"
#include "storage/File.h"

namespace fs = std::filesystem;

namespace coursebuilder {

namespace {

// The directory of appended files of an executable; Unusable when it has none.
ADirectory DirectoryOf(const std::string& path) {
  std::string section;
  if (corvane::ReadElfSection(path, adir::kSectionName, section, adir::kSectionSize) != corvane::ElfError::None)
    return {};
  return ParseADirectory(section);
}

bool CarriesPlayerMark(const std::string& path) {
  corvane::ElfSectionInfo info;
  return corvane::FindElfSectionInFile(path, kPlayerSectionName, info) == corvane::ElfError::None;
}

// Copies program over the file at path, false with the system's reason when it cannot (the
// standard library's copy says "Input/output error" where the file system has no room left).
bool CopyProgram(const std::string& program, const std::string& path, std::string& error) {
  const auto fail = [&error](const std::string& what) {
    const int err = errno ? errno : EIO;
    error = what + ": " + std::strerror(err);
    return false;
  };
  CFile from, to;
  errno = 0;
  if (!from.Open(program, CFile::modeRead)) return fail("cannot read " + program);
  errno = 0;
  if (!to.Open(path, CFile::modeCreate | CFile::modeWrite)) return fail("cannot write " + path);
  errno = 0;
  if (!blockcopy::CopyFileInto(from, from.GetLength(), to, 0) || !to.Flush())
    return fail("cannot copy " + program + " to " + path);
  return true;
}

}  // namespace

std::string PackagingRefusal(const std::string& program) {
  const std::string player = "the course player (build/bin/corvane)";
  // Only a file is looked into: reading a named pipe would wait for a writer for ever.
  struct stat st {};
  if (::stat(program.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return program + " is not " + player + ": it is not a file";
  if (!CarriesPlayerMark(program))
    return program + " is not " + player + ": only the player opens a course packaged behind it";
  const ADirectory directory = DirectoryOf(program);
  if (directory.status == ADirStatus::Unusable)
    return program + " is not " + player + ": its directory of appended files cannot be read";
  if (directory.count != 0)
    return program + " already carries a course (\"" + (directory.entries.empty() ? "" : directory.entries[0].name) +
           "\"): give " + player + " as it was built";
  return {};
}

std::string PackagedSizeRefusal(const std::string& program, const std::vector<Subfile>& subfiles,
                                const Geometry& geometry, int& line) {
  line = 0;
  std::error_code ec;
  const uint64_t player = fs::file_size(program, ec);
  if (ec) return {};  // the copying says why it cannot be read
  const std::string help = (fs::path(program).parent_path() / kPlayerHelpName).string();
  uint64_t helpSize = 0;
  if (fs::is_regular_file(help, ec)) helpSize = fs::file_size(help, ec);
  // The course grows sub-file by sub-file from its header, tables and directory.
  const uint64_t sectorSize = static_cast<uint64_t>(std::max(geometry.sectorSize, 1));
  const auto taken = [sectorSize](const Subfile& s) { return (s.Size() + sectorSize - 1) / sectorSize * sectorSize; };
  uint64_t course = CourseFileSize(subfiles, geometry);
  for (const Subfile& s : subfiles) course -= taken(s);
  for (const Subfile& s : subfiles) {
    course += taken(s);
    if (player + course + helpSize <= kMaxPackagedCopySize) continue;
    line = s.line;
    return "with the sub-file \"" + s.name + "\" the packaged copy passes 4 GiB: the player (" +
           std::to_string(player) + " bytes), the course so far (" + std::to_string(course) +
           " bytes) and the help (" + std::to_string(helpSize) + " bytes) take " +
           std::to_string(player + course + helpSize) + " bytes, and a packaged copy holds at most " +
           std::to_string(kMaxPackagedCopySize) +
           " bytes (4 GiB less one byte), as it records where its course lies in 32 bits: build a course file "
           "without --packaged-copy, or a smaller course";
  }
  return {};
}

bool IsPackagedCopy(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const ADirectory directory = DirectoryOf(path);
  return CarriesPlayerMark(path) && directory.status == ADirStatus::Filled && directory.count != 0;
}

bool WritePackagedCopy(const std::string& program, const std::string& course, const std::string& path,
                       std::string& error) {
  if (!CopyProgram(program, path, error)) return false;
  CExeHeader header;
  errno = 0;
  int result = header.Open(path.c_str());
  if (result == 0) result = header.AddAFile(course.c_str());
  // The player's help travels with the copy, which a learner runs far from the player's folder;
  // the copy opens it from there when no help lies beside it.
  const std::string help = (fs::path(program).parent_path() / kPlayerHelpName).string();
  std::error_code exists;
  if (result == 0 && fs::is_regular_file(help, exists)) result = header.AddAFile(help.c_str());
  const int err = errno;
  header.Close();
  if (result != 0) {
    error = "cannot append the course to " + path + " (packaging error " + std::to_string(result) + ")" +
            (err ? std::string(": ") + std::strerror(err) : std::string());
    return false;
  }
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0 || ::chmod(path.c_str(), st.st_mode & 07777 & ~07000) != 0) {
    error = "cannot make " + path + " executable: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace coursebuilder
