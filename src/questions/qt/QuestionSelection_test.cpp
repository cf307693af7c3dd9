/*
 * Drives two pickers through their real widgets: the generic list page of a property sheet and the
 * dialog that picks a question from a page. Tests set the public members first, then call
 * EnsureInitialized, which fills the list from them, then move the selection and leave by a button
 * or handler. The outcome is read back from a member, m_nSelectedId or m_strQuestionKey.
 * RecordingWizard takes the place of the sheet around a page, and SelectionPage builds a page with
 * loaded questions.
 */
#include "questions/qt/QuestionSelection.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "foundation/qt/AppHelp.h"
#include "questions/MCQuestionPage.h"
#include "questions/qt/EditorTestSupport.h"
#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"
#include "storage/Guid.h"
#include "storage/ModelView.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"

namespace questions {
namespace {

// The entry with id -1 ends the table and makes no row, so the list shows two rows: A for id 5 and
// B for id 7.
const GenericListEntry kGenericEntries[] = {{5, "A", 0}, {7, "B", 99}, {-1, nullptr, 0}};

struct GenericListCase {
  int32_t preselected;
  int expectedRow;
  int32_t expectedId;
};

class GenericListPage : public ::testing::TestWithParam<GenericListCase> {};

TEST_P(GenericListPage, OpensWithThePreselectedEntryAndReturnsItsId) {
  CPageGenericList page;
  page.m_pItems = kGenericEntries;
  page.m_nSelectedId = GetParam().preselected;
  page.EnsureInitialized();
  QListWidget* list = page.List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "A");
  EXPECT_EQ(list->item(1)->text(), "B");
  EXPECT_EQ(list->currentRow(), GetParam().expectedRow);
  EXPECT_EQ(page.GetDlgItemText(res::IDC_GENERIC_GUIDE), "Helper Text");
  EXPECT_EQ(page.OnWizardFinish(), 1);
  EXPECT_EQ(page.m_nSelectedId, GetParam().expectedId);
}

// Id 7 is found in row 1. Ids 9 and -1 match no row, so the page falls back to row 0, and
// finishing returns that row's id, 5, not the number put in.
INSTANTIATE_TEST_SUITE_P(Cases, GenericListPage,
                         ::testing::Values(GenericListCase{7, 1, 7}, GenericListCase{9, 0, 5},
                                           GenericListCase{5, 0, 5}, GenericListCase{-1, 0, 5}));

TEST(GenericListPageChoice, EachWayOutTakesTheChosenRow) {
  for (int way = 0; way < 3; ++way) {
    CPageGenericList page;
    page.m_pItems = kGenericEntries;
    page.m_pszGuideText = "Pick one";
    page.EnsureInitialized();
    EXPECT_EQ(page.GetDlgItemText(res::IDC_GENERIC_GUIDE), "Pick one");
    page.List()->setCurrentRow(1);
    if (way == 0) page.OnOK();
    if (way == 1) {
      EXPECT_EQ(page.OnApply(), 1);
    }
    if (way == 2) page.OnWizardFinish();
    EXPECT_EQ(page.m_nSelectedId, 7) << way;
    // clearSelection drops the highlight but leaves Qt's current row at 1, so the -1 expected
    // below shows that the page goes by the selection.
    page.List()->clearSelection();
    page.OnOK();
    EXPECT_EQ(page.m_nSelectedId, -1) << "nothing chosen";
  }
}

TEST(GenericListPageChoice, AnEmptyTableGivesNothingToChoose) {
  const GenericListEntry onlyEnd[] = {{-1, nullptr, 0}};
  CPageGenericList page;
  page.m_pItems = onlyEnd;
  // The 3 must not survive: without rows nothing is selected, and OK writes -1 over it.
  page.m_nSelectedId = 3;
  page.EnsureInitialized();
  EXPECT_EQ(page.List()->count(), 0);
  page.OnOK();
  EXPECT_EQ(page.m_nSelectedId, -1);
}

// Logs the calls as text in their order, so a test compares both what was set and in which
// sequence; last is the answer the page gets about its place.
class RecordingWizard : public CWizardSheet {
 public:
  bool IsLastPage(const CAppPropertyPage*) const override { return last; }
  void SetWizardButtons(uint32_t buttons) override { calls.push_back("buttons " + std::to_string(buttons)); }
  void SetFinishText(const std::string& text) override { calls.push_back("finish " + text); }
  bool last = false;
  std::vector<std::string> calls;
};

TEST(GenericListPageWizard, ButtonsFollowThePlaceInTheSheet) {
  struct Case {
    bool last;
    int32_t finishText;
    std::vector<std::string> expected;
  };
  const std::string backNext = "buttons " + std::to_string(CWizardSheet::kWizardBack | CWizardSheet::kWizardNext);
  const std::string backFinish =
      "buttons " + std::to_string(CWizardSheet::kWizardBack | CWizardSheet::kWizardFinish);
  // The finish text is set just in the fourth case, on the last page with m_bFinishText 0, and
  // after the buttons. Off the last page the flag changes nothing.
  for (const Case& c : {Case{false, 1, {backNext}}, Case{false, 0, {backNext}}, Case{true, 1, {backFinish}},
                        Case{true, 0, {backFinish, "finish &Next >"}}}) {
    RecordingWizard sheet;
    sheet.last = c.last;
    CPageGenericList page;
    page.m_pSheet = &sheet;
    page.m_bFinishText = c.finishText;
    page.EnsureInitialized();
    EXPECT_EQ(page.OnSetActive(), 1);
    EXPECT_EQ(sheet.calls, c.expected) << c.last << " " << c.finishText;
  }
  CPageGenericList alone;
  alone.EnsureInitialized();
  EXPECT_EQ(alone.OnSetActive(), 1) << "without a sheet no buttons are set";
}

// ---- Question Selection ----

struct SelectionPage {
  // The question kinds are installed before Add can insert one. view is declared ahead of page
  // because page is built with its address.
  SelectionPage() : page(&view, nullptr, CGuid(), "", nullptr, -1) { InstallChoiceQuestions(); }
  // Hands the host a built chunk and then has it load that chunk, so name and GUID are in place
  // before a dialog lists them. Null means that no host was inserted.
  CQuestionBase* Add(int32_t kind, const char* builderKind, const std::vector<std::vector<std::string>>& lines) {
    CQuestionBase* host = page.InsertQuestionObject(kind, 0);
    if (!host) return nullptr;
    host->SetDataChunk(editortest::BuiltQuestion(builderKind, lines));
    host->UpdateDataChunk(0);
    return host;
  }
  CModelView view;
  CPage page;
};

std::string GuidText(int32_t a, int32_t b, int32_t c, int32_t d) {
  CGuid guid;
  guid.SetFromInts(a, b, c, d);
  return guid.ToString();
}

TEST(QuestionSelectDlg, ListsThePagesQuestionsAndReturnsTheChosenKey) {
  SelectionPage fixture;
  ASSERT_NE(fixture.Add(kQuestionMultipleChoice, "MC", {{"name", "Capital"}, {"guid", "1", "2", "3", "4"}}), nullptr);
  ASSERT_NE(fixture.Add(kQuestionMultipleChoice, "MC", {{"name", "River"}, {"guid", "5", "6", "7", "8"}}), nullptr);
  CQuestionSelectDlg dlg;
  dlg.m_pPage = &fixture.page;
  dlg.EnsureInitialized();
  QListWidget* list = dlg.List();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Multiple Choice\tCapital");
  EXPECT_EQ(list->item(1)->text(), "Multiple Choice\tRiver");
  list->setCurrentRow(1);
  dlg.Item<QPushButton>(res::IDOK)->click();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_EQ(dlg.m_strQuestionKey, GuidText(5, 6, 7, 8));
  EXPECT_NE(dlg.m_strQuestionKey, GuidText(1, 2, 3, 4));
}

TEST(QuestionSelectDlg, APageWithoutQuestionsGivesAnEmptyKey) {
  SelectionPage fixture;
  CQuestionSelectDlg dlg;
  dlg.m_pPage = &fixture.page;
  // OK must overwrite an old key even when there is nothing to choose.
  dlg.m_strQuestionKey = "left over";
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.List()->count(), 0);
  dlg.Item<QPushButton>(res::IDOK)->click();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_EQ(dlg.m_strQuestionKey, "");
}

TEST(QuestionSelectDlg, WithoutAPageItClosesAtOnceAsCancel) {
  CQuestionSelectDlg dlg;
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  EXPECT_EQ(dlg.List()->count(), 0);
}

TEST(QuestionSelectDlg, HelpOpensTheContentsAndAddDoesNothing) {
  std::vector<HelpRequest> requests;
  SetHelpHandler([&](const HelpRequest& r) { requests.push_back(r); });
  SelectionPage fixture;
  CQuestionSelectDlg dlg;
  dlg.m_pPage = &fixture.page;
  dlg.EnsureInitialized();
  dlg.Item<QPushButton>(res::IDC_QSEL_ADD)->click();
  EXPECT_TRUE(requests.empty());
  dlg.Item<QPushButton>(res::IDC_QSEL_HELP)->click();
  // Reset before the ASSERT, which leaves the test on failure: the handler refers to the local
  // requests.
  SetHelpHandler(nullptr);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, HelpCommand::Finder);
}

}  // namespace
}  // namespace questions
