/*
 * Shows bookmarks in a two-column table and lets the user add the current page, delete marks, save
 * them or go to one. Row n of the table stands for element n of m_list.m_bookmarks, and selections
 * are turned into marks by that index alone, so every insertion or removal must be made in both.
 * m_bookMark works in both directions: it supplies the titles and ids for a new mark, and OnGoto
 * overwrites it with the chosen one before ending the dialog with kIdOk. UpdateControls derives
 * the button states afresh after each change.
 */
#include "storage/qt/BookMarkDlg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/TemplateControls.h"
#include "resources/Resource.h"
#include "storage/qt/NavigationIcons.h"

namespace {
constexpr int kPageNameMax = 256;
}

CBookMarkDlg::CBookMarkDlg(QWidget* parent) : CAppDialog(res::IDD_BOOKMARK, parent) {}

CBookMarkDlg::~CBookMarkDlg() = default;

// Null until OnInitDialog has put a CAppListCtrl in place of the template's control, so callers
// test the result.
CAppListCtrl* CBookMarkDlg::BookmarkList() const {
  return dynamic_cast<CAppListCtrl*>(GetDlgItem(res::IDC_BMK_LIST));
}

// With save set, the controls are copied to the members, otherwise the members to the controls.
// The file name only goes to the screen. A missing check box leaves m_bAutoSave as it was.
bool CBookMarkDlg::DoDataExchange(bool save) {
  if (save) {
    m_strBookName = GetDlgItemText(res::IDC_BMK_BOOK_NAME);
    m_strPageName = GetDlgItemText(res::IDC_BMK_PAGE_NAME).substr(0, kPageNameMax);
    if (auto* check = GetDlgItem(res::IDC_BMK_AUTO_SAVE)) m_bAutoSave = check->property("checked").toBool() ? 1 : 0;
  } else {
    SetDlgItemText(res::IDC_BMK_BOOK_NAME, m_strBookName);
    SetDlgItemText(res::IDC_BMK_PAGE_NAME, m_strPageName);
    SetDlgItemText(res::IDC_BMK_FILE, m_list.m_strFileName);
    if (auto* check = GetDlgItem(res::IDC_BMK_AUTO_SAVE)) check->setProperty("checked", m_bAutoSave != 0);
  }
  return true;
}

BOOL CBookMarkDlg::OnInitDialog() {
  // The cast keeps a list that is already in place from being replaced again.
  if (QWidget* holder = GetDlgItem(res::IDC_BMK_LIST); holder && !dynamic_cast<CAppListCtrl*>(holder)) {
    auto* list = new CAppListCtrl;
    ui::ReplaceControl(holder, list);
    QObject::connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
  }
  if (auto* page = Item<QLineEdit>(res::IDC_BMK_PAGE_NAME)) page->setMaxLength(kPageNameMax);
  // Set ahead of the base call, because nothing later in this method copies the members to the
  // controls.
  m_strBookName = m_bookMark.m_strBookTitle;
  m_strPageName = m_bookMark.m_strPageTitle;
  CAppDialog::OnInitDialog();
  if (CAppListCtrl* list = BookmarkList()) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->SetColumns("Book\tPage", '\t');
    // Room for the scroll bar is set aside before halving: a viewport of 400 and a bar of 16 give
    // 192 per column. Neither column gets less than 40.
    const int width = (list->viewport()->width() - list->verticalScrollBar()->sizeHint().width()) / 2;
    for (int c = 0; c < 2; ++c) list->setColumnWidth(c, std::max(width, 40));
    // Marks already in memory get their rows before the file is loaded, which keeps rows and marks
    // in the same order.
    for (const auto& mark : m_list.m_bookmarks) AddRow(*mark);
  }
  if (!m_list.m_strFileName.empty()) LoadBookmarks();
  UpdateControls();
  return 1;
}

void CBookMarkDlg::AddRow(const CBookMark& mark) {
  CAppListCtrl* list = BookmarkList();
  if (!list) return;
  // The titles are joined with a control character and not a tab, so a tab inside a title does not
  // split it.
  const int row = list->InsertRow(list->rowCount(), mark.m_strBookTitle + '\x01' + mark.m_strPageTitle, '\x01', 0);
  if (row < 0) return;
  if (QTableWidgetItem* cell = list->item(row, 0)) cell->setIcon(NavigationIcon(NavIcon::kBookmark));
}

BOOL CBookMarkDlg::LoadBookmarks() {
  const size_t before = m_list.m_bookmarks.size();
  const BOOL ok = m_list.LoadBookmarks();
  // Only marks appended by the load get rows: with 2 before and 5 after, those at 2, 3 and 4. This
  // happens whatever ok says, so the table still matches the list.
  for (size_t i = before; i < m_list.m_bookmarks.size(); ++i) AddRow(*m_list.m_bookmarks[i]);
  UpdateControls();
  return ok;
}

BOOL CBookMarkDlg::SaveBookmarks() { return m_list.SaveBookmarks(); }

void CBookMarkDlg::OnCommand(int id, int code) {
  switch (id) {
    case res::IDC_BMK_ADD: OnAdd(); break;
    case res::IDC_BMK_DELETE: OnDelete(); break;
    case res::IDC_BMK_DELETE_ALL: OnDeleteAll(); break;
    case res::IDC_BMK_GOTO: OnGoto(); break;
    case res::IDC_BMK_SAVE:
      if (!SaveBookmarks()) AppMessageBoxOK(kMsgBookmarkSave, "Error saving bookmark file");
      break;
    default: CAppDialog::OnCommand(id, code);
  }
  UpdateControls();
}

void CBookMarkDlg::OnAdd() {
  // One mark can be added per dialog; deleting it does not clear m_bAdded.
  if (m_bAdded) return;
  // Fetches the page name as the user may have edited it; the ids still come from m_bookMark.
  UpdateData(1);
  auto mark = std::make_unique<CBookMark>();
  mark->m_strBookTitle = m_strBookName;
  mark->m_strPageTitle = m_strPageName;
  mark->m_dwBookId = m_bookMark.m_dwBookId;
  mark->m_guid = m_bookMark.m_guid;
  // The row is made first, because the move below leaves mark empty.
  AddRow(*mark);
  m_list.m_bookmarks.push_back(std::move(mark));
  m_bAdded = true;
  UpdateControls();
}

void CBookMarkDlg::OnDelete() {
  CAppListCtrl* list = BookmarkList();
  if (!list) return;
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Sorting through reverse iterators puts the highest row first. Removing row 1 before row 3
  // would shift the rows, and index 3 would then hit the old row 4.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    if (row < 0 || static_cast<size_t>(row) >= m_list.m_bookmarks.size()) continue;
    list->removeRow(row);
    m_list.m_bookmarks.erase(m_list.m_bookmarks.begin() + row);
  }
  UpdateControls();
}

void CBookMarkDlg::OnDeleteAll() {
  if (CAppListCtrl* list = BookmarkList()) list->setRowCount(0);
  m_list.m_bookmarks.clear();
  UpdateControls();
}

void CBookMarkDlg::OnGoto() {
  CAppListCtrl* list = BookmarkList();
  if (!list) return;
  const QModelIndexList rows = list->selectionModel()->selectedRows();
  // Going to a page needs exactly one selected row.
  if (rows.size() != 1) return;
  const int row = rows.front().row();
  if (row < 0 || static_cast<size_t>(row) >= m_list.m_bookmarks.size()) return;
  const CBookMark& chosen = *m_list.m_bookmarks[static_cast<size_t>(row)];
  m_bookMark.m_guid = chosen.m_guid;
  m_bookMark.m_dwBookId = chosen.m_dwBookId;
  m_bookMark.m_strBookTitle = chosen.m_strBookTitle;
  m_bookMark.m_strPageTitle = chosen.m_strPageTitle;
  // Saves whatever m_bAutoSave says; a failure is reported but does not stop the jump.
  if (!SaveBookmarks()) AppMessageBoxOK(kMsgBookmarkSave, "Error saving bookmark file");
  EndDialog(platform::kIdOk);
}

void CBookMarkDlg::OnOK() { EndDialog(platform::kIdOk); }

void CBookMarkDlg::OnCancel() {
  // Reads the check box first, so the decision to save follows its present state.
  UpdateData(1);
  if (m_bAutoSave && !SaveBookmarks()) AppMessageBoxOK(kMsgBookmarkSave, "Error saving bookmark file");
  EndDialog(platform::kIdCancel);
}

void CBookMarkDlg::UpdateControls() {
  CAppListCtrl* list = BookmarkList();
  const bool any = !m_list.m_bookmarks.empty();
  const int selected = list ? static_cast<int>(list->selectionModel()->selectedRows().size()) : 0;
  auto enable = [this](int id, bool on) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  };
  // Deleting depends on there being marks, not on a selection; with no row selected OnDelete
  // removes nothing.
  enable(res::IDC_BMK_DELETE, any);
  enable(res::IDC_BMK_DELETE_ALL, any);
  enable(res::IDC_BMK_GOTO, selected == 1);
  enable(res::IDC_BMK_ADD, !m_bAdded);
  enable(res::IDC_BMK_PAGE_NAME, !m_bAdded);
}
