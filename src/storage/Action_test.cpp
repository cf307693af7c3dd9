#include "storage/Action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Action, ConstructedActionNeverStarts) {
  CAction action;
  EXPECT_EQ(action.m_nActionId, -2);
  EXPECT_EQ(action.m_nTickInterval, 1000);
  EXPECT_EQ(action.m_nBookId, -1);
  int started = 0;
  action.m_onStart = [&started](CAction&) { ++started; };
  for (int i = 0; i < 100; ++i) action.OnTick();
  EXPECT_EQ(started, 0);
  EXPECT_EQ(action.m_nTicks, 0);
  EXPECT_FALSE(action.IsActive());
}

TEST(Action, TimelineStartsStopsAndResets) {
  CAction action;
  action.m_nStartTick = 2;
  action.m_nDuration = 3;
  action.m_nResetTick = 7;
  std::vector<std::string> log;
  action.m_onStart = [&log](CAction& a) { log.push_back("start@" + std::to_string(a.m_nTicks)); };
  action.m_onStop = [&log](CAction& a) { log.push_back("stop@" + std::to_string(a.m_nTicks)); };
  for (int i = 0; i < 14; ++i) action.OnTick();  // two rounds of seven ticks
  EXPECT_EQ(log, (std::vector<std::string>{"start@2", "stop@5", "start@2", "stop@5"}));
  EXPECT_EQ(CAction::GetActiveCount(), 0);
}

TEST(Action, IdleActionsStandStillWhileAnotherRuns) {
  CAction running, idle;
  running.m_nStartTick = 1;
  idle.m_nStartTick = 5;
  running.OnTick();
  ASSERT_TRUE(running.IsActive());
  EXPECT_EQ(CAction::GetActiveCount(), 1);
  for (int i = 0; i < 10; ++i) idle.OnTick();
  EXPECT_EQ(idle.m_nTicks, 0);
  running.SetActive(0);
  idle.OnTick();
  EXPECT_EQ(idle.m_nTicks, 1);
}

TEST(Action, EachActionHasItsOwnGuid) {
  CAction a, b;
  EXPECT_NE(a.GetGuid(), CGuid());
  EXPECT_NE(a.GetGuid(), b.GetGuid());
  EXPECT_EQ(a.GetGuid(), a.GetGuid()) << "the GUID stays once made";
}

}  // namespace
