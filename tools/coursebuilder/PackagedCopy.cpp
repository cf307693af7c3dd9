#include "coursebuilder/PackagedCopy.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/ElfSection.h"
#include "storage/AppendedDirectory.h"
#include "storage/ExeHeader.h"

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

bool IsPackagedCopy(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const ADirectory directory = DirectoryOf(path);
  return CarriesPlayerMark(path) && directory.status == ADirStatus::Filled && directory.count != 0;
}

bool WritePackagedCopy(const std::string& program, const std::string& course, const std::string& path,
                       std::string& error) {
  std::error_code ec;
  fs::copy_file(program, path, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot copy " + program + " to " + path + ": " + ec.message();
    return false;
  }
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
