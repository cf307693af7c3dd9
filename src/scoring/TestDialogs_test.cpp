/*
 * Checks the dialogs shown around a test, and the lookup and building of test books, without
 * opening a window. The dialogs are driven in two ways: by a script of answers, or by a presenter
 * function that receives the dialog, may read and fill it, and returns the result of DoModal.
 * Presenters and the test book builder are installed through static or free functions, so they
 * outlive the objects used here. For that reason the tests that install one end by setting it back
 * to null.
 */
#include "scoring/TestDialogs.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "scoring/TestBook.h"

namespace {

// Ids that differ in their first integer are enough to keep questions and pages apart here.
CGuid G(int32_t d0) {
  CGuid g;
  g.SetFromInts(d0, 0, 0, 0);
  return g;
}

}  // namespace

TEST(TestDialogsTest, WithoutPresentersTheDialogsAreAnsweredLikeBoxes) {
  CScoreRecord record;
  CNavObjArray books;
  struct Case {
    const char* answers;
    int login, score, left;
  } cases[] = {
      {"default", platform::kIdOk, platform::kIdOk, platform::kIdOk},
      {"cancel,ok,cancel", platform::kIdCancel, platform::kIdOk, platform::kIdCancel},
  };
  for (const Case& c : cases) {
    // One answer is consumed by each DoModal, in call order, so login, score and questions left
    // must run in this sequence. A new script per pass starts the second case at its own first
    // answer.
    testing_support::ScopedAnswers answers(c.answers);
    CLoginDlg login;
    login.SetTitle("Final");
    EXPECT_EQ(login.DoModal(), c.login) << c.answers;
    // Even a login answered with OK yields no fields here, because no presenter filled them in.
    EXPECT_TRUE(login.GetLearnerFields().empty());
    EXPECT_EQ(CScoreDlg(&record).DoModal(), c.score) << c.answers;
    EXPECT_EQ(CQuestionsLeftDlg(&record, &books).DoModal(), c.left) << c.answers;
  }
}

TEST(TestDialogsTest, PresentersSeeTheSetUpAndAnswer) {
  CScoreRecord record;
  record.AddResult(1, G(1), 1, G(11), "q1", 0, 0);
  record.AddResult(1, G(2), 2, G(12), "q2", 0, 0);
  record.AddResult(1, G(2), 3, G(13), "q3", 0, 0);
  // The result is a copy, so the change counts only once SetAt puts it back. With one of three
  // results done, two stay open.
  CQuestionResult done = record.GetAt(1);
  done.m_nDone = 1;
  record.SetAt(1, done);
  CNavObjArray books;

  std::string seenTitle;
  int32_t seenSetting = -1;
  CLoginDlg::SetPresenter([&](CLoginDlg& dlg) {
    seenTitle = dlg.GetTitle();
    seenSetting = dlg.GetLoginSetting();
    dlg.SetLearnerFields({"Ada", "Lovelace"});
    return platform::kIdOk;
  });
  int32_t seenOpen = -1;
  CQuestionsLeftDlg::SetPresenter([&](CQuestionsLeftDlg& dlg) {
    seenOpen = dlg.CountUnanswered();
    // The return value doubles as a check: 1 comes back from DoModal only if the dialog handed
    // over this very array.
    return dlg.GetBooks() == &books ? 1 : 0;
  });

  CLoginDlg login;
  login.SetTitle("Final exam");
  login.SetLoginSetting(3);
  ASSERT_EQ(login.DoModal(), platform::kIdOk);
  EXPECT_EQ(seenTitle, "Final exam");
  EXPECT_EQ(seenSetting, 3);
  EXPECT_EQ(login.GetLearnerFields(), (std::vector<std::string>{"Ada", "Lovelace"}));

  CQuestionsLeftDlg left(&record, &books);
  EXPECT_EQ(left.CountUnanswered(), 2);
  EXPECT_EQ(left.DoModal(), 1);
  EXPECT_EQ(seenOpen, 2);

  // A login that is cancelled hands no fields on, whatever was typed.
  CLoginDlg::SetPresenter([](CLoginDlg& dlg) {
    dlg.SetLearnerFields({"half"});
    return platform::kIdCancel;
  });
  // This is the same dialog object that returned Ada and Lovelace above, so the empty list also
  // shows that fields of an earlier run do not survive a cancel.
  EXPECT_EQ(login.DoModal(), platform::kIdCancel);
  EXPECT_TRUE(login.GetLearnerFields().empty());
  // The questions left presenter still refers to locals of this test, so it must be gone before
  // they are.
  CLoginDlg::SetPresenter(nullptr);
  CQuestionsLeftDlg::SetPresenter(nullptr);
}

TEST(TestBookTest, TitlesEndingInTstAreTestBooks) {
  // The ending is matched with its case, and a title that consists of nothing else counts too.
  const struct {
    const char* title;
    bool test;
  } cases[] = {{"FinalTST", true}, {"TST", true}, {"Finaltst", false}, {"TS", false}, {"", false}, {"TSTx", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTestBookTitle(c.title), c.test) << c.title;
}

TEST(TestBookTest, BuildingGoesThroughTheInstalledReader) {
  CNavObjArray books;
  std::string title = "unchanged";
  // With no builder installed the result is null and the caller's title is left alone.
  EXPECT_EQ(BuildTestBook(books, "Final", nullptr, title), nullptr);
  EXPECT_EQ(title, "unchanged");

  SetTestBookBuilder([](CNavObjArray& in, const std::string& config, CPmtFile*, std::string& out) {
    if (config != "Final" || in.GetSize() != 0) return std::unique_ptr<CTestBook>();
    auto book = std::make_unique<CTestBook>();
    book->SetTitle(config + "TST");
    out = "The final test";
    return book;
  });
  std::unique_ptr<CTestBook> book = BuildTestBook(books, "Final", nullptr, title);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetTitle(), "FinalTST");
  EXPECT_EQ(title, "The final test");
  // The builder itself turns this name down, and its null is passed through.
  EXPECT_EQ(BuildTestBook(books, "Other", nullptr, title), nullptr);
  SetTestBookBuilder(nullptr);
}
