#include "shell/ViewTests.h"

#include "foundation/AppMessageBox.h"
#include "storage/CorvaneDoc.h"
#include "storage/CourseModel.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/PageStack.h"
#include "storage/ScoreRecord.h"
#include "storage/qt/ViewServices.h"
#include "scoring/TestBook.h"
#include "scoring/TestDialogs.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgNestedTest = 105001;
constexpr uint32_t kMsgCantStartTest = 105002;
constexpr uint32_t kMsgQuitReview = 105003;
constexpr uint32_t kMsgTestComplete = 105004;
constexpr uint32_t kMsgNoCertificate = 105005;
constexpr uint32_t kMsgAskReview = 105006;
constexpr uint32_t kMsgNothingToReview = 105007;

constexpr int32_t kJumpAndReturn = 1;
constexpr int32_t kCertificateMode = 5;

// A view that accepts a return position and goes nowhere: handing the top entry to it takes the
// entry off the stack.
class CDiscardingView : public CModelView {
 public:
  BOOL QueueJump(int32_t, const CGuid&, const std::string&, int32_t, int32_t) override { return 1; }
};

CTestBook* AsTestBook(CNavObjBase* book) { return dynamic_cast<CTestBook*>(book); }

CPmtFile* CourseFileOf(const CCourseModel& model) {
  CCorvaneDoc* doc = model.GetDocument();
  return doc ? &doc->GetCourseFile() : nullptr;
}

}  // namespace

BOOL CViewTests::s_bReviewRunning = 0;

void CViewTests::InstallReviewQuery() { CQuestionResult::SetReviewQuery(&CViewTests::IsReviewRunning); }

void CViewTests::DiscardTopReturn() {
  CDiscardingView nowhere;
  m_model.GetPageStack().DoReturn(&nowhere, 0);
}

void CViewTests::ReturnNow() { m_model.GetPageStack().DoReturn(m_model.GetView(), 0); }

void CViewTests::ClearEndState() {
  m_bEndProcessed = m_bCertificateConfigured = m_bCertificateEvaluated = 0;
  m_bCertificateShown = m_bScoreDialogWanted = m_bReviewAllowed = 0;
  m_bLoggedIn = m_bAskingToEnd = 0;
}

void CViewTests::Reset() {
  if (m_nNesting > 0) s_bReviewRunning = 0;
  m_nNesting = 0;
  m_pTestBook = nullptr;
  m_nDepthAtStart = 0;
  ClearEndState();
}

// ---- starting -----------------------------------------------------------------------------------

int CViewTests::StartTest(const std::string& title, std::vector<std::string>& learner, int32_t login) {
  if (++m_nNesting > 1) {
    AppMessageBox(kMsgNestedTest, "Can't start a test from within a test.", platform::kMbOk | platform::kMbIconStop);
    --m_nNesting;
    return 2;
  }
  m_nDepthAtStart = m_model.GetPageStack().GetCount();
  ClearEndState();

  CLoginDlg dlg;
  dlg.SetCompoundFile(CourseFileOf(m_model));
  dlg.SetTitle(title);
  dlg.SetLoginSetting(login);
  // The Login window holds the page's timed actions, as every dialog does: none ends or leaves a
  // test the learner is logging into.
  const int result = dlg.DoModal();
  if (result == platform::kIdOk) {
    learner = dlg.GetLearnerFields();
    m_bLoggedIn = 1;
  } else {
    --m_nNesting;
  }
  return result;
}

int32_t CViewTests::PrepareTestJump(const std::string& configName, CNavObjBase*& book) {
  book = nullptr;
  CNavObjArray& books = m_model.GetBooks();
  std::string title;
  std::unique_ptr<CTestBook> test = BuildTestBook(books, configName, CourseFileOf(m_model), title);
  if (!test) {
    AppMessageBox(kMsgCantStartTest, "Can't start configured test.", platform::kMbOk | platform::kMbIconStop);
    return -1;
  }
  books.ClearQuestionRecords();
  std::vector<std::string> names;
  if (StartTest(title, names, test->m_nLoginSetting) != 1) return -1;  // the test book goes
  test->CountQuestions();
  CScoreRecord& record = test->GetScoreRecord();
  record.m_loginValues = names;
  record.m_strTitle = title;
  record.m_strFileName = configName;
  test->m_learnerNames = names;
  test->m_strTestTitle = title;
  test->m_strConfigName = configName;
  test->GetScoreRecord().StartTest();
  book = test.get();
  books.Add(test.release());
  m_pTestBook = book;
  return 0;
}

// ---- asking -------------------------------------------------------------------------------------

int CViewTests::QueryEndTest() {
  if (m_nNesting == 0) return 1;
  if (s_bReviewRunning)
    return AppMessageBox(kMsgQuitReview, "Press OK to quit the review.",
                         platform::kMbOkCancel | platform::kMbIconExclamation);
  // The test was scored when its certificate came up: only its end is left, nothing to ask again.
  if (m_bCertificateShown) return 1;
  CNavObjBase* book = m_pTestBook ? m_pTestBook : m_model.GetBooks().GetCurrentBook();
  if (!book) return 1;
  // The page's timed actions wait for the answer under the box and the dialog, as under every
  // one: a timed Next under it would ask again.
  CQuestionsLeftDlg dlg(&book->GetScoreRecord(), &m_model.GetBooks());
  if (dlg.CountUnanswered() == 0) {
    AppMessageBox(kMsgTestComplete, "Test Complete", platform::kMbOk | platform::kMbIconExclamation);
    return 1;
  }
  m_bAskingToEnd = 1;
  const int result = dlg.DoModal();
  m_bAskingToEnd = 0;
  return result;
}

void CViewTests::RecordAtSessionEnd() {
  if (m_nNesting == 0 || !m_bLoggedIn || m_bEndProcessed || s_bReviewRunning) return;
  CNavObjBase* scored = m_pTestBook ? m_pTestBook : m_model.GetBooks().GetCurrentBook();
  if (!scored) return;
  CScoreRecord& record = scored->GetScoreRecord();
  bool answered = false;
  for (int32_t i = 0; i < record.GetSize() && !answered; ++i)
    answered = record.GetAt(i).m_nDone != 0 || record.GetAt(i).m_nTriesUsed > 0;
  // A learner who logged in and neither answered nor asked to end has taken no test yet.
  if (!answered && !m_bAskingToEnd) return;
  m_bEndProcessed = 1;
  record.WriteScore(m_model.GetSettings().GetTrackingOptions());
}

// ---- ending -------------------------------------------------------------------------------------

int CViewTests::EndTest(BOOL abandon) {
  int result = 7;
  if (m_nNesting == 0) return 1;
  CNavObjArray& books = m_model.GetBooks();
  CPageStack& stack = m_model.GetPageStack();
  if (!books.GetCurrentBook()) return 2;
  m_view.DeleteCurrentPage();

  if (!m_bEndProcessed) {
    m_bEndProcessed = 1;
    // Jumps made inside the test come off, down to the one that leads back into the test book.
    const int32_t n = stack.GetCount() - m_nDepthAtStart - 1;
    if (n > 0) {
      for (int32_t i = 0; i < n - 1; ++i) DiscardTopReturn();
      ReturnNow();
    }
    // The test's own record is scored, whichever book the learner ended the test from.
    CNavObjBase* scored = m_pTestBook ? m_pTestBook : books.GetCurrentBook();
    if (!abandon && scored) {
      scored->GetScoreRecord().WriteScore(m_model.GetSettings().GetTrackingOptions());
      const CTestBook* test = AsTestBook(scored);
      m_bScoreDialogWanted = test ? test->m_bShowScoreDialog : 0;
      m_bCertificateConfigured = test ? test->m_bCertificateConfigured : 0;
      m_bReviewAllowed = test ? test->m_bReviewAllowed : 0;
    }
    m_pTestBook = scored;
  }
  if (abandon) {
    m_bScoreDialogWanted = 0;
    m_bCertificateConfigured = 0;
    m_bReviewAllowed = 0;
  }

  if (m_bCertificateShown) {
    m_bCertificateShown = 0;
    ReturnNow();
  } else if (m_bCertificateConfigured && !m_bCertificateEvaluated) {
    m_bCertificateEvaluated = 1;
    const CTestBook* test = AsTestBook(m_pTestBook);
    if (test && m_pTestBook->GetScoreRecord().m_dPercentCorrect >= test->m_dPassMark) {
      m_bCertificateShown = 1;
      if (m_model.GetView() && m_model.GetView()->QueueJump(kJumpAndReturn, test->m_certificateGuid, test->m_strCertificateText,
                                        test->m_nCertificateBookId, kCertificateMode) &&
          m_view.PerformQueuedJump())
        return 1;
      AppMessageBox(kMsgNoCertificate, "Can't find configured certificate", platform::kMbOk | platform::kMbIconStop);
    }
  }

  if (m_bScoreDialogWanted) {
    m_bScoreDialogWanted = 0;
    // The page's timed actions wait while the learner reads the score, as under every dialog;
    // the test book it shows stays while they do.
    CScoreDlg dlg(m_pTestBook ? &m_pTestBook->GetScoreRecord() : nullptr);
    dlg.DoModal();
  }

  if (s_bReviewRunning) {
    s_bReviewRunning = 0;
  } else if (m_bReviewAllowed && m_pTestBook && m_pTestBook->GetScoreRecord().m_dPercentCorrect != 100.0) {
    result = AppMessageBox(kMsgAskReview, "Do you want to do a review?", platform::kMbYesNo | platform::kMbIconQuestion);
    if (result == platform::kIdYes && m_pTestBook) {
      s_bReviewRunning = 1;
      m_pTestBook->KeepOpenQuestionPagesOnly();
      if (m_pTestBook->GetFirstPage(0) != -1) {
        books.SetCurrentBook(m_pTestBook);
        m_view.GoToPage(0, 1);
        return 1;
      }
      // No review runs after all; left set, it would take the next test's end for a review's.
      s_bReviewRunning = 0;
      AppMessageBox(kMsgNothingToReview, "There is nothing to review!", platform::kMbOk | platform::kMbIconExclamation);
    }
  }

  // The test is over before the page it started from shows again: a score display there reads the
  // running test, and there is none now.
  CNavObjBase* ended = m_pTestBook;
  m_pTestBook = nullptr;
  if (m_nNesting > 0) --m_nNesting;
  ReturnNow();
  // This very book goes, not an earlier one that happens to carry the same title.
  if (ended && IsTestBookTitle(ended->GetTitle()))
    if (const int32_t at = books.Find(ended); at >= 0) books.RemoveAt(at);
  return result;
}
