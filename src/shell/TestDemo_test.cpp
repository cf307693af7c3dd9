// The test demo course in a real view: its button starts the configured test, the login window
// admits a listed learner, and the test book's first page shows with the learner on its record.
#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "shell/ViewTestSupport.h"
#include "scoring/qt/LoginWnd.h"

namespace {

TEST(TestDemo, TheButtonStartsTheTestBehindTheLogin) {
  const std::string path = viewtest::BuildDescribedCourse(CORVANE_TEST_DEMO, "test-demo");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  const struct {
    const char* answers;
    bool started;
  } cases[] = {{"text=smith", true}, {"text=Brown,ok", false}};
  for (const auto& c : cases) {
    viewtest::TestSideHooks hooks;
    scoring::InstallLoginDialog();
    testing_support::ScopedAnswers answers(c.answers);
    viewtest::OpenCourse course(path);
    ASSERT_TRUE(course.opened);
    course.ShowFirst();
    ASSERT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0}));
    ASSERT_NE(course.ButtonWindow(0), nullptr);
    course.Click(course.ButtonWindow(0));
    CNavObjBase* book = course.view.GetCurrentBook();
    ASSERT_NE(book, nullptr);
    if (!c.started) {
      EXPECT_EQ(course.Position(), (std::pair<int32_t, int32_t>{1, 0})) << "refused: the learner stays";
      continue;
    }
    ASSERT_EQ(book->GetTitle(), "FINAL.TST");
    EXPECT_EQ(book->GetCurrentPage(), 0);
    ASSERT_EQ(book->GetPageCount(), 4);
    EXPECT_EQ(book->GetPageTitle(0), "Capitals");
    EXPECT_EQ(book->GetPageTitle(1), "Rivers");
    EXPECT_EQ(book->GetPageTitle(2), "Order and choices");
    EXPECT_EQ(book->GetPageTitle(3), "Words and pairs");
    const CScoreRecord& record = book->GetScoreRecord();
    EXPECT_EQ(record.m_loginValues, (std::vector<std::string>{"", "smith", "", "", "", "", "", ""}));
    EXPECT_EQ(record.m_strTitle, "Final exam");
    EXPECT_EQ(record.m_strFileName, "FINAL.TST");
    EXPECT_EQ(record.GetSize(), 7);
  }
}

}  // namespace
