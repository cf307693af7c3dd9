/*
 * Builds small index tables in memory, walks them through the views and checks what arrives in the
 * controls. One test goes from a list entry through its terminator to the page rows, as the index
 * dialog does; the other checks the paths built in the tree.
 */
#include "storage/qt/IndexViews.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTreeWidgetItemIterator>

#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"

namespace {


void Add(CIndexTable& table, const char* word, uint16_t page) {
  std::string w = word;
  table.AddWord(w, page, 0);
}

TEST(IndexViews, ListBoxSortsWordsAndKeepsTheirTerminators) {
  CIndexTable table(0);
  table.SetAllowNonLetters(1);
  // Out of order, with "cat" on two pages: the list must sort the words itself and show "cat"
  // once.
  for (auto [w, p] : std::vector<std::pair<const char*, uint16_t>>{{"cats", 12}, {"cat", 3}, {"Zebra", 1}, {"cat", 12}, {"apple", 2}})
    Add(table, w, p);
  QListWidget list;
  CListBoxIndexTable view(table);
  view.ListWords(&list, nullptr);
  std::vector<std::string> words;
  for (int i = 0; i < list.count(); ++i) {
    words.push_back(list.item(i)->text().toStdString());
    // The entry's data leads back to the word's terminator.
    EXPECT_EQ(table.WordOf(list.item(i)->data(Qt::UserRole).toInt()), words.back());
  }
  EXPECT_EQ(words, (std::vector<std::string>{"apple", "cat", "cats", "zebra"}));

  // The pages of "cat" as report rows: the keyword with image 1, then "Page %d"; data the page.
  CAppListCtrl topics;
  topics.SetColumns("Title\tLocation", '\t');
  // Row 1 is "cat" in the order just checked.
  const int32_t terminator = list.item(1)->data(Qt::UserRole).toInt();
  CListCtrlIndexTable rows(table);
  rows.ListPages(table.NodeAt(terminator)->m_nEqual, &topics, terminator);
  ASSERT_EQ(topics.rowCount(), 2);
  EXPECT_EQ(topics.GetItemText(0, 0), "cat");
  EXPECT_EQ(topics.GetItemText(0, 1), "Page 3");
  EXPECT_EQ(topics.GetItemText(1, 1), "Page 12");
  EXPECT_EQ(topics.GetItemData(1), 12);
  EXPECT_FALSE(topics.item(0, 0)->icon().isNull());
}

TEST(IndexViews, TreePathsUnderTheContextText) {
  CIndexTable table(0);
  Add(table, "cat", 3);
  Add(table, "cats", 5);
  // Added after "cats", yet page 4 must appear under the same "cat" as page 3.
  Add(table, "cat", 4);
  CAppTreeCtrl tree;
  tree.SetLeafMode(1);
  CTreeIndexTable view(table);
  std::string context = "Index\\";
  // The view reads the context through a bare pointer, so the string has to outlive the walk.
  view.ListWords(&tree, context.data());
  std::vector<std::string> paths;
  // The iterator visits a parent before its children, which gives the order expected below.
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) paths.push_back(tree.GetItemPath(*it, '\\'));
  EXPECT_EQ(paths, (std::vector<std::string>{"Index", "Index\\cat", "Index\\cat\\Page 3", "Index\\cat\\Page 4",
                                             "Index\\cats", "Index\\cats\\Page 5"}));
}

}  // namespace
