/*
 * Fills lists with delimited rows and reads them back, checking the cell layout, the length
 * limits, the index rules and the item data. Each test builds its own list and sets columns before
 * adding rows, since cells need a column to go into. None of them shows a window or starts an
 * event loop.
 */
#include "foundation/qt/AppListCtrl.h"

#include <gtest/gtest.h>

namespace {

TEST(AppListCtrlTest, RowsFillOneCellPerPart) {
  struct Case {
    const char* text;
    const char* readBack;
  };
  // A row shorter than the three columns reads back with empty cells: "a" gives "a||".
  const Case cases[] = {{"a|b|c", "a|b|c"}, {"a", "a||"}, {"a||c", "a||c"}, {"a|b|", "a|b|"}, {"|b", "|b|"}};
  CAppListCtrl list;
  EXPECT_EQ(list.SetColumns("One|Two|Three", '|'), 3);
  for (const Case& c : cases) {
    const int row = list.AddRow(42, c.text, '|');
    ASSERT_EQ(row, list.rowCount() - 1) << c.text;
    std::string back;
    EXPECT_EQ(list.GetRowText(row, &back, '|'), 1);
    EXPECT_EQ(back, c.readBack) << c.text;
    EXPECT_EQ(list.GetItemData(row), 42);
  }
  EXPECT_EQ(list.AddRow(1, "", '|'), -1);
  EXPECT_EQ(list.rowCount(), 5);
}

TEST(AppListCtrlTest, ColumnsAddUpAndTitlesAreCut) {
  CAppListCtrl list;
  EXPECT_EQ(list.SetColumns("Name", ','), 1);
  // The 100-character title is cut to 79, and the one after the comma still gets its own column,
  // so 1 + 2 makes 3.
  std::string titles(100, 't');
  titles.append(",Size");
  EXPECT_EQ(list.SetColumns(titles, ','), 3);
  EXPECT_EQ(list.horizontalHeaderItem(1)->text().size(), 79);
  EXPECT_GE(list.columnWidth(2), 25);
}

TEST(AppListCtrlTest, CellsAreStoredUpTo255Characters) {
  CAppListCtrl list;
  list.SetColumns("A|B", '|');
  const int row = list.AddRow(0, "x", '|');
  EXPECT_EQ(list.SetSubItemText(row, 1, std::string(600, 'y')), 1);
  EXPECT_EQ(list.GetItemText(row, 1).size(), 255u);
  EXPECT_EQ(list.SetSubItemText(row, 2, "no such column"), 0);
  EXPECT_EQ(list.SetSubItemText(7, 0, "no such row"), 0);
}

TEST(AppListCtrlTest, RowsInAndOutAndRemoval) {
  CAppListCtrl list;
  list.SetColumns("A;B", ';');
  list.SetRows({"1;one", "2;two", "3;three"}, ';');
  EXPECT_EQ(list.InsertRow(1, "1.5;between", ';', 15), 1);
  EXPECT_EQ(list.InsertRow(-1, "x", ';', 0), -1);
  // Four rows exist by now, so 99 is pulled back to index 4; the second cell stays unset and the
  // row reads as "last;".
  EXPECT_EQ(list.InsertItemText(99, "last"), 4);
  std::vector<std::string> rows{"stale"};
  EXPECT_EQ(list.GetRows(&rows, ';'), 5);
  EXPECT_EQ(rows, (std::vector<std::string>{"1;one", "1.5;between", "2;two", "3;three", "last;"}));

  EXPECT_EQ(list.RemoveSelected(), 0);
  EXPECT_EQ(list.rowCount(), 5);
  list.setCurrentCell(1, 0);
  // Row 1 is the one inserted with 15; once it goes, "2;two" moves up to index 1.
  EXPECT_EQ(list.RemoveSelected(), 15);
  EXPECT_EQ(list.rowCount(), 4);
  EXPECT_EQ(list.GetItemText(1, 1), "two");
}

TEST(AppListCtrlTest, ItemDataIsReplacedOnRowsThatExist) {
  CAppListCtrl list;
  list.SetColumns("A|B", '|');
  ASSERT_EQ(list.AddRow(3, "x|y", '|'), 0);
  ASSERT_EQ(list.InsertItemText(1, "z"), 1);
  EXPECT_EQ(list.SetItemData(0, 9), 1);
  // This row began with 0; a negative number checks that the sign survives storage.
  EXPECT_EQ(list.SetItemData(1, -2), 1);
  EXPECT_EQ(list.GetItemData(0), 9);
  EXPECT_EQ(list.GetItemData(1), -2);
  EXPECT_EQ(list.SetItemData(2, 5), 0);
  EXPECT_EQ(list.SetItemData(-1, 5), 0);
  EXPECT_EQ(list.rowCount(), 2);
}

}  // namespace
