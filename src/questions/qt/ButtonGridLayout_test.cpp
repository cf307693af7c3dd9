/*
 * Checks one pass of the grid over a real parent widget: which children it collects, where it puts
 * the ones in use and how it parks the rest. A label with an id and a button without one sit among
 * the children to show that the grid leaves both alone.
 */
#include "questions/qt/ButtonGridLayout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/qt/ChildWindows.h"

namespace {

TEST(ButtonGridLayout, PlacesCollectedButtonsAndParksTheRest) {
  QWidget parent;
  parent.resize(101, 40);
  std::vector<QPushButton*> buttons;
  auto* label = new QLabel(&parent);
  platform::SetWindowId(label, 900);
  label->setGeometry(1, 2, 3, 4);
  auto* unnamed = new QPushButton(&parent);  // id 0: not the grid's
  unnamed->setGeometry(50, 30, 7, 8);
  for (int i = 0; i < 5; ++i) {
    auto* b = new QPushButton(&parent);
    platform::SetWindowId(b, 553 + i);
    b->setGeometry(0, 0, 40, 12);
    buttons.push_back(b);
  }
  // Showing the parent shows its children too, so a button found hidden later was hidden by the
  // grid.
  parent.show();
  CButtonGridLayout grid;
  grid.SetParent(&parent);
  grid.CollectButtons();
  EXPECT_EQ(grid.Button(0), buttons[0]);
  EXPECT_EQ(grid.Button(5), nullptr);
  grid.Arrange(3, 3);
  // Cells 30 wide start 35 apart: three cells and two gaps of 5 take 100 of the 101 pixels.
  EXPECT_EQ(buttons[0]->geometry(), QRect(0, 0, 30, 40));
  EXPECT_EQ(buttons[1]->geometry(), QRect(35, 0, 30, 40));
  EXPECT_EQ(buttons[2]->geometry(), QRect(70, 0, 30, 40));
  for (int i = 3; i < 5; ++i) {
    EXPECT_TRUE(buttons[i]->isHidden());
    EXPECT_EQ(buttons[i]->geometry(), QRect(10, 10, 40, 12)) << "hidden buttons keep their last size";
  }
  EXPECT_EQ(label->geometry(), QRect(1, 2, 3, 4));
  EXPECT_EQ(unnamed->geometry(), QRect(50, 30, 7, 8));
  EXPECT_FALSE(unnamed->isHidden());
}

}  // namespace
