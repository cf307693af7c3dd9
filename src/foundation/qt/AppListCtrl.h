#pragma once
// A report list filled from delimited rows: one text per row, its cells separated by a character
// of the caller's choice. Each row carries a number of the caller's (its item data). Cell texts
// are stored up to 255 characters, column titles up to 79, and read back up to 511.
#include <QTableWidget>
#include <cstdint>
#include <string>
#include <vector>

class CAppListCtrl : public QTableWidget {
 public:
  static constexpr size_t kCellTextMax = 255;
  static constexpr size_t kTitleMax = 79;
  static constexpr size_t kReadTextMax = 511;

  explicit CAppListCtrl(QWidget* parent = nullptr);

  // Full-row selection (0x20) and grid lines (0x1); all bits are replaced. Returns the old ones.
  uint32_t SetExtendedStyle(uint32_t style);
  // One column per part of the titles, after the existing ones; then AutoSizeColumns. Returns
  // the column count.
  int SetColumns(const std::string& titles, char separator);
  // Each column as wide as the wider of its content (at least 25 pixels) and its title.
  void AutoSizeColumns();
  // A row at the end: the first part makes the row, the others fill the next cells. Returns the
  // row's index, or -1 for an empty text (which makes no row).
  int AddRow(intptr_t data, const std::string& text, char separator);
  // A row at the end from its cells as they are, none split (a cell may hold any character).
  // Returns the row's index, or -1 without cells.
  int AddCells(intptr_t data, const std::vector<std::string>& cells) { return PutRow(rowCount(), cells, data); }
  // The same at a given index (past the end appends; negative fails with -1).
  int InsertRow(int row, const std::string& text, char separator, intptr_t data);
  // 1 when the row and column exist and the cell was set.
  int SetSubItemText(int row, int column, const std::string& text);
  // A new row whose first cell holds the text; its index, or -1.
  int InsertItemText(int row, const char* text);
  // The row's cells in column order joined by the separator; 1 when every cell was read.
  int GetRowText(int row, std::string* out, char separator) const;
  // Empties the array and adds every row's text; returns the row count.
  int GetRows(std::vector<std::string>* rows, char separator) const;
  void SetRows(const std::vector<std::string>& rows, char separator);
  // Deletes the first selected row and returns its item data; 0 when no row is selected.
  intptr_t RemoveSelected();

  intptr_t GetItemData(int row) const;
  // 1 when the row exists and now carries the number.
  int SetItemData(int row, intptr_t data);
  std::string GetItemText(int row, int column) const;
  int GetColumnCountAdded() const { return m_nColumns; }

 private:
  int PutRow(int row, const std::vector<std::string>& parts, intptr_t data);
  int m_nColumns = 0;
};
