// The owner side of a function button's action: the button loads its action from its own chunk,
// performs it on a click, ticks it on its timer behind its own depth guard and lets a media
// notice end it.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/testing/ScopedAnswers.h"
#include "storage/ActionTestSupport.h"
#include "storage/PageObjects.h"

namespace {

using actiontest::Log;
using actiontest::RecordingView;
using actiontest::ScopedPlayers;

// A created (headless) button whose chunk holds a timed action.
struct Button {
  RecordingView view;
  CFunctionButton button{&view, -1, ""};
  explicit Button(int32_t actionId, int32_t startTick = -1, int32_t showInReader = 1) {
    PageWindowParams params;
    params.className = "Button";
    params.id = 6000;
    EXPECT_TRUE(button.CreateObjectWindow(params));
    CAction stored;
    stored.m_nActionId = actionId;
    stored.m_nStartTick = startTick;
    stored.UpdateDataChunk(1, &button.GetDataChunk());
    button.GetDataChunk().SetInt(CFunctionButton::kShowInReaderVariable, showInReader);
    button.UpdateDataChunk(0);
  }
};

TEST(FunctionButtonAction, AClickPerformsTheStoredAction) {
  Button b(258);
  EXPECT_EQ(b.button.m_action.m_nActionId, 258);
  EXPECT_EQ(b.button.m_action.m_pView, &b.view);
  EXPECT_EQ(b.button.m_action.m_pParentWnd, &b.button);
  b.button.OnClicked();
  EXPECT_EQ(b.view.log, (Log{"view 32907"}));
  // Saving writes the action back into the button's chunk.
  b.button.m_action.m_nActionId = 259;
  b.button.UpdateDataChunk(1);
  int32_t id = 0;
  EXPECT_TRUE(b.button.GetDataChunk().GetInt(kActionVarFunction, id));
  EXPECT_EQ(id, 259);
}

TEST(FunctionButtonAction, AHiddenButtonStillTicksItsTimedAction) {
  Button b(258, 0, 0);
  EXPECT_EQ(b.button.GetShowState(), SW_HIDE);
  EXPECT_FALSE(b.button.IsWindowVisible());
  b.button.OnTimer();
  EXPECT_EQ(b.view.log, (Log{"view 32907"}));
  for (int i = 0; i < 5; ++i) b.button.OnTimer();
  EXPECT_EQ(b.view.log.size(), 1u) << "performed once";
}

TEST(FunctionButtonAction, StartTickFiveWaitsForTheSixthTick) {
  Button b(258, 5);
  for (int i = 0; i < 5; ++i) b.button.OnTimer();
  EXPECT_TRUE(b.view.log.empty());
  b.button.OnTimer();
  EXPECT_EQ(b.view.log, (Log{"view 32907"}));
}

TEST(FunctionButtonAction, ATimerTickInsideAnotherDoesNothing) {
  Button b(10, 1);
  ScopedPlayers players(b.view.log);
  // The Extended Text dialog is modal; the button's timer fires while it is open.
  GetActionPlayers().extendedText = [&b](const CMemoryBuffer&) {
    b.button.OnTimer();
    b.view.log.push_back("dialog closes at count " + std::to_string(b.button.m_action.GetTickCount()));
  };
  b.button.OnTimer();
  b.button.OnTimer();
  b.button.OnTimer();
  EXPECT_EQ(b.view.log, (Log{"dialog closes at count 1"}));
  EXPECT_EQ(b.button.m_action.GetTickCount(), 3);
}

TEST(FunctionButtonAction, AMediaNoticeEndsAVideoThatStopped) {
  Button b(5);
  ScopedPlayers players(b.view.log);
  b.button.OnClicked();
  ASSERT_TRUE(b.button.m_action.IsRunning());
  ASSERT_NE(b.button.m_action.GetVideoWnd(), nullptr);
  // The video tells the button, its notify window.
  CPageObject* notify = b.button.m_action.GetVideoWnd()->m_pNotifyWindow;
  ASSERT_EQ(notify, &b.button);
  notify->OnMediaNotify();
  EXPECT_TRUE(b.button.m_action.IsRunning()) << "still playing";
  players.videoPlaying = false;
  notify->OnMediaNotify();
  EXPECT_FALSE(b.button.m_action.IsRunning());
  EXPECT_EQ(b.view.log.back(), "video gone");
}

TEST(FunctionButtonAction, StopAndResetRestartsTheCountAndHidesAHiddenButton) {
  Button b(2, 1, 0);
  ScopedPlayers players(b.view.log);
  b.button.OnTimer();
  b.button.OnTimer();
  ASSERT_TRUE(b.button.m_action.IsRunning());
  b.button.SetShowState(SW_SHOW);
  b.button.OnStopAndReset();
  EXPECT_FALSE(b.button.m_action.IsRunning());
  EXPECT_EQ(b.button.m_action.GetTickCount(), 0);
  EXPECT_EQ(b.button.GetShowState(), SW_HIDE);
  EXPECT_EQ(b.view.log.back(), "popup gone");
}

// A posted jump that runs inside a modal viewer replaces the page, and the button goes while its
// own click or tick is still on the stack; nothing may touch the button or its action afterwards
// (the sanitizer build sees any such write).
TEST(FunctionButtonAction, TheButtonMayGoWhileItsViewerIsOpen) {
  for (bool byTimer : {false, true}) {
    RecordingView view;
    ScopedPlayers players(view.log);
    auto button = std::make_unique<CFunctionButton>(&view, 10, "");
    button->m_action.m_nStartTick = 0;
    const int32_t running = CAction::GetActiveCount();
    GetActionPlayers().extendedText = [&](const CMemoryBuffer&) {
      EXPECT_EQ(CAction::GetActiveCount(), running + 1);
      button.reset();
      view.log.push_back("page replaced");
    };
    if (byTimer)
      button->OnTimer();
    else
      button->OnClicked();
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(view.log, (Log{"page replaced"}));
    EXPECT_EQ(CAction::GetActiveCount(), running) << "the action left the running count as it went";
  }
}

}  // namespace
