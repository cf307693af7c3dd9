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
// test's question in Questions (id 2); a lesson (id 4); the certificate page of the test in Awards
// (id 3), without a button, as courses were made before the builder asked for a way on (so its
// checks are off), and a page after it.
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

book LESSONS.NAV
  title "Lessons"
  id 4
  page
    title "Lesson"
  end
end

book AWARDS.NAV
  title "Awards"
  id 3
  page
    title "Certificate"
    guid 3 3 0 0
  end
  page
    title "After the certificate"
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
// Next, Previous and the page keys on either side of it, which step over it to the page beyond.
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
    Position to;
  };
  const Road roads[] = {
      {"a chosen page of another book (contents, bookmarks, the Index)", {1, 0}, [&] {
         view.Books().SetCurrentBook(awards);
         view.GoToPage(0, 1);
       }, {1, 0}},
      {"a jump", {1, 0}, [&] {
         view.QueueJump(kJumpShowPage, certificate, "", 3, 0);
         view.PerformQueuedJump();
       }, {1, 0}},
      {"a jump that returns", {1, 0}, [&] {
         view.QueueJump(kJumpAndReturn, certificate, "", 3, 1);
         view.PerformQueuedJump();
       }, {1, 0}},
      {"Next from the last page of the book before", {4, 0}, [&] { view.OnPageNext(); }, {3, 1}},
      {"Page Down from the last page of the book before", {4, 0}, [&] { view.OnPageKey(true); }, {3, 1}},
      {"Previous from the page after", {3, 1}, [&] { view.OnPagePrevious(); }, {4, 0}},
      {"Page Up from the page after", {3, 1}, [&] { view.OnPageKey(false); }, {4, 0}},
      {"First in its book", {3, 1}, [&] { view.OnPageFirst(); }, {3, 1}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    view.Books().SetCurrentBook(view.FindBook(road.from.first));
    view.GoToPage(road.from.second, 1);
    ASSERT_EQ(Where(view), road.from);
    road.take();
    QCoreApplication::processEvents();
    EXPECT_EQ(Where(view), road.to);
    EXPECT_EQ(view.GetCurrentBook(), view.FindBook(road.to.first)) << "the book of the page shown";
    ASSERT_NE(view.GetCurrentPage(), nullptr);
    EXPECT_NE(view.GetCurrentPage()->GetTitle(), "Certificate");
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

// With the certificate of a pass on show the test is scored: the contents (which offers the test's
// own book then), a chosen page of the book it asked from and a jump there leave the certificate on
// show, and its way on still ends the test.
TEST(TestEndsInView, WithTheCertificateOnShowNoRoadLeadsBackToTheQuestions) {
  const std::string path = BuildCourse(kCourse, "certificate-then-questions");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  Learner ada(path);
  ASSERT_TRUE(ada.course.opened);
  CCorvaneView& view = ada.course.view;
  ASSERT_TRUE(ada.StartTest());
  CNavObjBase* test = view.GetCurrentBook();
  CNavObjBase* pool = view.FindBook(2);
  ASSERT_NE(pool, nullptr);
  const CGuid question = pool->GetPageGuid(0);
  ASSERT_TRUE(viewtest::PressAnswer(view, "Yes"));
  view.OnPageNext();
  ASSERT_TRUE(testing_support::RunUntil([&] { return Where(view) == Position(3, 0); }));
  struct Road {
    const char* what;
    std::function<void()> take;
  };
  const Road roads[] = {
      {"the contents' choice of the test's question", [&] {
         view.Books().SetCurrentBook(test);
         view.GoToPage(0, 1);
       }},
      {"a chosen page of the book the test asked from", [&] {
         view.Books().SetCurrentBook(pool);
         view.GoToPage(0, 1);
       }},
      {"a jump to the question", [&] {
         view.QueueJump(kJumpShowPage, question, "", 2, 0);
         view.PerformQueuedJump();
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    road.take();
    QCoreApplication::processEvents();
    EXPECT_EQ(Where(view), Position(3, 0));
    ASSERT_NE(view.GetCurrentPage(), nullptr);
    EXPECT_EQ(view.GetCurrentPage()->GetTitle(), "Certificate");
  }
  view.OnPageNext();
  EXPECT_TRUE(testing_support::RunUntil([&] { return !view.IsTestRunning() && Where(view) == Position(1, 0); }));
}

// Next, Previous, First and Last pressed on the page's own buttons, and the page keys: outside a
// pass each steps over a certificate page to the page beyond it, in the middle of a book, at its
// end with books after it and at its start. The pages are named after their place: "1.0" is page
// 0 of the book of id 1.
TEST(TestEndsInView, NextPreviousAndThePageKeysStepOverACertificate) {
  std::string text = "settings\n  width 640\n  height 480\n  screen-size 0\nend\n";
  // One test for each certificate: in the middle of book 1, at the end of book 2, at the start of
  // book 4.
  for (const std::string id : {"1", "2", "4"})
    text += "test C" + id + ".TST\n  title \"Final\"\n  certificate 1\n  minimum 50\n  certificate-book " + id +
            "\n  certificate-guid " + id + " " + id + " 7 0\n  certificate-page \"Certificate\"\n" +
            "  book QUESTIONS.NAV ask 0 order forward\nend\n";
  const struct {
    int id;
    std::vector<std::string> pages;  // "Certificate" for the certificate page
  } books[] = {
      {1, {"1.0", "Certificate", "1.2"}},
      {2, {"2.0", "2.1", "Certificate"}},
      {3, {"3.0"}},
      {4, {"Certificate", "4.1", "4.2"}},
  };
  for (const auto& book : books) {
    text += "book B" + std::to_string(book.id) + ".NAV\n  title \"Book " + std::to_string(book.id) + "\"\n  id " +
            std::to_string(book.id) + "\n";
    for (const std::string& page : book.pages) {
      text += "  page\n    title \"" + page + "\"\n";
      if (page == "Certificate") text += "    guid " + std::to_string(book.id) + " " + std::to_string(book.id) + " 7 0\n";
      // First, Previous, Next and Last, in that order.
      int x = 40;
      for (int action : {256, 257, 258, 259}) {
        text += "    button\n      place " + std::to_string(x) + " 420 80 32\n      action\n        id " +
                std::to_string(action) + "\n      end\n    end\n";
        x += 100;
      }
      text += "  end\n";
    }
    text += "end\n";
  }
  text += "book QUESTIONS.NAV\n  title \"Questions\"\n  id 9\n  page\n    title \"Q0\"\n    question MC\n"
          "      place 40 40 400 140\n      name \"First\"\n      answer correct 10 \"Yes\"\n"
          "      answer incorrect 0 \"No\"\n    end\n  end\nend\n";
  const std::string path = BuildCourse(text, "certificate-stepped-over");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  enum Button { kFirst, kPrevious, kNext, kLast, kPageDown, kPageUp };
  struct Case {
    Position from;
    Button road;
    const char* to;
  };
  const Case cases[] = {
      {{1, 0}, kNext, "1.2"},     {{1, 0}, kPageDown, "1.2"}, {{1, 2}, kPrevious, "1.0"},
      {{1, 2}, kPageUp, "1.0"},   {{1, 2}, kFirst, "1.0"},    {{1, 0}, kLast, "1.2"},
      {{2, 1}, kNext, "3.0"},     {{2, 1}, kPageDown, "3.0"}, {{3, 0}, kPrevious, "2.1"},
      {{3, 0}, kPageUp, "2.1"},   {{2, 0}, kLast, "2.1"},     {{3, 0}, kNext, "4.1"},
      {{3, 0}, kPageDown, "4.1"}, {{4, 1}, kPrevious, "3.0"}, {{4, 1}, kPageUp, "3.0"},
      {{4, 2}, kFirst, "4.1"},
  };
  const char* const names[] = {"First", "Previous", "Next", "Last", "Page Down", "Page Up"};
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.from.first) + "." + std::to_string(k.from.second) + " " + names[k.road]);
    c.view.Books().SetCurrentBook(c.view.FindBook(k.from.first));
    c.view.GoToPage(k.from.second, 1);
    ASSERT_EQ(c.Position(), k.from);
    if (k.road == kPageDown || k.road == kPageUp) {
      c.view.OnPageKey(k.road == kPageDown);
      c.Drain();
    } else {
      ASSERT_NE(c.ButtonWindow(k.road), nullptr);
      c.Click(c.ButtonWindow(k.road));
    }
    ASSERT_NE(c.view.GetCurrentPage(), nullptr);
    EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), k.to);
    EXPECT_EQ(c.view.GetCurrentBook()->GetPageTitle(c.view.GetCurrentBook()->GetCurrentPage()), k.to);
  }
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
