/*
 * Tests a popup function button through its whole life: creation by the installed maker, loading
 * from a chunk, ticks, clicks, closing and saving. Button builds the view, the object and its
 * window in that order, and the tests then drive the window with direct timer calls or synthetic
 * mouse events. What the action did is read from the view's log, which has to outlive the
 * ScopedPlayers given it.
 */
#include "richtext/qt/FunctionButton.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "platform/qt/WindowData.h"
#include "storage/ActionTestSupport.h"
#include "storage/DataChunk.h"
#include "storage/qt/PageWindows.h"

namespace {

using actiontest::Log;

// A recording view whose widget the buttons become children of, with the function buttons
// installed for as long as it lives.
struct ViewWindow : actiontest::RecordingView {
  QWidget widget;
  CQtPageWindowFactory windows{&widget};
  // Read before the constructor body installs the new maker, because member initialisers run
  // first; the destructor puts it back so that later tests find the factory unchanged.
  decltype(PageObjectFactories::functionButton) savedMaker = GetPageObjectFactories().functionButton;
  ViewWindow() { richtext::InstallFunctionButtons(windows); }
  ~ViewWindow() override { GetPageObjectFactories().functionButton = savedMaker; }
  CPageWindowFactory* GetWindowFactory() override { return &windows; }
};

// A popup button (action 2) made through the page's maker, its window created, then loaded from
// a chunk holding the record and the action's variables.
struct Button {
  ViewWindow view;
  // Declared after view, so the maker is already installed when this runs, and the object is
  // destroyed before the view it was given.
  std::unique_ptr<CFunctionButton> object = MakeFunctionButton(&view, 2, "");
  richtext::CFunctionButton* button = dynamic_cast<richtext::CFunctionButton*>(object.get());
  richtext::CFunctionButtonWindow* window = nullptr;

  Button(int32_t startTick, const FunctionButtonRecord& record) {
    view.widget.show();
    if (!button) return;
    PageWindowParams params;
    params.className = "Button";
    // As the page makes it: hidden until its record says whether it shows.
    params.style = WS_CHILD;
    params.rect = CRect(10, 10, 90, 38);
    params.id = 6000;
    EXPECT_TRUE(button->CreateObjectWindow(params));
    auto* page = dynamic_cast<CQtPageWindow*>(button->GetPageWindow());
    window = page ? dynamic_cast<richtext::CFunctionButtonWindow*>(page->Widget()) : nullptr;
    CDataChunk& chunk = button->GetDataChunk();
    record.Save(chunk);
    CAction stored;
    stored.m_nActionId = 2;
    stored.m_nStartTick = startTick;
    stored.UpdateDataChunk(1, &chunk);
    button->UpdateDataChunk(0);
  }
  // Calls the timer handler directly, so a test counts exact ticks without waiting for the real
  // timer.
  void Tick() { window->OnTimer(CFunctionButton::kTimerId); }
};

// The rectangle, (20, 30) to (140, 70), differs from the one the window is created with, so a load
// that moved nothing would be noticed.
FunctionButtonRecord Shown(int32_t showInReader = 1) {
  FunctionButtonRecord r;
  r.m_nX = 20;
  r.m_nY = 30;
  r.m_nWidth = 120;
  r.m_nHeight = 40;
  r.m_bShowInReader = showInReader;
  r.m_strCaption = "&Go";
  return r;
}

void MouseAt(QWidget* widget, QEvent::Type type, QPointF at) {
  // On release the left button causes the event but is no longer held, so the held-buttons
  // argument is empty.
  QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &e);
}

void Click(QWidget* widget) {
  MouseAt(widget, QEvent::MouseButtonPress, QPointF(5, 5));
  MouseAt(widget, QEvent::MouseButtonRelease, QPointF(6, 6));
}

// A start tick of n performs on tick n + 1: with 5, five ticks leave the log empty and the sixth
// opens the popup; with 0 the first tick does.
TEST(FunctionButton, TheStartTickSaysWhichTickPerforms) {
  struct Case {
    int32_t startTick;
    int performingTick;
  };
  for (const Case c : {Case{5, 6}, Case{0, 1}, Case{2, 3}}) {
    SCOPED_TRACE(c.startTick);
    Button b(c.startTick, Shown());
    actiontest::ScopedPlayers players(b.view.log);
    ASSERT_NE(b.window, nullptr);
    for (int tick = 1; tick < c.performingTick; ++tick) b.Tick();
    EXPECT_TRUE(b.view.log.empty()) << "performed before tick " << c.performingTick;
    b.Tick();
    EXPECT_EQ(b.view.log, (Log{"popup 155,130,405,280 0 bytes"}));
  }
}

TEST(FunctionButton, AButtonHiddenInThePlayerStillTicks) {
  Button b(0, Shown(0));
  actiontest::ScopedPlayers players(b.view.log);
  ASSERT_NE(b.window, nullptr);
  EXPECT_FALSE(b.window->isVisible());
  EXPECT_FALSE(b.button->IsWindowVisible());
  EXPECT_TRUE(b.window->IsTimerRunning(CFunctionButton::kTimerId));
  b.Tick();
  EXPECT_EQ(b.view.log, (Log{"popup 155,130,405,280 0 bytes"}));
  EXPECT_FALSE(b.window->isVisible());
}

TEST(FunctionButton, ASecondClickClosesThePopup) {
  Button b(-1, Shown());
  actiontest::ScopedPlayers players(b.view.log);
  ASSERT_NE(b.window, nullptr);
  ASSERT_TRUE(b.window->isVisible());
  Click(b.window);
  EXPECT_EQ(b.view.log, (Log{"popup 155,130,405,280 0 bytes"}));
  // The popup from the first click is still running, so this click ends it instead of opening
  // another.
  Click(b.window);
  EXPECT_EQ(b.view.log.back(), "popup gone");
  EXPECT_FALSE(b.button->m_action.IsRunning());
}

TEST(FunctionButton, DoubleClicksAndContextMenusDoNothing) {
  Button b(-1, Shown());
  actiontest::ScopedPlayers players(b.view.log);
  ASSERT_NE(b.window, nullptr);
  // Turns on selecting by double click, so an unselected window shows that the button ignores the
  // double click even with that style.
  b.window->ModifyTrackStyle(0, trackbutton::kDoubleClickSelects);
  MouseAt(b.window, QEvent::MouseButtonDblClick, QPointF(5, 5));
  EXPECT_FALSE(b.window->IsSelected());
  EXPECT_TRUE(b.view.log.empty());
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), b.window->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(b.window, &menu);
  // Qt passes an ignored context menu event on to the parent widget, so the button has to accept
  // it to stop it there.
  EXPECT_TRUE(menu.isAccepted());
  EXPECT_TRUE(b.view.log.empty());
}

TEST(FunctionButton, ClosingKillsTheTimerAndKeepsTheButton) {
  Button b(0, Shown());
  actiontest::ScopedPlayers players(b.view.log);
  ASSERT_NE(b.window, nullptr);
  ASSERT_TRUE(b.window->IsTimerRunning(CFunctionButton::kTimerId));
  b.window->close();
  EXPECT_FALSE(b.window->IsTimerRunning(CFunctionButton::kTimerId));
  // QWidget::close hides a widget that accepts its close event, so staying visible shows that the
  // button turned the request down.
  EXPECT_TRUE(b.window->isVisible());
  // Record 0 (stop and reset) brings the timer back.
  platform::SendWindowData(b.window, nullptr, 0);
  EXPECT_TRUE(b.window->IsTimerRunning(CFunctionButton::kTimerId));
  EXPECT_EQ(b.button->EditAction(), IDCANCEL);
}

TEST(FunctionButton, LoadsItsRecordAndShowsTheCaptionAndFrame) {
  FunctionButtonRecord stored = Shown();
  stored.m_nWidth = 0;
  stored.m_nBorder = 2;
  stored.m_strToolTip = "Onward";
  Button b(-1, stored);
  ASSERT_NE(b.window, nullptr);
  // The right edge is 20 + 100 = 120 and the bottom 30 + 40 = 70.
  EXPECT_EQ(b.button->GetWindowRect(), CRect(20, 30, 120, 70)) << "a width of 0 becomes 100";
  EXPECT_EQ(b.window->GetWindowText(), "&Go");
  EXPECT_EQ(b.window->geometry().topLeft(), QPoint(20, 30));
  EXPECT_EQ(b.window->GetStyle() & trackbutton::kFrameBits,
            trackbutton::FaceStyleFor(trackbutton::kDefaultStyle, 2, "") & trackbutton::kFrameBits);
  EXPECT_NE(trackbutton::FaceStyleFor(trackbutton::kDefaultStyle, 2, "") & trackbutton::kFrameBits,
            trackbutton::kDefaultStyle & trackbutton::kFrameBits)
      << "border 2 must change the frame for this check to mean anything";

  // Saved and read back, the record is the stored one with its width made 100.
  b.button->UpdateDataChunk(1);
  FunctionButtonRecord back;
  back.Load(b.button->GetDataChunk());
  stored.m_nWidth = 100;
  EXPECT_EQ(back, stored);
  CAction action;
  // Read from the chunk the button has just saved, so the action's variables must have been
  // written along with the record.
  action.UpdateDataChunk(0, &b.button->GetDataChunk());
  EXPECT_EQ(action.m_nActionId, 2);
}

}  // namespace
