/*
 * Checks the frame and its splash through real windows. Closing a frame must leave its placement
 * in the profile store, which the first test reads back and parses. Other tests hold the frame at
 * a fixed size and compose its caption. The splash tests share one static switch and one current
 * splash, so each sets the switch before OnCreate and turns it off at the end.
 */
#include "shell/MainFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/ProfileStore.h"
#include "platform/qt/testing/EventLoop.h"
#include "shell/FramePlacement.h"
#include "shell/SplashWnd.h"

namespace {

// The fallback "*" matches neither expected start, so a placement that was not written fails the
// comparison.
std::string SavedFrame() { return platform::GetProfileString(kFrameStateSection, kFrameStateKey, "*"); }

TEST(MainFrame, ClosingWritesThePlacementAndReplacesTheWholeSection) {
  struct Case {
    bool maximized;
    const char* start;
  } cases[] = {{false, "0 1 "}, {true, "2 3 "}};
  for (const Case& c : cases) {
    // Planted before the close: it reads back as "gone" only if saving drops the section's old
    // keys.
    platform::WriteProfileString(kFrameStateSection, "Stale", "x");
    CMainFrame frame;
    frame.setGeometry(30, 40, 500, 300);
    if (c.maximized) frame.showMaximized(); else frame.show();
    frame.close();
    const std::string saved = SavedFrame();
    EXPECT_EQ(saved.substr(0, 4), c.start) << saved;
    EXPECT_EQ(platform::GetProfileString(kFrameStateSection, "Stale", "gone"), "gone");
    const FramePlacement p = ParseFramePlacement(saved);
    // The right edge is exclusive: from a left of 30 it is 530, where QRect::right() would give
    // 529.
    EXPECT_EQ(p.right - p.left, 500) << saved;  // the normal rectangle, also when maximised
    EXPECT_EQ(p.bottom - p.top, 300) << saved;
    EXPECT_EQ(SavedShowCommand(saved, 1), c.maximized ? 3 : 1);
  }
}

TEST(MainFrame, FixedSizeHoldsTheFrameAtTheCourseSize) {
  CMainFrame frame;
  frame.SetFixedSize(640, 480, 1);
  EXPECT_EQ(frame.IsFixed(), 1);
  // No menu was built here, so no menu bar height is added to 480.
  EXPECT_EQ(frame.minimumSize(), QSize(640, 480));
  EXPECT_EQ(frame.maximumSize(), QSize(640, 480));
  frame.showMaximized();
  EXPECT_EQ(frame.size(), QSize(640, 480));
  frame.SetFixedSize(640, 480, 0);
  EXPECT_EQ(frame.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST(MainFrame, CaptionIsTheCourseStringThenTheDocumentTitle) {
  CMainFrame frame;
  // The space ends the \x96 escape; a B directly after it would be read as another hex digit.
  frame.SetCourseString("Safety \x96 Basics");  // a Windows-1252 dash
  frame.SetDocumentTitle("sample.vcc");
  EXPECT_EQ(frame.windowTitle(), QString::fromUtf8("Safety \u2013 Basics - sample.vcc"));
}

TEST(SplashWnd, ShownOnlyWhenEnabledAndHiddenByItsTimer) {
  CMainFrame frame;
  CSplashWnd::EnableSplashScreen(false);
  frame.OnCreate();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::EnableSplashScreen(true);
  frame.OnCreate();
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(CSplashWnd::Current()->isVisible());
  EXPECT_TRUE(CSplashWnd::Current()->IsTimerRunning(1));
  // The timer fires only while events are processed, hence the loop.
  EXPECT_TRUE(testing_support::RunUntil([] { return CSplashWnd::Current() == nullptr; }));
  CSplashWnd::EnableSplashScreen(false);
}

TEST(SplashWnd, KeysAndButtonsHideItAndAreEatenOtherEventsPass) {
  CMainFrame frame;
  CSplashWnd::EnableSplashScreen(true);
  struct Case {
    QEvent::Type type;
    bool eaten;
  } cases[] = {{QEvent::MouseButtonPress, true}, {QEvent::KeyPress, true}, {QEvent::MouseMove, false},
               {QEvent::NonClientAreaMouseButtonPress, true}};
  for (const Case& c : cases) {
    frame.OnCreate();
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    // A bare QEvent carries only its type, so the decision must not cast it to a mouse or key
    // event.
    QEvent event(c.type);
    EXPECT_EQ(CSplashWnd::PreTranslateAppMessage(&event), c.eaten) << c.type;
    EXPECT_EQ(CSplashWnd::Current() == nullptr, c.eaten) << c.type;
    // A mouse move leaves the splash up; it is hidden so the next case starts without one.
    if (CSplashWnd::Current()) CSplashWnd::Current()->HideSplashScreen();
  }
  QEvent event(QEvent::MouseButtonPress);
  EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&event));  // no splash, nothing eaten
  CSplashWnd::EnableSplashScreen(false);
}

}  // namespace
