/*
 * Edits a choice question on a private copy, m_data, which EditChoiceQuestion() writes back only
 * when the dialog ends with OK. The tab pages show one answer at a time, the one at
 * m_nCurrentAnswer, while the list shows a row for each answer in use, row i being answer i.
 * StorePages() moves the pages' values into the current answer and LoadAnswerIntoPages() moves
 * them out again, so each change of the current answer or of the answers' order has to store
 * first, then change the index, then load. m_bFilling keeps OnAnswerClick() from doing this while
 * rows are being built.
 */
#include "questions/qt/MCQuestionDlg.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QHeaderView>
#include <algorithm>
#include <charconv>

#include "foundation/AppMessageBox.h"
#include "foundation/TraceChannel.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/WindowUtil.h"
#include "platform/qt/ChildWindows.h"
#include "questions/QuestionEditorRules.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"
#include "storage/DataChunk.h"

namespace {

constexpr uint32_t kMsgChoiceEditor = 133000;
constexpr size_t kAnswerTextMax = 256;
constexpr int kColumnWidths[3] = {125, 100, 50};

// Reads leading digits with an optional minus sign and ignores what follows: "12x" gives 12 and
// "-3" gives -3. Text that does not start with a number, or a number too large for 32 bits, gives
// 0, since from_chars then leaves the value untouched.
int32_t DecimalOf(const std::string& text) {
  int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

// The scoring page is given this command and this window to notify, so a change made there arrives
// in OnModified().
CMCQuestionDlg::CMCQuestionDlg(QWidget* parent) : CAppDialog(res::IDD_MC_QUESTION, parent) {
  MapCommand(res::IDC_QUEST_MODIFIED, [this] { OnModified(); });
}

CMCQuestionDlg::~CMCQuestionDlg() = default;

QComboBox* CMCQuestionDlg::Columns() const { return Item<QComboBox>(res::IDC_MCQ_COLUMNS); }

BOOL CMCQuestionDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  m_pAnswers = new CAppListCtrl(this);
  ui::ReplaceControl(GetDlgItem(res::IDC_MCQ_ANSWERS), m_pAnswers);
  m_pAnswers->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pAnswers->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pAnswers->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  QObject::connect(m_pAnswers, &QTableWidget::cellClicked, this, [this] { OnAnswerClick(); });
  // The delegate has already written a committed text into the cell when it closes the editor, so
  // the new text can be read from the list. RevertModelCache means the edit was cancelled, which
  // is passed on as a null text.
  QObject::connect(m_pAnswers->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
                   [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                     const int row = m_pAnswers->currentRow();
                     const int column = m_pAnswers->currentColumn();
                     if (hint == QAbstractItemDelegate::RevertModelCache) {
                       OnEndLabelEdit(row, column, nullptr);
                     } else {
                       const std::string text = m_pAnswers->GetItemText(row, column);
                       OnEndLabelEdit(row, column, &text);
                     }
                   });

  // An index the caller gives outside the answers in use would address no answer.
  m_nCurrentAnswer = m_nSelectedAnswer >= 0 && m_nSelectedAnswer < m_data.UsedAnswers() ? m_nSelectedAnswer : 0;

  SetWindowText(ChoiceEditorCaption(m_data.m_nType));
  if (!ChoiceEditorCanAddAndDelete(m_data.m_nType))
    for (int id : {res::IDC_MCQ_ADD, res::IDC_MCQ_DELETE_ANSWER})
      if (QWidget* w = GetDlgItem(id)) w->hide();

  if (QComboBox* columns = Columns()) {
    // Each entry carries its number as data, which OnOK() reads back. The entries start at 1,
    // hence the index one lower: 4 columns select index 3.
    for (int n = 1; n <= CMCQuestionData::kMaxAnswers; ++n) columns->addItem(QString::number(n), n);
    columns->setCurrentIndex(m_data.m_nColumns - 1);
  }

  m_pAnswers->SetColumns("Button Text|Type|Points", '|');
  for (int c = 0; c < 3; ++c) m_pAnswers->setColumnWidth(c, kColumnWidths[c]);

  m_pTabs = new CAppTabCtrl(this);
  ui::ReplaceControl(GetDlgItem(res::IDC_MCQ_TABS), m_pTabs);
  // The pages must exist before the list is filled, because FillAnswerList() ends in
  // OnAnswerClick(), which stores and loads them.
  BuildPages();
  FillAnswerList();
  ShowFirstQuestionPage(*m_pTabs, *m_pScoringPage);
  return 1;
}

void CMCQuestionDlg::BuildPages() {
  const CQuestionAnswer& current = Answer(m_nCurrentAnswer);

  m_pScoringPage = std::make_unique<CPageQuestScoring>();
  CPageQuestScoring& scoring = *m_pScoringPage;
  scoring.m_pDocument = m_pDocument;
  scoring.m_nNotifyCommand = res::IDC_QUEST_MODIFIED;
  scoring.m_pNotifyWnd = this;
  scoring.m_nRetryFormula = m_data.m_nRetryType;
  // The page holds the retries unsigned; a negative count would turn into a huge one and is shown
  // as 0.
  scoring.m_nRetries = static_cast<uint32_t>(std::max(m_data.m_nRetries, 0));
  scoring.m_nQuestionType = m_data.m_nType;
  scoring.m_bRandomize = m_data.m_nRandomized;
  AddQuestionPage(*m_pTabs, scoring, "&Scoring");
  // The answer is handed over once the page has been added, and ExchangeData(0) then puts it into
  // the controls.
  scoring.m_answer = current;
  scoring.m_nRetryFormula = m_data.m_nRetryType;
  scoring.ExchangeData(0);

  SharedPageChoices choices;
  choices.reportCategory = true;
  choices.styleCaption = "&Style";
  BuildSharedQuestionPages(m_shared, *m_pTabs, m_pDocument, m_pOwnerView, current, m_data, choices);
}

int CMCQuestionDlg::SelectedRow() const {
  int position = GetSelectedCount(m_pAnswers);
  return position == 0 ? -1 : GetNextSelected(m_pAnswers, position);
}

// Rebuilds the rows from m_data, so edits still in the pages must be stored before this is called.
// AddAnswerRow() selects the current answer's row again, and the single OnAnswerClick() at the
// end, with the guard lifted, brings the pages in line with it.
void CMCQuestionDlg::FillAnswerList() {
  m_bFilling = true;
  m_pAnswers->setRowCount(0);
  for (int32_t i = 0; i < m_data.UsedAnswers(); ++i) AddAnswerRow(i);
  AutoSizeListColumns(m_pAnswers, 2);
  m_bFilling = false;
  OnAnswerClick();
}

void CMCQuestionDlg::AddAnswerRow(int32_t i) {
  const CQuestionAnswer& answer = Answer(i);
  const int row = m_pAnswers->InsertItemText(i, answer.GetText().c_str());
  if (row < 0) return;
  WriteRowScoring(row);
  if (i == m_nCurrentAnswer) m_pAnswers->selectRow(row);
  Trace("%u:%s", static_cast<unsigned>(i), answer.GetText().c_str());
}

// Writes the type and points cells from the stored answer and takes away their editable flag,
// which leaves the button text as the column a user can edit in place.
void CMCQuestionDlg::WriteRowScoring(int row) {
  if (row < 0 || row >= m_data.UsedAnswers()) return;
  m_pAnswers->SetSubItemText(row, 1, ChoiceAnswerTypeName(m_data, row));
  m_pAnswers->SetSubItemText(row, 2, std::to_string(Answer(row).m_nPoints));
  for (int column = 1; column < 3; ++column)
    if (QTableWidgetItem* cell = m_pAnswers->item(row, column)) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
}

void CMCQuestionDlg::StorePages() {
  if (!m_pScoringPage) return;
  CPageQuestScoring& scoring = *m_pScoringPage;
  // Only the scoring page's controls are read here; the other pages contribute their members as
  // they stand, which is why OnOK() saves those pages first.
  scoring.ExchangeData(1);
  CQuestionAnswer& current = Answer(m_nCurrentAnswer);
  // Replaces the whole answer, its actions included, with the scoring page's copy. The feedback
  // and jump actions therefore have to be copied in after this line, or the page's older ones
  // would win.
  current = scoring.m_answer;
  m_data.m_nRetryType = scoring.m_nRetryFormula;
  m_data.m_nRetries = static_cast<int32_t>(scoring.m_nRetries);
  m_data.m_nRandomized = scoring.m_bRandomize;
  current.m_feedbackAction1 = m_shared.feedback->m_feedbackAction;
  current.m_feedbackAction2 = m_shared.feedback->m_secondFeedbackAction;
  current.m_jumpAction = m_shared.jump->m_jumpAction;
  m_data.m_strName = m_shared.report->m_strReportName;
}

void CMCQuestionDlg::LoadAnswerIntoPages() {
  const CQuestionAnswer& answer = Answer(m_nCurrentAnswer);
  m_pScoringPage->m_answer = answer;
  m_pScoringPage->m_bRandomize = m_data.m_nRandomized;
  m_shared.feedback->m_feedbackAction = answer.m_feedbackAction1;
  m_shared.feedback->m_secondFeedbackAction = answer.m_feedbackAction2;
  m_shared.jump->m_jumpAction = answer.m_jumpAction;
  m_pScoringPage->ExchangeData(0);
  m_shared.feedback->ExchangeData(0);
  m_shared.jump->ExchangeData(0);
}

// The order matters: the store still goes to the old answer, and only then does the index move.
// Clicking row 2 while answer 0 is shown stores into answer 0, sets the index to 2 and loads
// answer 2; moving the index first would write answer 0 over answer 2. With no row selected the
// pages are stored and stay on the same answer.
void CMCQuestionDlg::OnAnswerClick() {
  if (m_bFilling) return;
  StorePages();
  const int row = SelectedRow();
  if (row < 0 || row >= m_data.UsedAnswers()) return;
  m_nCurrentAnswer = row;
  LoadAnswerIntoPages();
  WriteRowScoring(row);
}

// A null text leaves the cell alone, and the answer then takes back the text the cell still has.
// The scoring page's copy has to be refreshed too, because the OnAnswerClick() below stores that
// copy over the current answer and would otherwise undo the new name.
void CMCQuestionDlg::OnEndLabelEdit(int row, int column, const std::string* text) {
  if (text) m_pAnswers->SetSubItemText(row, column, *text);
  if (column == 0 && row >= 0 && row < m_data.UsedAnswers()) {
    Answer(row).SetText(m_pAnswers->GetItemText(row, 0));
    // Only the current answer lives in the pages; another row's text goes straight to its answer.
    if (row == m_nCurrentAnswer) m_pScoringPage->m_answer = Answer(row);
  }
  OnAnswerClick();
}

void CMCQuestionDlg::OnEdit() {
  m_pAnswers->setFocus();
  const int row = SelectedRow();
  if (row < 0) {
    AppMessageBox(kMsgChoiceEditor + 1, "Nothing selected.", platform::kMbOk | platform::kMbIconExclamation);
    return;
  }
  m_pAnswers->editItem(m_pAnswers->item(row, 0));
}

void CMCQuestionDlg::OnAdd() {
  if (m_data.UsedAnswers() >= CMCQuestionData::kMaxAnswers) {
    AppMessageBox(kMsgChoiceEditor + 2, "No More Answers Available", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  // The answer shown so far keeps its edits; the new one becomes the answer the pages show, so
  // that naming it cannot write it over the one before.
  StorePages();
  const int32_t added = AddChoiceAnswer(m_data);
  m_nCurrentAnswer = added;
  LoadAnswerIntoPages();
  // Adding the row also selects it; the guard holds off OnAnswerClick() until the row is complete,
  // and the pages already show the new answer.
  m_bFilling = true;
  AddAnswerRow(added);
  m_bFilling = false;
  m_pAnswers->setCurrentCell(added, 0);
  m_pAnswers->editItem(m_pAnswers->item(added, 0));
}

void CMCQuestionDlg::OnDeleteAnswer() {
  const int row = SelectedRow();
  if (row < 0) {
    AppMessageBox(kMsgChoiceEditor + 3, "No Answer Selected.", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  if (m_data.UsedAnswers() == 1) {
    AppMessageBox(kMsgChoiceEditor + 4, "Can't delete the last answer", platform::kMbOk | platform::kMbIconStop);
    return;
  }
  // Everything up to here returns without a change: no row selected, a single answer left, or the
  // question not confirmed.
  if (AppConfirmBox(kMsgChoiceEditor + 5, "Confirm Deletion of Answer.", platform::kMbOkCancel | platform::kMbIconQuestion,
                    "MCItemDelete") != platform::kIdOk)
    return;
  // The pages hold the current answer: it is stored before the answers move, and the pages then
  // follow it (or take the answer that moved into the deleted one's place), so that rebuilding
  // the list stores nothing over an answer that moved.
  StorePages();
  if (!DeleteChoiceAnswer(m_data, row)) return;
  // An answer behind the deleted one moves down by one: with answer 2 shown and row 0 deleted, the
  // index becomes 1. If the shown answer is itself deleted the index stays and meets its
  // successor, except at the end, where it is limited to the new last answer: deleting the shown
  // row 2 of three gives 1.
  if (m_nCurrentAnswer > row) --m_nCurrentAnswer;
  m_nCurrentAnswer = std::min(m_nCurrentAnswer, m_data.UsedAnswers() - 1);
  LoadAnswerIntoPages();
  FillAnswerList();
}

void CMCQuestionDlg::OnDeleteQuestion() {
  if (AppConfirmBox(kMsgChoiceEditor + 6, "Confirm Deletion of Question.",
                    platform::kMbOkCancel | platform::kMbIconExclamation, "DeleteMCQuestion") != platform::kIdOk)
    return;
  // Ends as a cancel, so EditChoiceQuestion() leaves the record alone and the caller learns of the
  // deletion from the flag.
  m_bDeleteQuestion = 1;
  EndDialog(platform::kIdCancel);
}

// Stores before rebuilding, so that the new rows show the change that was just announced.
void CMCQuestionDlg::OnModified() {
  StorePages();
  FillAnswerList();
}

void CMCQuestionDlg::OnHelp() { WinHelp({HelpCommand::Finder, 0}); }

void CMCQuestionDlg::OnDumpChunk() {
  if (m_pChunk) m_pChunk->ShowHexDump();
}

void CMCQuestionDlg::OnListChunk() {
  if (m_pChunk) m_pChunk->ShowChunkList();
}

void CMCQuestionDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_MCQ_EDIT: OnEdit(); break;
    case res::IDC_MCQ_ADD: OnAdd(); break;
    case res::IDC_MCQ_DELETE_ANSWER: OnDeleteAnswer(); break;
    case res::IDC_MCQ_DELETE_QUESTION: OnDeleteQuestion(); break;
    case res::IDC_MCQ_HELP: OnHelp(); break;
    case res::IDC_MCQ_DUMP_CHUNK: OnDumpChunk(); break;
    case res::IDC_MCQ_LIST_CHUNK: OnListChunk(); break;
    default: break;
  }
}

void CMCQuestionDlg::OnOK() {
  // A page that refuses a value has said so; what it took is stored and the dialog closes.
  m_pScoringPage->ExchangeData(1);
  // Brings the shared pages' controls into their members, from which StorePages() then copies the
  // current answer's actions and the name.
  SaveSharedQuestionPages(m_shared);
  StorePages();
  // The points are taken from the list below: its row must show what was just stored, also when
  // the points field still has the focus (Enter) and its change notice has not come yet.
  WriteRowScoring(m_nCurrentAnswer);

  // An empty selection has index -1 and keeps the stored column count. Either way the count is
  // then fitted to the number of answers in use.
  if (QComboBox* columns = Columns(); columns && columns->currentIndex() >= 0)
    m_data.m_nColumns = columns->currentData().toInt();
  m_data.m_nColumns = ClampChoiceColumns(m_data.m_nColumns, m_data.UsedAnswers());

  const CPageQuestScoring& scoring = *m_pScoringPage;
  m_data.m_nRetryType = scoring.m_nRetryFormula;
  m_data.m_nRetries = static_cast<int32_t>(scoring.m_nRetries);
  m_data.m_nRandomized = scoring.m_bRandomize;
  StoreSharedQuestionPages(m_shared, m_data);

  // The list has the last word on texts and points. The smaller of the two counts keeps the loop
  // within both the rows and the answers.
  const int rows = std::min(m_pAnswers->rowCount(), m_data.UsedAnswers());
  for (int i = 0; i < rows; ++i) {
    std::string text = m_pAnswers->GetItemText(i, 0);
    // Cuts by bytes: of a 300-byte text the first 256 are kept.
    if (text.size() > kAnswerTextMax) text.resize(kAnswerTextMax);
    Answer(i).SetText(text);
    Answer(i).m_nPoints = DecimalOf(m_pAnswers->GetItemText(i, 2));
  }
  EndDialog(platform::kIdOk);
}

// The dialog gets a copy of the record, so anything but OK leaves the caller's untouched. The
// delete flag is handed out whatever the result, since a confirmed deletion comes back as a
// cancel; a null pointer means the caller does not want it.
int EditChoiceQuestion(CMCQuestionData& record, int32_t selected, QWidget* parent, BOOL* deleteQuestion) {
  CMCQuestionDlg dlg(parent);
  dlg.m_data = record;
  dlg.m_nSelectedAnswer = selected;
  const int result = dlg.DoModal();
  if (result == platform::kIdOk) record = dlg.m_data;
  if (deleteQuestion) *deleteQuestion = dlg.m_bDeleteQuestion;
  return result;
}
