/*
 * Checks the list question's page and its editor as real widgets, without a user at the screen.
 * The page tests create it under a plain parent widget and then move it, load it from a chunk or
 * click its buttons. The editor tests call EnsureInitialized() rather than DoModal(), so the
 * dialog's controls and pages exist without a modal loop. Where a click does open the editor, a
 * prepared answer closes it and the text on stderr shows that it ran.
 */
#include "questions/qt/ListQuestion.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"
#include "storage/ModelView.h"
#include "storage/PageObjects.h"

namespace questions {
namespace {

TEST(ListQuestionPage, HalvingTheWindowHalvesEveryChildButADropDownsHeight) {
  QWidget hostWindow;
  CListQuestionPage page;
  ASSERT_TRUE(page.Create(&hostWindow));
  page.setGeometry(0, 0, 400, 240);
  // Added by the test as a child of the page, to cover the one kind of control that keeps its
  // height.
  auto* combo = new QComboBox(&page);
  struct Placed {
    QWidget* child;
    QRect before, after;
  };
  // The second rectangle is the first with each number halved, such as (20, 20, 200, 100) to (10,
  // 10, 100, 50). The combo box alone differs: its place and width are halved while its height
  // stays 24.
  const std::vector<Placed> placed = {
      {page.GetDlgItem(res::IDC_LISTQ_LIST), QRect(20, 20, 200, 100), QRect(10, 10, 100, 50)},
      {page.GetDlgItem(res::IDC_LISTQ_INSERT), QRect(20, 200, 60, 28), QRect(10, 100, 30, 14)},
      {page.GetDlgItem(res::IDC_LISTQ_DELETE), QRect(90, 200, 60, 28), QRect(45, 100, 30, 14)},
      {page.GetDlgItem(res::IDC_LISTQ_EDIT), QRect(160, 200, 60, 28), QRect(80, 100, 30, 14)},
      {page.GetDlgItem(res::IDC_LISTQ_OK), QRect(300, 200, 80, 28), QRect(150, 100, 40, 14)},
      {combo, QRect(240, 40, 120, 24), QRect(120, 20, 60, 24)},
  };
  for (const Placed& p : placed) {
    ASSERT_NE(p.child, nullptr);
    p.child->setGeometry(p.before);
  }
  page.MovePage(CRect(0, 0, 400, 240), 1);
  for (const Placed& p : placed) EXPECT_EQ(p.child->geometry(), p.before) << "the first move only records";
  // CRect takes left, top, right and bottom, so this is 200 x 120 at (5, 6), half of the recorded
  // 400 x 240 both ways. The offset moves the page itself and not the children, whose places are
  // relative to it.
  page.MovePage(CRect(5, 6, 205, 126), 1);
  for (const Placed& p : placed) EXPECT_EQ(p.child->geometry(), p.after) << p.child->metaObject()->className();
  EXPECT_EQ(page.geometry(), QRect(5, 6, 200, 120));
  // Going back to full size must give the starting places exactly. Scaling from the current places
  // instead would let rounding errors add up over repeated moves.
  page.MovePage(CRect(0, 0, 400, 240), 0);
  for (const Placed& p : placed) EXPECT_EQ(p.child->geometry(), p.before) << "scaled from the recorded places";
}

// The chunk variables to store before loading, and the frame the host must have afterwards.
struct ListLoadCase {
  std::vector<std::pair<int32_t, int32_t>> variables;
  BOOL transparent;
  int32_t border;
};

class ListQuestionLoad : public ::testing::TestWithParam<ListLoadCase> {};

TEST_P(ListQuestionLoad, LoadingHandsTheHostItsFrame) {
  CModelView view;
  CQuestionBase host(&view);
  // Starts the host with values other than 0, so that a missing variable is seen to overwrite them
  // with 0 and not merely to leave them alone.
  host.SetTransparent(1, 2);
  QWidget hostWindow;
  CListQuestionPage page(&host);
  ASSERT_TRUE(page.Create(&hostWindow));
  for (auto [id, value] : GetParam().variables) page.m_chunk.SetInt(id, value);
  EXPECT_EQ(page.UpdateDataChunk(0), 1);
  EXPECT_EQ(host.IsTransparent(), GetParam().transparent);
  EXPECT_EQ(host.GetBorder(), GetParam().border);
  // Saving stores nothing, in the chunk or the host.
  host.SetTransparent(1, 1);
  // The host's border is now 1 while most cases loaded another value, so a save that wrongly
  // loaded the host again would show in the border, and one that wrote to the chunk in its length.
  const int32_t length = page.m_chunk.GetDataLength();
  EXPECT_EQ(page.UpdateDataChunk(1), 1);
  EXPECT_EQ(page.m_chunk.GetDataLength(), length);
  EXPECT_EQ(host.GetBorder(), 1);
}

// Both variables given, in two combinations; then none, which must give 0 and 0; then the border
// alone, which must leave the transparent flag at 0.
INSTANTIATE_TEST_SUITE_P(Cases, ListQuestionLoad,
                         ::testing::Values(ListLoadCase{{{302, 0}, {13001, 2}}, 0, 2},
                                           ListLoadCase{{{302, 1}, {13001, 1}}, 1, 1},
                                           ListLoadCase{{}, 0, 0}, ListLoadCase{{{13001, 2}}, 0, 2}));

TEST(ListQuestionPage, LoadingWithoutAHostOnlyLoadsTheControls) {
  QWidget hostWindow;
  CListQuestionPage page;
  ASSERT_TRUE(page.Create(&hostWindow));
  // Both variables are present, so it is the null host and not an empty chunk that keeps the frame
  // from being handed on.
  page.m_chunk.SetInt(302, 0);
  page.m_chunk.SetInt(13001, 2);
  EXPECT_EQ(page.UpdateDataChunk(0), 1);
  EXPECT_EQ(page.m_pHost, nullptr);
  EXPECT_NE(page.GetDlgItem(res::IDC_LISTQ_LIST), nullptr);
}

TEST(ListQuestionPage, OkOpensTheEditorAndOnlyOk) {
  QWidget hostWindow;
  CListQuestionPage page;
  ASSERT_TRUE(page.Create(&hostWindow));
  // Answers the modal editor with cancel, so that the click on OK below returns instead of waiting
  // for a user.
  testing_support::ScopedAnswers answers("cancel");
  for (int id : {res::IDC_LISTQ_INSERT, res::IDC_LISTQ_DELETE, res::IDC_LISTQ_EDIT}) {
    auto* button = page.Item<QPushButton>(id);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // Each dialog that runs leaves a "dialog: " line on stderr; its absence shows that the button
    // opened nothing.
    testing::internal::CaptureStderr();
    button->click();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("dialog: "), std::string::npos) << id;
  }
  testing::internal::CaptureStderr();
  page.Item<QPushButton>(res::IDC_LISTQ_OK)->click();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dialog: List Question -> cancel"), std::string::npos);
}

TEST(ListQuestionDlg, ShowsTwoSampleRowsAndHidesInsertAndDelete) {
  CListQuestionDlg dlg;
  dlg.EnsureInitialized();
  CAppListCtrl* list = dlg.AnswerList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Included Answer");
  EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Points");
  EXPECT_EQ(list->columnWidth(0), 125);
  EXPECT_EQ(list->columnWidth(1), 100);
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->GetItemText(0, 0), "Answer Number One");
  EXPECT_EQ(list->GetItemText(0, 1), "100");
  EXPECT_EQ(list->GetItemText(1, 0), "Answer Number Two");
  EXPECT_EQ(list->GetItemText(1, 1), "200");
  for (int id : {res::IDC_LISTQ_EDITOR_INSERT, res::IDC_LISTQ_EDITOR_DELETE}) {
    QWidget* button = dlg.GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_EQ(dlg.GetWindowText(), "List Question");
  EXPECT_NE(dlg.TabControl(), nullptr);
}

TEST(ListQuestionDlg, ShowsTheSharedPagesAndSwitchesThemItself) {
  CListQuestionDlg dlg;
  dlg.EnsureInitialized();
  CAppTabCtrl* tabs = dlg.TabControl();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->GetItemCount(), 4);
  const char* captions[] = {"&Scoring", "&Feedback", "&Jump", "&Report"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->GetItemText(i), captions[i]);
  CPageQuestScoring& scoring = *dlg.ScoringPage();
  // Follows from the retry formula 4 that the dialog gives the scoring page before creating it.
  EXPECT_TRUE(scoring.Item<QAbstractButton>(res::IDC_QSCORE_LESS_QUARTER)->isChecked());
  for (int id : {res::IDC_QSCORE_INCORRECT, res::IDC_QSCORE_CORRECT, res::IDC_QSCORE_LINK, res::IDC_QSCORE_RANDOMIZE})
    EXPECT_FALSE(scoring.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_EQ(dlg.ReportPage()->GetDlgItemText(res::IDC_QREPORT_NAME), "List, P0, #0");
  EXPECT_FALSE(dlg.TabPage(0)->isHidden());
  // Goes through the tab control's notices, so both handlers run: the first page is hidden, then
  // the fourth is shown.
  tabs->ChangeSelection(3);
  EXPECT_TRUE(dlg.TabPage(0)->isHidden());
  EXPECT_FALSE(dlg.TabPage(3)->isHidden());
  EXPECT_EQ(dlg.TabPage(3)->pos(), dlg.TabPage(0)->pos()) << "every page shows in the same place";
  dlg.Item<QPushButton>(res::IDOK)->click();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
}

}  // namespace
}  // namespace questions
