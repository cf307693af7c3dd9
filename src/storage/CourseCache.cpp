#include "storage/CourseCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "platform/PrivateTemp.h"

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
      if (opened == 0 && made && cache.Create(index)) opened = open(index);
      cache.SetOwnFolderOnly(false);
      if (opened != 0) return opened;
      // Only while it is empty: another copy may have opened what this one made.
      if (made) ::rmdir(folder.c_str());
    }
  }

  const std::string privateDir = platform::PrivateTempDir();
  if (!privateDir.empty()) {
    const std::string fallback = JoinPath(privateDir, CourseCacheTitle(coursePath));
    if (MakePrivateFolder(fallback)) {
      cache.SetCacheDir(fallback);
      const std::string index = JoinPath(fallback, kMMCacheIndexName);
      int opened = open(index);
      if (opened != 0) return opened;
      if (!cache.Create(index))
        AppMessageBoxF(kMsgCantCreateIn, platform::kMbOk | platform::kMbIconStop,
                       "Can't create Multimedia File Cache in\n%s.", fallback.c_str());
      opened = open(index);
      if (opened != 0) return opened;
    } else {
      AppMessageBoxF(kMsgCantCreateIn, platform::kMbOk | platform::kMbIconStop,
                     "Can't create Multimedia File Cache in\n%s.", fallback.c_str());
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
