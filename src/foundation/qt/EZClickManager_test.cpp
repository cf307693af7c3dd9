/*
 * Checks the click manager on a small dialog with two buttons and an edit field. Mouse events are
 * sent to the dialog itself, so they reach the manager through its event filter, as they would
 * from a click on the empty ground between the controls.
 */
#include "foundation/qt/EZClickManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace {

// The parent owns the result. The order of calls is the child order that AddAllControls later
// follows.
template <class W>
W* Control(QWidget* parent, int id, QRect where) {
  auto* w = new W(parent);
  platform::SetWindowId(w, id);
  w->setGeometry(where);
  return w;
}

void MouseAt(QWidget* w, QEvent::Type type, QPoint at) {
  // Qt separates the button that caused the event from those held after it: a move has no cause,
  // and a release leaves none held.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Centres are 50, 35 for left, 230, 35 for right and about 70, 132 for edit; the distances in the
// tests follow from these.
class ClickManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog.resize(300, 200);
    left = Control<QPushButton>(&dialog, 101, {20, 20, 60, 30});
    right = Control<QPushButton>(&dialog, 102, {200, 20, 60, 30});
    edit = Control<QLineEdit>(&dialog, 103, {20, 120, 100, 24});
    dialog.show();
  }
  QWidget dialog;
  QPushButton* left = nullptr;
  QPushButton* right = nullptr;
  QLineEdit* edit = nullptr;
};

TEST_F(ClickManagerTest, HiddenAndDisabledControlsAreNeverNearest) {
  CEZClickManager manager(&dialog, CEZClickManager::kDefaultColour);
  manager.AddAllControls();
  EXPECT_EQ(manager.Controls(), (std::vector<int>{101, 102, 103}));
  EXPECT_EQ(manager.FindNearest({30, 30}), left);
  left->setEnabled(false);
  // From 30, 30 the edit's centre is about 110 away and the right button's 200.
  EXPECT_EQ(manager.FindNearest({30, 30}), edit);
  edit->hide();
  EXPECT_EQ(manager.FindNearestByEdge({30, 30}), right);
  right->hide();
  EXPECT_EQ(manager.FindNearest({30, 30}), nullptr);
  int id = 7;
  manager.FindNearestId({30, 30}, &id);
  EXPECT_EQ(id, -1) << "no control qualifies: none, not the first in the list";
  right->show();
  manager.FindNearestId({30, 30}, &id);
  EXPECT_EQ(id, 102);
}

TEST_F(ClickManagerTest, EquallyNearControlsGoToTheFirstInTheList) {
  CEZClickManager manager(&dialog, CEZClickManager::kDefaultColour);
  // Listed against the creation order, so the tie shows which of the two decides. The point is 90
  // from both centres and 60 from both edges.
  manager.AddControl(102);
  manager.AddControl(101);
  // Halfway between the two buttons' centres and edges.
  EXPECT_EQ(manager.FindNearest({140, 35}), right);
  EXPECT_EQ(manager.FindNearestByEdge({140, 35}), right);
  EXPECT_EQ(manager.RemoveControl(102), 1);
  EXPECT_EQ(manager.RemoveControl(102), 0);
  EXPECT_EQ(manager.FindNearest({140, 35}), left);
}

TEST_F(ClickManagerTest, AClickIsForwardedOnlyToTheControlTheLastMoveMarked) {
  CEZClickManager manager(&dialog, CEZClickManager::kDefaultColour);
  manager.AddAllControls();
  int leftClicks = 0, rightClicks = 0;
  QObject::connect(left, &QPushButton::clicked, [&] { ++leftClicks; });
  QObject::connect(right, &QPushButton::clicked, [&] { ++rightClicks; });

  // A move near the right button, then a click near the left one: not forwarded.
  MouseAt(&dialog, QEvent::MouseMove, {250, 100});
  EXPECT_EQ(manager.Marked(), right);
  // This is 20 below the left button and 50 above the edit, so left is nearest, but the last move
  // marked right.
  MouseAt(&dialog, QEvent::MouseButtonPress, {40, 70});
  MouseAt(&dialog, QEvent::MouseButtonRelease, {40, 70});
  EXPECT_EQ(leftClicks, 0);
  EXPECT_EQ(rightClicks, 0);

  // A move near the left button, then a click at the same place: press and release reach it.
  MouseAt(&dialog, QEvent::MouseMove, {40, 70});
  MouseAt(&dialog, QEvent::MouseButtonPress, {40, 70});
  MouseAt(&dialog, QEvent::MouseButtonRelease, {40, 70});
  EXPECT_EQ(leftClicks, 1);
  EXPECT_EQ(rightClicks, 0);
}

TEST_F(ClickManagerTest, MarkedControlGetsAFrameAndAnEditTheFocus) {
  // A widget has the focus only while its window is active.
  QApplication::setActiveWindow(&dialog);
  const platform::ColorRef colour = platform::MakeColorRef(250, 10, 10);
  CEZClickManager manager(&dialog, colour);
  manager.AddAllControls();
  MouseAt(&dialog, QEvent::MouseMove, {60, 170});
  EXPECT_EQ(manager.Marked(), edit);
  EXPECT_TRUE(edit->hasFocus());
  const QImage shot = dialog.grab().toImage();
  const QRgb frame = platform::ToQColor(colour).rgb();
  // Setting the alpha bits makes the comparison depend on red, green and blue alone.
  EXPECT_EQ(shot.pixel(19, 119) | 0xFF000000u, frame);     // top-left corner, one pixel outside
  EXPECT_EQ(shot.pixel(120, 144) | 0xFF000000u, frame);    // bottom-right corner

  // Inside the left button, yet sent to the dialog, since that is the widget the manager watches.
  MouseAt(&dialog, QEvent::MouseMove, {30, 30});
  EXPECT_EQ(manager.Marked(), left);
  EXPECT_FALSE(edit->hasFocus()) << "the edit lost the focus with its mark";
  const QImage after = dialog.grab().toImage();
  EXPECT_NE(after.pixel(19, 119) | 0xFF000000u, frame);
  EXPECT_EQ(after.pixel(19, 19) | 0xFF000000u, frame);
}

TEST(ClickManagerSetupTest, AllControlsAreButtonsAndEditsInCreationOrder) {
  QWidget dialog;
  // The controls are never shown and share one spot: the list depends on type and order, not on
  // visibility or place.
  Control<QLineEdit>(&dialog, 11, {0, 0, 10, 10});
  Control<QGroupBox>(&dialog, 12, {0, 0, 10, 10});
  Control<QLabel>(&dialog, 13, {0, 0, 10, 10});
  Control<QCheckBox>(&dialog, 14, {0, 0, 10, 10});
  Control<QPushButton>(&dialog, 15, {0, 0, 10, 10});
  CEZClickManager manager(&dialog, CEZClickManager::kDefaultColour);
  manager.AddAllControls();
  EXPECT_EQ(manager.Controls(), (std::vector<int>{11, 14, 15}));
  // With no parent there is nothing to list, and the search ends early with -1.
  CEZClickManager none;
  none.AddAllControls();
  EXPECT_TRUE(none.Controls().empty());
  int id = 0;
  none.FindNearestId({0, 0}, &id);
  EXPECT_EQ(id, -1);
}

}  // namespace
