/*
 * Edits the answers of a fill-in-the-blank question by keeping three places in step: the record in
 * m_data, the rows of the list, and the pages, which show one answer at a time, the one
 * m_nCurrentAnswer names. A change of row stores the pages into the old answer before loading the
 * new one, so code that moves answers must store first and correct the index before anything
 * stores again. On OK the pages are stored and then the list's texts and points are written over
 * the record.
 */
#include "questions/qt/FibQuestionDlg.h"

#include <QHeaderView>
#include <algorithm>
#include <cstdlib>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppTabCtrl.h"
#include "questions/QuestionEditorRules.h"
#include "questions/qt/EditorControls.h"
#include "questions/qt/LabelEditList.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"

namespace questions {

namespace {

// Base of the message numbers: the boxes below use offsets 1 to 8, that is 712201 to 712208.
constexpr uint32_t kMsgFibEditor = 712200;
constexpr size_t kFibAnswerTextMax = 256;

}  // namespace

CFibQuestionDlg::CFibQuestionDlg(QWidget* parent) : CAppDialog(static_cast<uint32_t>(res::IDD_FIB_QUESTION_EDITOR), parent) {
  MapCommand(res::IDC_QUEST_MODIFIED, [this] { OnModified(); });
}

CFibQuestionDlg::~CFibQuestionDlg() = default;

CQuestionAnswer& CFibQuestionDlg::CurrentAnswer() {
  const int32_t i = std::clamp(m_nCurrentAnswer, 0, CFibQuestionData::kMaxAnswers - 1);
  return m_data.m_answers[static_cast<size_t>(i)];
}

BOOL CFibQuestionDlg::OnInitDialog() {
  m_pList = PutInStandIn(*this, res::IDC_FIB_LIST, new CLabelEditList, "SYSLISTVIEW32");
  m_pTab = PutTabControl(*this, res::IDC_FIB_TAB);
  CAppDialog::OnInitDialog();
  m_nCurrentAnswer = 0;
  // Without both controls no pages are built, a state that StorePages, OnAnswerClick and OnOK
  // recognise by the null scoring page.
  if (!m_pList || !m_pTab) return 1;
  m_pList->SetColumns("Possible Answer\tPoints\tType", '\t');
  m_pList->setColumnWidth(0, 125);
  m_pList->setColumnWidth(1, 100);
  m_pList->setColumnWidth(2, 150);
  m_pList->SetEditHandlers([this](int row) { return OnBeginLabelEdit(row); },
                           [this](int row, const std::optional<std::string>& text) { OnEndLabelEdit(row, text); });
  QObject::connect(m_pList, &QTableWidget::cellClicked, this, [this] { OnAnswerClick(); });
  // The pages come before the rows, because FillAnswerList ends in OnAnswerClick, which returns at
  // once while there is no scoring page. They start on answer 0, as m_nCurrentAnswer does, so the
  // first store writes answer 0 back to itself.
  BuildPages();
  FillAnswerList();
  ShowFirstQuestionPage(*m_pTab, *m_pScoringPage);
  return 1;
}

void CFibQuestionDlg::BuildPages() {
  const CQuestionAnswer& first = m_data.m_answers[0];

  m_pScoringPage = std::make_unique<CPageQuestScoring>();
  CPageQuestScoring& scoring = *m_pScoringPage;
  scoring.m_pDocument = m_pDocument;
  LoadScoringPage(scoring, m_data, this);
  AddQuestionPage(*m_pTab, scoring, "&Scoring");
  ShowScoringAnswer(scoring, first, m_data);

  SharedPageChoices choices;
  choices.allowPassword = 1;
  choices.password = m_data.m_nMasked;
  choices.answerParsing = m_data.m_nMatchMode;
  BuildSharedQuestionPages(m_shared, *m_pTab, m_pDocument, m_pOwnerView, first, m_data, choices);
}

void CFibQuestionDlg::FillAnswerList() {
  m_nAnswerCount = 0;
  m_pList->setRowCount(0);
  for (int32_t i = 0; i < CFibQuestionData::kMaxAnswers; ++i) {
    // The first empty text ends the list, so the answers in use have to lie together from slot 0;
    // one behind a gap would get no row.
    if (m_data.m_answers[static_cast<size_t>(i)].GetText().empty()) break;
    AddAnswerRow(i);
  }
  m_pList->AutoSizeColumns();
  // Each added row was selected in turn, so this makes the last one current: with three answers,
  // row 2.
  OnAnswerClick();
}

void CFibQuestionDlg::AddAnswerRow(int32_t i) {
  const CQuestionAnswer& answer = m_data.m_answers[static_cast<size_t>(i)];
  const int row = m_pList->InsertItemText(i, answer.GetText().c_str());
  if (row < 0) return;
  m_pList->SetSubItemText(row, 1, std::to_string(answer.m_nPoints));
  // The type shown follows from the row number; the type stored in the answer is not looked at.
  m_pList->SetSubItemText(row, 2, FibAnswerTypeLabel(i));
  m_pList->SelectRow(row);
  ++m_nAnswerCount;
}

// The scoring page's copy replaces the whole answer, text included; the feedback and jump actions
// are then taken from their own pages, where they are edited. The merged answer goes back to the
// scoring page so that both agree, and its points go to the list, from which OnOK reads them.
void CFibQuestionDlg::StorePages() {
  if (!m_pScoringPage) return;
  CPageQuestScoring& scoring = *m_pScoringPage;
  scoring.UpdateData(1);
  CQuestionAnswer& current = CurrentAnswer();
  current = scoring.m_answer;
  m_data.m_nRetryType = scoring.m_nRetryFormula;
  m_data.m_nRetries = static_cast<int32_t>(scoring.m_nRetries);
  current.m_feedbackAction1 = m_shared.feedback->m_feedbackAction;
  current.m_feedbackAction2 = m_shared.feedback->m_secondFeedbackAction;
  current.m_jumpAction = m_shared.jump->m_jumpAction;
  m_data.m_strName = m_shared.report->m_strReportName;
  scoring.m_answer = current;
  scoring.UpdateData(0);
  m_pList->SetSubItemText(m_nCurrentAnswer, 1, std::to_string(current.m_nPoints));
}

void CFibQuestionDlg::LoadCurrentAnswer() {
  const CQuestionAnswer& current = CurrentAnswer();
  m_pScoringPage->m_answer = current;
  m_shared.feedback->m_feedbackAction = current.m_feedbackAction1;
  m_shared.feedback->m_secondFeedbackAction = current.m_feedbackAction2;
  m_shared.jump->m_jumpAction = current.m_jumpAction;
  m_pScoringPage->ExchangeData(0);
  m_shared.feedback->ExchangeData(0);
  m_shared.jump->ExchangeData(0);
}

void CFibQuestionDlg::OnAnswerClick() {
  if (!m_pList || !m_pScoringPage) return;
  // Stored before the index changes, otherwise the old answer's values would land in the newly
  // clicked one. With no row selected the old answer stays current.
  StorePages();
  const int row = m_pList->SelectedRow();
  if (row < 0 || row >= CFibQuestionData::kMaxAnswers) return;
  m_nCurrentAnswer = row;
  LoadCurrentAnswer();
  m_pList->SetSubItemText(row, 1, std::to_string(CurrentAnswer().m_nPoints));
}

bool CFibQuestionDlg::OnBeginLabelEdit(int row) {
  if (row == 0) {
    AppMessageBox(kMsgFibEditor + 1, "Can't edit text of 'Default Incorrect Answer'.", platform::kMbIconStop);
    return false;
  }
  m_strEditText = m_pList->GetItemText(row, 0);
  return true;
}

void CFibQuestionDlg::OnEndLabelEdit(int row, const std::optional<std::string>& text) {
  if (!text) {
    OnAnswerClick();
    return;
  }
  if (text->empty()) {
    AppMessageBox(kMsgFibEditor + 2, "Empty strings are not allowed.", platform::kMbIconStop);
    // Puts back the text that OnBeginLabelEdit saved; the record has not been touched yet.
    m_pList->SetSubItemText(row, 0, m_strEditText);
    return;
  }
  if (row <= 0 || row >= CFibQuestionData::kMaxAnswers) return;
  m_pList->SetSubItemText(row, 0, *text);
  m_data.m_answers[static_cast<size_t>(row)].SetText(*text);
  // The pages hold their own copy of the current answer, which the click below stores back:
  // it must carry the new text too, or the edit would be undone in the record.
  if (row == m_nCurrentAnswer) m_pScoringPage->m_answer.SetText(*text);
  OnAnswerClick();
}

void CFibQuestionDlg::OnEdit() {
  m_pList->setFocus();
  const int row = m_pList->SelectedRow();
  if (row < 0) {
    AppMessageBox(kMsgFibEditor + 3, "Nothing selected.", platform::kMbIconExclamation);
    return;
  }
  m_pList->EditLabel(row);
}

void CFibQuestionDlg::OnAdd() {
  const int32_t added = FibAddAnswer(m_data, m_nAnswerCount);
  if (added < 0) {
    AppMessageBox(kMsgFibEditor + 4, "No More Answers Available", platform::kMbIconStop);
    return;
  }
  // This selects the new row but leaves m_nCurrentAnswer on the old answer. The pages move to the
  // new one when the edit ends in OnAnswerClick, after a new text or a cancel.
  AddAnswerRow(added);
  m_pList->setFocus();
  m_pList->EditLabel(added);
}

void CFibQuestionDlg::OnDeleteAnswer() {
  const int row = m_pList->SelectedRow();
  if (row < 0) return;
  if (row == 0) {
    AppMessageBox(kMsgFibEditor + 5, "Can't delete 'Default Incorrect Answer'.", platform::kMbIconStop);
    return;
  }
  if (AppConfirmBox(kMsgFibEditor + 6, "Confirm Deletion of Answer.", platform::kMbOkCancel | platform::kMbIconQuestion,
                    "FibItemDelete") != platform::kIdOk)
    return;
  // The pages' answer is stored before the answers move and follows its answer afterwards, so
  // that the rebuild below stores it where it now is instead of over its neighbour.
  StorePages();
  if (!FibDeleteAnswer(m_data, row)) return;
  // Answers behind the deleted one move down a slot: with answer 3 current, deleting 1 makes it 2.
  // If the current answer itself goes, the index stays and names whatever follows, which is loaded
  // next.
  if (m_nCurrentAnswer > row) --m_nCurrentAnswer;
  LoadCurrentAnswer();
  FillAnswerList();
}

void CFibQuestionDlg::OnDeleteQuestion() {
  if (AppConfirmBox(kMsgFibEditor + 7, "Confirm Question Deletion.", platform::kMbOkCancel | platform::kMbIconQuestion,
                    "FibQuestionDelete") != platform::kIdOk)
    return;
  // The dialog closes as a cancel, so this flag is what tells the caller a deletion from a plain
  // cancel.
  m_bDeleteQuestion = 1;
  EndDialog(platform::kIdCancel);
}

void CFibQuestionDlg::OnModified() {
  StorePages();
  AppMessageBox(kMsgFibEditor + 8, "Score Tab Modified.", platform::kMbOk);
}

void CFibQuestionDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_FIB_ADD: OnAdd(); break;
    case res::IDC_FIB_EDIT: OnEdit(); break;
    case res::IDC_FIB_DELETE_ITEM: OnDeleteAnswer(); break;
    case res::IDC_FIB_DELETE_QUESTION: OnDeleteQuestion(); break;
    default: break;
  }
}

void CFibQuestionDlg::OnOK() {
  if (!m_pScoringPage) {
    EndDialog(platform::kIdOk);
    return;
  }
  // A refused page value has shown its message; OK still closes with what was saved.
  m_pScoringPage->UpdateData(1);
  SaveSharedQuestionPages(m_shared);
  StorePages();
  StoreSharedQuestionPages(m_shared, m_data);
  m_data.m_nMasked = m_shared.window->m_bPassword;
  m_data.m_nMatchMode = m_shared.window->m_nAnswerParsing;
  m_data.m_nRetryType = m_pScoringPage->m_nRetryFormula;
  m_data.m_nRetries = static_cast<int32_t>(m_pScoringPage->m_nRetries);
  // Comes after StorePages, so the list has the last word on texts and points. Texts are cut to
  // 256 chars, and strtol turns points that don't start with a number into 0.
  for (int32_t i = 0; i < m_nAnswerCount && i < CFibQuestionData::kMaxAnswers; ++i) {
    std::string text = m_pList->GetItemText(i, 0);
    if (text.size() > kFibAnswerTextMax) text.resize(kFibAnswerTextMax);
    CQuestionAnswer& answer = m_data.m_answers[static_cast<size_t>(i)];
    answer.SetText(text);
    answer.m_nPoints = static_cast<int32_t>(std::strtol(m_pList->GetItemText(i, 1).c_str(), nullptr, 10));
  }
  EndDialog(platform::kIdOk);
}

}  // namespace questions
