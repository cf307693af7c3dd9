#pragma once
// What the view keeps of a running test, and the test road itself: starting a test behind a
// learner login, asking whether it may end, and ending it (unwinding the jumps made inside it,
// writing the score once, the certificate page, the score dialog, the review of open questions,
// the way back to where the test began). It also keeps the view's multimedia cache, through which
// media are extracted from the course before they are played or opened.
//
// The view is reached through CViewTestHost only, so the road runs the same under the real view
// and under a small stand-in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "storage/MultimediaCache.h"

class CModelView;
class CNavObjArray;
class CNavObjBase;
class CPageStack;
class CPmtFile;
class CTestBook;
class QWidget;

class CViewTestHost {
 public:
  virtual ~CViewTestHost() = default;
  virtual CNavObjArray& Books() = 0;
  virtual CPageStack& PageStack() = 0;
  // The view as the return stack and the jump record reach it.
  virtual CModelView& JumpView() = 0;
  // Performs the pending jump now; FALSE when its target was not found.
  virtual BOOL PerformQueuedJump() = 0;
  virtual void GoToPage(int32_t index, int32_t save) = 0;
  // Deletes the current page and forgets the selected text box.
  virtual void DeleteCurrentPage() = 0;
  virtual CPmtFile* GetCourseFile() = 0;
  virtual int32_t GetTrackingOptions() = 0;
  // The path the cache folder is named after: the course file, or for a packaged copy the
  // program's own image.
  virtual std::string GetCacheBasePath() = 0;
  // Repainted after an extraction; none: nothing is.
  virtual QWidget* GetViewWidget() = 0;
};

class CViewTests {
 public:
  CViewTests() = default;
  // Closes the cache (the last copy out clears it).
  ~CViewTests();
  CViewTests(const CViewTests&) = delete;
  CViewTests& operator=(const CViewTests&) = delete;

  void SetHost(CViewTestHost* host) { m_pHost = host; }
  // The same with a host that lives as long as this object.
  void AdoptHost(std::unique_ptr<CViewTestHost> host) {
    m_pOwnedHost = std::move(host);
    m_pHost = m_pOwnedHost.get();
  }
  CViewTestHost* GetHost() const { return m_pHost; }

  // Shows the learner login; its result (1 when the learner logged in, their fields then in
  // learner). 2 with "Can't start a test from within a test." while a test runs.
  int StartTest(const std::string& title, std::vector<std::string>& learner, int32_t login);
  // The test part of a deferred jump that starts a configured test: assembles the test book,
  // runs the login and puts the book into the array. The index of the page to show in book, or -1
  // (the user has been told, nothing changed).
  int32_t PrepareTestJump(const std::string& configName, CNavObjBase*& book);
  // 1 when the test may end now; any other value keeps it running.
  int QueryEndTest();
  // Ends the running test; abandon 1 leaves without scoring. 1 when there was nothing to end or
  // the learner now sees the certificate or a review; otherwise the review question's answer, or
  // 7 when none was asked.
  int EndTest(BOOL abandon);
  BOOL IsTestRunning() const { return m_nNesting > 0 ? 1 : 0; }

  // The cache of the open course: opened or made at the first extraction, closed (and cleared by
  // the last copy out) when the course closes.
  void CreateMultimediaCache();
  void CloseMultimediaCache();
  // 1 with the cache file's path when the sub-file is in the cache (copied now or before).
  BOOL ExtractMediaToCache(const std::string& name, std::string& path);

  uint32_t GetNesting() const { return m_nNesting; }
  CNavObjBase* GetTestBook() const { return m_pTestBook; }
  int32_t GetDepthAtStart() const { return m_nDepthAtStart; }
  BOOL IsCacheCreated() const { return m_bCacheCreated; }
  CMultimediaCache& Cache() { return m_cache; }
  static BOOL IsReviewRunning() { return s_bReviewRunning; }

 private:
  // Takes the top return position away without going there.
  void DiscardTopReturn();
  // Goes back at once to the position on top of the return stack.
  void ReturnNow();

  std::unique_ptr<CViewTestHost> m_pOwnedHost;
  CViewTestHost* m_pHost = nullptr;
  uint32_t m_nNesting = 0;
  CNavObjBase* m_pTestBook = nullptr;
  int32_t m_nDepthAtStart = 0;
  BOOL m_bEndProcessed = 0;
  BOOL m_bCertificateConfigured = 0;
  BOOL m_bCertificateEvaluated = 0;
  BOOL m_bCertificateShown = 0;
  BOOL m_bScoreDialogWanted = 0;
  BOOL m_bReviewAllowed = 0;
  BOOL m_bCacheCreated = 0;
  CMultimediaCache m_cache;
  // One review at a time in the whole program.
  static BOOL s_bReviewRunning;
};
