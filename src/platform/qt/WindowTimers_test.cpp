#include "platform/qt/WindowTimers.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/qt/testing/EventLoop.h"
#include "platform/qt/WindowBase.h"

namespace platform {
namespace {

using testing_support::RunUntil;

class TimerWindow : public WindowBase<QWidget> {
 public:
  std::map<int, int> ticks;
  std::function<void(int)> onTick;

 protected:
  void OnTimer(int id) override {
    ++ticks[id];
    if (onTick) onTick(id);
  }
};

TEST(WindowTimers, AnIdSetTwiceIsOneTimer) {
  TimerWindow w;
  EXPECT_EQ(w.SetTimer(7, 20), 7);
  EXPECT_EQ(w.SetTimer(7, 20), 7);
  w.SetTimer(8, 20);  // the same period, set once: the yardstick
  ASSERT_TRUE(RunUntil([&] { return w.ticks[8] >= 20; }));
  // Two timers behind id 7 would tick about twice as often as id 8.
  EXPECT_GE(w.ticks[7], 15);
  EXPECT_LE(w.ticks[7], 25);
}

TEST(WindowTimers, SettingARunningIdReplacesItsPeriod) {
  TimerWindow w;
  w.SetTimer(5, 3600 * 1000);
  w.SetTimer(5, 10);
  w.SetTimer(6, 3600 * 1000);
  ASSERT_TRUE(RunUntil([&] { return w.ticks[5] >= 3; }));
  EXPECT_EQ(w.ticks[6], 0);
  EXPECT_TRUE(w.IsTimerRunning(6));
}

TEST(WindowTimers, KillStopsAndATimerKilledOnItsFirstTickTicksOnce) {
  TimerWindow w;
  // As a view shows its first page: the timer ends itself on its first tick.
  w.onTick = [&](int id) {
    if (id == 1) w.KillTimer(1);
  };
  w.SetTimer(1, 10);
  w.SetTimer(2, 10);
  w.SetTimer(3, 10);
  EXPECT_TRUE(w.KillTimer(3));
  EXPECT_FALSE(w.KillTimer(3));
  EXPECT_FALSE(w.KillTimer(4));
  ASSERT_TRUE(RunUntil([&] { return w.ticks[2] >= 10; }));
  EXPECT_EQ(w.ticks[1], 1);
  EXPECT_EQ(w.ticks[3], 0);
  EXPECT_FALSE(w.IsTimerRunning(1));
  EXPECT_EQ(w.SetTimer(0, 10), 0);
}

TEST(WindowTimers, TimersTickWhileAModalWindowIsOpen) {
  // A message box and a plain modal dialog, each running its own modal loop.
  const std::function<std::unique_ptr<QDialog>()> makers[] = {
      [] { return std::make_unique<QMessageBox>(QMessageBox::Information, "Note", "Waiting"); },
      [] { return std::make_unique<QDialog>(); },
  };
  for (const auto& make : makers) {
    TimerWindow w;
    std::unique_ptr<QDialog> modal = make();
    bool gaveUp = false;
    w.onTick = [&](int) {
      if (w.ticks[4] == 3) modal->done(QDialog::Accepted);
    };
    w.SetTimer(4, 10);
    QTimer::singleShot(20000, modal.get(), [&] {
      gaveUp = true;
      modal->done(QDialog::Rejected);
    });
    modal->exec();
    EXPECT_FALSE(gaveUp);
    EXPECT_GE(w.ticks[4], 3);
  }
}

TEST(WindowTimers, ADisposedWindowGetsNoTicks) {
  QWidget parent;
  auto* w = new TimerWindow;
  w->setParent(&parent);
  TimerWindow yardstick;
  int ticksOfDisposed = 0;
  w->onTick = [&](int) { ++ticksOfDisposed; };
  w->SetTimer(1, 10);
  yardstick.SetTimer(1, 10);
  QPointer<TimerWindow> alive(w);
  {
    // One of its handlers is still running, so the window outlives its disposal for a while.
    HandlerScope running(w);
    DisposeWindow(w);
    ASSERT_TRUE(RunUntil([&] { return yardstick.ticks[1] >= 5; }));
    EXPECT_TRUE(alive);
  }
  EXPECT_EQ(ticksOfDisposed, 0);
  EXPECT_TRUE(RunUntil([&] { return alive.isNull(); }));
}

}  // namespace
}  // namespace platform
