/*
 * Drives the matching editor and its pair dialog without a user: records are built from text
 * lines, the pair dialog is replaced by a hook, and message boxes get scripted answers. Most cases
 * set m_data first and then call EnsureInitialized, since that is when the list and pages are
 * filled. They then act through buttons or handlers and compare the list's rows, or the record
 * after accept(). Many of them guard the tie between the scoring page and its pair while pairs are
 * added, removed or edited around it.
 */
#include "questions/qt/MatchQuestionDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "questions/qt/EditorTestSupport.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"

namespace questions {
namespace {

// Each inner list is one line of the question, a keyword followed by its values; the record then
// loads itself from the chunk built from them.
CMatchQuestionData MatchRecord(const std::vector<std::vector<std::string>>& lines) {
  CDataChunk chunk = editortest::BuiltQuestion("MATCH", lines);
  CMatchQuestionData record;
  record.UpdateDataChunk(0, &chunk);
  return record;
}

// Pairs "Ln" = "Rn" with n points each.
CMatchQuestionData MatchWithPairs(int count) {
  // Points equal to the pair's number make a mix-up visible: R3 with 4 points has taken its
  // neighbour's scoring.
  std::vector<std::vector<std::string>> lines;
  for (int i = 1; i <= count; ++i)
    lines.push_back({"pair", "L" + std::to_string(i), "R" + std::to_string(i), std::to_string(i)});
  return MatchRecord(lines);
}

// Writes each row as "question=answer:points". It reads the list, not the record, so it also shows
// whether the cells were refreshed.
std::vector<std::string> MatchRows(const CMatchQuestionDlg& dlg) {
  std::vector<std::string> rows;
  const CAppListCtrl* list = dlg.PairList();
  for (int r = 0; r < list->rowCount(); ++r)
    rows.push_back(list->GetItemText(r, 0) + "=" + list->GetItemText(r, 1) + ":" + list->GetItemText(r, 2));
  return rows;
}

// selectRow changes the selection but emits no cellClicked, so the click handler is called by
// hand.
void MatchClickRow(CMatchQuestionDlg& dlg, int row) {
  dlg.PairList()->selectRow(row);
  dlg.OnPairClick();
}

// A button that cannot be found counts as disabled.
bool MatchButtonEnabled(const CMatchQuestionDlg& dlg, int id) {
  QWidget* button = dlg.GetDlgItem(id);
  return button && button->isEnabled();
}

// Answers the pair dialog with fixed texts and counts the questions.
struct PairAnswers {
  // The hook keeps a pointer to this object, so the object must stay in place for as long as the
  // dialog may ask.
  explicit PairAnswers(CMatchQuestionDlg& dlg, bool ok = true) {
    dlg.m_askPair = [this, ok](std::string& left, std::string& right) {
      ++asked;
      seenLeft = left;
      // The texts are changed even when the answer is a cancel, which lets a test see that the
      // caller drops them.
      left = "New L", right = "New R";
      return ok;
    };
  }
  int asked = 0;
  std::string seenLeft;
};

// No record is set, so the rows come from a default-constructed CMatchQuestionData.
TEST(MatchQuestionDlg, ANewRecordShowsFourPairsOfOnePoint) {
  CMatchQuestionDlg dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "Matching Question Edit");
  EXPECT_EQ(MatchRows(dlg), (std::vector<std::string>{"Question One=Answer One:1", "Question Two=Answer Two:1",
                                                      "Question Three=Answer Three:1", "Question Four=Answer Four:1"}));
  EXPECT_TRUE(dlg.PairList()->item(0, 0)->isSelected());
}

// Row 2 is L3, so the new pair takes slot 3 and L4 moves to slot 4. The new pair shows 4 points,
// the scoring that was in its slot, and L4 keeps its own 4.
TEST(MatchQuestionDlg, AddingWithRowTwoSelectedInsertsRowThree) {
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchWithPairs(4);
  dlg.EnsureInitialized();
  PairAnswers answers(dlg);
  MatchClickRow(dlg, 2);
  dlg.Item<QPushButton>(res::IDC_MATCH_ADD)->click();
  EXPECT_EQ(answers.asked, 1);
  EXPECT_EQ(answers.seenLeft, "") << "a new pair is asked for with empty texts";
  EXPECT_EQ(MatchRows(dlg), (std::vector<std::string>{"L1=R1:1", "L2=R2:2", "L3=R3:3", "New L=New R:4", "L4=R4:4"}));
  EXPECT_EQ(dlg.m_data.m_nPairCount, 5);
  // OK stores the shown pair once more. The insert was below it, so R3 must still be written to
  // slot 2.
  dlg.accept();
  EXPECT_EQ(dlg.m_data.m_left[3].GetText(), "New L");
  EXPECT_EQ(dlg.m_data.m_right[4].GetText(), "R4");
  EXPECT_EQ(dlg.m_data.m_right[2].GetText(), "R3") << "the shown pair stays where it moved to";
}

// The default limit is 24 pairs. Calling OnAddPair directly passes by the disabled button and
// shows that the handler refuses by itself, before it asks for texts.
TEST(MatchQuestionDlg, AddingIsDisabledAtTheLimitAndDeletingEnablesItAgain) {
  testing_support::CapturedMessages boxes(platform::kIdYes);
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchWithPairs(24);
  dlg.EnsureInitialized();
  EXPECT_FALSE(MatchButtonEnabled(dlg, res::IDC_MATCH_ADD));
  PairAnswers answers(dlg);
  dlg.OnAddPair();
  EXPECT_EQ(answers.asked, 0);
  EXPECT_EQ(dlg.PairList()->rowCount(), 24);
  MatchClickRow(dlg, 5);
  dlg.OnDeletePair();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Do you really want to delete the selected item?");
  EXPECT_EQ(dlg.PairList()->rowCount(), 23);
  EXPECT_TRUE(MatchButtonEnabled(dlg, res::IDC_MATCH_ADD));
}

// Goes from one pair to none and back, so both switches of the Edit and Delete buttons are
// covered.
TEST(MatchQuestionDlg, TheLastPairGoneDisablesEditAndDeleteAndAddingBringsThemBack) {
  testing_support::CapturedMessages boxes(platform::kIdYes);
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchWithPairs(1);
  dlg.EnsureInitialized();
  MatchClickRow(dlg, 0);
  dlg.OnDeletePair();
  EXPECT_EQ(dlg.PairList()->rowCount(), 0);
  EXPECT_EQ(dlg.m_data.m_nPairCount, 0);
  EXPECT_FALSE(MatchButtonEnabled(dlg, res::IDC_MATCH_EDIT));
  EXPECT_FALSE(MatchButtonEnabled(dlg, res::IDC_MATCH_DELETE_ITEM));
  PairAnswers answers(dlg);
  dlg.OnAddPair();
  EXPECT_EQ(MatchRows(dlg), std::vector<std::string>{"New L=New R:1"});
  EXPECT_TRUE(MatchButtonEnabled(dlg, res::IDC_MATCH_EDIT));
  EXPECT_TRUE(MatchButtonEnabled(dlg, res::IDC_MATCH_DELETE_ITEM));
}

TEST(MatchQuestionDlg, AnEmptyRecordStartsWithEditAndDeleteDisabled) {
  CMatchQuestionDlg dlg;
  // Only the count is cleared; the count alone decides how many rows are listed.
  dlg.m_data.m_nPairCount = 0;
  dlg.EnsureInitialized();
  EXPECT_FALSE(MatchButtonEnabled(dlg, res::IDC_MATCH_EDIT));
  EXPECT_FALSE(MatchButtonEnabled(dlg, res::IDC_MATCH_DELETE_ITEM));
  EXPECT_TRUE(MatchButtonEnabled(dlg, res::IDC_MATCH_ADD));
  PairAnswers answers(dlg, false);
  dlg.OnAddPair();
  EXPECT_EQ(answers.asked, 1);
  EXPECT_EQ(dlg.PairList()->rowCount(), 0) << "a cancelled pair dialog adds nothing";
}

// Pair 1 is both shown and deleted, so R3 moves up into slot 1 and the page must take it over. If
// the page still held R2, the next click would write R2 over R3.
TEST(MatchQuestionDlg, DeletingTheShownPairLeavesTheOthersIntact) {
  testing_support::CapturedMessages boxes(platform::kIdYes);
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchWithPairs(4);
  dlg.EnsureInitialized();
  MatchClickRow(dlg, 1);
  dlg.OnDeletePair();
  MatchClickRow(dlg, 2);
  dlg.accept();
  ASSERT_EQ(dlg.m_data.m_nPairCount, 3);
  const std::pair<const char*, int32_t> expected[] = {{"R1", 1}, {"R3", 3}, {"R4", 4}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dlg.m_data.m_right[i].GetText(), expected[i].first) << i;
    EXPECT_EQ(dlg.m_data.m_right[i].m_nPoints, expected[i].second) << i;
  }
  // The slot freed at the end is reset and does not keep a second copy of L4.
  EXPECT_EQ(dlg.m_data.m_left[3].GetText(), "?");
}

// The shown pair is 2 and the insert lands at 1, below the selected row 0. The typed 7 must be
// stored in slot 2 before the shift and travel with R3 to slot 3, while the new pair takes the 2
// points found in slot 1.
TEST(MatchQuestionDlg, AddingAboveTheShownPairKeepsItsScoringWithIt) {
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchWithPairs(3);
  dlg.EnsureInitialized();
  PairAnswers answers(dlg);
  MatchClickRow(dlg, 2);
  dlg.ScoringPage()->SetDlgItemText(res::IDC_QSCORE_POINTS, "7");
  dlg.PairList()->selectRow(0);  // moved by the keyboard: no click, the pages still show pair 3
  dlg.OnAddPair();
  dlg.accept();
  ASSERT_EQ(dlg.m_data.m_nPairCount, 4);
  const std::pair<const char*, int32_t> expected[] = {{"R1", 1}, {"New R", 2}, {"R2", 2}, {"R3", 7}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dlg.m_data.m_right[i].GetText(), expected[i].first) << i;
    EXPECT_EQ(dlg.m_data.m_right[i].m_nPoints, expected[i].second) << i;
  }
}

// accept() writes the scoring page's copy of the answer back, so "New R" survives only if the edit
// reached that copy as well as the record.
TEST(MatchQuestionDlg, EditingAPairChangesItsTextsOnly) {
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchWithPairs(3);
  dlg.EnsureInitialized();
  PairAnswers answers(dlg);
  MatchClickRow(dlg, 2);
  dlg.Item<QPushButton>(res::IDC_MATCH_EDIT)->click();
  EXPECT_EQ(answers.seenLeft, "L3");
  EXPECT_EQ(MatchRows(dlg)[2], "New L=New R:3");
  dlg.accept();
  EXPECT_EQ(dlg.m_data.m_left[2].GetText(), "New L");
  EXPECT_EQ(dlg.m_data.m_right[2].GetText(), "New R");
  EXPECT_EQ(dlg.m_data.m_right[2].m_nPoints, 3);
}

TEST(MatchQuestionDlg, PointsChangedOnTheScoringTabAreKept) {
  // The first run stores the points by clicking another row, the second by OK alone with the pair
  // still shown.
  for (bool thenOk : {false, true}) {
    CMatchQuestionDlg dlg;
    dlg.m_data = MatchWithPairs(3);
    dlg.EnsureInitialized();
    MatchClickRow(dlg, 1);
    dlg.ScoringPage()->SetDlgItemText(res::IDC_QSCORE_POINTS, "7");
    if (!thenOk) {
      MatchClickRow(dlg, 2);
      EXPECT_EQ(dlg.ScoringPage()->GetDlgItemText(res::IDC_QSCORE_POINTS), "3");
      MatchClickRow(dlg, 1);
      // The cell shows 7 once its row is clicked again, as a click refreshes the points of the row
      // it lands on.
      EXPECT_EQ(MatchRows(dlg)[1], "L2=R2:7");
    }
    dlg.accept();
    EXPECT_EQ(dlg.m_data.m_right[1].m_nPoints, 7) << thenOk;
    EXPECT_EQ(dlg.m_data.m_right[2].m_nPoints, 3) << thenOk;
  }
}

TEST(MatchQuestionDlg, PagesShowNoRetriesNoAnswerTypesNoPasswordAndNoHidden) {
  CMatchQuestionDlg dlg;
  dlg.m_data = MatchRecord({{"shuffle-left", "1"}, {"pair", "a", "b"}});
  dlg.EnsureInitialized();
  CPageQuestScoring& scoring = *dlg.ScoringPage();
  EXPECT_FALSE(scoring.GetDlgItem(res::IDC_QSCORE_INCORRECT)->isEnabled());
  EXPECT_FALSE(scoring.GetDlgItem(res::IDC_QSCORE_CORRECT)->isEnabled());
  EXPECT_TRUE(scoring.GetDlgItem(res::IDC_QSCORE_RETRIES)->isHidden());
  for (int id : res::kQuestScoringFormulaIds) EXPECT_TRUE(scoring.GetDlgItem(id)->isHidden()) << id;
  EXPECT_TRUE(scoring.Item<QAbstractButton>(res::IDC_QSCORE_RANDOMIZE)->isChecked());
  CPageQuestWindow& window = *dlg.WindowPage();
  EXPECT_FALSE(window.GetDlgItem(res::IDC_QWND_PASSWORD)->isEnabled());
  EXPECT_FALSE(window.GetDlgItem(res::IDC_QWND_HIDDEN)->isEnabled());
  // The record came in with the flag at 1, so a 0 after OK can only come from this box.
  scoring.Item<QAbstractButton>(res::IDC_QSCORE_RANDOMIZE)->setChecked(false);
  dlg.accept();
  EXPECT_EQ(dlg.m_data.m_nShuffleLeft, 0) << "Randomize is the shuffle-left flag";
}

TEST(MatchQuestionDlg, DeletingTheQuestionClosesAsCancelWithTheFlag) {
  testing_support::ScopedAnswers answers("ok");
  CMatchQuestionDlg dlg;
  dlg.EnsureInitialized();
  // The confirmation's text is looked for on stderr, so the capture has to start before the click.
  testing::internal::CaptureStderr();
  dlg.Item<QPushButton>(res::IDC_MATCH_DELETE_QUESTION)->click();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Confirm Question Deletion."), std::string::npos);
  EXPECT_EQ(dlg.m_bDeleteQuestion, 1);
  EXPECT_EQ(dlg.result(), platform::kIdCancel);
}

// The empty answer must replace "old right"; an empty text is a value here, not a sign to keep the
// old one.
TEST(PairEditDlg, TakesBothTextsEvenEmptyOnes) {
  CPairEditDlg dlg;
  dlg.m_strQuestion = "old left";
  dlg.m_strAnswer = "old right";
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "Pair Edit");
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_PAIR_QUESTION), "old left");
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_PAIR_ANSWER), "old right");
  dlg.SetDlgItemText(res::IDC_PAIR_QUESTION, "France");
  dlg.SetDlgItemText(res::IDC_PAIR_ANSWER, "");
  dlg.accept();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_EQ(dlg.m_strQuestion, "France");
  EXPECT_EQ(dlg.m_strAnswer, "");
}

// The scripted cancel ends DoModal without a user.
TEST(PairEditDlg, CancelKeepsTheTexts) {
  testing_support::ScopedAnswers answers("cancel");
  CPairEditDlg dlg;
  dlg.m_strQuestion = "left";
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  EXPECT_EQ(dlg.m_strQuestion, "left");
}

}  // namespace
}  // namespace questions
