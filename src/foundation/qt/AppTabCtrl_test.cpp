/*
 * Drives the tab control through simulated clicks and direct calls, and checks selection,
 * geometry, skin and fonts. Selection is covered in both modes: with child windows, which the
 * control switches itself, and without, where the notices report the change. Expected positions
 * are derived from GetItemRect and not written as pixels, so the tests do not depend on the font
 * of the machine.
 */
#include "foundation/qt/AppTabCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/qt/ChildWindows.h"

namespace {

// The control selects on the press, so no release is sent.
void ClickAt(QWidget* w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

TEST(AppTabCtrlTest, SelectingATabShowsItsChildAndHidesThePrevious) {
  CAppTabCtrl tabs;
  tabs.resize(400, 300);
  tabs.AddTab("One");
  tabs.AddTab("Two");
  tabs.AddTab("Three");
  // Child n, counted from the top of the stack, belongs to tab n.
  std::vector<QWidget*> pages;
  for (int i = 0; i < 3; ++i) {
    auto* page = new QWidget(&tabs);
    // Widths of 100, 101 and 102 tell the pages apart and let the size check below show that the
    // page was only moved.
    page->resize(100 + i, 50);
    // Qt puts a new child on top of its siblings. Sending each to the bottom makes page 0 the
    // topmost, so the stacking order matches the tab order; otherwise page 2 would belong to tab
    // 0.
    platform::Restack(page, platform::StackPlace::Bottom);
    pages.push_back(page);
  }
  tabs.show();
  std::vector<int> changed;
  tabs.SetSelectionNotices(nullptr, [&](int i) { changed.push_back(i); });
  EXPECT_EQ(tabs.GetCurSel(), 0);
  // Showing the control shows its children too, so the pages of the unselected tabs are hidden by
  // hand to get a proper starting state.
  pages[1]->hide();
  pages[2]->hide();

  ClickAt(&tabs, tabs.GetItemRect(2).center());
  EXPECT_EQ(tabs.GetCurSel(), 2);
  EXPECT_FALSE(pages[0]->isVisible());
  EXPECT_TRUE(pages[2]->isVisible());
  const QRect first = tabs.GetItemRect(0);
  EXPECT_EQ(pages[2]->pos(), QPoint(first.left() + 5, first.bottom() + 1 + 5));
  EXPECT_EQ(pages[2]->size(), QSize(102, 50)) << "moved, not resized";
  EXPECT_TRUE(changed.empty()) << "handled by the control itself";

  tabs.ChangeSelection(1);
  EXPECT_FALSE(pages[2]->isVisible());
  EXPECT_TRUE(pages[1]->isVisible());
}

TEST(AppTabCtrlTest, WithoutChildrenTheParentHearsTheChange) {
  CAppTabCtrl tabs;
  tabs.AddTab("A");
  tabs.AddTab("B");
  std::vector<int> changing, changed;
  tabs.SetSelectionNotices([&](int i) { changing.push_back(i); }, [&](int i) { changed.push_back(i); });
  tabs.ChangeSelection(1);
  // The first notice carries the tab being left, the second the new one.
  EXPECT_EQ(changing, std::vector<int>{0});
  EXPECT_EQ(changed, std::vector<int>{1});
  EXPECT_EQ(tabs.SetCurSel(0), 1);
  EXPECT_EQ(changed.size(), 1u) << "a program's selection is not announced";
}

TEST(AppTabCtrlTest, TabsKeepTextDataAndPlace) {
  CAppTabCtrl tabs;
  EXPECT_EQ(tabs.AddTab("B", -1, 2), 0);
  // Inserting at 0 pushes "B" to index 1, and the selection goes with it, as checked below.
  EXPECT_EQ(tabs.AddTab("A", 0, 1), 0);
  EXPECT_EQ(tabs.AddTab(std::string(100, 'x').c_str()), 2);
  EXPECT_EQ(tabs.GetItemText(0), "A");
  EXPECT_EQ(tabs.GetItemData(1), 2);
  EXPECT_EQ(tabs.GetItemText(2).size(), 79u);
  EXPECT_EQ(tabs.GetCurSel(), 1) << "the selected tab moved with the insertion";
  // right() is the last pixel inside a tab, so neighbours that touch without overlapping still
  // satisfy the strict comparison.
  EXPECT_LT(tabs.GetItemRect(0).right(), tabs.GetItemRect(1).left());
}

TEST(AppTabCtrlTest, AnImageWidensItsTabAndTheTabsAfterIt) {
  CAppTabCtrl tabs;
  tabs.AddTab("One");
  tabs.AddTab("Two");
  const QRect plain = tabs.GetItemRect(0);
  const int secondLeft = tabs.GetItemRect(1).left();
  const int secondWidth = tabs.GetItemRect(1).width();
  QPixmap icon(15, 15);
  icon.fill(Qt::red);
  tabs.SetImageList({icon});
  tabs.SetItemImage(0, 0);
  EXPECT_EQ(tabs.GetItemImage(0), 0);
  EXPECT_EQ(tabs.GetItemImage(1), -1);
  const int grown = tabs.GetItemRect(0).width() - plain.width();
  EXPECT_GT(grown, 15) << "the picture and a space";
  // The second tab moves by exactly the growth of the first, because each tab starts where the one
  // before it ends.
  EXPECT_EQ(tabs.GetItemRect(1).left(), secondLeft + grown);
  tabs.SetItemImage(1, 4);  // outside the list: drawn without a picture
  EXPECT_EQ(tabs.GetItemRect(1).width(), secondWidth);
  tabs.SetItemImage(5, 0);  // no such tab
  EXPECT_EQ(tabs.GetItemImage(5), -1);
  tabs.SetItemImage(0, -1);
  EXPECT_EQ(tabs.GetItemRect(0), plain);
}

TEST(AppTabCtrlTest, BackgroundNeedsAllThree) {
  CAppTabCtrl tabs;
  QImage texture(8, 8, QImage::Format_RGB32);
  texture.fill(Qt::darkBlue);
  // A default QImage is null, so it stands for a bitmap without pixels.
  const QImage empty;
  const QList<QRgb> palette{qRgb(0, 0, 128)};
  EXPECT_EQ(tabs.SetBackground(&texture, &texture, nullptr), 0);
  EXPECT_EQ(tabs.SetBackground(&texture, &empty, &palette), 0);
  EXPECT_FALSE(tabs.HasBackground());
  EXPECT_EQ(tabs.SetBackground(&texture, &texture, &palette), 1);
  EXPECT_TRUE(tabs.HasBackground());
  tabs.resize(60, 60);
  const QImage shot = tabs.grab().toImage();
  // Without tabs the whole control is texture. The 8 pixel tiles repeat, so (50, 50) lies in the
  // tile starting at 48.
  EXPECT_EQ(shot.pixelColor(50, 50), QColor(Qt::darkBlue));

  // New controls take the skin set at start-up.
  SetTabControlSkin({&texture, &texture, &palette});
  CAppTabCtrl skinned;
  EXPECT_TRUE(skinned.HasBackground());
  // The shared skin points at this test's local images, so it must be emptied before they go out
  // of scope; later controls would otherwise take dangling pointers.
  SetTabControlSkin({});
  CAppTabCtrl plain;
  EXPECT_FALSE(plain.HasBackground());
}

}  // namespace

TEST(AppTabCtrlTest, TheControlsOwnFontIsTheHeavierOrTallerOfTheTwo) {
  struct Case { int selectedWeight, normalWeight; bool ownIsSelected; };
  // The equal pair covers the tie, where the normal font wins because the comparison is strict.
  const Case cases[] = {{700, 400, true}, {400, 700, false}, {400, 400, false}};
  for (const Case& c : cases) {
    CAppTabCtrl tabs;
    // The selected font alone is underlined, so the control's font tells which one it took.
    tabs.SetTabFontStyles(c.selectedWeight, false, true, c.normalWeight, true, false);
    EXPECT_EQ(tabs.font().underline(), c.ownIsSelected) << c.selectedWeight << "/" << c.normalWeight;
    EXPECT_EQ(tabs.font().italic(), !c.ownIsSelected);
    EXPECT_EQ(tabs.font().weight(), c.ownIsSelected ? c.selectedWeight : c.normalWeight);
  }
  CAppTabCtrl tabs;
  QFont small = tabs.font(), large = tabs.font();
  small.setPointSize(8);
  large.setPointSize(16);
  tabs.SetTabFonts(&large, &small);
  EXPECT_EQ(tabs.font().pointSize(), 16);
  // With the roles swapped the result is still 16, so height decides and not which tab the font is
  // for.
  tabs.SetTabFonts(&small, &large);
  EXPECT_EQ(tabs.font().pointSize(), 16);
}
