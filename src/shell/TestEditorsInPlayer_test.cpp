// What the test and login editors save, the player plays: a test made with the configuration
// dialog and a login set up on the two login pages are read back by the learner's side, and the
// course's button then starts that test behind that login.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
#include "resources/TestEditorIds.h"
#include "shell/ViewTestSupport.h"
#include "storage/NavObj.h"
#include "storage/PmtFile.h"
#include "scoring/TestCfg.h"
#include "scoring/qt/LoginPages.h"
#include "scoring/qt/LoginWnd.h"
#include "scoring/qt/TestCfgDlg.h"
#include "scoring/qt/TestCfgListCtrl.h"

namespace {

// The quiz the button starts is made by the test below, in the player's editor.
constexpr char kEditorsCourse[] = R"(unchecked-references
settings
  width 640
  height 480
end

book MAIN.NAV
  title "Main"
  id 1
  page
    title "Welcome"
    button
      place 40 120 160 32
      caption "Start the quiz"
      action
        id 260
        nav-object QUIZ.TST
      end
    end
  end
end

book QUESTIONS.NAV
  title "Questions"
  id 2
  page
    title "Capitals"
    question MC
      place 40 40 400 160
      name "Capital of France"
      answer correct 10 "Paris"
      answer incorrect 0 "Lyon"
    end
    question TF
      place 40 220 400 160
      name "Rome is in Italy"
    end
  end
  page
    title "Rivers"
    question TF
      place 40 40 400 160
      name "The Seine flows through Paris"
    end
  end
end
)";

std::string BuildEditorsCourse() {
  const std::string folder = testenv::MakeTempDir("editors-course");
  {
    std::ofstream description(folder + "/editors.course");
    description << kEditorsCourse;
  }
  return viewtest::BuildDescribedCourse((folder + "/editors.course").c_str(), "editors");
}

// The author's side: the course opened for writing, its books counted as "Configure Tests"
// counts them, a new test and a login made and saved.
void AuthorTheQuiz(const std::string& path) {
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 1) && pmt.LoadTables());
  CNavObjArray books;
  ASSERT_EQ(books.LoadCourseBooks(&pmt), 2);
  books.HasNoQuestions();

  scoring::CTestCfgDlg config;
  config.m_pCourseFile = &pmt;
  config.m_pBooks = &books;
  config.m_strTstName = "QUIZ.TST";
  config.m_bNew = 1;
  config.EnsureInitialized();
  scoring::CTestCfgListCtrl* list = config.BookList();
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->GetItemText(1, 2), "3") << "the questions of the Questions book";
  list->SetCheck(1, true);
  list->OnCellEditEnd(1, 3, std::string("2"));
  config.SetDlgItemText(res::IDC_TCFG_TITLE, "Capitals quiz");
  config.Item<QAbstractButton>(res::IDC_TCFG_RESTRICT)->setChecked(true);
  config.accept();
  ASSERT_EQ(config.result(), platform::kIdOk);

  // Only a required last name, shown unmasked.
  scoring::CPageLoginCfg fields;
  fields.m_pCourseFile = &pmt;
  fields.EnsureInitialized();
  fields.Item<QLineEdit>(CLoginDlg::kEditIds[1])->setText("Last Name");
  for (int i : {0, 2, 3}) fields.Item<QAbstractButton>(scoring::CPageLoginCfg::kShowIds[i])->click();
  fields.OnOK();

  scoring::CPageLoginUsers users;
  users.m_pCourseFile = &pmt;
  users.EnsureInitialized();
  users.OnAdd();
  users.Item<QLineEdit>(CLoginDlg::kEditIds[1])->setText("Smith");
  users.OnSave();
  users.OnOK();
  pmt.Close();
}

TEST(TestEditorsInPlayer, ASavedTestAndLoginAreReadBackAndThePlayerStartsThatTest) {
  const std::string path = BuildEditorsCourse();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  AuthorTheQuiz(path);
  if (HasFatalFailure()) return;

  // The learner's readers.
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(path, 0) && pmt.LoadTables());
  CTestCfg cfg;
  cfg.SetCourseFile(&pmt);
  ASSERT_TRUE(cfg.Load("QUIZ.TST"));
  EXPECT_EQ(cfg.GetTitle(), "Capitals quiz");
  EXPECT_EQ(cfg.m_nRestrictToUsers, 1);
  ASSERT_EQ(cfg.GetSize(), 2);
  EXPECT_EQ(cfg.GetElement(1).GetBookFile(), "QUESTIONS.NAV");
  EXPECT_EQ(cfg.GetElement(1).GetInclude(), 1);
  EXPECT_EQ(cfg.GetElement(1).GetToBeAsked(), 2);
  CLoginDlg login;
  login.SetCompoundFile(&pmt);
  EXPECT_TRUE(login.ReadFieldConfig());
  EXPECT_TRUE(login.IsRequired(1));
  EXPECT_FALSE(login.IsShown(0));
  EXPECT_FALSE(login.IsMasked(1));
  CLoginList users;
  ASSERT_TRUE(users.ReadFromCourse(&pmt, kLoginUsersName));
  ASSERT_EQ(users.GetSize(), 1);
  EXPECT_EQ(users.GetField(0, 1), "Smith");
  pmt.Close();

  // The player: the button starts the test; the login admits Smith only.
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
    ASSERT_NE(course.ButtonWindow(0), nullptr);
    course.Click(course.ButtonWindow(0));
    CNavObjBase* book = course.view.GetCurrentBook();
    ASSERT_NE(book, nullptr);
    if (!c.started) {
      EXPECT_EQ(book->GetTitle(), "Main") << "refused: the learner stays";
      continue;
    }
    ASSERT_EQ(book->GetTitle(), "QUIZ.TST");
    ASSERT_EQ(book->GetPageCount(), 1) << "the first two questions stand on one page";
    EXPECT_EQ(book->GetPageTitle(0), "Capitals");
    const CScoreRecord& record = book->GetScoreRecord();
    EXPECT_EQ(record.m_strTitle, "Capitals quiz");
    EXPECT_EQ(record.m_loginValues, (std::vector<std::string>{"", "smith", "", "", "", "", "", ""}));
  }
}

}  // namespace
