#pragma once
// How the view gets a sub-file of the course out as a disk file for a player or viewer: through
// the multimedia cache, copied once with the copy-progress dialog and found there afterwards.
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "storage/ModelView.h"
#include "storage/MultimediaCache.h"

class CCopyProgressDlg;
class CPmtFile;
class QWidget;

// Makes the cache keep the interface painting while it waits for a lock another copy of the
// program holds: each 100 ms pause runs the event loop (user input waits) instead of sleeping.
// Off the interface thread it still sleeps. Installing it again changes nothing.
void InstallCacheLockWait();

// Extracts the sub-file `name` of the course into the cache (opened first when it is not; the
// course path decides its folder) and gives the cache file's path. 1 when the file is there: it
// was cached already, or it was copied and registered now. 0 when the cache cannot be opened or
// locked, the course has no such sub-file, or the copy failed or was cancelled; a partly written
// file is removed then. `view` is repainted after a copy (none: nothing is).
BOOL ExtractMediaToCache(CMultimediaCache& cache, CPmtFile* course, const std::string& coursePath,
                         const std::string& name, std::string& cachePath, QWidget* view);

// The same copy for a page's clips, without waiting for it: the sub-files are copied into the
// cache a slice at a time from the event loop, one after the other, while the copy dialog shows
// (without a modal loop) what is being copied. No event loop runs inside another, so a timed
// action or a learner's click that changes the page while clips are still being copied finds
// every page whole; the copies the page that went was waiting for are given up. Each copy goes to
// a file of its own name first and takes the cache name only once it is whole, so the cache
// never lists a half-written file.
class CMediaExtractor {
 public:
  // The dialog belongs to `view`.
  explicit CMediaExtractor(QWidget* view);
  ~CMediaExtractor();
  CMediaExtractor(const CMediaExtractor&) = delete;
  CMediaExtractor& operator=(const CMediaExtractor&) = delete;

  // CModelView::RequestMediaFile for the sub-file `name` of the course: `ready` is called at once
  // when the file is cached already or the course has no such sub-file, else once the copy is
  // done (1 and the cache path) or failed (0 and the name). A request for another course gives up
  // the copies of the one before.
  void Request(CMultimediaCache& cache, CPmtFile* course, const std::string& coursePath, const std::string& name,
               std::weak_ptr<const void> owner, CModelView::MediaReady ready);
  // Gives up every copy (the course closes); nobody is called.
  void CancelAll();
  // Gives up every copy as the learner asked (Cancel on the copy dialog); each waiter is told
  // (CModelView::kMediaCopyGivenUp), so that a later request copies again.
  void GiveUpAll();

  // Copies asked for and not yet done, and the dialog that shows them (none when there are none).
  size_t PendingCopies() const { return m_jobs.size(); }
  CCopyProgressDlg* ProgressWindow() const { return m_pProgress.get(); }

 private:
  struct Waiter {
    std::weak_ptr<const void> owner;
    CModelView::MediaReady ready;
  };
  struct Job;
  // One turn of the event loop: a slice of the first copy, or its end.
  void Slice();
  // Opens the source and the file the copy goes to; false when either cannot be had.
  bool Begin(Job& job);
  bool CopySome(Job& job);
  // Gives the copied file its cache name and lists it; false when that cannot be done now (the
  // lock is held by another copy of the program) or at all (failed set).
  bool Register(Job& job, bool& failed);
  // The first job is over: its file goes (unless it was registered) and its waiters are told.
  void Complete(bool extracted);
  // The cache is opened from the copy's timer while another copy of the program holds it: tried
  // every 100 ms, and after 600 failed attempts the user is asked to retry or give up. True once
  // it is open.
  bool OpenCache();
  // Every copy failed (the cache cannot be had); each waiter is told.
  void FailAll();
  static void Discard(Job& job);
  void ShowProgress();

  QPointer<QWidget> m_pView;
  CMultimediaCache* m_pCache = nullptr;
  CPmtFile* m_pCourse = nullptr;
  std::string m_strCoursePath;
  int m_nOpenAttempts = 0;
  bool m_bBesideCourseGivenUp = false;  // the user gave up waiting for the folder beside the course
  bool m_bFailureSaid = false;  // a copy's own file could not be made, and the user was told
  std::deque<std::unique_ptr<Job>> m_jobs;
  size_t m_nFinished = 0;  // copies done since the dialog showed
  std::unique_ptr<CCopyProgressDlg> m_pProgress;
  QTimer m_timer;
  // Lets a waiter's report that ends the view (and this object with it) be noticed.
  std::shared_ptr<const char> m_life = std::make_shared<const char>(0);
};
