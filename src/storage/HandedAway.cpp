#include "storage/HandedAway.h"

#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "foundation/FilePaths.h"
#include "platform/PrivateTemp.h"
#include "storage/MultimediaCache.h"

namespace {

constexpr char kFolderName[] = "handed-away";
// Each document's own folder: this prefix and six characters mkdtemp chose.
constexpr char kDocFolderPrefix[] = "doc-";
constexpr size_t kDocFolderNameSize = 10;
// In each document's folder: the file number and name of the document the player put there. A
// document that a program saved by putting a new file in its place is no longer the player's.
constexpr char kRecordName[] = ".corvane-handed-away";
constexpr size_t kRecordMost = 24 + kMMCacheFileNameMax;

bool IsDocFolderName(const std::string& name) {
  if (name.size() != kDocFolderNameSize || name.rfind(kDocFolderPrefix, 0) != 0) return false;
  return name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                                sizeof kDocFolderPrefix - 1) == std::string::npos;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name != kRecordName && name.size() <= kMMCacheFileNameMax &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool WriteRecord(const std::string& path, uint64_t inode, const std::string& name) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const std::string text = std::to_string(inode) + "\n" + name;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

// The document's file number and name the record holds; false when it is no record of ours.
bool ReadRecord(const std::string& path, uint64_t* inode, std::string* name) {
  // Not blocking: a pipe put in the record's place must not hold the player's start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= static_cast<off_t>(kRecordMost)) {
    text.resize(static_cast<size_t>(st.st_size));
    if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
  }
  ::close(fd);
  const size_t newline = text.find('\n');
  if (newline == std::string::npos || newline == 0 || newline > 20 ||
      text.find_first_not_of("0123456789") != newline)
    return false;
  // Twenty digits may pass 64 bits: such a number is no file number the player wrote.
  const auto [end, error] = std::from_chars(text.data(), text.data() + newline, *inode);
  if (error != std::errc() || end != text.data() + newline) return false;
  *name = text.substr(newline + 1);
  return IsPlainName(*name);
}

// The folder, when it is this user's own and no link: what lies in another's folder, or behind a
// link where the folder should be, is never the player's to write or clear.
bool IsOwnFolder(const std::string& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

std::string HandedAwayDir() {
  const std::string privateDir = platform::PrivateTempDir();
  if (privateDir.empty()) return {};
  const std::string dir = JoinPath(privateDir, kFolderName);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsOwnFolder(dir) ? dir : std::string();
}

bool HandAwayCopy(const std::string& source, std::string* copy) {
  const std::string name = source.substr(source.rfind('/') + 1);
  if (!IsPlainName(name)) return false;
  const std::string dir = HandedAwayDir();
  if (dir.empty()) return false;
  std::string folder = JoinPath(dir, std::string(kDocFolderPrefix) + "XXXXXX");
  if (::mkdtemp(folder.data()) == nullptr) return false;
  const std::string record = JoinPath(folder, kRecordName);
  const std::string target = JoinPath(folder, name);
  // A copy without its record (the player ended in between) is never taken for the player's.
  struct stat st {};
  const bool copied = CMultimediaCache::CopyDiskFile(target, source) && ::lstat(target.c_str(), &st) == 0;
  if (!copied || !WriteRecord(record, st.st_ino, name)) {
    if (copied) ::unlink(target.c_str());
    ::unlink(record.c_str());
    ::rmdir(folder.c_str());
    return false;
  }
  if (copy) *copy = target;
  return true;
}

int ClearOldHandedAway(int keepDays, int64_t now) {
  const std::string privateDir = platform::PrivateTempDir();
  if (privateDir.empty()) return 0;
  const std::string dir = JoinPath(privateDir, kFolderName);
  std::vector<std::string> folders;
  if (!IsOwnFolder(dir)) return 0;
  if (DIR* listing = ::opendir(dir.c_str())) {
    while (const dirent* entry = ::readdir(listing))
      if (IsDocFolderName(entry->d_name)) folders.push_back(JoinPath(dir, entry->d_name));
    ::closedir(listing);
  }
  const int64_t oldest = now - int64_t{keepDays} * 86400;
  int removed = 0;
  for (const std::string& folder : folders) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // A program that saved into the folder, or the document itself, lately keeps it.
    int64_t newest = st.st_mtime;
    const std::string record = JoinPath(folder, kRecordName);
    uint64_t inode = 0;
    std::string name;
    if (!ReadRecord(record, &inode, &name)) continue;
    if (::lstat(record.c_str(), &st) == 0) newest = std::max<int64_t>(newest, st.st_mtime);
    const std::string document = JoinPath(folder, name);
    const bool present = ::lstat(document.c_str(), &st) == 0;
    if (present && (!S_ISREG(st.st_mode) || st.st_ino != inode)) continue;
    if (present) newest = std::max<int64_t>(newest, st.st_mtime);
    if (newest >= oldest) continue;
    if (present && ::unlink(document.c_str()) != 0) continue;
    if (present) ++removed;
    ::unlink(record.c_str());
    // Only an empty folder goes; whatever else a program left there stays.
    ::rmdir(folder.c_str());
  }
  return removed;
}
