#include "storage/qt/MediaExtraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <thread>

#include "foundation/TraceChannel.h"
#include "storage/AppFile.h"
#include "storage/CourseCache.h"
#include "storage/qt/CopyProgressDlg.h"

namespace {

constexpr char kExtractCaption[] = "Please Wait";

void ResponsiveWait(int milliseconds) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

struct WaitCursor {
  WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      active = true;
    }
  }
  ~WaitCursor() {
    if (active) QApplication::restoreOverrideCursor();
  }
  bool active = false;
};

// The cache name must be a file of the cache's own making: whatever was planted there under that
// name (a link to somewhere else) goes before the copy writes.
bool ClearTheWay(const CMultimediaCache& cache, const std::string& cachePath) {
  if (!cache.IsCacheFilePath(cachePath) || cachePath.size() >= kMMCacheNameSize) return false;
  struct stat st {};
  if (::lstat(cachePath.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(cachePath.c_str()) == 0;
}

}  // namespace

void InstallCacheLockWait() { CMultimediaCache::SetLockWaiter(ResponsiveWait); }

BOOL ExtractMediaToCache(CMultimediaCache& cache, CPmtFile* course, const std::string& coursePath,
                         const std::string& name, std::string& cachePath, QWidget* view) {
  WaitCursor wait;
  InstallCacheLockWait();
  if (!cache.IsOpen() && !OpenCourseCache(cache, coursePath)) return 0;
  // Locked first, so that the question below is asked of the index as it is now.
  if (!cache.Lock()) return 0;
  cache.MakeCacheName(name, cachePath);
  // A listed file that is gone (a cleaner of old files took it) is extracted again.
  struct stat listed {};
  if (cache.IsCached(name) && ::lstat(cachePath.c_str(), &listed) == 0 && S_ISREG(listed.st_mode)) {
    cache.Unlock();
    return 1;
  }
  if (!CAppFile::SubfileExists(course, name) || !ClearTheWay(cache, cachePath)) {
    cache.Unlock();
    return 0;
  }

  BOOL ok = 0;
  {
    CCopyProgressDlg dlg(view);
    dlg.SetCaption(kExtractCaption);
    dlg.AddPair(name, cachePath);
    dlg.SetStores(course, nullptr);
    dlg.SetModes(CAppFile::kSubfile, CAppFile::kDisk);
    ok = dlg.DoModal() == platform::kIdOk && cache.GetCachedFile(name, cachePath, 0);
  }
  if (!ok) {
    // Nothing half-written stays behind under a name a later lookup would trust.
    ::unlink(cachePath.c_str());
    Trace("Cache Extraction Failed: %s", name.c_str());
  }
  if (view) view->repaint();
  cache.Unlock();
  return ok;
}
