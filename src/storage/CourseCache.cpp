#include "storage/CourseCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <limits.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/TraceChannel.h"
#include "platform/Codepage.h"
#include "platform/PrivateTemp.h"
#include "storage/PmtFile.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgCantCreateIn = 108101;
constexpr uint32_t kMsgCantCreate = 108102;

constexpr char kNoCourseTitle[] = "BADCACHE";
constexpr char kBesideSuffix[] = ".cache";

// The fallback folder lives in a shared-by-nobody place and stays that way: made with mode 0700,
// and one found there must be a real folder of this user (narrowed to 0700).
bool MakePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok;
}

// A cache folder beside the course is passed over for the private one when a clip's path in it
// could not be opened by name: longer than the system takes with the longest cache name, or not
// text at all.
bool BesideFolderServes(const std::string& folder) {
  return folder.size() + 1 + kMMCacheFileNameMax < PATH_MAX && platform::IsUtf8(folder);
}

// A folder beside the course without an index, holding nothing but half copies of players that
// have ended (the display went away during a copy, or a player was killed), is the cache's own:
// they go, and the folder is taken again. False, and nothing removed, for a folder holding
// anything else.
bool ClearEndedHalfCopies(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return false;
  }
  std::vector<std::string> parts;
  bool own = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    int pid = 0;
    std::string host;
    struct stat st {};
    if (!CMultimediaCache::ParsePartName(name, pid, host) ||
        ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        !CMultimediaCache::IsPartWriterGone(pid, host, st.st_mtime, static_cast<int64_t>(std::time(nullptr)))) {
      own = false;
      break;
    }
    parts.push_back(name);
  }
  // An empty folder was not left by the cache: an author may have made it.
  own = own && !parts.empty();
  if (own)
    for (const std::string& name : parts) ::unlinkat(dir, name.c_str(), 0);
  ::closedir(listing);
  return own;
}

}  // namespace

std::string CourseCacheFolder(const std::string& coursePath) {
  const size_t slash = coursePath.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = coursePath.rfind('.');
  // A packaged program's folder is seldom the learner's to write in.
  if (dot == std::string::npos || dot <= nameStart) return std::string();
  return coursePath + kBesideSuffix;
}

std::string CourseCacheTitle(const std::string& coursePath) {
  std::string name = coursePath.substr(coursePath.rfind('/') + 1);
  if (coursePath.empty() || name.empty() || name == "." || name == ".." || !CMultimediaCache::IsCacheFileName(name))
    return kNoCourseTitle;
  // The clips' paths must be text the players can open by: a name of other bytes is read as the
  // course texts are, and one too long for a folder's name with its number is cut short.
  if (!platform::IsUtf8(name)) name = platform::Cp1252ToUtf8(name);
  constexpr size_t kNameMost = kMMCacheFileNameMax - 17;
  if (name.size() > kNameMost) {
    size_t keep = kNameMost;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  // The course as the file system knows it: the same file reached by another spelling shares
  // its cache, a file of the same name elsewhere does not.
  std::string where = coursePath;
  if (char* real = ::realpath(coursePath.c_str(), nullptr)) {
    where = real;
    std::free(real);
  } else if (where.front() != '/') {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) where = JoinPath(here.string(), where);
  }
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (unsigned char c : where) hash = (hash ^ c) * 1099511628211ull;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return name + "-" + digits;
}

MMCacheBuild CourseSubfileBuild(CPmtFile* course, const std::string& name) {
  MMCacheBuild build;
  if (!course) return build;
  struct stat st {};
  if (course->GetDiskHandle() < 0 || ::fstat(course->GetDiskHandle(), &st) != 0) return build;
  CPmtSubfile probe(course);
  const int32_t record = probe.FindRecord(name);
  const CPmtFile::DirEntry* entry = record < 0 ? nullptr : course->GetDirEntry(record);
  if (!entry) return build;
  build.courseDevice = static_cast<uint64_t>(st.st_dev);
  build.courseInode = static_cast<uint64_t>(st.st_ino);
  build.courseSize = static_cast<int64_t>(st.st_size);
  // The change time: an archiver or a copy that keeps times sets the modification time back to
  // the build's, but none can set this one, which every write and every new file renews.
  build.courseTimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  build.slot = entry->slot;
  build.length = entry->length;
  build.time = entry->time;
  build.record = record;
  return build;
}

namespace {

// OpenCourseCache and TryOpenCourseCache: each open waits for the lock, or tries it once.
int OpenCourseCacheIn(CMultimediaCache& cache, const std::string& coursePath, bool wait, bool besideCourse) {
  if (cache.IsOpen()) return 1;
  auto open = [&](const std::string& index) { return wait ? cache.Open(index) : cache.TryOpen(index); };
  // The index outlives this run when the run is killed, and another run may start from another
  // folder: the names it stores are taken from the root, never from the working folder.
  std::string folder = besideCourse ? CourseCacheFolder(coursePath) : std::string();
  if (!folder.empty() && folder.front() != '/') {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    folder = ec ? std::string() : JoinPath(here.string(), folder);
  }
  if (!folder.empty() && !BesideFolderServes(folder)) {
    Trace("Cache Folder Beside The Course Cannot Serve: %s", folder.c_str());
    folder.clear();
  }
  if (!folder.empty()) {
    // A folder this run makes is the cache's; one that was there is used only while it holds
    // nothing but the cache's own files (checked under the index lock, before anything in it is
    // removed or counted), and never gets an index it did not have.
    const bool made = ::mkdir(folder.c_str(), 0777) == 0;
    struct stat st {};
    if (made || (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      cache.SetCacheDir(folder);
      cache.SetOwnFolderOnly(true);
      const std::string index = JoinPath(folder, kMMCacheIndexName);
      int opened = open(index);
      struct stat indexStat {};
      const bool lostIndex = !made && opened == 0 && ::lstat(index.c_str(), &indexStat) != 0 && errno == ENOENT &&
                             ClearEndedHalfCopies(folder);
      if (opened == 0 && (made || lostIndex) && cache.Create(index)) opened = open(index);
      cache.SetOwnFolderOnly(false);
      if (opened != 0) return opened;
      // Only while it is empty: another copy may have opened what this one made.
      if (made) ::rmdir(folder.c_str());
    }
  }

  const std::string privateDir = platform::PrivateTempDir();
  if (!privateDir.empty()) {
    const std::string fallback = JoinPath(privateDir, CourseCacheTitle(coursePath));
    // The folder as the desktop shows it, in the message's own characters (the course's name in it).
    const std::string shown = platform::FileNameToCourseText(fallback);
    if (MakePrivateFolder(fallback)) {
      cache.SetCacheDir(fallback);
      const std::string index = JoinPath(fallback, kMMCacheIndexName);
      int opened = open(index);
      if (opened != 0) return opened;
      if (!cache.Create(index))
        AppMessageBoxF(kMsgCantCreateIn, platform::kMbOk | platform::kMbIconStop,
                       "Can't create Multimedia File Cache in\n%s.", shown.c_str());
      opened = open(index);
      if (opened != 0) return opened;
    } else {
      AppMessageBoxF(kMsgCantCreateIn, platform::kMbOk | platform::kMbIconStop,
                     "Can't create Multimedia File Cache in\n%s.", shown.c_str());
    }
  }
  AppMessageBox(kMsgCantCreate, "Error: Can't create MultiMedia cache file.", platform::kMbOk | platform::kMbIconStop);
  return 0;
}

}  // namespace

BOOL OpenCourseCache(CMultimediaCache& cache, const std::string& coursePath) {
  return OpenCourseCacheIn(cache, coursePath, true, true) == 1 ? 1 : 0;
}

int TryOpenCourseCache(CMultimediaCache& cache, const std::string& coursePath, bool besideCourse) {
  return OpenCourseCacheIn(cache, coursePath, false, besideCourse);
}

void CloseEveryCourseCache() {
  for (CMultimediaCache* cache : CMultimediaCache::OpenCaches()) CloseCourseCache(*cache);
}

void CloseCourseCache(CMultimediaCache& cache) {
  if (!cache.IsOpen()) return;
  const std::string folder = cache.GetCacheDir();
  cache.Close(1);
  // Only an empty folder goes; another copy's files keep it.
  ::rmdir(folder.c_str());
}

void ClearEndedFallbackCaches() {
  const std::string privateDir = platform::PrivateTempDir();
  if (privateDir.empty()) return;
  std::vector<std::string> folders;
  if (DIR* listing = ::opendir(privateDir.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      // Only the names this file gives: the course's name, "-" and 16 hexadecimal digits.
      const size_t dash = name.rfind('-');
      const bool named = name == kNoCourseTitle ||
                         (dash != std::string::npos && dash > 0 && name.size() - dash == 17 &&
                          name.find_first_not_of("0123456789abcdef", dash + 1) == std::string::npos);
      if (named) folders.push_back(JoinPath(privateDir, name));
    }
    ::closedir(listing);
  }
  for (const std::string& folder : folders) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const std::string index = JoinPath(folder, kMMCacheIndexName);
    if (::lstat(index.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Opened as a player opens it, and closed at once: when no running player holds it, the close
    // is the last and clears it. A player still holding it keeps it, a folder holding anything
    // else is not opened, and one whose lock is held now is left for another time.
    CMultimediaCache cache;
    cache.SetCacheDir(folder);
    cache.SetOwnFolderOnly(true);
    if (cache.TryOpen(index) != 1) continue;
    cache.SetOwnFolderOnly(false);
    Trace("Cache Folder Of Ended Players Checked: %s", folder.c_str());
    CloseCourseCache(cache);
  }
}
