// The multiple-choice question editor on questions written by the course builder: the caption
// and buttons of each family member, adding, renaming and deleting answers, the columns, the
// scoring page's notice, OK and Cancel.
#include "questions/qt/MCQuestionDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "coursebuilder/BuilderTestSupport.h"
#include "foundation/ConfirmBox.h"
#include "foundation/Settings.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"
#include "storage/DataChunk.h"
#include "storage/StorageTestSupport.h"

namespace questions {
namespace {

// The record a page's question block stores: "question KIND", the lines, "end".
CMCQuestionData ChoiceQuestion(const std::string& kind, const std::string& lines) {
  // Holds whatever the course builder reports; the first check expects it to stay empty, so a
  // mistake in a test's lines shows up here rather than as a puzzling dialog failure.
  std::string error;
  // The kind serves twice: as the keyword of the question block and, on the next line, as the name
  // of the chunk to look for. "MC" therefore writes "question MC" and fetches the chunks named MC.
  const std::string block = "    question " + kind + "\n" + lines + "    end\n";
  std::vector<CDataChunk> chunks = buildertest::PageChunksNamed(buildertest::OnePageWith(block), kind, error);
  EXPECT_EQ(error, "");
  CMCQuestionData q;
  EXPECT_EQ(chunks.size(), 1u);
  // With 0 as its first argument UpdateDataChunk fills the record from the chunk; with 1, as in
  // the scoring test below, it writes the record into the chunk.
  if (!chunks.empty()) q.UpdateDataChunk(0, &chunks[0]);
  return q;
}

// The points 10, 0, -5, 2, 0 let a test tell from the scoring page which answer is shown; only
// Bravo and Echo share a value. The negative value and the survey type cover cases that plain
// answers miss.
const char* const kFiveAnswers =
    "      columns 2\n"
    "      answer correct 10 Alpha\n"
    "      answer incorrect 0 Bravo\n"
    "      answer incorrect -5 Charlie\n"
    "      answer survey 2 Delta\n"
    "      answer incorrect 0 Echo\n";

// The confirmation boxes the editor asks, answered by the test.
struct ConfirmAnswers {
  // Requests are kept in the order asked, refused ones included, so a test can count them and
  // check their texts.
  std::vector<confirm::Request> asked;
  // The button given to the next box. Tests change it between clicks to refuse first and confirm
  // later.
  int button = platform::kIdOk;
  ConfirmAnswers() {
    // The presenter is shared by the program and holds a pointer to this object. A later
    // ConfirmAnswers takes over from an earlier one, and the destructor must clear it before the
    // pointer goes stale.
    confirm::SetPresenter([this](const confirm::Request& r) {
      asked.push_back(r);
      return confirm::Answer{button, false};
    });
  }
  ~ConfirmAnswers() { confirm::SetPresenter(nullptr); }
};

// Order of members matters: the two recorders are built before the dialog and destroyed after it,
// so they are in place for as long as the dialog exists.
struct EditorFixture {
  storagetest::MessageRecorder boxes;
  ConfirmAnswers confirms;
  CMCQuestionDlg dlg{nullptr};

  EditorFixture(const std::string& kind, const std::string& lines, int32_t selected = 0) {
    LoadAppSettings();
    // The record and the selected answer must be set before EnsureInitialized, since the list and
    // the pages are filled from them there. The dialog need not be shown for that.
    dlg.m_data = ChoiceQuestion(kind, lines);
    dlg.m_nSelectedAnswer = selected;
    dlg.EnsureInitialized();
  }
  ~EditorFixture() { UnloadAppSettings(); }

  CAppListCtrl& List() { return *dlg.AnswerList(); }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int row = 0; row < List().rowCount(); ++row) out.push_back(List().GetItemText(row, column));
    return out;
  }
  void Click(int row) {
    List().selectRow(row);
    // The handler is called directly, so switching the pages does not depend on a real mouse event
    // reaching the list.
    dlg.OnAnswerClick();
  }
  void PressOk() { dlg.Item<QAbstractButton>(platform::kIdOk)->click(); }
  // Asks isHidden because most tests never show the dialog, and isVisible is false for a child of
  // a window that is not shown.
  bool Shown(int id) { return !dlg.GetDlgItem(id)->isHidden(); }
};

std::vector<std::string> Texts(const CMCQuestionData& q) {
  std::vector<std::string> out;
  // Counts by UsedAnswers rather than by the size of m_answers, so only entries in use are
  // compared.
  for (int32_t i = 0; i < q.UsedAnswers(); ++i) out.push_back(q.m_answers[static_cast<size_t>(i)].GetText());
  return out;
}

// True/false keeps its two answers, so it offers neither Add nor Delete; ordered questions do not
// let the author choose an answer's type, so that radio is disabled. Deleting the whole question
// is offered to each of the four.
TEST(MCQuestionDlg, EachFamilyMemberHasItsCaptionAndButtons) {
  struct Case {
    const char* kind;
    const char* caption;
    bool addAndDelete;
    bool typeRadios;
  };
  const Case cases[] = {
      {"MC", "MC", true, true},
      {"TF", "T/F", false, true},
      {"ORDER", "Ordered", true, false},
      {"MMC", "MMC", true, true},
  };
  for (const Case& c : cases) {
    EditorFixture f(c.kind, "      answer correct 1 Yes\n      answer incorrect 0 No\n");
    EXPECT_EQ(f.dlg.GetWindowText(), c.caption) << c.kind;
    EXPECT_EQ(f.Shown(res::IDC_MCQ_ADD), c.addAndDelete) << c.kind;
    EXPECT_EQ(f.Shown(res::IDC_MCQ_DELETE_ANSWER), c.addAndDelete) << c.kind;
    EXPECT_TRUE(f.Shown(res::IDC_MCQ_DELETE_QUESTION)) << c.kind;
    EXPECT_FALSE(f.Shown(res::IDC_MCQ_DUMP_CHUNK)) << c.kind;
    EXPECT_FALSE(f.Shown(res::IDC_QUEST_MODIFIED)) << c.kind;
    EXPECT_EQ(f.dlg.ScoringPage()->GetDlgItem(res::IDC_QSCORE_CORRECT)->isEnabled(), c.typeRadios) << c.kind;
    ASSERT_EQ(f.dlg.Tabs()->GetItemCount(), 5);
    const char* const tabs[] = {"&Scoring", "&Feedback", "&Jump", "&Report", "&Style"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.dlg.Tabs()->GetItemText(i), tabs[i]) << c.kind;
  }
}

TEST(MCQuestionDlg, TheListShowsEachAnswerAndThePagesTheSelectedOne) {
  // The index counts from zero: 2 is Charlie, which is why the points field is expected to show
  // -5.
  EditorFixture f("MC", kFiveAnswers, 2);
  EXPECT_EQ(f.Column(0), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
  EXPECT_EQ(f.Column(1), (std::vector<std::string>{"Correct", "Incorrect", "Incorrect", "Survey Choice", "Incorrect"}));
  EXPECT_EQ(f.Column(2), (std::vector<std::string>{"10", "0", "-5", "2", "0"}));
  EXPECT_EQ(f.List().currentRow(), 2);
  EXPECT_EQ(f.dlg.m_nCurrentAnswer, 2);
  EXPECT_EQ(f.dlg.ScoringPage()->GetDlgItemText(res::IDC_QSCORE_POINTS), "-5");
  EXPECT_EQ(f.dlg.Columns()->currentText().toStdString(), "2");
  f.Click(0);
  EXPECT_EQ(f.dlg.m_nCurrentAnswer, 0);
  EXPECT_EQ(f.dlg.ScoringPage()->GetDlgItemText(res::IDC_QSCORE_POINTS), "10");
  EXPECT_TRUE(f.dlg.ScoringPage()->Item<QRadioButton>(res::IDC_QSCORE_CORRECT)->isChecked());
}

TEST(MCQuestionDlg, ASelectedAnswerOutsideTheAnswersStartsAtTheFirst) {
  EditorFixture f("MC", "      answer correct 1 Yes\n      answer incorrect 0 No\n", 30);
  // Index 30 with two answers falls back to the first, not to the nearest valid one, which would
  // be 1.
  EXPECT_EQ(f.dlg.m_nCurrentAnswer, 0);
  EXPECT_EQ(f.List().currentRow(), 0);
  // OK stores the pages into the current answer, so that index must name an existing one; both
  // texts coming back shows that nothing was added or overwritten.
  f.PressOk();
  EXPECT_EQ(f.dlg.result(), platform::kIdOk);
  EXPECT_EQ(Texts(f.dlg.m_data), (std::vector<std::string>{"Yes", "No"}));
}

TEST(MCQuestionDlg, ATwentyFifthAnswerIsRefused) {
  std::string lines = "      count 24\n";
  for (int i = 1; i <= 24; ++i) lines += "      answer incorrect 0 A" + std::to_string(i) + "\n";
  EditorFixture f("MC", lines);
  ASSERT_EQ(f.List().rowCount(), 24);
  // The list starts at the limit of 24. The refusal has to come before anything changes, so both
  // the rows and the stored count are checked afterwards.
  f.dlg.Item<QAbstractButton>(res::IDC_MCQ_ADD)->click();
  EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{"No More Answers Available"});
  // The type also carries other flags; the mask leaves only the icon to compare.
  EXPECT_EQ(f.boxes.boxes[0].type & platform::kMbIconMask, platform::kMbIconStop);
  EXPECT_EQ(f.List().rowCount(), 24);
  EXPECT_EQ(f.dlg.m_data.m_nAnswerCount, 24);
}

TEST(MCQuestionDlg, AddedAnswersAreNamedInPlace) {
  EditorFixture f("ORDER", "      answer correct 3 First\n      answer correct 3 Second\n");
  f.dlg.Item<QAbstractButton>(res::IDC_MCQ_ADD)->click();
  ASSERT_EQ(f.List().rowCount(), 3);
  EXPECT_EQ(f.Column(0)[2], "[New]");
  EXPECT_EQ(f.Column(1)[2], "Correct");
  EXPECT_EQ(f.Column(2)[2], "1");
  EXPECT_EQ(f.List().currentRow(), 2);
  // Qt makes the editor of a cell a child of the list's viewport, so finding a line edit there
  // proves that editing has begun without a further click.
  auto* editor = f.List().viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr) << "in-place editing of the new row has started";
  editor->setText("Third");
  dialog_testing::SendKey(editor, Qt::Key_Return);
  // Return may end the edit through queued events; they have to run before the cell and the record
  // are read.
  QApplication::processEvents();
  EXPECT_EQ(f.Column(0)[2], "Third");
  EXPECT_EQ(f.dlg.m_data.m_answers[2].GetText(), "Third");
  f.PressOk();
  EXPECT_EQ(Texts(f.dlg.m_data), (std::vector<std::string>{"First", "Second", "Third"}));
  // Add moves the pages from answer 0 to the new one, which has 1 point. Had the pages been stored
  // under the wrong index, the 3 here would have become 1.
  EXPECT_EQ(f.dlg.m_data.m_answers[0].m_nPoints, 3) << "the answer shown before Add keeps its values";
  EXPECT_EQ(f.dlg.m_data.m_answers[2].m_nPoints, 1);
}

TEST(MCQuestionDlg, NamingARowElsewhereLeavesTheShownAnswer) {
  EditorFixture f("MC", kFiveAnswers, 0);
  // The 12 is only in the page's field so far; the record still holds 10 for Alpha until the pages
  // are stored.
  f.dlg.ScoringPage()->SetDlgItemText(res::IDC_QSCORE_POINTS, "12");
  f.dlg.OnEndLabelEdit(3, 0, nullptr);  // cancelled: the text stays
  const std::string renamed = "Golf";
  f.List().selectRow(4);
  // Ending the edit on row 4 makes that answer current. The pages must go into answer 0 first,
  // otherwise the 12 would be lost or land in Golf.
  f.dlg.OnEndLabelEdit(4, 0, &renamed);
  EXPECT_EQ(f.dlg.m_data.m_answers[0].m_nPoints, 12) << "the pages' answer was stored before the switch";
  EXPECT_EQ(f.dlg.m_data.m_answers[0].GetText(), "Alpha");
  EXPECT_EQ(f.dlg.m_data.m_answers[3].GetText(), "Delta");
  EXPECT_EQ(f.dlg.m_data.m_answers[4].GetText(), "Golf");
  EXPECT_EQ(f.dlg.m_nCurrentAnswer, 4);
}

// Three editors live side by side here, and each new one takes over the confirmation boxes. The
// one that expects to be asked is therefore built last.
TEST(MCQuestionDlg, RefusedDeletions) {
  EditorFixture one("MC", "      answer correct 1 Only\n");
  one.dlg.Item<QAbstractButton>(res::IDC_MCQ_DELETE_ANSWER)->click();
  EXPECT_EQ(one.boxes.Texts(), std::vector<std::string>{"Can't delete the last answer"});
  // The last answer is refused outright, before the author is asked to confirm.
  EXPECT_TRUE(one.confirms.asked.empty());
  EXPECT_EQ(one.List().rowCount(), 1);

  EditorFixture none("MC", kFiveAnswers);
  // In Qt, clearing the selection does not move the current row, so the refusals below depend on
  // the selection and not on the current row.
  none.List().clearSelection();
  none.dlg.Item<QAbstractButton>(res::IDC_MCQ_DELETE_ANSWER)->click();
  none.dlg.Item<QAbstractButton>(res::IDC_MCQ_EDIT)->click();
  EXPECT_EQ(none.boxes.Texts(), (std::vector<std::string>{"No Answer Selected.", "Nothing selected."}));
  EXPECT_EQ(none.boxes.boxes[1].type & platform::kMbIconMask, platform::kMbIconExclamation);

  EditorFixture kept("MC", kFiveAnswers);
  kept.confirms.button = platform::kIdCancel;
  kept.Click(1);
  kept.dlg.Item<QAbstractButton>(res::IDC_MCQ_DELETE_ANSWER)->click();
  // The request is indexed next, so a wrong count has to stop the test here.
  ASSERT_EQ(kept.confirms.asked.size(), 1u);
  EXPECT_EQ(kept.confirms.asked[0].text, "Confirm Deletion of Answer.");
  EXPECT_EQ(kept.confirms.asked[0].key, "MCItemDelete");
  EXPECT_EQ(kept.List().rowCount(), 5);
}

TEST(MCQuestionDlg, DeletingTheThirdOfFiveKeepsTheOrder) {
  EditorFixture f("MC", kFiveAnswers, 4);
  // Opens at Echo, then moves to Charlie, so the deletion follows the clicked row and not the
  // answer the dialog was opened at.
  f.Click(2);
  f.dlg.Item<QAbstractButton>(res::IDC_MCQ_DELETE_ANSWER)->click();
  EXPECT_EQ(f.Column(0), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
  EXPECT_EQ(f.Column(2), (std::vector<std::string>{"10", "0", "2", "0"}));
  // Delta moves up from index 3 to 2. The pages must be reloaded for it before OK, because OK
  // stores them into the current answer: a stale -5 would replace Delta's 2 points.
  EXPECT_EQ(f.dlg.ScoringPage()->GetDlgItemText(res::IDC_QSCORE_POINTS), "2") << "the pages show Delta now";
  f.PressOk();
  EXPECT_EQ(Texts(f.dlg.m_data), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
  EXPECT_EQ(f.dlg.m_data.m_answers[2].m_nType, kAnswerSurvey);
  EXPECT_EQ(f.dlg.m_data.m_answers[2].m_nPoints, 2);
}

TEST(MCQuestionDlg, ColumnsNeverExceedTheAnswers) {
  // Chosen and stored columns for four answers: 6 is cut to 4, while 2 and 4 stay as chosen.
  const std::pair<int, int32_t> cases[] = {{6, 4}, {2, 2}, {4, 4}};
  for (const auto& [chosen, stored] : cases) {
    EditorFixture f("MC", "      answer correct 1 A\n      answer incorrect 0 B\n      answer incorrect 0 C\n"
                          "      answer incorrect 0 D\n");
    // The box's entries start at one column, so six columns is index 5.
    f.dlg.Columns()->setCurrentIndex(chosen - 1);
    f.PressOk();
    EXPECT_EQ(f.dlg.m_data.m_nColumns, stored) << chosen;
  }
}

TEST(MCQuestionDlg, ScoringChangesReachTheListAndTheRecord) {
  EditorFixture f("MC", kFiveAnswers, 1);
  // Turning Bravo from incorrect to correct also raises its points from 0 to 1, and both cells of
  // its row follow without OK being pressed.
  f.dlg.ScoringPage()->Item<QRadioButton>(res::IDC_QSCORE_CORRECT)->click();
  QApplication::processEvents();
  EXPECT_EQ(f.Column(1)[1], "Correct");
  EXPECT_EQ(f.Column(2)[1], "1");
  // Retries, report name and border belong to the question, not to an answer, so they have to
  // survive the move to answer 4 below. This radio stands for retry type 5.
  f.dlg.ScoringPage()->Item<QRadioButton>(res::IDC_QSCORE_LESS_FIFTH)->click();
  f.dlg.ScoringPage()->SetDlgItemText(res::IDC_QSCORE_RETRIES, "3");
  f.dlg.ReportPage()->SetDlgItemText(res::IDC_QREPORT_NAME, "Capitals");
  f.dlg.WindowPage()->Item<QRadioButton>(res::IDC_QWND_BORDER_STYLE2)->click();
  // Points typed and OK pressed with Enter: the field never loses the focus.
  f.Click(4);
  f.dlg.ScoringPage()->SetDlgItemText(res::IDC_QSCORE_POINTS, "-7");
  f.PressOk();
  const CMCQuestionData& q = f.dlg.m_data;
  EXPECT_EQ(q.m_answers[1].m_nType, kAnswerCorrect);
  EXPECT_EQ(q.m_answers[1].m_nPoints, 1);
  EXPECT_EQ(q.m_answers[2].m_nPoints, -5) << "negative points survive the rebuilds";
  EXPECT_EQ(q.m_answers[4].m_nPoints, -7);
  EXPECT_EQ(q.m_nRetryType, 5);
  EXPECT_EQ(q.m_nRetries, 3);
  EXPECT_EQ(q.m_strName, "Capitals");
  EXPECT_EQ(q.m_nBorder, 2);
  CDataChunk chunk;
  // q is a const reference while UpdateDataChunk works in both directions, so a copy does the
  // writing.
  CMCQuestionData copy = q;
  copy.UpdateDataChunk(1, &chunk);
  EXPECT_EQ(buildertest::IntOf(chunk, DC_QUEST_RETRY_TYPE), 5);
  EXPECT_EQ(buildertest::IntOf(chunk, DC_QUEST_RETRIES), 3);
}

TEST(MCQuestionDlg, StoredValuesNoRadioStandsForSurviveOk) {
  // Retry type 9, border 5 and answer type 3 are numbers no radio on the pages represents. The
  // list shows such an answer type as its raw number, "?: 3".
  EditorFixture f("MC", "      retry-type 9\n      border 5\n      answer 3 4 Odd\n      answer correct 1 Even\n");
  EXPECT_EQ(f.Column(1)[0], "?: 3");
  EXPECT_FALSE(f.dlg.ScoringPage()->Item<QRadioButton>(res::IDC_QSCORE_INCORRECT)->isChecked());
  EXPECT_FALSE(f.dlg.ScoringPage()->Item<QRadioButton>(res::IDC_QSCORE_NO_CREDIT)->isChecked());
  // Going to the other answer and back stores and reloads the pages for both. If a page took "no
  // radio checked" for a type of its own, the 3 would be lost here or on OK.
  f.Click(1);
  f.Click(0);
  f.PressOk();
  const CMCQuestionData& q = f.dlg.m_data;
  EXPECT_EQ(q.m_answers[0].m_nType, 3);
  EXPECT_EQ(q.m_answers[0].m_nPoints, 4);
  EXPECT_EQ(q.m_answers[1].m_nType, kAnswerCorrect);
  EXPECT_EQ(q.m_nRetryType, 9);
  EXPECT_EQ(q.m_nBorder, 5);
}

TEST(MCQuestionDlg, CancelLeavesTheQuestionAndOkTakesTheEdits) {
  // Each script presses a button and then answers what follows, in order.
  // "press=Delete,cancel,cancel" refuses the confirmation and then cancels the dialog;
  // "press=Delete,ok" needs no further answer, because confirming ends the dialog itself.
  struct Case {
    const char* answers;
    int result;
    BOOL deleteQuestion;
    size_t answerCount;
  };
  // The dialog's "Delete" deletes the question (its answer list's is "&Delete").
  const Case cases[] = {
      {"press=Add,cancel", platform::kIdCancel, 0, 5},
      {"press=Add,ok", platform::kIdOk, 0, 6},
      {"press=Delete,cancel,cancel", platform::kIdCancel, 0, 5},
      {"press=Delete,ok", platform::kIdCancel, 1, 5},
  };
  // No EditorFixture is used here, so the test loads and unloads the settings itself.
  LoadAppSettings();
  for (const Case& c : cases) {
    CMCQuestionData record = ChoiceQuestion("MC", kFiveAnswers);
    const std::vector<std::string> before = Texts(record);
    ::setenv("CORVANE_AUTO_ANSWER", c.answers, 1);
    // Follows each change of the variable, so that one case's script does not run on into the
    // next.
    platform::autoanswer::Reset();
    // 7 is neither outcome, so the check below passes only if the call sets the flag, on Cancel as
    // well as on OK.
    BOOL deleteQuestion = 7;
    EXPECT_EQ(EditChoiceQuestion(record, 1, nullptr, &deleteQuestion), c.result) << c.answers;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    EXPECT_EQ(deleteQuestion, c.deleteQuestion) << c.answers;
    const std::vector<std::string> after = Texts(record);
    ASSERT_EQ(after.size(), c.answerCount) << c.answers;
    // Compares just the first five texts. The check of the size above guarantees that the second
    // range is at least that long, as std::equal requires here.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << c.answers;
    if (c.answerCount == 6) {
      EXPECT_EQ(after[5], "[New]") << c.answers;
    }
    EXPECT_EQ(record.m_answers[2].m_nPoints, -5) << c.answers;
  }
  UnloadAppSettings();
}

TEST(MCQuestionDlg, ConfirmedDeleteOfTheQuestionEndsAsCancelWithTheFlag) {
  EditorFixture f("MC", kFiveAnswers);
  // A refused confirmation leaves the dialog open and the flag at 0, so the same button can be
  // pressed again.
  f.confirms.button = platform::kIdCancel;
  f.dlg.Item<QAbstractButton>(res::IDC_MCQ_DELETE_QUESTION)->click();
  EXPECT_EQ(f.dlg.m_bDeleteQuestion, 0);
  f.confirms.button = platform::kIdOk;
  f.dlg.Item<QAbstractButton>(res::IDC_MCQ_DELETE_QUESTION)->click();
  ASSERT_EQ(f.confirms.asked.size(), 2u);
  EXPECT_EQ(f.confirms.asked[1].text, "Confirm Deletion of Question.");
  EXPECT_EQ(f.confirms.asked[1].key, "DeleteMCQuestion");
  EXPECT_EQ(f.confirms.asked[1].type & platform::kMbIconMask, platform::kMbIconExclamation);
  EXPECT_EQ(f.dlg.m_bDeleteQuestion, 1);
  // Ending as Cancel keeps the caller from copying the record back; the flag alone tells a
  // deletion from an ordinary Cancel.
  EXPECT_EQ(f.dlg.result(), platform::kIdCancel);
}

TEST(MCQuestionDlg, HelpOpensTheContentsAndTheDeveloperButtonsNeedAChunk) {
  std::vector<HelpRequest> asked;
  SetHelpHandler([&asked](const HelpRequest& r) { asked.push_back(r); });
  EditorFixture f("MC", kFiveAnswers);
  f.dlg.Item<QAbstractButton>(res::IDC_MCQ_HELP)->click();
  // The handler refers to the local vector, so it is removed as soon as the click is done.
  SetHelpHandler(nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].command, HelpCommand::Finder);

  // Without a chunk the button does nothing; once m_pChunk is set, the same call yields one dump.
  f.dlg.OnDumpChunk();
  EXPECT_TRUE(f.boxes.dumps.empty());
  CDataChunk chunk;
  chunk.SetName("MC");
  chunk.SetInt(DC_DB_MC_COLUMNS, 2);
  f.dlg.m_pChunk = &chunk;
  f.dlg.OnDumpChunk();
  EXPECT_EQ(f.boxes.dumps.size(), 1u);
  // The list's title is looked for in the error stream, so capturing must start before the call.
  testing::internal::CaptureStderr();
  f.dlg.OnListChunk();
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("dialog: Chunk List"), std::string::npos) << shown;
}

// The editor as an author sees it, on its scoring tab; with CORVANE_DEMO_DIR set the picture is
// kept there.
TEST(MCQuestionDlg, DemoTheEditorOnItsScoringTab) {
  // Declared before the editor, so the skin is loaded when the dialog is built and outlives it.
  dialog_testing::SkinLoaded skin(true);
  EditorFixture f("MC", kFiveAnswers, 1);
  f.dlg.show();
  // Showing the dialog leaves layout and paint events pending; they run before positions and texts
  // are measured.
  QApplication::processEvents();
  EXPECT_TRUE(dialog_testing::ClippedTexts(&f.dlg).empty()) << ::testing::PrintToString(dialog_testing::ClippedTexts(&f.dlg));
  EXPECT_TRUE(dialog_testing::ControlsOutside(&f.dlg).empty())
      << ::testing::PrintToString(dialog_testing::ControlsOutside(&f.dlg));
  EXPECT_TRUE(f.dlg.ScoringPage()->isVisible());
  EXPECT_FALSE(f.dlg.FeedbackPage()->isVisible());
  // The page's position is relative to the tab control, so the control's own position is added to
  // get dialog coordinates.
  const QRect page = f.dlg.ScoringPage()->geometry().translated(f.dlg.Tabs()->pos());
  EXPECT_TRUE(f.dlg.rect().contains(page)) << "the scoring page lies inside the dialog";
  const QImage shot = f.dlg.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(demo) + "/mc-question-editor.png")));
  }
  f.dlg.hide();
}

}  // namespace
}  // namespace questions
