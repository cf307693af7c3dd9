#include "storage/Transition.h"

#include <gtest/gtest.h>

#include "foundation/Settings.h"

namespace {

TEST(Transition, RunCounterAndViewEffects) {
  LoadAppSettings();
  CTransition t;
  EXPECT_EQ(t.m_nType, 0);
  EXPECT_DOUBLE_EQ(t.m_dDuration, 0.7);
  EXPECT_EQ(t.GetRunCount(), 1);
  g_DebugViewEffects = 1;
  EXPECT_TRUE(t.BeginTransition(0));
  EXPECT_FALSE(t.BeginTransition(0)) << "the one run is used up";
  EXPECT_TRUE(t.BeginTransition(1)) << "a forced effect always runs";
  t.SetRunCount(2);
  g_DebugViewEffects = 0;
  EXPECT_FALSE(t.BeginTransition(0)) << "effects switched off";
  EXPECT_EQ(t.GetRunCount(), 1);
  g_DebugViewEffects = 1;
  UnloadAppSettings();
}

}  // namespace
