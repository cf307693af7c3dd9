/*
 * Edits the pairs of a matching question in a working copy, m_data, shown in a list and on tabbed
 * pages. The scoring page holds a copy of one right-hand answer, the one at m_nCurrentPair;
 * StorePages writes that copy back and LoadPair brings in another. Handlers that switch or shift
 * pairs store first and load afterwards, because m_nCurrentPair is an index and the pairs move
 * under it. The list's selection is separate from that index and may stand on another row.
 * OnInitDialog fills the list before it builds the pages, and OnOK gathers the pages into m_data
 * before closing.
 */
#include "questions/qt/MatchQuestionDlg.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTabCtrl.h"
#include "questions/QuestionEditorRules.h"
#include "questions/QuestionEditorRules.h"
#include "questions/qt/EditorControls.h"
#include "questions/qt/QuestionEditorPages.h"
#include "resources/QuestionEditorIds.h"

namespace questions {

namespace {
constexpr uint32_t kMsgMatchEditor = 712300;
}  // namespace

// ---- Pair dialog ----

CPairEditDlg::CPairEditDlg(QWidget* parent) : CTemplateDialog(static_cast<uint32_t>(res::IDD_PAIR_EDIT), parent) {}

bool CPairEditDlg::DoDataExchange(bool saveAndValidate) {
  // The members fill the controls when the dialog opens and are read back on OK; Cancel leaves
  // them as they were.
  ExchangeDlgItemText(res::IDC_PAIR_QUESTION, m_strQuestion, saveAndValidate);
  ExchangeDlgItemText(res::IDC_PAIR_ANSWER, m_strAnswer, saveAndValidate);
  return true;
}

// ---- Editor ----

CMatchQuestionDlg::CMatchQuestionDlg(QWidget* parent)
    : CAppDialog(static_cast<uint32_t>(res::IDD_MATCH_QUESTION_EDITOR), parent) {}

CMatchQuestionDlg::~CMatchQuestionDlg() = default;

// The stored count is held to 0..kMaxPairs, so a record that claims -1 pairs reads as 0 and no
// loop runs past the pair slots.
int32_t CMatchQuestionDlg::PairCount() const { return std::clamp(m_data.m_nPairCount, 0, CMatchQuestionData::kMaxPairs); }

// Gives -1 both without a list and without a selection, so callers need a single test before they
// index a pair.
int CMatchQuestionDlg::SelectedRow() const {
  if (!m_pList) return -1;
  const QList<QTableWidgetItem*> items = m_pList->selectedItems();
  return items.isEmpty() ? -1 : items.front()->row();
}

void CMatchQuestionDlg::EnableButton(int id, bool enable) {
  if (QWidget* button = GetDlgItem(id)) button->setEnabled(enable);
}

BOOL CMatchQuestionDlg::OnInitDialog() {
  m_pList = PutInStandIn(*this, res::IDC_MATCH_LIST, new CAppListCtrl, "SYSLISTVIEW32");
  m_pTab = PutTabControl(*this, res::IDC_MATCH_TAB);
  CAppDialog::OnInitDialog();
  if (!m_pList || !m_pTab) return 1;
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->SetColumns("Question\tAnswer\tPoints", '\t');
  // Each column starts at five twelfths of the view, 250 of 600 pixels; AutoSizeColumns takes over
  // once the rows are in.
  const int width = m_pList->viewport()->width() * 5 / 12;
  for (int c = 0; c < 3; ++c) m_pList->setColumnWidth(c, width);
  QObject::connect(m_pList, &QTableWidget::cellClicked, this, [this] { OnPairClick(); });
  QObject::connect(m_pList, &QTableWidget::itemSelectionChanged, this, [this] { OnPairChanged(); });

  const int32_t count = PairCount();
  if (count == 0) {
    EnableButton(res::IDC_MATCH_EDIT, false);
    EnableButton(res::IDC_MATCH_DELETE_ITEM, false);
  }
  if (count >= m_nMaxPairs) EnableButton(res::IDC_MATCH_ADD, false);
  for (int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    const int row = m_pList->InsertItemText(i, m_data.m_left[at].GetText().c_str());
    m_pList->SetSubItemText(row, 1, m_data.m_right[at].GetText());
    m_pList->SetSubItemText(row, 2, std::to_string(m_data.m_right[at].m_nPoints));
  }
  // This already fires OnPairChanged while the pages do not exist yet, so that handler must not
  // touch them.
  if (count > 0) m_pList->selectRow(0);
  m_pList->AutoSizeColumns();
  m_nCurrentPair = 0;
  BuildPages();
  ShowFirstQuestionPage(*m_pTab, *m_pScoringPage);
  return 1;
}

void CMatchQuestionDlg::BuildPages() {
  // Read even when the record has no pairs: slot 0 exists whatever the count says.
  const CQuestionAnswer& first = m_data.m_right[0];

  m_pScoringPage = std::make_unique<CPageQuestScoring>();
  CPageQuestScoring& scoring = *m_pScoringPage;
  scoring.m_pDocument = m_pDocument;
  LoadScoringPage(scoring, m_data, this);
  // The page's Randomize box stands for the shuffle-left flag here; OnOK reads it back.
  scoring.m_bRandomize = m_data.m_nShuffleLeft;
  scoring.m_nQuestionType = kScoringKindMatching;
  scoring.m_bShowRetryOptions = 0;
  AddQuestionPage(*m_pTab, scoring, "&Scoring");
  ShowScoringAnswer(scoring, first, m_data);

  // The pair's actions are kept, but given no window and no tab.
  SharedPageChoices choices;
  choices.actionTabs = false;
  choices.allowHidden = 0;
  BuildSharedQuestionPages(m_shared, *m_pTab, m_pDocument, m_pOwnerView, first, m_data, choices);
}

void CMatchQuestionDlg::StorePages() {
  if (!m_pScoringPage) return;
  // The controls must be read first, or m_answer below would still hold the values from before the
  // user's typing.
  m_pScoringPage->UpdateData(1);
  const int32_t pair = std::clamp(m_nCurrentPair, 0, CMatchQuestionData::kMaxPairs - 1);
  m_data.m_right[static_cast<size_t>(pair)] = m_pScoringPage->m_answer;
  m_data.m_nRetryType = m_pScoringPage->m_nRetryFormula;
  m_data.m_nRetries = static_cast<int32_t>(m_pScoringPage->m_nRetries);
  m_data.m_strName = m_shared.report->m_strReportName;
}

// Shows a pair without saving the one shown before; callers run StorePages first, while
// m_nCurrentPair still names the old pair.
void CMatchQuestionDlg::LoadPair(int32_t pair) {
  m_nCurrentPair = std::clamp(pair, 0, CMatchQuestionData::kMaxPairs - 1);
  const CQuestionAnswer& right = m_data.m_right[static_cast<size_t>(m_nCurrentPair)];
  m_pScoringPage->m_answer = right;
  m_shared.feedback->m_feedbackAction = right.m_feedbackAction1;
  m_shared.feedback->m_secondFeedbackAction = right.m_feedbackAction2;
  m_shared.jump->m_jumpAction = right.m_jumpAction;
  // Puts the new answer into the controls. Without it the next StorePages would read the old
  // pair's values and write them into this pair.
  m_pScoringPage->ExchangeData(0);
}

void CMatchQuestionDlg::OnPairClick() {
  if (!m_pScoringPage) return;
  StorePages();
  const int row = SelectedRow();
  if (row < 0) return;
  LoadPair(row);
  // Only the clicked row's points are refreshed, from the record that StorePages has just updated.
  m_pList->SetSubItemText(row, 2, std::to_string(m_data.m_right[static_cast<size_t>(m_nCurrentPair)].m_nPoints));
}

// Moving the selection does not load the pages; a click or an edit does. Until then they stay on
// m_nCurrentPair.
void CMatchQuestionDlg::OnPairChanged() {
  if (PairCount() < m_nMaxPairs) EnableButton(res::IDC_MATCH_ADD, true);
}

// The texts passed in prefill the dialog. On false the callers drop both strings, so a hook may
// have changed them.
bool CMatchQuestionDlg::AskPair(std::string& left, std::string& right) {
  if (m_askPair) return m_askPair(left, right);
  CPairEditDlg pair(this);
  pair.m_strQuestion = left;
  pair.m_strAnswer = right;
  if (pair.DoModal() != platform::kIdOk) return false;
  left = pair.m_strQuestion;
  right = pair.m_strAnswer;
  return true;
}

void CMatchQuestionDlg::OnAddPair() {
  const int32_t count = PairCount();
  // The limit is tested again although the button is disabled there, since this method is public
  // and can be called directly.
  if (count >= m_nMaxPairs || !m_pList) return;
  std::string left, right;
  if (!AskPair(left, right)) return;
  // The new pair goes below the selected row: with four pairs and row 2 selected the position is
  // 3.
  const int32_t position = MatchInsertPosition(count, SelectedRow());
  if (count == 0) {
    EnableButton(res::IDC_MATCH_DELETE_ITEM, true);
    EnableButton(res::IDC_MATCH_EDIT, true);
  }
  // The scoring page's pair is stored before the pairs move and follows its pair afterwards, so
  // that the next store does not write it over the pair that took its place.
  StorePages();
  if (!MatchInsertPair(m_data, position, left, right, m_nMaxPairs)) return;
  // Pairs from the position on have moved down by one. With pair 2 shown and an insert at 1, the
  // page moves on to 3; an insert at 3 leaves it at 2.
  LoadPair(m_nCurrentPair >= position ? m_nCurrentPair + 1 : m_nCurrentPair);
  const int row = m_pList->InsertItemText(position, left.c_str());
  m_pList->SetSubItemText(row, 1, right);
  // The new pair keeps the scoring of the item that was in its slot; the row shows those points.
  m_pList->SetSubItemText(row, 2, std::to_string(m_data.m_right[static_cast<size_t>(position)].m_nPoints));
  if (PairCount() >= m_nMaxPairs) EnableButton(res::IDC_MATCH_ADD, false);
  if (position == 0) m_pList->selectRow(0);
  m_pList->viewport()->update();
}

void CMatchQuestionDlg::OnEditPair() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The pages follow the pair being edited, so that its texts land in the pair they belong to.
  if (row != m_nCurrentPair) {
    StorePages();
    LoadPair(row);
  }
  m_nCurrentPair = row;
  const auto at = static_cast<size_t>(row);
  std::string left = m_data.m_left[at].GetText(), right = m_data.m_right[at].GetText();
  if (!AskPair(left, right)) return;
  m_data.m_left[at].SetText(left);
  m_data.m_right[at].SetText(right);
  // The page holds its own copy of the right text, and StorePages writes that whole copy back;
  // left unchanged, it would bring the old text back. The left text is not on the page.
  m_pScoringPage->m_answer.SetText(right);
  m_pList->SetSubItemText(row, 0, left);
  m_pList->SetSubItemText(row, 1, right);
}

void CMatchQuestionDlg::OnDeletePair() {
  const int row = SelectedRow();
  if (row < 0 || !m_pList) return;
  if (AppMessageBox(kMsgMatchEditor + 1, "Do you really want to delete the selected item?", platform::kMbYesNo) !=
      platform::kIdYes)
    return;
  m_pList->setUpdatesEnabled(false);
  // Stored before the record closes the gap, so that the page's values land in their own pair's
  // slot and not in the one that moves up into it.
  StorePages();
  m_pList->removeRow(row);
  if (!MatchDeletePair(m_data, row)) {
    m_pList->setUpdatesEnabled(true);
    return;
  }
  // As on Add: the pages keep following their own pair, or the one that took a deleted pair's place.
  LoadPair(m_nCurrentPair > row ? m_nCurrentPair - 1 : std::min(m_nCurrentPair, std::max(PairCount() - 1, 0)));
  const int32_t count = PairCount();
  if (count == 0) {
    EnableButton(res::IDC_MATCH_DELETE_ITEM, false);
    EnableButton(res::IDC_MATCH_EDIT, false);
  }
  if (count < m_nMaxPairs) EnableButton(res::IDC_MATCH_ADD, true);
  if (count > 0) m_pList->selectRow(0);
  m_pList->setUpdatesEnabled(true);
  m_pList->viewport()->update();
}

void CMatchQuestionDlg::OnDeleteQuestion() {
  if (AppConfirmBox(kMsgMatchEditor + 2, "Confirm Question Deletion.", platform::kMbOkCancel | platform::kMbIconQuestion,
                    "MatchQuestionDelete") != platform::kIdOk)
    return;
  // The dialog ends as a cancel, so this flag is what tells the caller that the question is to go.
  m_bDeleteQuestion = 1;
  EndDialog(platform::kIdCancel);
}

void CMatchQuestionDlg::OnCommand(int id, int code) {
  // The scoring page's change notice (1029) needs nothing here: OK and every click store it.
  if (code != kBnClicked) return;
  switch (id) {
    case res::IDC_MATCH_ADD: OnAddPair(); break;
    case res::IDC_MATCH_EDIT: OnEditPair(); break;
    case res::IDC_MATCH_DELETE_ITEM: OnDeletePair(); break;
    case res::IDC_MATCH_DELETE_QUESTION: OnDeleteQuestion(); break;
    default: break;
  }
}

void CMatchQuestionDlg::OnOK() {
  if (!m_pScoringPage) {
    EndDialog(platform::kIdOk);
    return;
  }
  m_pScoringPage->UpdateData(1);
  SaveSharedQuestionPages(m_shared);
  StorePages();
  StoreSharedQuestionPages(m_shared, m_data);
  // Set once more after the shared pages have written to m_data, so that the scoring page has the
  // last word on retries.
  m_data.m_nRetryType = m_pScoringPage->m_nRetryFormula;
  m_data.m_nRetries = static_cast<int32_t>(m_pScoringPage->m_nRetries);
  // StorePages leaves this flag out, so it reaches the record on OK only.
  m_data.m_nShuffleLeft = m_pScoringPage->m_bRandomize;
  EndDialog(platform::kIdOk);
}

}  // namespace questions
