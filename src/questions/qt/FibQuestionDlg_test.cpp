/*
 * Drives the fill-in-the-blank editor through its list, buttons and pages and checks the rows, the
 * message boxes and the record left in m_data. A test that needs answers sets m_data before
 * EnsureInitialized, because the rows and pages are filled from it during initialization.
 * CapturedMessages collects the boxes shown, while ScopedAnswers supplies the reply to a
 * confirmation. Both have to be in place before the action that opens the box.
 */
#include "questions/qt/FibQuestionDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/qt/AppTabCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "questions/qt/EditorTestSupport.h"
#include "questions/qt/LabelEditList.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"
#include "storage/DataChunk.h"

namespace questions {
namespace {

// A blank question as the course builder stores it, read back the way the window reads it.
CFibQuestionData FibRecord(const std::vector<std::vector<std::string>>& lines) {
  // The 0 reads the chunk into the record; the style tab's test passes 1 to write a record out.
  CDataChunk chunk = editortest::BuiltQuestion("FIB", lines);
  CFibQuestionData record;
  record.UpdateDataChunk(0, &chunk);
  return record;
}

// "*", then one answer per text with points 1, 2, 3, ...
CFibQuestionData FibWithAnswers(int count) {
  std::vector<std::vector<std::string>> lines = {{"answer", "incorrect", "0", "*"}};
  // The fixed "*" comes on top of count, so FibWithAnswers(3) gives four rows, and the index of
  // each answer equals its points.
  for (int i = 1; i <= count; ++i) lines.push_back({"answer", "correct", std::to_string(i), "text" + std::to_string(i)});
  return FibRecord(lines);
}

std::vector<std::string> FibRows(const CFibQuestionDlg& dlg, int column) {
  std::vector<std::string> rows;
  // Goes by the list's own row count, so a row too many or too few also fails the comparison.
  for (int r = 0; r < dlg.AnswerList()->rowCount(); ++r) rows.push_back(dlg.AnswerList()->GetItemText(r, column));
  return rows;
}

// The dialog listens to cellClicked, which a selection made in code does not raise, so the handler
// is called directly. Without it the row would be selected while the pages stayed on the former
// answer.
void FibClickRow(CFibQuestionDlg& dlg, int row) {
  dlg.AnswerList()->SelectRow(row);
  dlg.OnAnswerClick();
}

// The list ends an edit after the key's own handling, from the event loop.
void FibPressKey(QWidget* target, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QCoreApplication::processEvents();
}

TEST(FibQuestionDlg, ANewQuestionShowsOnlyTheFixedDefaultAnswer) {
  testing_support::CapturedMessages boxes;
  CFibQuestionDlg dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetWindowText(), "Fill in the Blank Options");
  EXPECT_EQ(FibRows(dlg, 0), std::vector<std::string>{"*"});
  EXPECT_EQ(FibRows(dlg, 2), std::vector<std::string>{"Default Incorrect Answer"});
  EXPECT_EQ(dlg.m_nAnswerCount, 1);

  // OnBeginLabelEdit returns false for row 0, so no edit field is opened. The refusal to edit is
  // therefore the first box and the refusal to delete the second; the latter comes before any
  // confirmation, so no reply has to be supplied.
  EXPECT_FALSE(dlg.AnswerList()->EditLabel(0));
  EXPECT_EQ(dlg.AnswerList()->LabelEditor(), nullptr);
  FibClickRow(dlg, 0);
  dlg.OnDeleteAnswer();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't edit text of 'Default Incorrect Answer'.");
  EXPECT_EQ(boxes.boxes[1].text, "Can't delete 'Default Incorrect Answer'.");
  EXPECT_EQ(FibRows(dlg, 0), std::vector<std::string>{"*"});
}

TEST(FibQuestionDlg, EditAndDeleteWithoutASelection) {
  testing_support::CapturedMessages boxes;
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(1);
  dlg.EnsureInitialized();
  // Initialization leaves the last row selected, so the selection has to be taken away first.
  dlg.AnswerList()->SelectRow(-1);
  dlg.Item<QPushButton>(res::IDC_FIB_EDIT)->click();
  dlg.Item<QPushButton>(res::IDC_FIB_DELETE_ITEM)->click();
  ASSERT_EQ(boxes.boxes.size(), 1u) << "deleting without a selection does nothing";
  EXPECT_EQ(boxes.boxes[0].text, "Nothing selected.");
  EXPECT_FALSE(dlg.AnswerList()->IsEditing());
  EXPECT_EQ(dlg.AnswerList()->rowCount(), 2);
  dlg.AnswerList()->SelectRow(1);
  dlg.Item<QPushButton>(res::IDC_FIB_EDIT)->click();
  EXPECT_TRUE(dlg.AnswerList()->IsEditing());
}

TEST(FibQuestionDlg, RowsShowTextPointsAndTypeWhateverTheStoredType) {
  CFibQuestionDlg dlg;
  // "Paris" is stored as incorrect on purpose: the type column must still call it correct, since
  // the label depends on the row and row 0 alone is the default incorrect answer.
  dlg.m_data = FibRecord({{"answer", "incorrect", "0", "*"}, {"answer", "incorrect", "4", "Paris"},
                          {"answer", "correct", "-2", "Lyon"}});
  dlg.EnsureInitialized();
  EXPECT_EQ(FibRows(dlg, 0), (std::vector<std::string>{"*", "Paris", "Lyon"}));
  EXPECT_EQ(FibRows(dlg, 1), (std::vector<std::string>{"0", "4", "-2"}));
  EXPECT_EQ(FibRows(dlg, 2), (std::vector<std::string>{"Default Incorrect Answer", "Correct Answer", "Correct Answer"}));
  EXPECT_EQ(dlg.m_nCurrentAnswer, 2) << "the last row is the current answer";
}

TEST(FibQuestionDlg, TheThirtyThirdAnswerIsRefused) {
  testing_support::CapturedMessages boxes;
  CFibQuestionDlg dlg;
  // 30 answers and "*" fill slots 0 to 30. The first OnAdd takes slot 31, the last of the 32, and
  // the second finds none left.
  dlg.m_data = FibWithAnswers(30);
  dlg.EnsureInitialized();
  dlg.OnAdd();
  EXPECT_EQ(dlg.m_nAnswerCount, 32);
  EXPECT_EQ(dlg.AnswerList()->GetItemText(31, 0), "[New]");
  EXPECT_TRUE(dlg.AnswerList()->IsEditing()) << "the new answer opens for its text";
  // Escape ends the edit as a cancel, which shows no message and keeps the added row, so the list
  // still has 32 rows for the next attempt.
  FibPressKey(dlg.AnswerList()->LabelEditor(), Qt::Key_Escape);
  EXPECT_TRUE(boxes.boxes.empty());
  dlg.OnAdd();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "No More Answers Available");
  EXPECT_EQ(dlg.AnswerList()->rowCount(), 32);
}

TEST(FibQuestionDlg, EmptyingATextInPlaceIsRefusedAndTheOldTextReturns) {
  testing_support::CapturedMessages boxes;
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(2);
  dlg.EnsureInitialized();
  FibClickRow(dlg, 1);
  ASSERT_TRUE(dlg.AnswerList()->EditLabel(1));
  auto* editor = qobject_cast<QLineEdit*>(dlg.AnswerList()->LabelEditor());
  ASSERT_NE(editor, nullptr);
  // An empty text reaches OnEndLabelEdit as a text, not as a cancel, and so takes the branch with
  // the message. That branch returns before the record is written, which the last check confirms.
  editor->setText("");
  FibPressKey(editor, Qt::Key_Return);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Empty strings are not allowed.");
  EXPECT_EQ(dlg.AnswerList()->GetItemText(1, 0), "text1");
  EXPECT_EQ(dlg.m_data.m_answers[1].GetText(), "text1");
}

TEST(FibQuestionDlg, AnEditedTextOfTheCurrentAnswerSurvivesALaterRebuild) {
  testing_support::ScopedAnswers answers("ok");
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(3);
  dlg.EnsureInitialized();
  // Answer 2 has to be the current one here, because the pages then hold a copy of its text. The
  // later click on row 1 stores that copy back; had it kept "text2", the rebuild after the
  // deletion would show "text2" instead of "Lyon".
  FibClickRow(dlg, 2);
  ASSERT_TRUE(dlg.AnswerList()->EditLabel(2));
  auto* editor = qobject_cast<QLineEdit*>(dlg.AnswerList()->LabelEditor());
  ASSERT_NE(editor, nullptr);
  editor->setText("Lyon");
  FibPressKey(editor, Qt::Key_Return);
  FibClickRow(dlg, 1);
  dlg.OnDeleteAnswer();  // rebuilds the list from the record
  EXPECT_EQ(FibRows(dlg, 0), (std::vector<std::string>{"*", "Lyon", "text3"}));
}

TEST(FibQuestionDlg, DeletingAnswerTwoOfFourKeepsTheOthersAndTheirPoints) {
  testing_support::ScopedAnswers answers("ok");
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(3);
  dlg.EnsureInitialized();
  // Deletes the answer that the pages are showing. "text3" moves from slot 3 to slot 2 while the
  // current index stays 2, so the pages must be reloaded with "text3" before the rebuild stores
  // them, or "text2" would come back over it.
  FibClickRow(dlg, 2);
  testing::internal::CaptureStderr();
  dlg.OnDeleteAnswer();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Confirm Deletion of Answer."), std::string::npos);
  EXPECT_EQ(FibRows(dlg, 0), (std::vector<std::string>{"*", "text1", "text3"}));
  EXPECT_EQ(FibRows(dlg, 1), (std::vector<std::string>{"0", "1", "3"}));
  // Closing with OK writes the list's rows over the record, so the checks below cover the moved
  // answer after that step too, and slot 3 must be left empty.
  dlg.accept();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_EQ(dlg.m_data.m_answers[2].GetText(), "text3");
  EXPECT_EQ(dlg.m_data.m_answers[2].m_nPoints, 3);
  EXPECT_EQ(dlg.m_data.m_answers[3].GetText(), "");
}

TEST(FibQuestionDlg, ARefusedDeletionChangesNothing) {
  // The reply is a cancel, so OnDeleteAnswer returns before it stores or moves anything.
  testing_support::ScopedAnswers answers("cancel");
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(3);
  dlg.EnsureInitialized();
  FibClickRow(dlg, 2);
  dlg.OnDeleteAnswer();
  EXPECT_EQ(FibRows(dlg, 0), (std::vector<std::string>{"*", "text1", "text2", "text3"}));
}

TEST(FibQuestionDlg, DeletingTheQuestionClosesAsCancelWithTheFlag) {
  testing_support::ScopedAnswers answers("ok");
  CFibQuestionDlg dlg;
  dlg.EnsureInitialized();
  testing::internal::CaptureStderr();
  dlg.Item<QPushButton>(res::IDC_FIB_DELETE_QUESTION)->click();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Confirm Question Deletion."), std::string::npos);
  // Both matter: the result alone would look like an ordinary cancel.
  EXPECT_EQ(dlg.m_bDeleteQuestion, 1);
  EXPECT_EQ(dlg.result(), platform::kIdCancel);
}

TEST(FibQuestionDlg, EachScoringChangeShowsScoreTabModified) {
  testing_support::CapturedMessages boxes;
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(2);
  dlg.EnsureInitialized();
  FibClickRow(dlg, 1);
  CPageQuestScoring& scoring = *dlg.ScoringPage();
  // Answer 1 starts with 1 point, so 7 and 9 are two real changes and give one notice each. The
  // events are processed after each so that a pending notice reaches the dialog before the next
  // change.
  for (const char* points : {"7", "9"}) {
    scoring.SetDlgItemText(res::IDC_QSCORE_POINTS, points);
    scoring.OnPointsKillFocus();
    QCoreApplication::processEvents();
  }
  scoring.OnPointsKillFocus();  // no change since the last notice
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  for (const auto& box : boxes.boxes) EXPECT_EQ(box.text, "Score Tab Modified.");
  // The notice also stores the pages, so the new points are in the record and in the list without
  // a click on another row.
  EXPECT_EQ(dlg.m_data.m_answers[1].m_nPoints, 9);
  EXPECT_EQ(dlg.AnswerList()->GetItemText(1, 1), "9");
}

TEST(FibQuestionDlg, TheAnswerTypesCannotBeChosen) {
  CFibQuestionDlg dlg;
  dlg.EnsureInitialized();
  for (int id : {res::IDC_QSCORE_INCORRECT, res::IDC_QSCORE_CORRECT, res::IDC_QSCORE_LINK, res::IDC_QSCORE_RANDOMIZE})
    EXPECT_FALSE(dlg.ScoringPage()->GetDlgItem(id)->isEnabled()) << id;
}

TEST(FibQuestionDlg, TheStyleTabOffersPasswordAndTheParsingLandsInTheRecord) {
  CFibQuestionDlg dlg;
  // The border and the hidden flag are not changed in this test; they are here to show that OK
  // carries them through, even though the hidden box is disabled for this kind of question.
  dlg.m_data = FibRecord({{"masked", "1"}, {"hidden", "1"}, {"border", "2"}});
  dlg.EnsureInitialized();
  CPageQuestWindow& window = *dlg.WindowPage();
  EXPECT_TRUE(window.GetDlgItem(res::IDC_QWND_PASSWORD)->isEnabled());
  EXPECT_FALSE(window.GetDlgItem(res::IDC_QWND_HIDDEN)->isEnabled());
  EXPECT_TRUE(window.Item<QAbstractButton>(res::IDC_QWND_PASSWORD)->isChecked());
  window.Item<QAbstractButton>(res::IDC_QWND_PASSWORD)->setChecked(false);
  window.Item<QRadioButton>(res::IDC_QWND_PARSE_REGEX)->setChecked(true);
  dlg.Item<QPushButton>(res::IDOK)->click();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_EQ(dlg.m_data.m_nMatchMode, 2);
  EXPECT_EQ(dlg.m_data.m_nMasked, 0);
  EXPECT_EQ(dlg.m_data.m_nBorder, 2);
  EXPECT_EQ(dlg.m_data.m_nHidden, 1);
  CDataChunk chunk;
  chunk.SetName("FIB");
  dlg.m_data.UpdateDataChunk(1, &chunk);
  // Starts at a value that differs from the expected 2, so the last check depends on what was
  // really read.
  int32_t stored = -1;
  EXPECT_TRUE(chunk.GetInt(DC_DB_FIB_WILDCARD, stored));
  EXPECT_EQ(stored, 2);
}

TEST(FibQuestionDlg, OkTakesTheListsTextsAndTheReportName) {
  CFibQuestionDlg dlg;
  dlg.m_data = FibWithAnswers(2);
  dlg.m_data.m_strName = "Capital";
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.ReportPage()->GetDlgItemText(res::IDC_QREPORT_NAME), "Capital");
  dlg.ReportPage()->SetDlgItemText(res::IDC_QREPORT_NAME, "Renamed");
  // Changes the cell without an in-place edit, so neither the record nor the pages know of it. Row
  // 2 is current, and OK first stores the pages' old "text2"; "Marseille" survives because the
  // list's rows are written afterwards.
  dlg.AnswerList()->SetSubItemText(2, 0, "Marseille");
  dlg.accept();
  EXPECT_EQ(dlg.m_data.m_strName, "Renamed");
  EXPECT_EQ(dlg.m_data.m_answers[2].GetText(), "Marseille");
  EXPECT_EQ(dlg.m_data.m_answers[0].GetText(), "*");
}

}  // namespace
}  // namespace questions
