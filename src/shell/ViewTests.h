#pragma once
// What the view keeps of a running test, and the test road itself: starting a test behind a
// learner login, asking whether it may end, and ending it (unwinding the jumps made inside it,
// writing the score once, the certificate page, the score dialog, the review of open questions,
// the way back to where the test began).
//
// It works on the course model and on what only the view can do (CViewServices), so the road runs
// the same under the real view and under a headless one.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Bool.h"

class CCourseModel;
class CNavObjBase;
class CViewServices;

class CViewTests {
 public:
  CViewTests(CCourseModel& model, CViewServices& view) : m_model(model), m_view(view) {}
  CViewTests(const CViewTests&) = delete;
  CViewTests& operator=(const CViewTests&) = delete;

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
  // The session ends with nobody left to ask: a running test the learner logged into and answered
  // in (or asked to end) is recorded as OK at "Questions Left" records it; nothing is shown and
  // the page stays. A test already recorded, or still at its login, is left as it is.
  void RecordAtSessionEnd();
  // The learner passed and the test's end shows its certificate page.
  BOOL IsCertificateShown() const { return m_bCertificateShown; }
  // The course closed under a test: its books are gone, so nothing of the test is kept (no book
  // to point into, no nesting that would refuse the next test, no review in progress).
  void Reset();

  uint32_t GetNesting() const { return m_nNesting; }
  CNavObjBase* GetTestBook() const { return m_pTestBook; }
  int32_t GetDepthAtStart() const { return m_nDepthAtStart; }
  static BOOL IsReviewRunning() { return s_bReviewRunning; }
  // Question results read review mode through this view's flag from here on (start-up).
  static void InstallReviewQuery();

 private:
  // Takes the top return position away without going there.
  void DiscardTopReturn();
  // Goes back at once to the position on top of the return stack.
  void ReturnNow();
  void ClearEndState();

  CCourseModel& m_model;
  CViewServices& m_view;
  uint32_t m_nNesting = 0;
  CNavObjBase* m_pTestBook = nullptr;
  int32_t m_nDepthAtStart = 0;
  BOOL m_bEndProcessed = 0;
  BOOL m_bCertificateConfigured = 0;
  BOOL m_bCertificateEvaluated = 0;
  BOOL m_bCertificateShown = 0;
  BOOL m_bScoreDialogWanted = 0;
  BOOL m_bReviewAllowed = 0;
  BOOL m_bLoggedIn = 0;
  BOOL m_bAskingToEnd = 0;
  // One review at a time in the whole program.
  static BOOL s_bReviewRunning;
};
