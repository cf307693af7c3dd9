/*
 * Tests recording, scaling and the ignored cases of the resizer on a 200 x 100 parent with one
 * line edit and one drop-down list.
 */
#include "foundation/qt/LayoutResizer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace {

// The parent owns both controls and deletes them with itself; a control deleted earlier takes
// itself off the parent's list.
struct Dialog {
  QWidget parent;
  QLineEdit* edit;
  QComboBox* combo;
  Dialog() {
    parent.resize(200, 100);
    edit = new QLineEdit(&parent);
    edit->setGeometry(10, 20, 100, 30);
    combo = new QComboBox(&parent);
    combo->setGeometry(10, 60, 100, 25);
  }
};

TEST(CLayoutResizer, RecordsOnFirstSizeChangeThenScales) {
  Dialog d;
  CLayoutResizer resizer;
  EXPECT_EQ(resizer.BaseWidth(), 0);
  resizer.OnSize(&d.parent, 200, 100);
  EXPECT_EQ(resizer.BaseWidth(), 200);
  EXPECT_EQ(resizer.BaseHeight(), 100);
  // The parent and its two controls.
  EXPECT_EQ(resizer.ItemCount(), 3u);
  EXPECT_EQ(d.edit->geometry(), QRect(10, 20, 100, 30));  // recording moves nothing

  d.parent.resize(400, 300);
  resizer.OnSize(&d.parent, 400, 300);
  // The factors are 400 / 200 = 2 across and 300 / 100 = 3 down, so y 20 becomes 60 and height 30
  // becomes 90.
  EXPECT_EQ(d.edit->geometry(), QRect(20, 60, 200, 90));
  // The drop-down list's top and width scale, its height stays.
  EXPECT_EQ(d.combo->geometry(), QRect(20, 180, 200, 25));

  // Always scaled from the recorded rectangles, so going back restores them.
  d.parent.resize(200, 100);
  resizer.OnSize(&d.parent, 200, 100);
  EXPECT_EQ(d.edit->geometry(), QRect(10, 20, 100, 30));
  EXPECT_EQ(d.combo->geometry(), QRect(10, 60, 100, 25));
}

TEST(CLayoutResizer, IgnoresAnEmptySizeAndDeletedControls) {
  Dialog d;
  CLayoutResizer resizer;
  resizer.OnSize(&d.parent, 0, 0);  // minimised before it was ever shown
  EXPECT_EQ(resizer.BaseWidth(), 0);
  EXPECT_EQ(resizer.ItemCount(), 0u);
  resizer.OnSize(&d.parent, 200, 100);
  // One empty dimension is enough for the call to be ignored.
  resizer.OnSize(&d.parent, 0, 50);
  EXPECT_EQ(d.edit->geometry(), QRect(10, 20, 100, 30));

  // The recorded QPointer turns null here, so the next resize skips this item and still moves the
  // list.
  delete d.edit;
  resizer.OnSize(&d.parent, 100, 50);
  EXPECT_EQ(d.combo->geometry(), QRect(5, 30, 50, 25));
}

}  // namespace
