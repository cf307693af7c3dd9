// What a test leaves behind on the real view, for the learner at the screen and the next one: the
// page the test started from shows no score once the test is over, a certificate page shows to
// nobody but a learner who has just passed, a certificate page whose author gave it no way on
// still lets the learner go on, and a course whose first book is an empty placeholder starts on
// a page of the next book. The courses are built from descriptions by the course builder.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/qt/AppEdit.h"
#include "foundation/testing/ScopedAnswers.h"
#include "questions/ScoreDisplay.h"
#include "questions/qt/FibQuestionWindow.h"
#include "shell/ViewTestSupport.h"

namespace {

// Main (id 1): the welcome page with a score display and the button that starts the test; the
// test's question in Questions (id 2); the certificate page of the test in Awards (id 3), without a
// button, as courses were made before the builder asked for a way on (so its checks are off).
const char kCourse[] = R"(unchecked-references
settings
  width 640
  height 480
  screen-size 0
end

test FINAL.TST
  title "Final"
  certificate 1
  minimum 50
  certificate-page "Certificate"
  book QUESTIONS.NAV ask 0 order forward
end

login-config
  names "First Name" "Last Name"
  required "" 1
  shown "" 1
  password "" ""
end

book MAIN.NAV
  title "Main"
  id 1
  page
    title "Welcome"
    button
      place 40 120 160 32
      caption "Start the test"
      action
        id 260
        nav-object FINAL.TST
      end
    end
    question SCORE
      place 40 200 560 50
      show login2 percent
    end
  end
end

book QUESTIONS.NAV
  title "Questions"
  id 2
  page
    title "Q0"
    question MC
      place 40 40 400 140
      name "First"
      randomized 0
      answer correct 10 "Yes"
      answer incorrect 0 "No"
    end
  end
end

book AWARDS.NAV
  title "Awards"
  id 3
  page
    title "Certificate"
    guid 3 3 0 0
  end
end
)";

std::string BuildCourse(const std::string& text, const std::string& name) {
  const std::string description = testenv::MakeTempDir(name) + "/" + name + ".course";
  std::ofstream(description) << text;
  return viewtest::BuildDescribedCourse(description.c_str(), name);
}

// The line of the first score display on the page shown; "(none)" without one.
std::string ScoreLine(CCorvaneView& view) {
  CPage* page = view.GetCurrentPage();
  for (int32_t i = 0; page && i < page->GetQuestionCount(); ++i) {
    CQuestionBase* host = page->GetQuestion(i);
    auto* display = host ? dynamic_cast<CDBScoreDisplay*>(host->GetChild()) : nullptr;
    auto* window = display ? dynamic_cast<questions::CScoreLineWindow*>(display->GetWindow()) : nullptr;
    if (window && window->Line()) return window->Line()->text().toStdString();
  }
  return "(none)";
}

using Position = std::pair<int32_t, int32_t>;

// Where the real view stands: the shown page's book id and entry.
Position Where(const CCorvaneView& view) {
  CPage* page = view.GetCurrentPage();
  CNavObjBase* book = view.GetCurrentBook();
  if (!page || !book) return {-1, -1};
  return {book->GetBookId(), book->GetCurrentPage()};
}

// The real view over the course, its first page shown, the learner logging in as "Ada" (no
// Score dialog is configured; message boxes are recorded and answered OK).
struct Learner {
  explicit Learner(const std::string& path) : course(path) {
    CLoginDlg::SetPresenter([](CLoginDlg& dlg) {
      dlg.SetLearnerFields({"", "Ada"});
      return 1;
    });
    if (course.opened) testing_support::RunUntil([&] { return course.view.GetCurrentPage() != nullptr; });
  }
  // Starts the test with the welcome page's button; true when its question page shows.
  bool StartTest() {
    CPage* page = course.view.GetCurrentPage();
    auto* holder = page && page->GetButtonCount() > 0 ? dynamic_cast<CQtPageWindow*>(page->GetButton(0)->GetPageWindow())
                                                     : nullptr;
    if (!holder) return false;
    viewtest::ClickMiddle(holder->Widget());
    return testing_support::RunUntil([&] {
      return course.view.IsTestRunning() && course.view.GetCurrentBook() && course.view.GetCurrentPage() &&
             course.view.GetCurrentBook()->GetTitle() == "FINAL.TST";
    });
  }
  viewtest::TestSideHooks hooks;
  testing_support::CapturedMessages boxes;
  viewtest::RealCourse course;
};

TEST(TestEndsInView, AfterTheTestThePageItStartedFromShowsNoScore) {
  const std::string path = BuildCourse(kCourse, "score-after-end");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  for (const char* answer : {"Yes", "No"}) {  // passing (certificate first) and failing
    SCOPED_TRACE(answer);
    Learner ada(path);
    ASSERT_TRUE(ada.course.opened);
    CCorvaneView& view = ada.course.view;
    ASSERT_EQ(Where(view), Position(1, 0));
    EXPECT_EQ(ScoreLine(view), "No Test Nav Object");
    ASSERT_TRUE(ada.StartTest());
    ASSERT_TRUE(viewtest::PressAnswer(view, answer));
    view.OnPageNext();  // the test's last page: its end
    if (std::string(answer) == "Yes") {
      ASSERT_TRUE(testing_support::RunUntil([&] { return Where(view) == Position(3, 0); }));
      view.OnPageNext();  // Next on the certificate page
    }
    ASSERT_TRUE(testing_support::RunUntil([&] { return !view.IsTestRunning() && Where(view) == Position(1, 0); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ScoreLine(view), "No Test Nav Object") << "the score of the learner before";
  }
}

// Every road a learner who has not passed could take to the certificate page: the contents and
// bookmarks (which choose the book, then the page), the Index, a jump and a jump that returns, and
// the page keys and Next from the page before it.
TEST(TestEndsInView, NoRoadShowsTheCertificateToALearnerWhoHasNotPassed) {
  const std::string path = BuildCourse(kCourse, "certificate-unearned");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  Learner ada(path);
  ASSERT_TRUE(ada.course.opened);
  CCorvaneView& view = ada.course.view;
  ASSERT_EQ(Where(view), Position(1, 0));
  CNavObjBase* awards = view.FindBook(3);
  ASSERT_NE(awards, nullptr);
  const CGuid certificate = awards->GetPageGuid(0);
  struct Road {
    const char* what;
    Position from;
    std::function<void()> take;
  };
  const Road roads[] = {
      {"a chosen page of another book (contents, bookmarks, the Index)", {1, 0}, [&] {
         view.Books().SetCurrentBook(awards);
         view.GoToPage(0, 1);
       }},
      {"a jump", {1, 0}, [&] {
         view.QueueJump(kJumpShowPage, certificate, "", 3, 0);
         view.PerformQueuedJump();
       }},
      {"a jump that returns", {1, 0}, [&] {
         view.QueueJump(kJumpAndReturn, certificate, "", 3, 1);
         view.PerformQueuedJump();
       }},
      {"Next from the last page of the book before", {2, 0}, [&] { view.OnPageNext(); }},
      {"Page Down from the last page of the book before", {2, 0}, [&] { view.OnPageKey(true); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    view.Books().SetCurrentBook(view.FindBook(road.from.first));
    view.GoToPage(road.from.second, 1);
    ASSERT_EQ(Where(view), road.from);
    road.take();
    QCoreApplication::processEvents();
    EXPECT_EQ(Where(view), road.from);
    EXPECT_EQ(view.GetCurrentBook(), view.FindBook(road.from.first)) << "the book of the page shown";
    EXPECT_TRUE(view.PageStack().IsEmpty());
  }
  view.Books().SetCurrentBook(view.FindBook(1));
  view.GoToPage(0, 1);
  ASSERT_EQ(Where(view), Position(1, 0));
  // A learner who passes is shown it.
  ASSERT_TRUE(ada.StartTest());
  ASSERT_TRUE(viewtest::PressAnswer(view, "Yes"));
  view.OnPageNext();
  EXPECT_TRUE(testing_support::RunUntil([&] { return Where(view) == Position(3, 0); }));
}

// A certificate page with no button: Page Down, Page Up and Next each end the test there as Next
// does, and closing the window while it shows asks nothing again (the test was scored).
TEST(TestEndsInView, ACertificatePageWithoutAWayOnStillLeadsOn) {
  const std::string path = BuildCourse(kCourse, "certificate-way-on");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  struct Way {
    const char* what;
    std::function<void(CCorvaneView&)> take;
  };
  const Way ways[] = {
      {"Page Down", [](CCorvaneView& view) { view.OnPageKey(true); }},
      {"Page Up", [](CCorvaneView& view) { view.OnPageKey(false); }},
      {"Next", [](CCorvaneView& view) { view.OnPageNext(); }},
      {"closing the window", [](CCorvaneView& view) {
         if (view.QueryEndTest() == 1) view.EndTest(0);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Learner ada(path);
    ASSERT_TRUE(ada.course.opened);
    CCorvaneView& view = ada.course.view;
    ASSERT_TRUE(ada.StartTest());
    ASSERT_TRUE(viewtest::PressAnswer(view, "Yes"));
    view.OnPageNext();
    ASSERT_TRUE(testing_support::RunUntil([&] { return Where(view) == Position(3, 0); }));
    ada.boxes.boxes.clear();
    way.take(view);
    EXPECT_TRUE(testing_support::RunUntil([&] { return !view.IsTestRunning(); }));
    EXPECT_EQ(Where(view), Position(1, 0));
    EXPECT_TRUE(ada.boxes.boxes.empty()) << ada.boxes.boxes.front().text;
  }
}

// A first book that holds no page, described with no page or with "count 0": the course starts on
// the first page of the next book that has one.
TEST(TestEndsInView, AnEmptyFirstBookIsPassedOverAtTheStart) {
  const std::string rest = R"(
book EMPTY2.NAV
  title "Also empty"
  id 4
  count 0
end
book MAIN.NAV
  title "Main"
  id 2
  page
    title "First"
  end
  page
    title "Second"
  end
end
)";
  for (const char* empty : {"book EMPTY.NAV\n  title \"Placeholder\"\n  id 1\nend\n",
                            "book EMPTY.NAV\n  title \"Placeholder\"\n  id 1\n  count 0\nend\n"}) {
    SCOPED_TRACE(empty);
    const std::string path = BuildCourse(std::string(empty) + rest, "empty-first-book");
    ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
    viewtest::OpenCourse c(path);
    ASSERT_TRUE(c.opened);
    c.ShowFirst();
    EXPECT_EQ(c.Position(), Position(2, 0));
    ASSERT_NE(c.view.GetCurrentPage(), nullptr);
    EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), "First");
  }
}

}  // namespace
