// Page Down and Page Up in the view: they turn the pages Next and Previous would show, and like
// them step over a page the course keeps for a test outside that test (the test's own book, its
// certificate page, a question page of a book it takes its questions from; the lesson pages of
// such a book are paged through as Next does), and during a test they stay within its pages and
// leave its end to its buttons.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Commands.h"
#include "shell/ViewIds.h"
#include "scoring/qt/LoginWnd.h"
#include "shell/ViewTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

// Books in this order: Main (id 1), Other (6), the test's Questions (2), More (5), whose second
// page is the test's certificate, and Last (8). Other's first page is the certificate of a test
// that shows none, and Last a book a test lists but leaves out: neither is kept for a test.
const char kCourse[] = R"(settings
  width 640
  height 480
  screen-size 0
end

test FINAL.TST
  title "Final"
  restrict 1
  certificate 1
  minimum 50
  certificate-book 5
  certificate-guid 9 5 0 0
  certificate-page "Certificate"
  book QUESTIONS.NAV ask 0 order forward
end

# A second test that keeps nothing: its row of Last is left out, its certificate not shown.
test OTHER.TST
  title "Other"
  certificate 0
  certificate-book 6
  certificate-guid 6 6 0 0
  book LAST.NAV ask 0 order forward excluded
  book QUESTIONS.NAV ask 0 order forward
end

login-config
  names "First Name" "Last Name"
  required "" 1
  shown "" 1
  password "" ""
end

login-users
  user "" "Smith"
end

book MAIN.NAV
  title "Main"
  id 1
  page
    title "M0"
    button
      place 40 120 160 32
      caption "Start the test"
      action
        id 260
        nav-object FINAL.TST
      end
    end
  end
  page
    title "M1"
  end
end

book OTHER.NAV
  title "Other"
  id 6
  page
    title "O0"
    guid 6 6 0 0
  end
  page
    title "O1"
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
      answer correct 10 "Yes"
      answer incorrect 0 "No"
    end
  end
  page
    title "Q1"
    question MC
      place 40 40 400 140
      name "Second"
      answer correct 10 "Yes"
      answer incorrect 0 "No"
    end
  end
end

book MORE.NAV
  title "More"
  id 5
  page
    title "P0"
  end
  page
    title "Certificate"
    guid 9 5 0 0
    button
      place 500 420 100 32
      action
        id 258
      end
    end
  end
end

book LAST.NAV
  title "Last"
  id 8
  page
    title "L0"
  end
end
)";

std::string BuildCourse() {
  const std::string description = testenv::MakeTempDir("page-keys") + "/keys.course";
  std::ofstream(description) << kCourse;
  return viewtest::BuildDescribedCourse(description.c_str(), "page-keys");
}

using Position = std::pair<int32_t, int32_t>;

TEST(PageKeys, OutsideATestTheyNeverShowATestsPage) {
  const std::string path = BuildCourse();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  struct Case {
    const char* what;
    Position from;
    bool forward;
    Position to;
  };
  const Case cases[] = {
      {"within an ordinary book", {1, 0}, true, {1, 1}},
      {"back within an ordinary book", {1, 1}, false, {1, 0}},
      {"before the first page of the course", {1, 0}, false, {1, 0}},
      {"on into the next ordinary book", {1, 1}, true, {6, 0}},
      {"back to the previous ordinary book's last page", {6, 0}, false, {1, 1}},
      // Every page of Questions holds a question the test asks: the keys pass over the book (no road
      // brings a learner onto those pages outside the test, nor onto the certificate page outside a
      // pass, so no key starts from there).
      {"on over the test's questions into the next book", {6, 1}, true, {5, 0}},
      {"back over the test's questions into the book before", {5, 0}, false, {6, 1}},
      {"on over the certificate page at the end of the book into the next", {5, 0}, true, {8, 0}},
      {"back over the certificate page at the end of the previous book", {8, 0}, false, {5, 0}},
      {"after the last page of the course", {8, 0}, true, {8, 0}},
  };
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The learner stands there (the course's own jumps and its table of contents can bring them).
    CNavObjBase* book = c.view.FindBook(k.from.first);
    ASSERT_NE(book, nullptr);
    c.view.Books().SetCurrentBook(book);
    c.view.GoToPage(k.from.second, 1);
    ASSERT_EQ(c.Position(), k.from);
    c.view.OnPageKey(k.forward);
    c.Drain();
    EXPECT_EQ(c.Position(), k.to);
    EXPECT_EQ(c.view.queries, 0);
    EXPECT_TRUE(c.view.ends.empty());
  }
}

TEST(PageKeys, DuringATestTheyStayWithinItsPagesAndLeaveItsEndToItsButtons) {
  const std::string path = BuildCourse();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::TestSideHooks hooks;
  scoring::InstallLoginDialog();
  testing_support::ScopedAnswers answers("text=Smith");
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  ASSERT_NE(c.ButtonWindow(0), nullptr);
  c.Click(c.ButtonWindow(0));
  ASSERT_TRUE(c.view.IsTestRunning());
  CNavObjBase* test = c.view.GetCurrentBook();
  ASSERT_NE(test, nullptr);
  ASSERT_EQ(test->GetTitle(), "FINAL.TST");
  ASSERT_EQ(test->GetPageCount(), 2);
  struct Case {
    const char* what;
    bool forward;
    int32_t page;  // of the test book, after the key
  };
  const Case cases[] = {
      {"before the test's first page", false, 0},
      {"the test's next page", true, 1},
      {"after the test's last page (its Next would ask to end it)", true, 1},
      {"the test's previous page", false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.view.OnPageKey(k.forward);
    c.Drain();
    EXPECT_EQ(c.view.GetCurrentBook(), test);
    EXPECT_EQ(test->GetCurrentPage(), k.page);
    EXPECT_TRUE(c.view.IsTestRunning());
    EXPECT_EQ(c.view.queries, 0) << "nothing asked about ending the test";
    EXPECT_TRUE(c.view.ends.empty());
  }
  // The test's own Next still asks at its end: the keys took nothing from its buttons.
  c.view.OnPageNext();
  EXPECT_EQ(test->GetCurrentPage(), 1);
  EXPECT_EQ(c.view.queries, 0);
  c.view.OnPageNext();
  EXPECT_EQ(c.view.queries, 1);
}

// Outside the test, no road from the test demo's welcome page shows a page of the exam's
// questions, the book after it: not the page keys, Next, Previous, First or Last, nor a page chosen
// in the contents, a bookmark or the Index, nor a jump. The test itself shows them.
TEST(PageKeys, TheTestDemosQuestionsStayBehindItsLogin) {
  const std::string path = viewtest::BuildDescribedCourse(CORVANE_TEST_DEMO, "keys-test-demo");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::TestSideHooks hooks;
  scoring::InstallLoginDialog();
  testing_support::ScopedAnswers answers("text=Smith");
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  const Position welcome{1, 0};
  ASSERT_EQ(c.Position(), welcome);
  CNavObjBase* questions = c.view.FindBook(2);
  ASSERT_NE(questions, nullptr);
  ASSERT_EQ(questions->GetPageCount(), 4);
  struct Road {
    std::string what;
    std::function<void()> take;
  };
  std::vector<Road> roads = {
      {"Page Down", [&] { c.view.OnPageKey(true); }},
      {"Page Up", [&] { c.view.OnPageKey(false); }},
      {"Next", [&] { platform::SendCommand(&c.view, kIdPageNext); }},
      {"Previous", [&] { platform::SendCommand(&c.view, kIdPagePrevious); }},
      {"First", [&] { platform::SendCommand(&c.view, kIdPageFirst); }},
      {"Last", [&] { platform::SendCommand(&c.view, kIdPageLast); }},
  };
  for (int32_t page = 0; page < questions->GetPageCount(); ++page) {
    const std::string title = questions->GetPageTitle(page);
    roads.push_back({"the contents, a bookmark or the Index choosing " + title, [&, page] {
                       c.view.Books().SetCurrentBook(questions);
                       c.view.GoToPage(page, 1);
                     }});
    roads.push_back({"a jump to " + title, [&, page] {
                       c.view.QueueJump(kJumpShowPage, questions->GetPageGuid(page), "", 2, 0);
                       c.view.PerformQueuedJump();
                     }});
  }
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    c.view.Books().SetCurrentBook(c.view.FindBook(welcome.first));
    c.view.GoToPage(welcome.second, 1);
    ASSERT_EQ(c.Position(), welcome);
    road.take();
    c.Drain();
    EXPECT_EQ(c.Position(), welcome);
    ASSERT_NE(c.view.GetCurrentPage(), nullptr);
    EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), "Welcome");
  }
  // Behind the login the test shows them.
  ASSERT_NE(c.ButtonWindow(0), nullptr);
  c.Click(c.ButtonWindow(0));
  ASSERT_TRUE(c.view.IsTestRunning());
  ASSERT_NE(c.view.GetCurrentPage(), nullptr);
  EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), "Capitals");
  c.view.OnPageKey(true);
  c.Drain();
  ASSERT_NE(c.view.GetCurrentPage(), nullptr);
  EXPECT_EQ(c.view.GetCurrentPage()->GetTitle(), "Rivers");
}

// A lesson chapter that a test takes its questions from: its lesson pages (L0, L2, L4) are the
// learner's to read, by the page keys and by the pages' own Next and Previous buttons, while its
// question pages (L1, L3) show only in the test.
const char kLessonCourse[] = R"(settings
  width 640
  height 480
  screen-size 0
end

test FINAL.TST
  title "Final"
  restrict 1
  book LESSONS.NAV ask 0 order forward
end

login-config
  names "First Name" "Last Name"
  required "" 1
  shown "" 1
  password "" ""
end

login-users
  user "" "Smith"
end

book MAIN.NAV
  title "Main"
  id 1
  page
    title "Start"
    button
      place 40 120 160 32
      caption "Start the test"
      action
        id 260
        nav-object FINAL.TST
      end
    end
  end
end

book LESSONS.NAV
  title "Lessons"
  id 3
  page
    title "L0"
    chapter "Rivers"
    @BUTTONS@
  end
  page
    title "L1"
    question MC
      place 40 40 400 140
      name "Longest"
      answer correct 10 "Loire"
      answer incorrect 0 "Seine"
    end
    @BUTTONS@
  end
  page
    title "L2"
    @BUTTONS@
  end
  page
    title "L3"
    question TF
      place 40 40 400 140
      name "Paris"
      answer correct 10 "True"
      answer incorrect 0 "False"
    end
    @BUTTONS@
  end
  page
    title "L4"
    @BUTTONS@
  end
end

book END.NAV
  title "End"
  id 4
  page
    title "E0"
    @BUTTONS@
  end
end
)";

TEST(PageKeys, ALessonChapterATestAsksFromShowsItsLessonsAndKeepsItsQuestions) {
  // Previous, then Next, on every page of the lessons and after them.
  std::string text = kLessonCourse;
  const std::string buttons =
      "button\n      place 400 420 90 32\n      action\n        id 257\n      end\n    end\n"
      "    button\n      place 520 420 90 32\n      action\n        id 258\n      end\n    end";
  for (size_t at; (at = text.find("@BUTTONS@")) != std::string::npos;) text.replace(at, 9, buttons);
  const std::string description = testenv::MakeTempDir("lesson-keys") + "/lessons.course";
  std::ofstream(description) << text;
  const std::string path = viewtest::BuildDescribedCourse(description.c_str(), "lesson-keys");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::TestSideHooks hooks;
  scoring::InstallLoginDialog();
  testing_support::ScopedAnswers answers("text=Smith");
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  auto title = [&c] { return c.view.GetCurrentPage() ? c.view.GetCurrentPage()->GetTitle() : std::string("(none)"); };
  ASSERT_EQ(title(), "Start");
  const std::vector<std::string> forward = {"L0", "L2", "L4", "E0", "E0"};
  const std::vector<std::string> back = {"L4", "L2", "L0", "Start", "Start"};
  for (const std::string& expected : forward) {
    c.view.OnPageKey(true);
    c.Drain();
    EXPECT_EQ(title(), expected) << "Page Down";
  }
  for (const std::string& expected : back) {
    c.view.OnPageKey(false);
    c.Drain();
    EXPECT_EQ(title(), expected) << "Page Up";
  }
  // The pages' own buttons (Previous is the first, Next the second) from L0 to the end and back.
  c.view.OnPageKey(true);
  c.Drain();
  ASSERT_EQ(title(), "L0");
  for (const char* expected : {"L2", "L4", "E0"}) {
    ASSERT_NE(c.ButtonWindow(1), nullptr);
    c.Click(c.ButtonWindow(1));
    EXPECT_EQ(title(), expected) << "Next";
  }
  for (const char* expected : {"L4", "L2", "L0"}) {
    ASSERT_NE(c.ButtonWindow(0), nullptr);
    c.Click(c.ButtonWindow(0));
    EXPECT_EQ(title(), expected) << "Previous";
  }
  // A page chosen in the contents: a lesson page shows, a question page does not.
  CNavObjBase* lessons = c.view.FindBook(3);
  ASSERT_NE(lessons, nullptr);
  for (const auto& [page, shown] : {std::pair{3, "L0"}, std::pair{2, "L2"}, std::pair{1, "L2"}, std::pair{4, "L4"}}) {
    c.view.Books().SetCurrentBook(lessons);
    c.view.GoToPage(page, 1);
    EXPECT_EQ(title(), shown) << "page " << page << " chosen";
  }
  // The test asks the chapter's questions on their pages.
  c.view.Books().SetCurrentBook(c.view.FindBook(1));
  c.view.GoToPage(0, 1);
  ASSERT_EQ(title(), "Start");
  ASSERT_NE(c.ButtonWindow(0), nullptr);
  c.Click(c.ButtonWindow(0));
  ASSERT_TRUE(c.view.IsTestRunning());
  CNavObjBase* test = c.view.GetCurrentBook();
  ASSERT_NE(test, nullptr);
  ASSERT_EQ(test->GetPageCount(), 2);
  EXPECT_EQ(title(), "L1");
  c.view.OnPageKey(true);
  c.Drain();
  EXPECT_EQ(title(), "L3");
}

// After a jump that returns at the end of the chapter, Next passes over a question page a test
// asks from as over a hidden one; when that page starts the next chapter, passing it ends the
// chapter, and Next returns instead of showing the lesson beyond it.
TEST(PageKeys, PassingOverAChaptersQuestionStartLeavesTheChapter) {
  const char course[] = R"(settings
  width 640
  height 480
  screen-size 0
end

test FINAL.TST
  title "Final"
  book CHAPTERS.NAV ask 0 order forward
end

book MAIN.NAV
  title "Main"
  id 1
  page
    title "Start"
    button
      place 40 120 160 32
      action
        id 1
        jump "C0"
        scope 2
      end
    end
  end
end

book CHAPTERS.NAV
  title "Chapters"
  id 3
  page
    title "C0"
    chapter "One"
  end
  page
    title "C1"
  end
  page
    title "C2"
    chapter "Two"
    question TF
      place 40 40 400 140
      name "Paris"
      answer correct 10 "True"
      answer incorrect 0 "False"
    end
  end
  page
    title "C3"
  end
end
)";
  const std::string description = testenv::MakeTempDir("chapter-keys") + "/chapters.course";
  std::ofstream(description) << course;
  const std::string path = viewtest::BuildDescribedCourse(description.c_str(), "chapter-keys");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  viewtest::OpenCourse c(path);
  ASSERT_TRUE(c.opened);
  c.ShowFirst();
  auto title = [&c] { return c.view.GetCurrentPage() ? c.view.GetCurrentPage()->GetTitle() : std::string("(none)"); };
  ASSERT_EQ(title(), "Start");
  ASSERT_NE(c.ButtonWindow(0), nullptr);
  c.Click(c.ButtonWindow(0));
  ASSERT_EQ(title(), "C0");
  for (const char* expected : {"C1", "Start"}) {
    c.view.OnPageNext();
    c.Drain();
    EXPECT_EQ(title(), expected);
  }
  EXPECT_TRUE(c.view.PageStack().IsEmpty());
}

}  // namespace
