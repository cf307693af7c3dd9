/*
 * Lists the course's tests by title and file name and lets one be chosen, made, edited or deleted.
 * The file name in column 1 is the key: Edit, Delete and OK read it back from the selected row.
 * The course pointer must be set before OnInitDialog, which fills the list. New and Edit pass the
 * course, books and view to a CTestCfgDlg and touch the list only when m_runConfigDialog returns
 * OK.
 */
#include "scoring/qt/TestCfgSelectionDlg.h"

#include <QElapsedTimer>
#include <filesystem>

#include "foundation/AppMessageBox.h"
#include "foundation/TextUtil.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "resources/Resource.h"
#include "resources/TestEditorIds.h"
#include "storage/PmtFile.h"
#include "storage/qt/NavigationCommands.h"
#include "scoring/TestEditing.h"
#include "scoring/qt/TestCfgDlg.h"

namespace scoring {
namespace {

constexpr uint32_t kMsgNoCourse = 122001;
constexpr uint32_t kMsgDeleteTest = 122002;

// Counts milliseconds from its own first call, not from system start, so values recur from one run
// of the program to the next. MakeNewTstName therefore has to check each name made from them.
uint32_t TickCount() {
  static QElapsedTimer since = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<uint32_t>(since.elapsed());
}

}  // namespace

CTestCfgSelectionDlg::CTestCfgSelectionDlg(QWidget* parent)
    : CAppDialog(res::IDD_TEST_SELECTION, parent),
      m_runConfigDialog([](CTestCfgDlg& dlg) { return RunNavigationDialog(dlg); }),
      m_tickCount(TickCount) {}

// Null while the control is missing or still the template's own widget, so callers check the
// result.
CAppListCtrl* CTestCfgSelectionDlg::TestList() const {
  return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_TSEL_LIST));
}

BOOL CTestCfgSelectionDlg::OnInitDialog() {
  // The swap happens once: when a list is already in place it is kept, and its selection signal is
  // not connected a second time.
  if (QWidget* holder = GetDlgItem(res::IDC_TSEL_LIST); holder && !TestList()) {
    auto* list = new CAppListCtrl;
    ui::ReplaceControl(holder, list);
    QObject::connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  }
  CAppDialog::OnInitDialog();
  if (CAppListCtrl* list = TestList()) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int w = list->width();
    list->SetColumns("Name of the Test\tFile Name", '\t');
    // Multiplying before dividing matters, as 89 / 150 alone is 0 in integers. A list 300 wide
    // gets columns of 178 and 118, which leaves 4 pixels free.
    list->setColumnWidth(0, w * 89 / 150);
    list->setColumnWidth(1, w * 59 / 150);
  }
  FindTSTAndFillList();
  for (int id : {res::IDC_TSEL_EDIT, res::IDC_TEST_DELETE})
    if (QWidget* button = GetDlgItem(id)) button->setEnabled(false);
  for (int id : {res::IDC_TSEL_NEW, res::IDC_TSEL_EDIT, res::IDC_TEST_DELETE})
    if (QWidget* button = GetDlgItem(id)) button->hide();
  return 1;
}

// Clears the rows first, so a missing course leaves an empty list and a message. Every return
// after painting is switched off must switch it on again. The result 0 can mean no list, no course
// or no tests.
int32_t CTestCfgSelectionDlg::FindTSTAndFillList() {
  CAppListCtrl* list = TestList();
  if (!list) return 0;
  list->setUpdatesEnabled(false);
  list->setRowCount(0);
  if (!m_pCourseFile) {
    AppMessageBoxOK(kMsgNoCourse, "m_pmtData == NULL");
    list->setUpdatesEnabled(true);
    return 0;
  }
  const std::vector<TestListRow> rows = FindCourseTests(m_pCourseFile);
  // FindCourseTests gives the display order already; each row goes in at the end.
  for (const TestListRow& row : rows) list->AddRow(0, row.title + "\t" + row.fileName, '\t');
  list->setUpdatesEnabled(true);
  return static_cast<int32_t>(rows.size());
}

// Gives the top row of the first selected range, or -1 when nothing is selected.
int CTestCfgSelectionDlg::SelectedRow() const {
  CAppListCtrl* list = TestList();
  if (!list) return -1;
  const QList<QTableWidgetSelectionRange> ranges = list->selectedRanges();
  return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void CTestCfgSelectionDlg::UpdateButtons() {
  const bool selected = SelectedRow() >= 0;
  for (int id : {res::IDC_TSEL_EDIT, res::IDC_TEST_DELETE})
    if (QWidget* button = GetDlgItem(id)) button->setEnabled(selected);
}

void CTestCfgSelectionDlg::OnCommand(int id, int code) {
  if (code == kBnClicked) {
    switch (id) {
      case res::IDC_TSEL_NEW: OnNew(); return;
      case res::IDC_TSEL_EDIT: OnEdit(); return;
      case res::IDC_TEST_DELETE: OnDelete(); return;
      default: break;
    }
  }
  CAppDialog::OnCommand(id, code);
}

// Tries tick counts until one gives a free name; 0x1234 gives "1234.TST". A replaced m_tickCount
// must change between calls, or a name already taken would keep the loop going.
std::string CTestCfgSelectionDlg::MakeNewTstName() const {
  CPmtSubfile cursor(m_pCourseFile);
  std::string name;
  for (;;) {
    name = FormatText("%X", m_tickCount()) + ".TST";
    std::error_code error;
    // The course is asked too: a name it holds already would overwrite that test.
    const bool onDisk = std::filesystem::exists(name, error);
    const bool inCourse = m_pCourseFile && cursor.FindRecord(name) >= 0;
    if (!onDisk && !inCourse) break;
  }
  return name;
}

void CTestCfgSelectionDlg::OnNew() {
  CTestCfgDlg dlg(this);
  dlg.m_bNew = 1;
  dlg.m_pCourseFile = m_pCourseFile;
  dlg.m_pBooks = m_pBooks;
  dlg.m_pCorvaneView = m_pCorvaneView;
  dlg.m_strTstName = MakeNewTstName();
  if (m_runConfigDialog(dlg) != platform::kIdOk) return;
  // Appended without listing again, so the new test stands last until the next FindTSTAndFillList
  // restores the order of FindCourseTests.
  if (CAppListCtrl* list = TestList()) list->AddRow(0, dlg.GetTitle() + "\t" + dlg.m_strTstName, '\t');
}

void CTestCfgSelectionDlg::OnEdit() {
  const int row = SelectedRow();
  CAppListCtrl* list = TestList();
  if (row < 0 || !list) return;
  CTestCfgDlg dlg(this);
  dlg.m_bNew = 0;
  dlg.m_pCourseFile = m_pCourseFile;
  dlg.m_pBooks = m_pBooks;
  dlg.m_pCorvaneView = m_pCorvaneView;
  dlg.m_strTstName = list->GetItemText(row, 1);
  if (m_runConfigDialog(dlg) != platform::kIdOk) return;
  // Only the title can have changed; the file name stays as the row's key. The row number was
  // taken before the dialog ran, so the list must not be refilled in between.
  list->SetSubItemText(row, 0, dlg.GetTitle());
}

void CTestCfgSelectionDlg::OnDelete() {
  const int row = SelectedRow();
  CAppListCtrl* list = TestList();
  if (row < 0 || !list) return;
  if (AppMessageBox(kMsgDeleteTest, "Do you really want to delete this test?", platform::kMbYesNo) != platform::kIdYes)
    return;
  CPmtSubfile file(m_pCourseFile);
  // When the deletion fails, the list stays as it was.
  if (!m_pCourseFile || !file.DeleteByName(list->GetItemText(row, 1))) return;
  FindTSTAndFillList();
  // The refill drops the selected row, so Edit and Delete are set here and do not depend on a
  // selection signal.
  UpdateButtons();
}

void CTestCfgSelectionDlg::OnOK() {
  const int row = SelectedRow();
  CAppListCtrl* list = TestList();
  // OK is accepted without a selection too. The name is then empty, replacing any earlier one, and
  // the caller has to take that as no choice.
  m_strSelectedTest = row >= 0 && list ? list->GetItemText(row, 1) : std::string();
  EndDialog(platform::kIdOk);
}

}  // namespace scoring
