/*
 * Runs a test from login to way back through a real view over a small generated course, with
 * dialogs, message boxes and score writer replaced by counters. TestSide supplies the test book
 * and the answers, ScriptedBoxes answers message boxes, and FlowView opens the course and performs
 * jumps at once instead of posting them. A typical case starts the test, fills the book's score
 * record through Answer, calls QueryEndTest or EndTest, then checks the position, the return
 * stack, the book array and the counters. The replacements are installed through static or free
 * functions, so a later one displaces an earlier one, and settings the book builder reads must be
 * in place before the test starts.
 */
#include "shell/ViewTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <map>
#include <memory>

#include "coursebuilder/CourseBuilder.h"
#include "platform/MessageBox.h"
#include "platform/qt/testing/ModalLoop.h"
#include "shell/CorvaneView.h"
#include "shell/ViewTestSupport.h"
#include "storage/Action.h"
#include "storage/CourseModel.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/PageStack.h"
#include "storage/qt/CopyTestSupport.h"
#include "storage/qt/MediaExtraction.h"
#include "storage/qt/ViewServices.h"
#include "scoring/TestBook.h"
#include "scoring/TestDialogs.h"

namespace fs = std::filesystem;

namespace {

// The three ids must differ: Where() and the recorded pages tell the books apart by id alone.
constexpr int32_t kMainId = 100;
constexpr int32_t kGlossaryId = 200;
constexpr int32_t kTestId = 900;

// Message boxes answered by their text (OK when not listed) and remembered in order.
struct ScriptedBoxes {
  // Takes the variable out of the environment for this object's lifetime and puts itself in as
  // presenter. Both here and in the destructor, Reset runs after the variable has changed.
  explicit ScriptedBoxes(std::map<std::string, int> answers = {}) : answers(std::move(answers)) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) oldAnswers = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest& r) {
      texts.push_back(r.text);
      // The plain name would mean the constructor's parameter, which has already been moved from;
      // the member is the one that holds the answers.
      auto it = this->answers.find(r.text);
      return it == this->answers.end() ? platform::kIdOk : it->second;
    });
  }
  ~ScriptedBoxes() {
    // The presenter holds this object's address, so it has to go before the object does.
    platform::SetMessageBoxPresenter(nullptr);
    ::setenv("CORVANE_AUTO_ANSWER", oldAnswers.c_str(), 1);
    platform::autoanswer::Reset();
  }
  int Count(const std::string& text) const { return static_cast<int>(std::count(texts.begin(), texts.end(), text)); }
  std::map<std::string, int> answers;
  std::vector<std::string> texts;
  // Keeps this word when the variable was not set at the start, and the destructor then sets the
  // variable to it.
  std::string oldAnswers = "default";
};

// What the test side installs: a test book reader, the login, the score dialog, the score writer.
// Each counts what reaches it.
struct TestSide {
  // The callbacks capture this object and read its fields when they are called, not when they are
  // installed. A case can therefore change an answer between two calls, and the object has to
  // outlive the view that triggers them; the cases declare it first.
  TestSide() {
    SetTestBookBuilder([this](CNavObjArray& books, const std::string& config, CPmtFile* pmt, std::string& title) {
      ++builds;
      CNavObjBase* main = books.FindBookById(kMainId);
      // A null book is how the reader refuses: the configuration "Other" ends here, and the road
      // answers with "Can't start configured test."
      if (config != "Final" || !main) return std::unique_ptr<CTestBook>();
      auto book = std::make_unique<CTestBook>(pmt, kTestId);
      book->SetTitle(bookTitle);
      // Three questions on MAIN's first three pages.
      for (int i = 0; i < 3; ++i) {
        // The page is added before its entry is filled, so that entry i exists when it is set.
        // Each entry refers to MAIN's page by that page's own guid.
        book->AddNewPage("", "", 0, 0);
        book->SetPageEntry(i, kMainId, main->GetPageGuid(i), "Question " + std::to_string(i), "", 0, 0, 0, 0);
      }
      // Expected back unchanged in the login dialog, where loginSetting picks it up.
      book->m_nLoginSetting = 2;
      book->m_bShowScoreDialog = showScore;
      book->m_bReviewAllowed = reviewAllowed;
      book->m_bCertificateConfigured = certificate;
      // The mark itself passes: 80.0 shows the certificate, 79.9 does not.
      book->m_dPassMark = 80.0;
      book->m_nCertificateBookId = kGlossaryId;
      // Copied into the book at each start. A case that takes the guid from an open course must
      // set it after the view is built and before the test starts.
      book->m_certificateGuid = certificateGuid;
      book->m_strCertificateText = "Certificate";
      // The title handed back here, not the book's own title, is what the login shows and the
      // score record carries.
      title = "The final test";
      return book;
    });
    CLoginDlg::SetPresenter([this](CLoginDlg& dlg) {
      ++logins;
      loginSetting = dlg.GetLoginSetting();
      loginTitle = dlg.GetTitle();
      dlg.SetLearnerFields({"Ada", "Lovelace"});
      return loginAnswer;
    });
    CScoreDlg::SetPresenter([this](CScoreDlg&) {
      ++scoreDialogs;
      return platform::kIdOk;
    });
    CQuestionsLeftDlg::SetPresenter([this](CQuestionsLeftDlg& dlg) {
      ++questionsLeft;
      // Kept so that a case can check how many open questions the dialog itself counts.
      openSeen = dlg.CountUnanswered();
      return questionsLeftAnswer;
    });
    CScoreRecord::SetScoreWriter([this](CScoreRecord&, const CTrackingOptions& options) {
      // Nothing is stored anywhere; 1 reports success, and the options are kept for comparison
      // with the course settings.
      ++writes;
      optionsSeen = options;
      return 1;
    });
  }
  viewtest::TestSideHooks hooks;
  // The book's title decides what happens to it at the end: with this one it leaves the array,
  // with "Final" it stays.
  std::string bookTitle = "FinalTST";
  BOOL showScore = 1, reviewAllowed = 0, certificate = 0;
  CGuid certificateGuid;
  int loginAnswer = platform::kIdOk;
  // Cancel by default, so a test with open questions goes on unless a case asks for something
  // else.
  int questionsLeftAnswer = platform::kIdCancel;
  int builds = 0, logins = 0, scoreDialogs = 0, questionsLeft = 0, writes = 0;
  // -1 means that no dialog has reported a value yet.
  int32_t loginSetting = -1, openSeen = -1;
  CTrackingOptions optionsSeen;
  std::string loginTitle;
};

// The course of these tests: MAIN (id 100, four pages) and Glossary (id 200, two pages).
const std::string& FlowCourse() {
  // Built on the first call and shared by all later ones in the process. A failed write leaves the
  // path empty, and it stays empty for later calls too.
  static const std::string path = [] {
    coursebuilder::CourseBuilder builder;
    builder.SetGeometry({512, 4096, 512});
    builder.AddCourseSettings(coursebuilder::CourseSettingsDef());
    builder.AddBook(viewtest::MakeBook("MAIN.NAV", "MAIN", kMainId, {"Page 0", "Page 1", "Page 2", "Page 3"}));
    builder.AddBook(viewtest::MakeBook("GLOSSARY.NAV", "Glossary", kGlossaryId, {"Entry 0", "Entry 1"}));
    const std::string out = testenv::MakeTempDir("flow") + "/flow.vcc";
    std::string error;
    return builder.Write(out, error) ? out : std::string();
  }();
  return path;
}

// A base rather than a member of FlowView: bases are built in order, so the document exists before
// the view and is destroyed after it.
struct FlowDocument {
  CCorvaneDoc doc;
};

// The real view over that course, showing MAIN's page 1, with the pages it shows recorded. The
// test road, the jumps and the returns are the view's own.
class FlowView : private FlowDocument, public CCorvaneView {
 public:
  // Order matters: view and document are tied together before the course opens, and the settings
  // and the starting page are set once it is open.
  FlowView() {
    SetDocument(&doc);
    doc.SetView(this);
    if (!doc.OnOpenDocument(FlowCourse())) ADD_FAILURE() << "the course does not open";
    OnInitialUpdate();
    // Called directly, so the first page is shown now and no case has to wait for the timer.
    OnTimer(GetFirstPageTimer());
    // These two settings should arrive at the score writer as Track and FtpAddress.
    Model().GetSettings().m_bTrack = 5;
    Model().GetSettings().m_strTextD = "ftp://scores.example/in";
    Books().SetCurrentBook(Main());
    // The qualified call goes past the override below, so taking up the starting position adds no
    // entry to shown.
    CCorvaneView::GoToPage(1, 1);
  }
  ~FlowView() override {
    // The view is reset while the document is still open. The document itself lives on until the
    // bases are destroyed.
    ResetView();
    doc.OnCloseDocument();
  }

  CNavObjBase* Main() const { return FindBook(kMainId); }
  CNavObjBase* Glossary() const { return FindBook(kGlossaryId); }
  CNavObjBase* Current() const { return GetCurrentBook(); }

  // Records after the base call, so the entry names the book that is current once the page is
  // shown. The index is the one asked for.
  void GoToPage(int32_t index, int32_t save) override {
    CCorvaneView::GoToPage(index, save);
    if (Current()) shown.push_back({Current()->GetBookId(), index});
  }

  // A jump that a page object would queue and post; here performed at once.
  BOOL Jump(int32_t kind, const CGuid& guid, const std::string& name, int32_t bookId, int32_t extra) {
    // A jump the queue refuses is not performed. The result is true only when both steps succeed.
    return QueueJump(kind, guid, name, bookId, extra) && PerformQueuedJump();
  }
  BOOL StartFinalTest() { return Jump(260, CGuid(), "Final", -1, 4); }
  // Where the learner is: book id and page index.
  std::pair<int32_t, int32_t> Where() const {
    // Without a current book the pair is -1, -1, which matches no real position.
    return Current() ? std::make_pair(Current()->GetBookId(), Current()->GetCurrentPage()) : std::make_pair(-1, -1);
  }

  std::vector<std::pair<int32_t, int32_t>> shown;
  // These are references to the view's own objects, so they show each change as it happens; they
  // can be bound here because the base is already built.
  CNavObjArray& books = Books();
  CPageStack& stack = PageStack();
  CViewTests& tests = Tests();
};

// Question results as the question windows leave them in the test book's record.
void Answer(CNavObjBase& book, int answered, int open, double percent) {
  CScoreRecord& record = book.GetScoreRecord();
  // The first results are done and earned, the rest stay open: with answered 1 and open 2, result
  // 0 is done and results 1 and 2 are not. Calling this again adds more results to the record.
  for (int i = 0; i < answered + open; ++i) {
    // The page index wraps round, so there may be more results than pages. Three results on the
    // three-page test book take one page each.
    record.AddResult(book.GetBookId(), book.GetPageGuid(i % book.GetPageCount()), i, CGuid(1), "q", 0, 0);
    // This is a copy of the entry just added; without the SetAt below the changes would be lost.
    CQuestionResult r = record.GetAt(record.GetSize() - 1);
    r.m_nDone = i < answered ? 1 : 0;
    r.m_nEarned = i < answered ? 1 : 0;
    record.SetAt(record.GetSize() - 1, r);
  }
  // Set by hand and not worked out from the results, so a case can pair three answered questions
  // with, say, 60 percent.
  record.m_dPercentCorrect = percent;
}

}  // namespace

// The plain course of a test: no review allowed, no certificate, a score dialog.
TEST(ViewTestsTest, ATestStartedByTheDeferredJumpRunsStartAndEndAndWritesTheScoreOnce) {
  TestSide side;
  ScriptedBoxes boxes;
  FlowView view;
  const std::pair<int32_t, int32_t> start = view.Where();

  ASSERT_TRUE(view.StartFinalTest());
  EXPECT_EQ(side.logins, 1);
  EXPECT_EQ(side.loginSetting, 2);
  EXPECT_EQ(side.loginTitle, "The final test");
  ASSERT_TRUE(view.tests.IsTestRunning());
  CNavObjBase* book = view.tests.GetTestBook();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(view.Current(), book);
  // The two books of the course and the test book.
  EXPECT_EQ(view.books.GetSize(), 3);
  EXPECT_EQ(view.Where(), std::make_pair(kTestId, 0));
  auto* test = dynamic_cast<CTestBook*>(book);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->m_learnerNames, (std::vector<std::string>{"Ada", "Lovelace"}));
  EXPECT_EQ(test->m_strTestTitle, "The final test");
  EXPECT_EQ(test->m_strConfigName, "Final");
  EXPECT_GT(test->GetScoreRecord().m_tStartTime, 0);
  // The way back, marked for a test.
  ASSERT_EQ(view.stack.GetCount(), 1);
  EXPECT_EQ(view.stack.GetTop()->m_nBookId, kMainId);
  EXPECT_EQ(view.stack.GetTop()->m_nFlag, 4);

  Answer(*book, 3, 0, 100.0);
  EXPECT_EQ(view.tests.QueryEndTest(), 1);
  EXPECT_EQ(boxes.Count("Test Complete"), 1);
  // 7 because no review question was asked.
  EXPECT_EQ(view.tests.EndTest(0), 7);
  EXPECT_EQ(side.writes, 1);
  // The course's tracking options, with text D as the FTP folder.
  EXPECT_EQ(side.optionsSeen.Track, 5);
  EXPECT_EQ(side.optionsSeen.FtpAddress, "ftp://scores.example/in");
  EXPECT_EQ(side.scoreDialogs, 1);
  EXPECT_FALSE(view.tests.IsTestRunning());
  EXPECT_EQ(view.Where(), start);
  EXPECT_EQ(view.books.GetSize(), 2);
  EXPECT_EQ(view.tests.GetTestBook(), nullptr);
  EXPECT_TRUE(view.stack.IsEmpty());
  EXPECT_EQ(boxes.Count("Do you want to do a review?"), 0);

  // Nothing runs any more: a further end writes nothing.
  EXPECT_EQ(view.tests.EndTest(0), 1);
  EXPECT_EQ(view.tests.QueryEndTest(), 1);
  EXPECT_EQ(side.writes, 1);
}

TEST(ViewTestsTest, JumpsAndReturnsInsideTheTestAreUnwoundBeforeScoring) {
  TestSide side;
  side.showScore = 0;
  ScriptedBoxes boxes;
  FlowView view;
  const std::pair<int32_t, int32_t> start = view.Where();
  ASSERT_TRUE(view.StartFinalTest());
  // Set directly, without a jump, so that the first jump leaves the test book at page 1 and not at
  // page 0.
  view.Current()->SetCurrentPage(1);
  // "Jump to a page and return" twice inside the test: into the glossary, and on to MAIN.
  ASSERT_TRUE(view.Jump(1, view.Glossary()->GetPageGuid(1), "", kGlossaryId, 0));
  ASSERT_TRUE(view.Jump(1, view.Main()->GetPageGuid(3), "", kMainId, 0));
  // From the bottom: MAIN page 1 where the test began, test page 1, glossary page 1.
  ASSERT_EQ(view.stack.GetCount(), 3);
  Answer(*view.tests.GetTestBook(), 2, 0, 50.0);

  // Drops the pages shown by the start and the jumps, so that only those shown by the end are
  // counted.
  view.shown.clear();
  EXPECT_EQ(view.tests.EndTest(0), 7);
  // Back into the test book (where the first jump left it), then to where the test began.
  ASSERT_EQ(view.shown.size(), 2u);
  // Three positions were stacked but two pages are shown: the glossary position is taken off
  // without going there.
  EXPECT_EQ(view.shown[0], std::make_pair(kTestId, 1));
  EXPECT_EQ(view.shown[1], start);
  EXPECT_EQ(side.writes, 1);
  EXPECT_EQ(side.scoreDialogs, 0);
  EXPECT_TRUE(view.stack.IsEmpty());
  EXPECT_EQ(view.books.GetSize(), 2);
}

TEST(ViewTestsTest, AReviewIsOfferedBelowAFullScoreOnly) {
  const struct {
    double percent;
    BOOL allowed;
    bool offered;
  } cases[] = {{100.0, 1, false}, {99.99, 1, true}, {0.0, 1, true}, {50.0, 0, false}};
  for (const auto& c : cases) {
    TestSide side;
    side.reviewAllowed = c.allowed;
    ScriptedBoxes boxes({{"Do you want to do a review?", platform::kIdNo}});
    FlowView view;
    ASSERT_TRUE(view.StartFinalTest());
    Answer(*view.tests.GetTestBook(), 3, 0, c.percent);
    EXPECT_EQ(view.tests.EndTest(0), c.offered ? platform::kIdNo : 7) << c.percent;
    // Counting the boxes shows whether the question was put, whatever value the end returned.
    EXPECT_EQ(boxes.Count("Do you want to do a review?"), c.offered ? 1 : 0) << c.percent;
    EXPECT_FALSE(view.tests.IsTestRunning());
  }
}

TEST(ViewTestsTest, AReviewShowsTheOpenQuestionsAndItsEndAsksNothingMore) {
  TestSide side;
  side.reviewAllowed = 1;
  ScriptedBoxes boxes({{"Do you want to do a review?", platform::kIdYes}});
  FlowView view;
  const std::pair<int32_t, int32_t> start = view.Where();
  ASSERT_TRUE(view.StartFinalTest());
  CNavObjBase* book = view.tests.GetTestBook();
  // Page 0 answered, pages 1 and 2 still open.
  Answer(*book, 1, 2, 33.0);
  // Links question results to the view's review flag. Without it the result below would still
  // count as done during the review.
  CViewTests::InstallReviewQuery();
  // This result belongs to no book, which shows that the flag works on every question result and
  // not just on those of the test.
  CQuestionResult finished;
  finished.SetDone();
  EXPECT_TRUE(finished.IsDone());
  // 1 here means that the learner is now in the review; the test keeps running and needs a second
  // end.
  EXPECT_EQ(view.tests.EndTest(0), 1);
  EXPECT_TRUE(CViewTests::IsReviewRunning());
  // While the review runs a finished question offers one more try.
  EXPECT_FALSE(finished.IsDone());
  EXPECT_EQ(finished.GetTriesLeft(), 1);
  EXPECT_TRUE(view.tests.IsTestRunning());
  EXPECT_EQ(view.Current(), book);
  // The page whose question was answered has left the book: of three pages, the two open ones
  // remain.
  EXPECT_EQ(book->GetPageCount(), 2);
  EXPECT_EQ(view.Where(), std::make_pair(kTestId, 0));

  // During a review the query shows its own message and skips Questions Left, although two
  // questions are still open.
  EXPECT_EQ(view.tests.QueryEndTest(), platform::kIdOk);
  EXPECT_EQ(boxes.Count("Press OK to quit the review."), 1);
  EXPECT_EQ(side.questionsLeft, 0);
  // This end closes the review. No second review is offered, and the write count below covers both
  // ends together.
  EXPECT_EQ(view.tests.EndTest(0), 7);
  EXPECT_FALSE(CViewTests::IsReviewRunning());
  EXPECT_EQ(boxes.Count("Do you want to do a review?"), 1);
  EXPECT_TRUE(finished.IsDone());
  EXPECT_EQ(side.writes, 1);
  EXPECT_EQ(view.Where(), start);
  EXPECT_EQ(view.books.GetSize(), 2);
}

TEST(ViewTestsTest, NothingLeftToReviewSaysSoAndEnds) {
  TestSide side;
  side.reviewAllowed = 1;
  ScriptedBoxes boxes({{"Do you want to do a review?", platform::kIdYes}});
  FlowView view;
  ASSERT_TRUE(view.StartFinalTest());
  Answer(*view.tests.GetTestBook(), 3, 0, 60.0);
  // The end returns the learner's Yes, yet with all three questions answered no review starts and
  // the test finishes in the same call.
  EXPECT_EQ(view.tests.EndTest(0), platform::kIdYes);
  EXPECT_EQ(boxes.Count("There is nothing to review!"), 1);
  EXPECT_FALSE(CViewTests::IsReviewRunning());
  EXPECT_FALSE(view.tests.IsTestRunning());
}

TEST(ViewTestsTest, APassingScoreShowsTheCertificateAndTheNextEndReturnsFromIt) {
  const struct {
    double percent;
    bool shown;
  } cases[] = {{80.0, true}, {79.9, false}};
  for (const auto& c : cases) {
    TestSide side;
    side.certificate = 1;
    FlowView view;
    // The guid can only be read once the course is open, and the start below copies it into the
    // test book.
    side.certificateGuid = view.Glossary()->GetPageGuid(1);
    ScriptedBoxes boxes;
    const std::pair<int32_t, int32_t> start = view.Where();
    ASSERT_TRUE(view.StartFinalTest());
    Answer(*view.tests.GetTestBook(), 3, 0, c.percent);
    if (c.shown) {
      // The first end stops at the certificate page: the test still runs, and the score dialog
      // waits for the next end.
      EXPECT_EQ(view.tests.EndTest(0), 1);
      EXPECT_EQ(view.Where(), std::make_pair(kGlossaryId, 1));
      EXPECT_EQ(view.stack.GetTop()->m_nFlag, 5);  // Next there ends the test at once
      EXPECT_EQ(side.scoreDialogs, 0);
      EXPECT_TRUE(view.tests.IsTestRunning());
    }
    // For 80.0 this is the second end, which returns from the certificate; for 79.9 it is the
    // first and only one. Both must leave the same state behind.
    EXPECT_EQ(view.tests.EndTest(0), 7) << c.percent;
    EXPECT_EQ(side.writes, 1) << c.percent;
    EXPECT_EQ(side.scoreDialogs, 1) << c.percent;
    EXPECT_EQ(view.Where(), start) << c.percent;
    EXPECT_TRUE(view.stack.IsEmpty()) << c.percent;
    EXPECT_FALSE(view.tests.IsTestRunning()) << c.percent;
    EXPECT_EQ(boxes.Count("Can't find configured certificate"), 0) << c.percent;
  }
}

TEST(ViewTestsTest, AMissingCertificatePageIsReportedAndTheEndGoesOn) {
  TestSide side;
  side.certificate = 1;
  side.certificateGuid = CGuid(1);  // no such page
  ScriptedBoxes boxes;
  FlowView view;
  const std::pair<int32_t, int32_t> start = view.Where();
  ASSERT_TRUE(view.StartFinalTest());
  Answer(*view.tests.GetTestBook(), 3, 0, 100.0);
  // The missing page does not stop the end: after the message the same call shows the score dialog
  // and goes back to the start.
  EXPECT_EQ(view.tests.EndTest(0), 7);
  EXPECT_EQ(boxes.Count("Can't find configured certificate"), 1);
  EXPECT_EQ(side.scoreDialogs, 1);
  EXPECT_EQ(view.Where(), start);
}

TEST(ViewTestsTest, AbandoningWritesNoScoreAndOffersNothing) {
  TestSide side;
  side.reviewAllowed = 1;
  side.certificate = 1;
  ScriptedBoxes boxes;
  FlowView view;
  side.certificateGuid = view.Glossary()->GetPageGuid(0);
  const std::pair<int32_t, int32_t> start = view.Where();
  ASSERT_TRUE(view.StartFinalTest());
  // 90 is above the pass mark and below a full score, so an ordinary end would have both a
  // certificate and a review to deal with.
  Answer(*view.tests.GetTestBook(), 3, 0, 90.0);
  boxes.texts.clear();  // what the start showed is not this test's concern
  // The argument 1 abandons the test: the learner still returns to the start, but scoring and all
  // that follows from it is left out.
  EXPECT_EQ(view.tests.EndTest(1), 7);
  EXPECT_EQ(side.writes, 0);
  EXPECT_EQ(side.scoreDialogs, 0);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(view.Where(), start);
  EXPECT_FALSE(view.tests.IsTestRunning());
}

TEST(ViewTestsTest, OnlyTestBooksLeaveTheArrayWhenTheTestEnds) {
  for (const char* title : {"FinalTST", "Final"}) {
    TestSide side;
    side.bookTitle = title;
    ScriptedBoxes boxes;
    FlowView view;
    ASSERT_TRUE(view.StartFinalTest());
    view.tests.EndTest(0);
    const bool isTest = std::string(title) == "FinalTST";
    // Two course books remain when the test book is taken out, three when it stays.
    EXPECT_EQ(view.books.GetSize(), isTest ? 2 : 3) << title;
    EXPECT_EQ(view.books.FindBookById(kTestId) != nullptr, !isTest) << title;
  }
}

TEST(ViewTestsTest, RefusedStartsChangeNothing) {
  TestSide side;
  ScriptedBoxes boxes;
  FlowView view;
  const std::pair<int32_t, int32_t> start = view.Where();

  // No configuration of that name.
  EXPECT_FALSE(view.Jump(260, CGuid(), "Other", -1, 4));
  EXPECT_EQ(boxes.Count("Can't start configured test."), 1);
  // The learner cancels the login.
  side.loginAnswer = platform::kIdCancel;
  EXPECT_FALSE(view.StartFinalTest());
  EXPECT_FALSE(view.tests.IsTestRunning());
  EXPECT_EQ(view.tests.GetNesting(), 0u);
  // The book had been assembled when the login was cancelled, but it never entered the array.
  EXPECT_EQ(view.books.GetSize(), 2);
  EXPECT_EQ(view.Where(), start);
  EXPECT_TRUE(view.stack.IsEmpty());

  // A test inside a test.
  side.loginAnswer = platform::kIdOk;
  ASSERT_TRUE(view.StartFinalTest());
  std::vector<std::string> names;
  // Called directly, past the jump queue, to reach the nesting check itself. It refuses before any
  // login, so names stays empty.
  EXPECT_EQ(view.tests.StartTest("Again", names, 0), 2);
  EXPECT_EQ(boxes.Count("Can't start a test from within a test."), 1);
  EXPECT_EQ(view.tests.GetNesting(), 1u);
  EXPECT_TRUE(names.empty());
  // One cancelled login and one accepted; neither the unknown configuration nor the nested start
  // reached the dialog.
  EXPECT_EQ(side.logins, 2);
}

TEST(ViewTestsTest, OpenQuestionsAskTheLearnerBeforeTheTestEnds) {
  TestSide side;
  ScriptedBoxes boxes;
  FlowView view;
  ASSERT_TRUE(view.StartFinalTest());
  Answer(*view.tests.GetTestBook(), 1, 2, 33.0);
  for (int answer : {static_cast<int>(platform::kIdCancel), 1}) {
    side.questionsLeftAnswer = answer;
    // The dialog's answer is passed through as it is. The query only asks, so the test still runs
    // even after the answer 1.
    EXPECT_EQ(view.tests.QueryEndTest(), answer);
  }
  EXPECT_EQ(side.questionsLeft, 2);
  EXPECT_EQ(side.openSeen, 2);
  EXPECT_EQ(boxes.Count("Test Complete"), 0);
  EXPECT_TRUE(view.tests.IsTestRunning());
}

TEST(ViewTestsTest, TheViewsCacheOpensAtTheFirstExtractionAndGoesWithTheCourse) {
  const std::string bytes = copytest::Pattern(300000);
  copytest::Course course({{"media\\clip.avi", bytes}});
  // Declared outside the block, so that the folder can still be checked after the model has gone.
  std::string folder;
  {
    // The cache is the course model's, whichever view extracts through it.
    CCourseModel model(nullptr);
    CMultimediaCache& cache = model.GetMediaCache();
    auto extract = [&](const std::string& name, std::string& path) {
      return ExtractMediaToCache(cache, &course.pmt, course.path, name, path, nullptr);
    };
    folder = course.dir + "/Course.vcc.cache";
    EXPECT_FALSE(cache.IsOpen());
    std::string path, again;
    ASSERT_TRUE(extract("media\\clip.avi", path));
    EXPECT_TRUE(cache.IsOpen());
    // The backslash in the medium's name becomes an underscore, so the copy lies directly in the
    // cache folder and not in a subfolder.
    EXPECT_EQ(path, folder + "/media_clip.avi");
    EXPECT_EQ(testenv::ReadFileBytes(path), bytes);
    EXPECT_EQ(fs::file_size(folder + "/mmcache.idx"), 12u + 568u);
    ASSERT_TRUE(extract("media\\clip.avi", again));
    EXPECT_EQ(again, path);
    EXPECT_FALSE(extract("missing.avi", again));
  }
  // The course went: the last copy out cleared the cache and its folder.
  EXPECT_FALSE(fs::exists(folder));
}

TEST(ViewTestsTest, TheEndWritesTheTestBooksRecordFromAnyBook) {
  TestSide side;
  ScriptedBoxes boxes;
  FlowView view;
  const CScoreRecord* written = nullptr;
  // Displaces the writer that TestSide installed, so side.writes stays 0 in this case.
  CScoreRecord::SetScoreWriter([&](CScoreRecord& record, const CTrackingOptions&) {
    written = &record;
    return 1;
  });
  ASSERT_TRUE(view.StartFinalTest());
  CNavObjBase* test = view.tests.GetTestBook();
  ASSERT_NE(test, nullptr);
  // The record carries who took which test.
  const CScoreRecord& record = test->GetScoreRecord();
  EXPECT_EQ(record.m_loginValues, (std::vector<std::string>{"Ada", "Lovelace"}));
  EXPECT_EQ(record.m_strTitle, "The final test");
  EXPECT_EQ(record.m_strFileName, "Final");
  Answer(*test, 3, 0, 100.0);
  // The learner wandered into another book before ending the test.
  view.books.SetCurrentBook(view.Main());
  view.tests.EndTest(0);
  // Compared by address and not by content: the test book has left the array by now.
  EXPECT_EQ(written, &record);
  EXPECT_EQ(view.Main()->GetScoreRecord().IsScoreWritten(), 0);
}

TEST(ViewTestsTest, TheLoginAndQuestionsLeftHoldThePagesTimedActions) {
  TestSide side;
  ScriptedBoxes boxes;
  FlowView view;
  // Takes one entry per dialog, in the order in which they appear.
  std::vector<bool> held;
  // Each answers from inside the window layer's modal loop, where its window waits for the learner.
  CLoginDlg::SetPresenter([&held](CLoginDlg& dlg) {
    testing_support::RunInsideModalLoop([&] { held.push_back(CActionHold::IsHeld()); });
    dlg.SetLearnerFields({"Ada", "Lovelace"});
    return platform::kIdOk;
  });
  CQuestionsLeftDlg::SetPresenter([&held](CQuestionsLeftDlg&) {
    testing_support::RunInsideModalLoop([&] { held.push_back(CActionHold::IsHeld()); });
    return platform::kIdCancel;
  });
  // Nothing may hold the actions beforehand, or the checks inside the dialogs would prove nothing.
  ASSERT_FALSE(CActionHold::IsHeld());
  ASSERT_TRUE(view.StartFinalTest());
  // The hold must end with the dialog, or the page's timed actions would stand still for the rest
  // of the test.
  EXPECT_FALSE(CActionHold::IsHeld());
  Answer(*view.tests.GetTestBook(), 1, 2, 33.0);
  EXPECT_EQ(view.tests.QueryEndTest(), platform::kIdCancel);
  EXPECT_FALSE(CActionHold::IsHeld());
  EXPECT_EQ(held, (std::vector<bool>{true, true}));
}

// The desktop ends the session under a test: what the learner answered is written once, as OK at
// Questions Left writes it; a test nobody has logged into yet, or one with no answer, is not.
TEST(ViewTestsTest, TheSessionsEndRecordsOnlyATestTheLearnerTook) {
  // The last row is the special one: no answer was given, but the learner had asked to end the
  // test, and that is enough for one write.
  struct Case {
    const char* what;
    int answered;      // answers given in the test book before the end
    bool atLogin;      // the end comes while the Login is up
    bool atLeft;       // the end comes while Questions Left is up
    int writes;
  } cases[] = {
      {"an answer given", 1, false, false, 1},
      {"every question answered, the test not ended", 3, false, false, 1},
      {"no answer yet", 0, false, false, 0},
      {"the Login up", 0, true, false, 0},
      {"Questions Left up with no answer", 0, false, true, 1},
  };
  for (const Case& c : cases) {
    TestSide side;
    ScriptedBoxes boxes;
    FlowView view;
    // Answers in a lesson book are no test's.
    Answer(*view.Main(), 2, 0, 100.0);
    // Put in after TestSide, whose login it displaces. In the login case the session ends while
    // the dialog is up, and the cancel then stops the start.
    CLoginDlg::SetPresenter([&view, &c](CLoginDlg& dlg) {
      if (c.atLogin) {
        view.tests.RecordAtSessionEnd();
        return platform::kIdCancel;
      }
      dlg.SetLearnerFields({"Ada", "Lovelace"});
      return platform::kIdOk;
    });
    // Records from inside the dialog and then cancels, so the write cannot come from the test's
    // ordinary end.
    CQuestionsLeftDlg::SetPresenter([&view](CQuestionsLeftDlg&) {
      view.tests.RecordAtSessionEnd();
      return platform::kIdCancel;
    });
    const BOOL started = view.StartFinalTest();
    if (!c.atLogin) {
      ASSERT_TRUE(started) << c.what;
      // Always three results, one for each page: with answered 1, two stay open. The percentage
      // plays no part here.
      Answer(*view.tests.GetTestBook(), c.answered, 3 - c.answered, 0.0);
      if (c.atLeft)
        view.tests.QueryEndTest();
      else
        view.tests.RecordAtSessionEnd();
      // A second signal writes nothing more.
      view.tests.RecordAtSessionEnd();
    }
    // Every started case has signalled twice by now, so a count of 1 also shows that the second
    // signal was ignored.
    EXPECT_EQ(side.writes, c.writes) << c.what;
    EXPECT_EQ(side.scoreDialogs, 0) << c.what;
  }
}
