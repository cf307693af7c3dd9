#include "storage/qt/FunctionButtonWindow.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "platform/qt/WindowData.h"
#include "storage/ActionTestSupport.h"

namespace {

using actiontest::Log;

// A recording view with a widget that page objects become children of.
struct ViewWindow : actiontest::RecordingView {
  QWidget widget;
  CQtPageWindowFactory windows{&widget};
  CPageWindowFactory* GetWindowFactory() override { return &windows; }
};

// A function button whose window is the placeholder, with a popup action that starts at tick 1.
struct Button {
  ViewWindow view;
  CFunctionButton button{&view, 2, ""};
  CFunctionButtonPlaceholder* window = nullptr;
  Button() {
    button.m_action.m_nStartTick = 1;
    PageWindowParams params;
    params.className = "Button";
    params.windowName = "Go";
    params.style = WS_CHILD | WS_VISIBLE;
    params.rect = CRect(10, 10, 90, 38);
    params.id = 6000;
    EXPECT_TRUE(button.CreateObjectWindow(params));
    auto* page = dynamic_cast<CQtPageWindow*>(button.GetPageWindow());
    window = page ? dynamic_cast<CFunctionButtonPlaceholder*>(page->Widget()) : nullptr;
  }
};

void MouseAt(QWidget* widget, QEvent::Type type, QPointF at) {
  QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &e);
}

TEST(FunctionButtonWindow, ClicksPerformAndTheTimerRuns) {
  Button b;
  actiontest::ScopedPlayers players(b.view.log);
  ASSERT_NE(b.window, nullptr);
  EXPECT_TRUE(b.window->IsTimerRunning(CFunctionButton::kTimerId));
  // A press that ends outside the button is no click.
  MouseAt(b.window, QEvent::MouseButtonPress, QPointF(5, 5));
  MouseAt(b.window, QEvent::MouseButtonRelease, QPointF(500, 5));
  EXPECT_TRUE(b.view.log.empty());
  MouseAt(b.window, QEvent::MouseButtonPress, QPointF(5, 5));
  MouseAt(b.window, QEvent::MouseButtonRelease, QPointF(6, 6));
  EXPECT_EQ(b.view.log, (Log{"popup 155,130,405,280 0 bytes"}));
  // The second click takes the popup away.
  MouseAt(b.window, QEvent::MouseButtonPress, QPointF(5, 5));
  MouseAt(b.window, QEvent::MouseButtonRelease, QPointF(6, 6));
  EXPECT_EQ(b.view.log.back(), "popup gone");
  EXPECT_FALSE(b.button.m_action.IsRunning());
}

TEST(FunctionButtonWindow, RecordZeroStopsAndResetsTheAction) {
  Button b;
  actiontest::ScopedPlayers players(b.view.log);
  ASSERT_NE(b.window, nullptr);
  b.button.OnTimer();
  b.button.OnTimer();
  ASSERT_TRUE(b.button.m_action.IsRunning());
  ASSERT_TRUE(b.window->KillTimer(CFunctionButton::kTimerId));
  platform::SendWindowData(b.window, nullptr, 0);
  EXPECT_FALSE(b.button.m_action.IsRunning());
  EXPECT_EQ(b.button.m_action.GetTickCount(), 0);
  EXPECT_TRUE(b.window->IsTimerRunning(CFunctionButton::kTimerId)) << "any record starts the timer again";
  // Once performed, the action waits for its reset tick; record 1 (a layout change) leaves the
  // count alone.
  b.button.OnTimer();
  b.button.OnTimer();
  EXPECT_FALSE(b.button.m_action.IsRunning());
  platform::SendWindowData(b.window, nullptr, 1);
  EXPECT_EQ(b.button.m_action.GetTickCount(), 2);
}

}  // namespace
