#include "storage/qt/MediaExtraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/AppMessageBox.h"
#include "foundation/TraceChannel.h"
#include "platform/Codepage.h"
#include "platform/qt/Convert.h"
#include "storage/AppFile.h"
#include "storage/CourseCache.h"
#include "storage/qt/CopyProgressDlg.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgCantMakeCacheFile = 108005;

constexpr char kExtractCaption[] = "Please Wait";

// The system's reason for a failed call, as a text of the program: the C library gives it in the
// learner's language, in the locale's characters ("Datei zu gro\xC3\x9F" on a German desktop).
std::string SystemReason(int error) { return platform::ToCp1252(QString::fromLocal8Bit(std::strerror(error))); }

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
// name (a link to somewhere else) goes before the copy writes. Another sub-file's clip under the
// same name stays that sub-file's.
bool ClearTheWay(const CMultimediaCache& cache, const std::string& name, const std::string& cachePath) {
  if (!cache.IsCacheFilePath(cachePath)) return false;
  if (cache.IsListedForOther(name, cachePath)) {
    Trace("Cache Name Taken By Another Sub-File: %s", cachePath.c_str());
    return false;
  }
  struct stat st {};
  if (::lstat(cachePath.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) return false;
  return ::unlink(cachePath.c_str()) == 0;
}

// A name of its own beside the cache file for the copy under way; never one the cache lists.
std::string PartName(const std::string& cachePath) {
  static std::atomic<unsigned> counter{0};
  return CMultimediaCache::MakeWriterPartName(cachePath, counter++);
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
  // A listed file that is gone (a cleaner of old files took it), or one copied from another build
  // of the course, is extracted again.
  const MMCacheBuild build = CourseSubfileBuild(course, name);
  struct stat listed {};
  if (cache.IsCached(name, build) && ::lstat(cachePath.c_str(), &listed) == 0 && S_ISREG(listed.st_mode)) {
    cache.Unlock();
    return 1;
  }
  if (!CAppFile::SubfileExists(course, name) || !ClearTheWay(cache, name, cachePath)) {
    cache.Unlock();
    return 0;
  }

  BOOL ok = 0;
  // Written under a name of its own and then put in place whole: another copy of the program may
  // be showing the file of another build under the cache name, and keeps it.
  std::string partPath = PartName(cachePath);
  {
    CCopyProgressDlg dlg(view);
    dlg.SetCaption(kExtractCaption);
    dlg.AddPair(name, partPath);
    dlg.SetStores(course, nullptr);
    dlg.SetModes(CAppFile::kSubfile, CAppFile::kDisk);
    if (dlg.DoModal() == platform::kIdOk && ::rename(partPath.c_str(), cachePath.c_str()) == 0) {
      partPath.clear();
      ok = cache.GetCachedFile(name, cachePath, 0, build);
      // Nothing half-listed stays behind under a name a later lookup would trust.
      if (!ok) ::unlink(cachePath.c_str());
    }
  }
  if (!partPath.empty()) ::unlink(partPath.c_str());
  if (!ok) Trace("Cache Extraction Failed: %s", name.c_str());
  if (view) view->repaint();
  cache.Unlock();
  return ok;
}

// ----- Copies a slice at a time --------------------------------------------------------------

namespace {

// Bytes copied in one turn of the event loop: a few milliseconds of disk work, so that pictures,
// timers and clicks keep flowing while a large clip is copied.
constexpr size_t kSliceBytes = 256 * 1024;

// Whether the cache lists the file of `name` copied from this build and it is there.
bool IsCachedOnDisk(const CMultimediaCache& cache, const std::string& name, const MMCacheBuild& build,
                    const std::string& cachePath) {
  struct stat listed {};
  return cache.IsCached(name, build) && ::lstat(cachePath.c_str(), &listed) == 0 && S_ISREG(listed.st_mode);
}

}  // namespace

struct CMediaExtractor::Job {
  std::string name;
  std::string cachePath;
  // Why the copy's own file could not be made, written or put in place (the system's words);
  // empty when the copy failed for the course's sake or was not made.
  std::string failure;
  std::string partPath;
  MMCacheBuild build;
  int fd = -1;
  CAppFile source;
  bool started = false;
  bool copied = false;
  uint64_t size = 0;
  uint64_t done = 0;
  std::vector<Waiter> waiters;

  bool Wanted() const {
    return std::any_of(waiters.begin(), waiters.end(), [](const Waiter& w) { return !w.owner.expired(); });
  }
};

CMediaExtractor::CMediaExtractor(QWidget* view) : m_pView(view) {
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Slice(); });
}

CMediaExtractor::~CMediaExtractor() { CancelAll(); }

void CMediaExtractor::Discard(Job& job) {
  if (job.fd >= 0) ::close(job.fd);
  job.fd = -1;
  if (!job.partPath.empty()) ::unlink(job.partPath.c_str());
  job.partPath.clear();
  job.source.Close();
}

void CMediaExtractor::CancelAll() {
  m_timer.stop();
  for (const std::unique_ptr<Job>& job : m_jobs) Discard(*job);
  m_jobs.clear();
  m_pProgress.reset();
  m_nFinished = 0;
  m_pCache = nullptr;
  m_pCourse = nullptr;
  m_nOpenAttempts = 0;
  m_bBesideCourseGivenUp = false;
  m_bFailureSaid = false;
}

void CMediaExtractor::GiveUpAll() {
  std::vector<std::pair<std::string, Waiter>> told;
  for (const std::unique_ptr<Job>& job : m_jobs)
    for (Waiter& waiter : job->waiters) told.emplace_back(job->name, std::move(waiter));
  CancelAll();
  const std::weak_ptr<const char> life = m_life;
  for (auto& [name, waiter] : told) {
    if (waiter.owner.expired()) continue;
    waiter.ready(CModelView::kMediaCopyGivenUp, name);
    // The report may have closed the course, or the view.
    if (life.expired()) return;
  }
}

void CMediaExtractor::Request(CMultimediaCache& cache, CPmtFile* course, const std::string& coursePath,
                              const std::string& name, std::weak_ptr<const void> owner, CModelView::MediaReady ready) {
  if (m_pCourse != course || m_pCache != &cache) CancelAll();
  m_pCache = &cache;
  m_pCourse = course;
  for (const std::unique_ptr<Job>& job : m_jobs) {
    if (job->name != name) continue;
    job->waiters.push_back({std::move(owner), std::move(ready)});
    return;
  }
  m_strCoursePath = coursePath;
  // Opened without waiting: while another copy of the program holds the cache, the copy's timer
  // tries again.
  if (!cache.IsOpen() && TryOpenCourseCache(cache, coursePath) == 0) {
    ready(0, name);
    return;
  }
  std::string cachePath;
  cache.MakeCacheName(name, cachePath);
  // Asked while the lock is free; otherwise the copy's first slice asks again.
  if (cache.TryLock()) {
    const bool cached = IsCachedOnDisk(cache, name, CourseSubfileBuild(course, name), cachePath);
    cache.Unlock();
    if (cached) {
      ready(1, cachePath);
      return;
    }
  }
  if (!CAppFile::SubfileExists(course, name)) {
    ready(0, name);
    return;
  }
  auto job = std::make_unique<Job>();
  job->name = name;
  job->cachePath = cachePath;
  job->build = CourseSubfileBuild(course, name);
  job->waiters.push_back({std::move(owner), std::move(ready)});
  m_jobs.push_back(std::move(job));
  if (!m_timer.isActive()) m_timer.start(0);
}

bool CMediaExtractor::Begin(Job& job) {
  job.started = true;
  if (!job.source.OpenInCourse(m_pCourse, job.name, CFile::modeRead)) return false;
  job.size = job.source.GetLength();
  if (!m_pCache->IsCacheFilePath(job.cachePath)) return false;
  job.partPath = PartName(job.cachePath);
  // A new file of this program's making: whatever lies there already is not followed or reused.
  job.fd = ::open(job.partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (job.fd < 0) {
    job.failure = SystemReason(errno);
    job.partPath.clear();
  }
  return job.fd >= 0;
}

bool CMediaExtractor::CopySome(Job& job) {
  std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(kSliceBytes, job.size - job.done)));
  const size_t got = buffer.empty() ? 0 : job.source.Read(buffer.data(), buffer.size());
  // The sub-file ended before its length: the course is damaged there.
  if (got != buffer.size()) return false;
  for (size_t written = 0; written < got;) {
    const ssize_t n = ::write(job.fd, buffer.data() + written, got - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      job.failure = SystemReason(n < 0 ? errno : ENOSPC);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  job.done += got;
  if (job.done < job.size) return true;
  job.copied = true;
  const bool closed = ::close(job.fd) == 0;
  if (!closed) job.failure = SystemReason(errno);
  job.fd = -1;
  job.source.Close();
  return closed;
}

bool CMediaExtractor::Register(Job& job, bool& failed) {
  failed = false;
  if (!m_pCache->TryLock()) return false;
  // Another copy of the program may have put it there meanwhile.
  if (IsCachedOnDisk(*m_pCache, job.name, job.build, job.cachePath)) {
    m_pCache->Unlock();
    return true;
  }
  if (!ClearTheWay(*m_pCache, job.name, job.cachePath)) {
    failed = true;
    job.failure = "Something that is not a file of the cache has that name.";
  } else if (::rename(job.partPath.c_str(), job.cachePath.c_str()) != 0) {
    failed = true;
    job.failure = SystemReason(errno);
  }
  if (!failed) {
    job.partPath.clear();
    failed = !m_pCache->GetCachedFile(job.name, job.cachePath, 0, job.build);
    // Nothing half-listed stays behind under a name a later lookup would trust.
    if (failed) ::unlink(job.cachePath.c_str());
  }
  m_pCache->Unlock();
  return !failed;
}

void CMediaExtractor::Slice() {
  // Copies whose pages went are given up before they cost anything more.
  while (!m_jobs.empty() && !m_jobs.front()->Wanted()) {
    Discard(*m_jobs.front());
    m_jobs.pop_front();
  }
  if (m_jobs.empty()) {
    CancelAll();
    return;
  }
  if (!m_pCache->IsOpen() && !OpenCache()) return;
  Job& job = *m_jobs.front();
  if (!job.started) {
    // Listed meanwhile (another copy of the program): nothing to copy.
    if (m_pCache->TryLock()) {
      const bool cached = IsCachedOnDisk(*m_pCache, job.name, job.build, job.cachePath);
      m_pCache->Unlock();
      if (cached) {
        Complete(true);
        return;
      }
    }
    if (!Begin(job)) {
      Complete(false);
      return;
    }
  }
  if (!job.copied) {
    const bool ok = CopySome(job);
    ShowProgress();
    if (!ok) Complete(false);
    return;
  }
  bool failed = false;
  if (Register(job, failed)) {
    m_timer.setInterval(0);
    Complete(true);
  } else if (failed) {
    m_timer.setInterval(0);
    Complete(false);
  } else {
    // Another copy of the program holds the cache: asked again a little later.
    m_timer.setInterval(kMMCacheRetryMs);
  }
}

bool CMediaExtractor::OpenCache() {
  const int opened = TryOpenCourseCache(*m_pCache, m_strCoursePath, !m_bBesideCourseGivenUp);
  if (opened == CMultimediaCache::kOpenBusy) {
    if (++m_nOpenAttempts % kMMCacheLockAttempts == 0 && !CMultimediaCache::AskRetryLock()) {
      // Given up: the private fallback folder, unless that was what was waited for.
      if (m_bBesideCourseGivenUp) {
        FailAll();
        return false;
      }
      m_bBesideCourseGivenUp = true;
      m_nOpenAttempts = 0;
    }
    m_timer.setInterval(kMMCacheRetryMs);
    return false;
  }
  m_nOpenAttempts = 0;
  m_timer.setInterval(0);
  if (opened == 0) {
    FailAll();
    return false;
  }
  // The folder is known only now.
  for (const std::unique_ptr<Job>& job : m_jobs)
    if (!job->started) m_pCache->MakeCacheName(job->name, job->cachePath);
  return true;
}

void CMediaExtractor::FailAll() {
  const std::weak_ptr<const char> life = m_life;
  while (!life.expired() && !m_jobs.empty()) Complete(false);
}

void CMediaExtractor::Complete(bool extracted) {
  std::unique_ptr<Job> job = std::move(m_jobs.front());
  m_jobs.pop_front();
  Discard(*job);
  if (!extracted) Trace("Cache Extraction Failed: %s", job->name.c_str());
  // The learner is told which file could not be made, once for the copies under way (a full disk
  // fails every clip of the page), from the event loop after the pages heard of it.
  if (!extracted && !job->failure.empty() && !m_bFailureSaid) {
    m_bFailureSaid = true;
    // The file's name as the desktop shows it, in the message's own characters.
    const std::string shown = platform::FileNameToCourseText(job->cachePath);
    QTimer::singleShot(0, &m_timer, [shown, failure = job->failure] {
      AppMessageBoxF(kMsgCantMakeCacheFile, platform::kMbIconStop, "Can't create %s.\n%s", shown.c_str(),
                     failure.c_str());
    });
  }
  ++m_nFinished;
  if (m_jobs.empty()) CancelAll();
  const std::weak_ptr<const char> life = m_life;
  for (Waiter& waiter : job->waiters) {
    if (waiter.owner.expired()) continue;
    waiter.ready(extracted ? 1 : 0, extracted ? job->cachePath : job->name);
    // The report may have closed the course, or the view.
    if (life.expired()) return;
  }
}

void CMediaExtractor::ShowProgress() {
  if (m_jobs.empty()) return;
  if (!m_pProgress) {
    m_pProgress = std::make_unique<CCopyProgressDlg>(m_pView.data());
    m_pProgress->SetCaption(kExtractCaption);
    // Cancel gives up every copy: the page stays without its clips until they are asked for
    // again. Not from inside the dialog's own handler, since the dialog goes with the copies.
    m_pProgress->SetCancelHandler([this] { QTimer::singleShot(0, &m_timer, [this] { GiveUpAll(); }); });
    m_pProgress->ShowWithoutCopy();
  }
  const Job& job = *m_jobs.front();
  const int current = job.size ? static_cast<int>(job.done * 100 / job.size) : 100;
  const size_t all = m_nFinished + m_jobs.size();
  const int total = static_cast<int>((m_nFinished * 100 + static_cast<size_t>(current)) / all);
  m_pProgress->ShowState(job.name, current, total);
}
