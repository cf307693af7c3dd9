/*
 * Checks the tree control through its public calls: path insertion and reuse, image numbering,
 * path texts, display order, expansion and branch copying. Each test builds its own small tree, so
 * none depends on another. The trees are widgets, so a QApplication has to exist before the tests
 * run.
 */
#include "foundation/qt/AppTreeCtrl.h"

#include <gtest/gtest.h>

namespace {

TEST(AppTreeCtrlTest, SamePathTwiceSharesUpperLevelsAndAddsTheLeaf) {
  CAppTreeCtrl tree;
  HTREEITEM first = tree.InsertPath("Course\\Book\\Page", 1);
  HTREEITEM second = tree.InsertPath("Course\\Book\\Page", 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, second);
  EXPECT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* course = tree.topLevelItem(0);
  ASSERT_EQ(course->childCount(), 1);
  EXPECT_EQ(course->child(0)->childCount(), 2);
  EXPECT_EQ(tree.GetItemData(first), 1);
  EXPECT_EQ(tree.GetItemData(second), 2);
  // The second insertion passed through this item with data 2 and must not have overwritten it.
  EXPECT_EQ(tree.GetItemData(course), 1) << "made by the first insertion";

  tree.SetLeafMode(-1);
  // Two leaves are now labelled Page; the search takes the first in child order, so the older one
  // comes back.
  EXPECT_EQ(tree.InsertPath("Course\\Book\\Page", 3), first);
  EXPECT_EQ(tree.InsertPath("", 3), nullptr);
  // Empty parts are dropped, so the leading, doubled and trailing separators leave just Course and
  // Book, both of which exist.
  EXPECT_EQ(tree.InsertPath("\\Course\\\\Book\\", 3), course->child(0));
}

TEST(AppTreeCtrlTest, ImagesFollowTheLevelUnlessGiven) {
  CAppTreeCtrl tree;
  HTREEITEM deep = tree.InsertPath("a/b/c/d/e/f", 0, '/');
  std::vector<int> images;
  for (HTREEITEM at = deep; at != nullptr; at = at->parent()) images.insert(images.begin(), tree.GetItemImage(at));
  // Levels 0 to 3 take their own index; the two below repeat the 3 of the item made just before
  // them.
  EXPECT_EQ(images, (std::vector<int>{0, 1, 2, 3, 3, 3}));
  // Only x is new here, so the image 7 and the children flag go to it and not to a.
  HTREEITEM given = tree.InsertPath("a/x", 0, '/', 7, 1);
  EXPECT_EQ(tree.GetItemImage(given), 7);
  EXPECT_EQ(tree.GetItemSelectedImage(given), 7);
  EXPECT_TRUE(tree.ItemHasChildrenFlag(given));
  // Deeper levels below existing items take no image when nothing was made yet in this call.
  tree.SetLeafMode(-1);
  // The items a to e are found, so g at index 5 is the first one made and has no earlier image to
  // repeat.
  HTREEITEM reused = tree.InsertPath("a/b/c/d/e/g", 0, '/');
  EXPECT_EQ(tree.GetItemImage(reused), -1);
}

TEST(AppTreeCtrlTest, PathsOfDeepItems) {
  CAppTreeCtrl tree;
  std::string path;
  for (int i = 1; i <= 14; ++i) path += (i > 1 ? "\\L" : "L") + std::to_string(i);
  HTREEITEM deep = tree.InsertPath(path, 0);
  EXPECT_EQ(tree.GetItemLevel(deep), 13);
  // Of the 14 labels the 12 nearest the item remain, hence the start at L3.
  EXPECT_EQ(tree.GetItemPath(deep, '/'), "L3/L4/L5/L6/L7/L8/L9/L10/L11/L12/L13/L14");
  // Two levels up is L12, whose 12 labels just fit the limit, so nothing is cut.
  EXPECT_EQ(tree.GetItemPath(deep->parent()->parent(), '\0'), "L1L2L3L4L5L6L7L8L9L10L11L12");
  EXPECT_EQ(tree.GetPath(deep), path);
  EXPECT_EQ(tree.GetPath(TVI_ROOT), "");
  EXPECT_EQ(tree.GetItemPath(nullptr, '/'), "");
}

TEST(AppTreeCtrlTest, LongTitlesMakeWholePathsBeyondAnyFixedBuffer) {
  // Course and book titles of course files have no length limit: 20 levels of 40 characters.
  CAppTreeCtrl tree;
  std::vector<std::string> labels;
  std::string path;
  for (int i = 0; i < 20; ++i) {
    // 38 letters, one digit and the mark make 40 characters; the letter changes with each level,
    // so no two labels are equal.
    labels.push_back(std::string(38, static_cast<char>('a' + i)) + std::to_string(i % 10) + "!");
    path += (i > 0 ? "\\" : "") + labels.back();
  }
  // 20 labels of 40 characters and 19 separators come to 819.
  ASSERT_GT(path.size(), 800u);
  HTREEITEM deep = tree.InsertPath(path, 42);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(tree.GetItemLevel(deep), 19);
  EXPECT_EQ(tree.GetItemText(deep), labels.back());
  EXPECT_EQ(tree.GetItemData(deep), 42);
  EXPECT_EQ(tree.GetPath(deep), path);
  std::string tail;
  // Starting at index 8 leaves labels 8 to 19, the 12 that GetItemPath keeps.
  for (size_t i = 8; i < labels.size(); ++i) tail += (i > 8 ? "/" : "") + labels[i];
  EXPECT_EQ(tree.GetItemPath(deep, '/'), tail);
  // The same long path again shares every level but the last.
  HTREEITEM again = tree.InsertPath(path, 43);
  EXPECT_EQ(again->parent(), deep->parent());
  EXPECT_EQ(tree.topLevelItemCount(), 1);
}

TEST(AppTreeCtrlTest, DisplayOrderNeighbours) {
  CAppTreeCtrl tree;
  HTREEITEM a1 = tree.InsertPath("A\\1", 0);
  HTREEITEM a2x = tree.InsertPath("A\\2\\x", 0);
  HTREEITEM b = tree.InsertPath("B", 0);
  // The display order is now A, 1, 2, x, B. The GetPrevItem checks below go from B to x, from 2 to
  // 1, from 1 to A, and from A to null.
  HTREEITEM a = tree.topLevelItem(0);
  EXPECT_EQ(tree.GetLastItem(TVI_ROOT), a2x);
  EXPECT_EQ(tree.GetLastItem(nullptr), b);
  EXPECT_EQ(tree.GetPrevItem(b), a2x);
  EXPECT_EQ(tree.GetPrevItem(a2x->parent()), a1);
  EXPECT_EQ(tree.GetPrevItem(a1), a);
  EXPECT_EQ(tree.GetPrevItem(a), nullptr);
}

TEST(AppTreeCtrlTest, ExpandAndCollapse) {
  CAppTreeCtrl tree;
  HTREEITEM x = tree.InsertPath("A\\B\\x", 0);
  HTREEITEM y = tree.InsertPath("C\\D\\y", 0);
  // The default argument is TVI_ROOT, which reaches the first top-level item only, so C needs its
  // own call.
  tree.ExpandAll();
  EXPECT_TRUE(x->parent()->isExpanded());
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree.topLevelItem(1)->isExpanded()) << "only the root item's subtree";
  tree.ExpandAll(tree.topLevelItem(1));
  EXPECT_TRUE(y->parent()->isExpanded());
  tree.CollapseTree();
  EXPECT_FALSE(x->parent()->isExpanded());
  EXPECT_FALSE(y->parent()->isExpanded());
}

// Counts the calls of the copy hook, which shows how many items a branch copy really made.
class CountingTree : public CAppTreeCtrl {
 public:
  void OnItemCopied(HTREEITEM, HTREEITEM) override { ++copies; }
  int copies = 0;
};

TEST(AppTreeCtrlTest, BranchCopiedIntoItselfStopsAtWhatItWas) {
  CountingTree tree;
  HTREEITEM leaf = tree.InsertPath("A\\B\\C", 9);
  tree.SetItemState(leaf, 0x3000, TVIS_STATEIMAGEMASK);
  HTREEITEM a = tree.topLevelItem(0);
  HTREEITEM b = a->child(0);
  // The target B lies inside the copied branch A, B, C. Exactly three copies are due, giving the
  // chain A, B, A, B, C.
  HTREEITEM copy = tree.CopyBranch(a, b, TVI_LAST);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(tree.copies, 3);
  EXPECT_EQ(tree.GetPath(copy), "A\\B\\A");
  ASSERT_EQ(copy->childCount(), 1);
  ASSERT_EQ(copy->child(0)->childCount(), 1);
  HTREEITEM copiedLeaf = copy->child(0)->child(0);
  EXPECT_EQ(tree.GetItemData(copiedLeaf), 9);
  EXPECT_EQ(tree.GetItemState(copiedLeaf, TVIS_STATEIMAGEMASK), 0x3000u);
  // The leaf keeps the 2 it got at its old level although its copy lies at level 4: images are
  // copied, not worked out again.
  EXPECT_EQ(tree.GetItemImage(copiedLeaf), 2);
  EXPECT_EQ(b->childCount(), 2) << "C and the copy of A";
}

}  // namespace
