/*
 * Drives the level bar through sequences of positions and checks its state, its paint plan and its
 * pixels, then does the same for the status-bar progress bar in a shown window. Bar sets up the
 * control with fixed size, range and colours. Frame provides a status bar with a permanent label
 * and a message, both of which the progress bar replaces while it runs. The order of positions
 * matters in the peak tests, since a mark needs a rise before the fall.
 */
#include "foundation/qt/LevelProgressCtrl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QLabel>
#include <QStatusBar>

#include "foundation/qt/ProgressBar.h"
#include "platform/qt/Convert.h"
#include "platform/qt/testing/EventLoop.h"

namespace {

constexpr platform::ColorRef kRed = platform::MakeColorRef(255, 0, 0);
constexpr platform::ColorRef kGreen = platform::MakeColorRef(0, 255, 0);
constexpr platform::ColorRef kBlue = platform::MakeColorRef(0, 0, 255);

// A bar as the copy dialog sets it up.
struct Bar {
  Bar() {
    // This width leaves a 200-pixel bar area, so one percent is two pixels; the marker and pixel
    // checks count on it.
    ctrl.resize(204, 14);
    ctrl.SetRange(0, 100);
    ctrl.SetStep(1);
    ctrl.SetBarColor(platform::MakeColorRef(0, 0, 128));
    ctrl.SetTextColour(platform::MakeColorRef(255, 255, 255));
  }
  void Run(std::initializer_list<int> positions) {
    for (int p : positions) ctrl.SetPos(p);
  }
  CLevelProgressCtrl ctrl;
};

}  // namespace

TEST(LevelProgressCtrlTest, AFallAfterARiseMarksThePeakUntilTheLevelComesBack) {
  Bar b;
  b.Run({10, 50, 30});
  EXPECT_EQ(b.ctrl.GetPeak(), 50);
  EXPECT_TRUE(b.ctrl.IsTimerRunning(CLevelProgressCtrl::kPeakTimer));
  ASSERT_TRUE(b.ctrl.CurrentPlan().marker);
  EXPECT_EQ(b.ctrl.CurrentPlan().marker->rect.right, 100);  // 50 of 200 pixels

  // 55 passes the marked 50, so the peak moves to the previous one and its timer stops before the
  // hold runs out.
  b.ctrl.SetPos(55);
  EXPECT_EQ(b.ctrl.GetPeak(), -1);
  EXPECT_EQ(b.ctrl.GetPreviousPeak(), 50);
  EXPECT_FALSE(b.ctrl.IsTimerRunning(CLevelProgressCtrl::kPeakTimer));
  EXPECT_FALSE(b.ctrl.CurrentPlan().marker);
}

TEST(LevelProgressCtrlTest, NoPeakIsMarkedWithoutAFallOrForAFallToZero) {
  struct Case {
    std::vector<int> positions;
    int hold;
  };
  // In turn: a fall to 0, no fall at all, a hold of 0 that turns marking off, and a repeated
  // position, which is neither a rise nor a fall.
  const Case cases[] = {{{10, 50, 0}, 6000}, {{10, 50, 70}, 6000}, {{10, 50, 30}, 0}, {{10, 50, 50}, 6000}};
  for (const Case& c : cases) {
    Bar b;
    b.ctrl.SetPeakHold(c.hold);
    for (int p : c.positions) b.ctrl.SetPos(p);
    EXPECT_EQ(b.ctrl.GetPeak(), -1) << c.positions.back() << " hold " << c.hold;
    EXPECT_FALSE(b.ctrl.IsTimerRunning(CLevelProgressCtrl::kPeakTimer));
  }
  // After a fall to 0 the level still counts as rising: the next fall marks.
  Bar b;
  // 50 and 30 are rises, the 0 between them marks nothing, and the fall to 20 marks 30.
  b.Run({50, 0, 30, 20});
  EXPECT_EQ(b.ctrl.GetPeak(), 30);
}

TEST(LevelProgressCtrlTest, ThePeakEndsWhenItsHoldRunsOut) {
  Bar b;
  b.ctrl.SetPeakHold(20);
  b.Run({10, 50, 30});
  ASSERT_EQ(b.ctrl.GetPeak(), 50);
  // The timer can fire only while events are processed, so the test runs the event loop until the
  // 20 ms hold has passed.
  EXPECT_TRUE(testing_support::RunUntil([&] { return b.ctrl.GetPeak() == -1; }));
  EXPECT_FALSE(b.ctrl.IsTimerRunning(CLevelProgressCtrl::kPeakTimer));
}

TEST(LevelProgressCtrlTest, SetPosReturnsTheOldPositionAndPassesNegativesOn) {
  Bar b;
  EXPECT_EQ(b.ctrl.SetPos(42), 0);
  EXPECT_EQ(b.ctrl.SetPos(43), 42);
  // A negative position returns the current one and leaves it in place, so the plan below still
  // shows 43 %.
  EXPECT_EQ(b.ctrl.SetPos(-5), 43);
  EXPECT_EQ(b.ctrl.GetPos(), 43);
  EXPECT_EQ(b.ctrl.CurrentPlan().percentage, 43);
  EXPECT_EQ(*b.ctrl.CurrentPlan().caption, "43%");
}

TEST(LevelProgressCtrlTest, BandsSetTheBarColourOfTheLevel) {
  Bar b;
  b.ctrl.SetBands(30, kRed, 70, kGreen, 100, kBlue);
  struct Step {
    int position, band;
    platform::ColorRef color;
  };
  // Above every threshold the last band is current and the colour stays.
  const Step steps[] = {{10, 0, kRed}, {50, 1, kGreen}, {100, 2, kBlue}, {40, 1, kGreen}, {150, 2, kGreen}};
  // The steps build on each other: 40 brings green back after the blue of 100, and 150 then moves
  // to band 2 but keeps that green.
  for (const Step& s : steps) {
    b.ctrl.SetPos(s.position);
    EXPECT_EQ(b.ctrl.GetCurrentBand(), s.band) << s.position;
    EXPECT_EQ(b.ctrl.GetBarColor(), s.color) << s.position;
  }
}

TEST(LevelProgressCtrlTest, PaintsTheFillInTheBarColourOverTheBackground) {
  Bar b;
  // A smooth fill without a caption leaves no block gaps or letters where the pixels are sampled.
  b.ctrl.SetSmooth(true);
  b.ctrl.ShowCaption(false);
  b.ctrl.SetPos(42);
  const QImage image = b.ctrl.grab().toImage();
  ASSERT_EQ(image.width(), 204);
  // 42 % of the 200-pixel area is 84 pixels from x = 2.
  EXPECT_EQ(image.pixelColor(2, 7), QColor(0, 0, 128));
  // The fill covers x = 2 to 2 + 84 - 1 = 85, so 86 is the first background pixel; 201 is the last
  // one of the area.
  EXPECT_EQ(image.pixelColor(85, 7), QColor(0, 0, 128));
  EXPECT_EQ(image.pixelColor(86, 7), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(201, 7), QColor(128, 128, 128));
}

// ---- the status-bar progress bar ------------------------------------------------------------

namespace {

struct Frame {
  Frame() {
    window.resize(640, 300);
    pane = new QLabel(QStringLiteral("Page 3 of 9"));
    window.statusBar()->addPermanentWidget(pane);
    window.statusBar()->showMessage(QStringLiteral("Working"));
    window.show();
    // The label has its real geometry only after the window is laid out, and the tests compare the
    // bar with it.
    testing_support::RunUntil([&] { return pane->width() > 0; });
  }
  QMainWindow window;
  QLabel* pane;
};

}  // namespace

TEST(ProgressBarTest, WithoutAStatusBarNothingIsMade) {
  // Without a status bar Create fails, and the later calls must still be harmless and return their
  // defaults.
  CProgressBar bar;
  EXPECT_FALSE(bar.Create("Copying"));
  EXPECT_EQ(bar.SetBarColour(kRed), CProgressBar::kClrDefault);
  EXPECT_EQ(bar.SetPos(10), 0);
  EXPECT_FALSE(bar.isVisible());
}

TEST(ProgressBarTest, ShowsItsLabelInThePaneAndGivesThePaneBack) {
  Frame f;
  QStatusBar* status = f.window.statusBar();
  {
    // The last argument selects where the label goes: 1 puts it in the permanent pane, while 0 in
    // the second block puts it in the status message.
    CProgressBar bar(status, "Copying", 50, 200, true, 1);
    ASSERT_TRUE(bar.IsCreated());
    EXPECT_EQ(f.pane->text(), QStringLiteral("Copying"));
    EXPECT_EQ(bar.maximum(), 200);
    EXPECT_EQ(bar.SetPos(20), 0);
    // StepIt, like SetPos, returns the position before the change: 20 comes back and one step
    // leaves 21.
    EXPECT_EQ(bar.StepIt(), 20);
    EXPECT_EQ(bar.value(), 21);
    const QRect pane = f.pane->geometry();
    EXPECT_GT(bar.geometry().left(), pane.left());
    EXPECT_LE(bar.geometry().right(), pane.right());
    // The bar is inset from the top by a tenth of the pane's height.
    EXPECT_EQ(bar.geometry().top(), pane.top() + pane.height() / 10);
    bar.Clear();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(f.pane->text(), QStringLiteral("Page 3 of 9"));
  }
  {
    CProgressBar bar(status, "Loading", 100, 100, false, 0);
    EXPECT_EQ(status->currentMessage(), QStringLiteral("Loading"));
    bar.Clear();
    // Clear does not bring the earlier "Working" back; it leaves the help prompt as the message.
    EXPECT_EQ(status->currentMessage(), QStringLiteral("For Help, press F1"));
  }
}
