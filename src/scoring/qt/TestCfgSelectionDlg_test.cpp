/*
 * Runs the selection dialog on a small course and checks both the rows shown and the sub-files
 * stored. The configuration dialog is a real CTestCfgDlg, but AnswerConfig fills and closes it in
 * place of a modal run, so an accepted one still saves to the course. Tick counts are replaced as
 * well, which makes the names of new tests predictable.
 */
#include "scoring/qt/TestCfgSelectionDlg.h"

#include <gtest/gtest.h>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "resources/Resource.h"
#include "resources/TestEditorIds.h"
#include "scoring/qt/TestCfgDlg.h"
#include "scoring/qt/TestEditors_testing.h"

namespace scoring {
namespace {

using testing_support::CapturedMessages;

// The course and books are set before EnsureInitialized, because initializing fills the list. The
// dialog keeps pointers into the course, which must outlive it.
std::unique_ptr<CTestCfgSelectionDlg> OpenSelection(EditorCourse& c) {
  auto dlg = std::make_unique<CTestCfgSelectionDlg>();
  dlg->m_pCourseFile = &c.course.pmt;
  dlg->m_pBooks = &c.books;
  dlg->EnsureInitialized();
  return dlg;
}

// Gives one "title | file name" string per row; a missing list looks the same as an empty one.
std::vector<std::string> Listed(const CTestCfgSelectionDlg& dlg) {
  std::vector<std::string> rows;
  CAppListCtrl* list = dlg.TestList();
  for (int r = 0; list && r < list->rowCount(); ++r)
    rows.push_back(list->GetItemText(r, 0) + " | " + list->GetItemText(r, 1));
  return rows;
}

// Answers the configuration dialog: a title and OK, or Cancel.
std::function<int(CTestCfgDlg&)> AnswerConfig(const std::string& title, bool ok, int* runs) {
  // The counter is captured as a pointer and must outlive the returned function; the title is
  // copied.
  return [title, ok, runs](CTestCfgDlg& dlg) {
    ++*runs;
    // The controls must exist before the title can be set.
    dlg.EnsureInitialized();
    if (!ok) {
      dlg.reject();
      return dlg.result();
    }
    dlg.SetDlgItemText(res::IDC_TCFG_TITLE, title);
    dlg.accept();
    return dlg.result();
  };
}

const std::vector<EditorBook> kSelectionBooks = {{"Basics", "BASICS.NAV", 2, 21}};

// The sub-file holds a proper configuration, but its lower-case ".tst" keeps it out of the list.
TEST(TestCfgSelectionDlg, NoTestGivesAnEmptyListAndAnEmptyName) {
  EditorCourse c(kSelectionBooks, {{"notes.tst", TstWith("Lower", {})}});
  auto dlg = OpenSelection(c);
  EXPECT_TRUE(Listed(*dlg).empty());
  for (int id : {res::IDC_TSEL_NEW, res::IDC_TSEL_EDIT, res::IDC_TEST_DELETE})
    EXPECT_TRUE(dlg->GetDlgItem(id)->isHidden()) << id;
  // An old value shows that OK without a selection clears the name and does not leave it alone.
  dlg->m_strSelectedTest = "stale";
  dlg->accept();
  EXPECT_EQ(dlg->result(), platform::kIdOk);
  EXPECT_EQ(dlg->m_strSelectedTest, "");

  CapturedMessages boxes;
  CTestCfgSelectionDlg without;
  without.EnsureInitialized();
  // Listing without a course shows exactly one message; the check also guards the index below.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "m_pmtData == NULL");
  EXPECT_EQ(without.TestList()->rowCount(), 0);
}

// Stored in the order A, B, X, C, the tests are listed as C, B, A. X.TST is left out because its
// text is no configuration.
TEST(TestCfgSelectionDlg, TestsAreListedNewestFoundFirstAndANewOneGoesLast) {
  EditorCourse c(kSelectionBooks, {{"A.TST", TstWith("Alpha", {})},
                                   {"B.TST", TstWith("Beta", {})},
                                   {"X.TST", "a note\r\n"},
                                   {"C.TST", TstWith("Gamma", {})}});
  auto dlg = OpenSelection(c);
  EXPECT_EQ(Listed(*dlg), (std::vector<std::string>{"Gamma | C.TST", "Beta | B.TST", "Alpha | A.TST"}));
  dlg->TestList()->selectRow(1);
  dlg->accept();
  EXPECT_EQ(dlg->m_strSelectedTest, "B.TST");

  int runs = 0;
  auto again = OpenSelection(c);
  // The first tick's name is a test of the course already: it is not overwritten, the next
  // tick is taken.
  uint32_t tick = 0xC - 1;
  // The counter starts at 0xB, so the first call gives 0xC and "C.TST", which is taken; the second
  // gives 0xD and "D.TST".
  again->m_tickCount = [&tick] { return ++tick; };
  again->m_runConfigDialog = AnswerConfig("Delta", true, &runs);
  again->OnNew();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Listed(*again).back(), "Delta | D.TST");
  EXPECT_EQ(Listed(*again).size(), 4u);
  EXPECT_EQ(c.Stored("D.TST").GetTitle(), "Delta");
  EXPECT_EQ(c.Stored("C.TST").GetTitle(), "Gamma");
}

TEST(TestCfgSelectionDlg, CancelAfterNewAddsNothingAndEditRenamesTheRow) {
  EditorCourse c(kSelectionBooks, {{"A.TST", TstWith("Alpha", {})}});
  auto dlg = OpenSelection(c);
  int runs = 0;
  // A constant tick is enough here, since "1234.TST" is free at the first try.
  dlg->m_tickCount = [] { return 0x1234u; };
  dlg->m_runConfigDialog = AnswerConfig("Never", false, &runs);
  dlg->OnNew();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Listed(*dlg), (std::vector<std::string>{"Alpha | A.TST"}));
  EXPECT_EQ(c.course.Read("1234.TST"), "<none>");

  dlg->TestList()->selectRow(0);
  // Selecting a row enables the button through the selection signal, even though the button is
  // hidden.
  EXPECT_TRUE(dlg->GetDlgItem(res::IDC_TSEL_EDIT)->isEnabled());
  dlg->m_runConfigDialog = AnswerConfig("Renamed", true, &runs);
  dlg->OnEdit();
  EXPECT_EQ(Listed(*dlg), (std::vector<std::string>{"Renamed | A.TST"}));
  EXPECT_EQ(c.Stored("A.TST").GetTitle(), "Renamed");
}

TEST(TestCfgSelectionDlg, DeletingTheOnlyTestEmptiesTheListAndDisablesEditAndDelete) {
  EditorCourse c(kSelectionBooks, {{"A.TST", TstWith("Alpha", {})}});
  auto dlg = OpenSelection(c);
  dlg->TestList()->selectRow(0);
  EXPECT_TRUE(dlg->GetDlgItem(res::IDC_TEST_DELETE)->isEnabled());
  {
    // The inner block ends the "no" answer before "yes" is set for the second attempt.
    testing_support::ScopedAnswers no("no");
    dlg->OnDelete();
  }
  EXPECT_EQ(Listed(*dlg).size(), 1u);
  EXPECT_NE(c.course.Read("A.TST"), "<none>");
  testing_support::ScopedAnswers yes("yes");
  dlg->OnDelete();
  EXPECT_TRUE(Listed(*dlg).empty());
  EXPECT_EQ(c.course.Read("A.TST"), "<none>");
  // With the only row gone nothing is selected, so both buttons must be disabled again.
  EXPECT_FALSE(dlg->GetDlgItem(res::IDC_TSEL_EDIT)->isEnabled());
  EXPECT_FALSE(dlg->GetDlgItem(res::IDC_TEST_DELETE)->isEnabled());
}

}  // namespace
}  // namespace scoring
