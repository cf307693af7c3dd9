// Page Down and Page Up in the view: they turn the pages Next and Previous would show, but never
// show a page the course keeps for a test outside that test (the test's own book, its certificate
// page; the books it takes its questions from are lessons, paged through as Next does), and
// during a test they stay within its pages and leave its end to its buttons.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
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
      // A book a test takes its questions from is a lesson too: the keys enter it as Next does.
      {"on into the book the test takes its questions from", {6, 1}, true, {2, 0}},
      {"within a book a test takes its questions from", {2, 0}, true, {2, 1}},
      {"back within a book a test takes its questions from", {2, 1}, false, {2, 0}},
      {"on out of the test's questions into an ordinary book", {2, 1}, true, {5, 0}},
      {"back out of the test's questions into an ordinary book", {2, 0}, false, {6, 1}},
      {"back into the book the test takes its questions from", {5, 0}, false, {2, 1}},
      {"on to the certificate page in the same book", {5, 0}, true, {5, 0}},
      // No road brings a learner who has not passed onto the certificate page (TestEndsInView), so no
      // key starts from there outside the end of a test.
      {"back into the certificate page of the previous book", {8, 0}, false, {8, 0}},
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

}  // namespace
