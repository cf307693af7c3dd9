// The complete test example of the course builder's FORMAT.md, built as the page shows it and
// played on the real view as a learner would: the Start button, the login, an answer on each
// question page, the Next button, and the End test button, after which the score file is written
// and the Score dialog opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "coursebuilder/BuilderTestSupport.h"
#include "foundation/testing/ScopedAnswers.h"
#include "shell/ViewTestSupport.h"

namespace {


// Clicks function button i of the current page and lets what it posted run.
bool FormatExampleClick(CCorvaneView& view, int32_t i) {
  CPage* page = view.GetCurrentPage();
  CFunctionButton* button = page ? page->GetButton(i) : nullptr;
  auto* holder = button ? dynamic_cast<CQtPageWindow*>(button->GetPageWindow()) : nullptr;
  if (!holder) return false;
  viewtest::ClickMiddle(holder->Widget());
  QCoreApplication::processEvents();
  return true;
}

// Points XDG_DATA_HOME elsewhere for one scope.
struct FormatExampleDataHome {
  explicit FormatExampleDataHome(const std::string& folder) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) kept = old, had = true;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~FormatExampleDataHome() {
    if (had)
      ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  std::string kept;
  bool had = false;
};

std::string FormatExampleTitle(CCorvaneView& view) {
  CNavObjBase* book = view.GetCurrentBook();
  return book && view.GetCurrentPage() ? book->GetPageTitle(book->GetCurrentPage()) : std::string();
}

TEST(FormatExample, TheCompleteTestCanBeFinished) {
  const std::string example = buildertest::FormatExample("## A complete test a learner can finish");
  ASSERT_FALSE(example.empty());
  const std::string folder = testenv::MakeTempDir("format-example");
  std::ofstream(folder + "/example.course") << example;
  const std::string path = viewtest::BuildDescribedCourse((folder + "/example.course").c_str(), "format-example");
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;

  // The example keeps the default score folder, so the file goes to the data folder's scores.
  const std::string data = testenv::MakeTempDir("format-example-data");
  const FormatExampleDataHome dataHome(data);

  viewtest::TestSideHooks hooks;
  CLoginDlg::SetPresenter([](CLoginDlg& dlg) {
    dlg.SetLearnerFields({"", "Smith"});
    return 1;
  });
  int questionsLeft = 0;
  CQuestionsLeftDlg::SetPresenter([&](CQuestionsLeftDlg&) {
    ++questionsLeft;
    return platform::kIdOk;
  });
  int scoreDialogs = 0;
  CScoreDlg::SetPresenter([&](CScoreDlg&) {
    ++scoreDialogs;
    return platform::kIdOk;
  });
  testing_support::CapturedMessages boxes;
  {
    viewtest::RealCourse course(path);
    ASSERT_TRUE(course.opened);
    CCorvaneView& view = course.view;
    ASSERT_TRUE(testing_support::RunUntil([&] { return view.GetCurrentPage() != nullptr; }));
    EXPECT_EQ(FormatExampleTitle(view), "Welcome");

    ASSERT_TRUE(FormatExampleClick(view, 0));  // Start
    ASSERT_TRUE(testing_support::RunUntil([&] { return view.IsTestRunning() && view.GetCurrentPage() != nullptr; }));
    EXPECT_EQ(FormatExampleTitle(view), "Capitals");
    EXPECT_TRUE(viewtest::PressAnswer(view, "Paris"));
    ASSERT_TRUE(FormatExampleClick(view, 0));  // Next
    ASSERT_TRUE(testing_support::RunUntil([&] { return FormatExampleTitle(view) == "Rivers"; }));
    EXPECT_TRUE(viewtest::PressAnswer(view, "True"));
    ASSERT_TRUE(FormatExampleClick(view, 1));  // End test
    EXPECT_TRUE(testing_support::RunUntil([&] { return !view.IsTestRunning(); }));
    EXPECT_TRUE(testing_support::RunUntil([&] { return scoreDialogs == 1; }));
  }
  EXPECT_EQ(questionsLeft, 0) << "both questions were answered";

  // The score file: the learner, the test, two questions both right, 20 points, 100 percent.
  std::vector<std::string> written;
  const std::string scores = data + "/corvane/scores";
  if (std::filesystem::is_directory(scores))
    for (const auto& e : std::filesystem::directory_iterator(scores)) written.push_back(e.path().string());
  ASSERT_EQ(written.size(), 1u);
  // Without extended information the file is the one score line.
  std::istringstream file(testenv::ReadFileBytes(written[0]));
  std::string line;
  std::getline(file, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::istringstream split(line);
  for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
  ASSERT_EQ(fields.size(), 21u) << testenv::ReadFileBytes(written[0]);
  EXPECT_EQ(fields[1], "\"Smith\"");
  EXPECT_EQ(fields[8], "\"GEO.TST\"");
  EXPECT_EQ(fields[10], "\"Geography test\"");
  EXPECT_EQ(fields[16], "2");   // questions
  EXPECT_EQ(fields[17], "2");   // answered correctly
  EXPECT_EQ(fields[18], "20");  // points
  EXPECT_EQ(fields[20], "100.000000");
}

}  // namespace
