/*
 * Builds a text table on QTableWidget in which rows made from delimited text, from ready cells or
 * from one plain string all pass through PutRow. PutRow makes the row and its hidden header item,
 * which carries the caller's number, then hands the texts to SetSubItemText. Reading goes the
 * other way, cell by cell through GetItemText, and joins the texts with the separator. Columns
 * must exist before rows are added, since a part without a column is dropped.
 */
#include "foundation/qt/AppListCtrl.h"

#include <QHeaderView>
#include <algorithm>

#include "foundation/ControlText.h"
#include "foundation/qt/WindowUtil.h"
#include "platform/qt/Convert.h"

namespace {
// Each row keeps its item data in its (hidden) row header, which exists even without columns.
constexpr int kDataRole = Qt::UserRole;
}  // namespace

CAppListCtrl::CAppListCtrl(QWidget* parent) : QTableWidget(parent) {
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A report list shows each row on one line: a cell narrower than its text cuts it with an
  // ellipsis instead of breaking it onto a second line the row has no room for.
  setWordWrap(false);
}

uint32_t CAppListCtrl::SetExtendedStyle(uint32_t style) { return SetListExtendedStyle(this, style); }

int CAppListCtrl::SetColumns(const std::string& titles, char separator) {
  for (const std::string& title : SplitRowText(titles, separator)) {
    // The count grows with each insertion, so titles land after the existing columns: "A|B" on a
    // list with one column takes indexes 1 and 2.
    const int column = columnCount();
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(platform::ToQString(CutText(title, kTitleMax))));
    ++m_nColumns;
  }
  AutoSizeColumns();
  return m_nColumns;
}

void CAppListCtrl::AutoSizeColumns() { AutoSizeListColumns(this, columnCount() - 1); }

int CAppListCtrl::PutRow(int row, const std::vector<std::string>& parts, intptr_t data) {
  if (parts.empty() || row < 0) return -1;
  // An index past the end becomes an append: 99 in a list of 4 rows gives 4.
  row = std::min(row, rowCount());
  insertRow(row);
  auto* header = new QTableWidgetItem();
  header->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
  setVerticalHeaderItem(row, header);
  for (size_t i = 0; i < parts.size(); ++i) SetSubItemText(row, static_cast<int>(i), parts[i]);
  return row;
}

int CAppListCtrl::AddRow(intptr_t data, const std::string& text, char separator) {
  return PutRow(rowCount(), SplitRowText(text, separator), data);
}

int CAppListCtrl::InsertRow(int row, const std::string& text, char separator, intptr_t data) {
  return PutRow(row, SplitRowText(text, separator), data);
}

int CAppListCtrl::SetSubItemText(int row, int column, const std::string& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return 0;
  setItem(row, column, new QTableWidgetItem(platform::ToQString(CutText(text, kCellTextMax))));
  return 1;
}

// The text goes in whole, separators included. Null or empty text still makes a row, because the
// list of parts holds one empty string, whereas AddRow refuses empty text.
int CAppListCtrl::InsertItemText(int row, const char* text) {
  return PutRow(row, {text ? std::string(text) : std::string()}, 0);
}

std::string CAppListCtrl::GetItemText(int row, int column) const {
  // A cell that was never filled has no item and reads as empty, which is how a short row gets its
  // trailing separators in GetRowText.
  const QTableWidgetItem* cell = item(row, column);
  return cell ? CutText(platform::ToCp1252(cell->text()), kReadTextMax) : std::string();
}

intptr_t CAppListCtrl::GetItemData(int row) const {
  const QTableWidgetItem* header = verticalHeaderItem(row);
  return header ? static_cast<intptr_t>(header->data(kDataRole).toLongLong()) : 0;
}

int CAppListCtrl::SetItemData(int row, intptr_t data) {
  if (row < 0 || row >= rowCount()) return 0;
  QTableWidgetItem* header = verticalHeaderItem(row);
  // A row made by QTableWidget's own calls has no header item yet.
  if (!header) {
    header = new QTableWidgetItem();
    setVerticalHeaderItem(row, header);
  }
  header->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
  return 1;
}

int CAppListCtrl::GetRowText(int row, std::string* out, char separator) const {
  if (out == nullptr) return 0;
  // Cleared before the range check, so a bad row leaves no old text behind.
  out->clear();
  if (row < 0 || row >= rowCount()) return 0;
  for (int column = 0; column < columnCount(); ++column) {
    if (column > 0) *out += separator;
    *out += GetItemText(row, column);
  }
  return 1;
}

int CAppListCtrl::GetRows(std::vector<std::string>* rows, char separator) const {
  if (rows == nullptr) return 0;
  rows->clear();
  for (int row = 0; row < rowCount(); ++row) {
    std::string text;
    GetRowText(row, &text, separator);
    rows->push_back(std::move(text));
  }
  return rowCount();
}

void CAppListCtrl::SetRows(const std::vector<std::string>& rows, char separator) {
  for (const std::string& row : rows) AddRow(0, row, separator);
}

intptr_t CAppListCtrl::RemoveSelected() {
  int position = GetSelectedCount(this);
  if (position == 0) return 0;
  const int row = GetNextSelected(this, position);
  // Read first, because removeRow deletes the header item that holds the number. A stored 0 looks
  // the same to the caller as no selection.
  const intptr_t data = GetItemData(row);
  removeRow(row);
  return data;
}
