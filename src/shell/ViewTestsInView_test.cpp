// The test road and the media cache through the real view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/qt/Commands.h"
#include "platform/qt/testing/ModalLoop.h"
#include "shell/CorvaneApp.h"
#include "shell/MainFrame.h"
#include "shell/ShellIds.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewTestSupport.h"
#include "storage/qt/CopyTestSupport.h"
#include "scoring/TestBook.h"
#include "scoring/TestDialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kBookA = 7;
constexpr int32_t kTestBookId = 900;

// The view, its first page shown the way its timer shows it.
class FirstPageView : public CCorvaneView {
 public:
  void ShowFirst() { OnTimer(kFirstPageTimer); }
};

// A view over an open course, its test road its own, on its first page. The page is shown here,
// not by the view's own timer a third of a second later: that timer would fire in whatever the
// test is doing then (on a busy machine, under the Score window) and turn the page.
struct ViewOverCourse {
  explicit ViewOverCourse(const std::string& path) {
    view.SetDocument(&doc);
    doc.SetView(&view);
    opened = doc.OnOpenDocument(path) != 0;
    if (opened) view.OnInitialUpdate();
    if (opened) view.ShowFirst();
  }
  ~ViewOverCourse() {
    view.ResetView();
    doc.OnCloseDocument();
  }
  void Drain() {
    bool reached = false;
    platform::PostToWindow(&view, [&reached] { reached = true; });
    testing_support::RunUntil([&] { return reached; });
  }
  std::pair<int32_t, int32_t> Position() const {
    CNavObjBase* book = view.GetCurrentBook();
    if (!view.GetCurrentPage() || !book) return {-1, -1};
    return {book->GetBookId(), book->GetCurrentPage()};
  }
  CCorvaneDoc doc;
  FirstPageView view;
  bool opened = false;
};

}  // namespace

TEST(ViewTestsInView, ATestStartedByTheDeferredJumpEndsAtItsLastPageWithOneScore) {
  // The test side: a reader that assembles Book A's pages into a test book, a login, a writer.
  int logins = 0, writes = 0;
  viewtest::TestSideHooks hooks;
  SetTestBookBuilder(viewtest::FinalTestOf(kBookA, kTestBookId));
  CLoginDlg::SetPresenter([&](CLoginDlg& dlg) {
    ++logins;
    dlg.SetLearnerFields({"Ada"});
    return 1;
  });
  CScoreRecord::SetScoreWriter([&](CScoreRecord&, const CTrackingOptions&) {
    ++writes;
    return 1;
  });

  {
    ViewOverCourse course(viewtest::WriteCourse());
    ASSERT_TRUE(course.opened);
    course.view.GoToPage(1, 1);
    const std::pair<int32_t, int32_t> start = course.Position();
    ASSERT_EQ(start, std::make_pair(kBookA, 1));

    // A function button asks for the test: the jump is queued, posted and performed later.
    ASSERT_TRUE(course.view.QueueJump(260, CGuid(), "Final", -1, 4));
    course.view.PostQueuedJump();
    EXPECT_FALSE(course.view.IsTestRunning());
    course.Drain();
    ASSERT_TRUE(course.view.IsTestRunning());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(course.Position(), std::make_pair(kTestBookId, 0));
    EXPECT_EQ(course.view.Books().GetSize(), 4);
    EXPECT_EQ(course.view.GetJumpMode(), 4);

    // Next through the test; Next on its last page ends it (no question is left open).
    for (int i = 0; i < 3 && course.view.IsTestRunning(); ++i) course.view.OnPageNext();
    EXPECT_FALSE(course.view.IsTestRunning());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(course.Position(), start);
    EXPECT_EQ(course.view.Books().GetSize(), 3);
    EXPECT_TRUE(course.view.PageStack().IsEmpty());
    // Nothing more to end.
    course.view.EndTest(0);
    EXPECT_EQ(writes, 1);
  }
}

// The Score window at a test's end holds the page's timed actions while the learner reads it;
// they go on when it closes.
TEST(ViewTestsInView, ThePageStandsStillWhileTheScoreWindowIsUp) {
  viewtest::TestSideHooks hooks;
  const TestBookBuilder final = viewtest::FinalTestOf(kBookA, kTestBookId);
  SetTestBookBuilder([final](CNavObjArray& books, const std::string& config, CPmtFile* pmt, std::string& title) {
    std::unique_ptr<CTestBook> book = final(books, config, pmt, title);
    if (book) book->m_bShowScoreDialog = 1;
    return book;
  });
  CLoginDlg::SetPresenter([](CLoginDlg& dlg) {
    dlg.SetLearnerFields({"Ada"});
    return 1;
  });
  CScoreRecord::SetScoreWriter([](CScoreRecord&, const CTrackingOptions&) { return 1; });

  ViewOverCourse course(viewtest::WriteCourse());
  ASSERT_TRUE(course.opened);
  course.view.GoToPage(1, 1);
  const std::pair<int32_t, int32_t> start = course.Position();
  viewtest::PageAction timed(course.view, 258, 0);
  CAction& next = timed.action;
  int shown = 0;
  bool held = false;
  std::pair<int32_t, int32_t> atOpen, underIt;
  // The window is up in the window layer's modal loop while the learner reads it.
  CScoreDlg::SetPresenter([&](CScoreDlg&) {
    testing_support::RunInsideModalLoop([&] {
      ++shown;
      held = CActionHold::IsHeld();
      atOpen = course.Position();
      for (int i = 0; i < 3; ++i) next.OnTick();
      // The learner reads the score a while, the event loop running.
      testing_support::RunUntil([] { return false; }, CCorvaneView::kFirstPageDelay + 200);
      course.Drain();
      underIt = course.Position();
    });
    return 1;
  });
  ASSERT_TRUE(course.view.QueueJump(260, CGuid(), "Final", -1, 4));
  course.view.PostQueuedJump();
  course.Drain();
  ASSERT_TRUE(course.view.IsTestRunning());
  for (int i = 0; i < 3 && course.view.IsTestRunning(); ++i) course.view.OnPageNext();
  ASSERT_FALSE(course.view.IsTestRunning());
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(held);
  EXPECT_EQ(underIt, atOpen) << "the page stays under the Score window";
  EXPECT_EQ(next.GetTickCount(), 0);
  course.Drain();
  EXPECT_EQ(course.Position(), start);
  next.OnTick();
  course.Drain();
  EXPECT_EQ(course.Position(), std::make_pair(kBookA, 2));
}

TEST(ViewTestsInView, MediaComeOutOfTheCourseOnceAndTheCacheGoesWithTheView) {
  const std::string path = viewtest::WriteCourse();
  ASSERT_FALSE(path.empty());
  std::string folder;
  {
    ViewOverCourse course(path);
    ASSERT_TRUE(course.opened);
    folder = path + ".cache";
    // The fixture course carries its books only: a book file stands in for a medium.
    std::string cached, again;
    ASSERT_TRUE(course.view.ExtractMediaToCache("A.NAV", cached));
    EXPECT_EQ(cached, folder + "/A.NAV");
    EXPECT_TRUE(fs::exists(cached));
    EXPECT_EQ(fs::file_size(folder + "/mmcache.idx"), 12u + 568u);
    ASSERT_TRUE(course.view.ExtractMediaToCache("A.NAV", again));
    EXPECT_EQ(again, cached);
    EXPECT_FALSE(course.view.ExtractMediaToCache("nothing.avi", again));
  }
  EXPECT_FALSE(fs::exists(folder));
}

namespace {

// The test side over the real view: a reader that assembles Book A's pages into a test book, a
// login, the Questions Left dialog and the score writer, each counted.
struct TestRoad {
  TestRoad() {
    SetTestBookBuilder(viewtest::FinalTestOf(kBookA, kTestBookId));
    CLoginDlg::SetPresenter([this](CLoginDlg& dlg) {
      ++logins;
      dlg.SetLearnerFields({"Ada"});
      return 1;
    });
    CQuestionsLeftDlg::SetPresenter([this](CQuestionsLeftDlg&) {
      ++questionsLeft;
      return questionsLeftAnswer;
    });
    CScoreRecord::SetScoreWriter([this](CScoreRecord&, const CTrackingOptions&) {
      ++writes;
      return 1;
    });
  }
  // Waits for the first page of the open course, then starts the test through the deferred jump
  // and leaves two of its questions open; true when it runs.
  bool Start(CCorvaneView& view) {
    if (!testing_support::RunUntil([&] { return view.GetCurrentPage() != nullptr; })) return false;
    if (!view.QueueJump(260, CGuid(), "Final", -1, 4) || !view.PerformQueuedJump() || !view.IsTestRunning())
      return false;
    CNavObjBase* book = view.Tests().GetTestBook();
    for (int i = 0; i < 2; ++i)
      book->GetScoreRecord().AddResult(kBookA, book->GetPageGuid(i), i, CGuid(1), "q", 0, 0);
    return true;
  }
  int logins = 0, questionsLeft = 0, writes = 0;
  int questionsLeftAnswer = platform::kIdCancel;
  viewtest::TestSideHooks hooks;
};

}  // namespace

// Every road that closes the course or the program while a test runs asks the test's end question
// once: Cancel keeps the course, the window and the running test; OK writes the score once and
// lets the road go on, after which a new test starts.
TEST(ViewTestsInView, EveryRoadThatClosesTheCourseAsksTheTestsEndQuestionOnce) {
  const std::string first = viewtest::WriteCourse();
  const std::string other = viewtest::WriteCourse(coursebuilder::CourseSettingsDef(), "other.vcc");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(other.empty());
  struct Road {
    const char* name;
    std::function<void(CCorvaneApp&)> take;
    bool closesWindow;
    const std::string* opens;  // the course open afterwards; null: none
  };
  const Road roads[] = {
      {"window close", [](CCorvaneApp& app) { app.MainFrame()->close(); }, true, &first},
      {"Exit", [](CCorvaneApp& app) { platform::SendCommand(app.View(), kIdAppExit); }, true, &first},
      {"File Close", [](CCorvaneApp& app) { platform::SendCommand(app.View(), kIdFileClose); }, false, nullptr},
      {"File Open",
       [&](CCorvaneApp& app) {
         shelltest::AutoAnswer answers(("text=" + other).c_str());
         platform::SendCommand(app.View(), kIdFileOpen);
       },
       false, &other},
      {"open a specific course", [&](CCorvaneApp& app) { app.View()->OpenSpecificCourse(other); }, false, &other},
  };
  for (const Road& road : roads) {
    for (const int answer : {static_cast<int>(platform::kIdCancel), 1}) {
      SCOPED_TRACE(testing::Message() << road.name << (answer == 1 ? ", ended" : ", cancelled"));
      TestRoad side;
      side.questionsLeftAnswer = answer;
      CCorvaneApp app;
      ASSERT_TRUE(app.InitInstance({first}));
      CCorvaneView& view = *app.View();
      ASSERT_TRUE(side.Start(view));
      CNavObjBase* testBook = view.Tests().GetTestBook();

      road.take(app);
      EXPECT_EQ(side.questionsLeft, 1);
      if (answer != 1) {
        EXPECT_EQ(side.writes, 0);
        EXPECT_TRUE(view.IsTestRunning());
        EXPECT_EQ(view.Tests().GetTestBook(), testBook);
        EXPECT_EQ(view.GetCurrentBook(), testBook);
        EXPECT_EQ(app.CoursePath(), first);
        EXPECT_TRUE(app.MainFrame()->isVisible());
        app.CloseDocument();
        continue;
      }
      EXPECT_EQ(side.writes, 1);
      EXPECT_FALSE(view.IsTestRunning());
      EXPECT_EQ(view.Tests().GetTestBook(), nullptr);
      EXPECT_EQ(app.MainFrame()->isVisible(), !road.closesWindow);
      EXPECT_EQ(app.HasCourse(), road.opens != nullptr);
      EXPECT_EQ(app.CoursePath(), road.opens ? *road.opens : std::string());

      // The course that is open now, or the first one again, takes a new test.
      if (!app.HasCourse()) {
        ASSERT_TRUE(app.OpenDocumentFile(first));
      }
      ASSERT_TRUE(side.Start(view));
      EXPECT_EQ(side.logins, 2);
      EXPECT_EQ(side.writes, 1);
      app.CloseDocument();
    }
  }
}

// A course that goes under a running test without its end (File New after the question, the
// password refusal) leaves no test behind: nothing points into its freed books, and the next
// course's test starts.
TEST(ViewTestsInView, ACourseClosedUnderATestLeavesNoTestBehind) {
  TestRoad side;
  const std::string path = viewtest::WriteCourse();
  ASSERT_FALSE(path.empty());
  CCorvaneApp app;
  ASSERT_TRUE(app.InitInstance({path}));
  CCorvaneView& view = *app.View();
  ASSERT_TRUE(side.Start(view));
  app.CloseDocument();
  EXPECT_FALSE(view.IsTestRunning());
  EXPECT_EQ(view.Tests().GetNesting(), 0u);
  EXPECT_EQ(view.Tests().GetTestBook(), nullptr);
  EXPECT_FALSE(CViewTests::IsReviewRunning());
  EXPECT_EQ(side.writes, 0);

  ASSERT_TRUE(app.OpenDocumentFile(path));
  ASSERT_TRUE(side.Start(view));
  EXPECT_EQ(side.logins, 2);
  app.CloseDocument();
}
