/*
 * Fills the lists of two choosers and turns the chosen row back into a value for the caller. Every
 * row carries a number as item data, an entry id in the wizard page and a question slot in the
 * dialog, so the result does not depend on the row's position or text. Both fill their list in
 * OnInitDialog and read the selection only when the user confirms; the caller sets the members
 * before that and reads them afterwards.
 */
#include "questions/qt/QuestionSelection.h"

#include <QListWidget>
#include <array>

#include "foundation/qt/AppHelp.h"
#include "foundation/qt/TemplateControls.h"
#include "platform/qt/Convert.h"
#include "questions/QuestionEditorRules.h"
#include "resources/QuestionEditorIds.h"
#include "storage/Page.h"

namespace questions {

namespace {

constexpr int kQuestionSelectTabStop = 50;  // dialog units: the kind, then the name
constexpr int kItemData = Qt::UserRole;

// The index in the array is the slot number on the page; the rows carry it, and OnOK finds the key
// by it.
std::array<CQuestionBase*, CPage::kMaxQuestions> QuestionSlotsOf(const CPage& page) {
  std::array<CQuestionBase*, CPage::kMaxQuestions> slots{};
  for (int32_t i = 0; i < CPage::kMaxQuestions; ++i) slots[static_cast<size_t>(i)] = page.GetQuestion(i);
  return slots;
}

}  // namespace

// ---- Generic list page ----

CPageGenericList::CPageGenericList() : CAppPropertyPage(static_cast<uint32_t>(res::IDD_GENERIC_LIST)) {}

QListWidget* CPageGenericList::List() const { return Item<QListWidget>(res::IDC_GENERIC_LIST); }

BOOL CPageGenericList::OnInitDialog() {
  CAppPropertyPage::OnInitDialog();
  if (m_pszGuideText) SetDlgItemText(res::IDC_GENERIC_GUIDE, m_pszGuideText);
  // The entry with id -1 ends the table, so -1 can also mean "nothing chosen". A null table leaves
  // the list empty.
  for (const GenericListEntry* entry = m_pItems; entry && entry->id != -1; ++entry) AddItem(*entry);
  // No entry had the preselected id, so the first row becomes current. m_nSelectedId keeps its old
  // value until TakeSelection.
  if (m_nSelectedIndex < 0)
    if (QListWidget* list = List(); list && list->count() > 0) list->setCurrentRow(0);
  return 1;
}

void CPageGenericList::AddItem(const GenericListEntry& entry) {
  QListWidget* list = List();
  if (!list) return;
  auto* item = new QListWidgetItem(platform::ToQString(entry.text ? entry.text : ""));
  item->setData(kItemData, entry.id);
  list->addItem(item);
  // The item must be in the list before it can be made current and have a row. If several entries
  // share the id, the last one wins.
  if (entry.id == m_nSelectedId) {
    list->setCurrentItem(item);
    m_nSelectedIndex = list->row(item);
  }
}

// The current item of a Qt list need not be selected, so both are asked; a current but unselected
// row gives -1.
void CPageGenericList::TakeSelection() {
  QListWidget* list = List();
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  m_nSelectedId = item && item->isSelected() ? item->data(kItemData).toInt() : -1;
}

// The last page offers Finish in place of Next. Without a sheet only the base class acts.
BOOL CPageGenericList::OnSetActive() {
  if (m_pSheet) {
    if (m_pSheet->IsLastPage(this)) {
      m_pSheet->SetWizardButtons(CWizardSheet::kWizardBack | CWizardSheet::kWizardFinish);
      if (m_bFinishText == 0) m_pSheet->SetFinishText("&Next >");
    } else {
      m_pSheet->SetWizardButtons(CWizardSheet::kWizardBack | CWizardSheet::kWizardNext);
    }
  }
  return CAppPropertyPage::OnSetActive();
}

void CPageGenericList::OnOK() {
  TakeSelection();
  CAppPropertyPage::OnOK();
}

BOOL CPageGenericList::OnApply() {
  TakeSelection();
  return 1;
}

// Moving back or forward does not store the selection.
int CPageGenericList::OnWizardBack() { return 0; }
int CPageGenericList::OnWizardNext() { return 0; }

BOOL CPageGenericList::OnWizardFinish() {
  TakeSelection();
  return 1;
}

// ---- Question Selection ----

CQuestionSelectDlg::CQuestionSelectDlg(QWidget* parent)
    : CAppDialog(static_cast<uint32_t>(res::IDD_QUESTION_SELECT), parent) {}

QListWidget* CQuestionSelectDlg::List() const { return Item<QListWidget>(res::IDC_QSEL_LIST); }

// The controls are set up before the modal loop, so that a missing page is noticed in OnInitDialog
// and the loop is never entered.
int CQuestionSelectDlg::DoModal() {
  EnsureInitialized();
  if (m_bClosedAtStart) return platform::kIdCancel;
  return CAppDialog::DoModal();
}

BOOL CQuestionSelectDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (!m_pPage) {
    m_bClosedAtStart = true;
    EndDialog(platform::kIdCancel);
    return 1;
  }
  QListWidget* list = List();
  if (!list) return 1;
  ui::SetListTabStops(list, kQuestionSelectTabStop);
  const auto slots = QuestionSlotsOf(*m_pPage);
  for (const QuestionSelectionRow& row : QuestionSelectionRows(slots)) {
    auto* item = new QListWidgetItem(platform::ToQString(row.text));
    item->setData(kItemData, row.slot);
    list->addItem(item);
  }
  return 1;
}

// The key is cleared first, so OK without a selected row still closes as OK but with an empty key,
// which the caller has to expect. The slots are read from the page again here.
void CQuestionSelectDlg::OnOK() {
  m_strQuestionKey.clear();
  QListWidget* list = List();
  QListWidgetItem* item = list ? list->currentItem() : nullptr;
  if (item && item->isSelected() && m_pPage)
    m_strQuestionKey = QuestionKeyOfSlot(QuestionSlotsOf(*m_pPage), item->data(kItemData).toInt());
  EndDialog(platform::kIdOk);
}

void CQuestionSelectDlg::OnHelp() { WinHelp({HelpCommand::Finder, 0}); }

void CQuestionSelectDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  // "Add" is there to be seen and does nothing.
  if (id == res::IDC_QSEL_HELP) OnHelp();
}

}  // namespace questions
