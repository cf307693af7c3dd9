#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

TEST(ThreadPriority, LevelsAndNiceValues) {
  struct Case {
    int level, nice;
  };
  const Case cases[] = {
      {kThreadPriorityTimeCritical, -20}, {kThreadPriorityHighest, -10}, {kThreadPriorityAboveNormal, -5},
      {kThreadPriorityNormal, 0},         {kThreadPriorityBelowNormal, 5}, {kThreadPriorityLowest, 10},
      {kThreadPriorityIdle, 19},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NiceForThreadPriority(c.level), c.nice) << c.level;
    EXPECT_EQ(ThreadPriorityForNice(c.nice), c.level) << c.nice;
  }
  EXPECT_EQ(NiceForThreadPriority(7), -10);   // between Highest and TimeCritical
  EXPECT_EQ(NiceForThreadPriority(-9), 19);   // between Idle and Lowest
  EXPECT_EQ(NiceForThreadPriority(-30), 19);
  EXPECT_EQ(ThreadPriorityForNice(3), kThreadPriorityBelowNormal);
  EXPECT_EQ(ThreadPriorityForNice(-1), kThreadPriorityNormal);
}

TEST(ThreadPriority, ScopedChangeAffectsOnlyItsThreadAndIsUndone) {
  int mainBefore = 0;
  ASSERT_TRUE(GetThreadPriority(mainBefore));
  std::thread worker([&] {
    int before = 0, during = 0, after = 0;
    ASSERT_TRUE(GetThreadPriority(before));
    bool changed;
    {
      // Lowering is always allowed; raising back needs privileges, so the scope raises first.
      ScopedThreadPriority raised(kThreadPriorityTimeCritical);
      changed = raised.changed();
      ASSERT_TRUE(GetThreadPriority(during));
    }
    ASSERT_TRUE(GetThreadPriority(after));
    EXPECT_EQ(during, changed ? kThreadPriorityTimeCritical : before);
    EXPECT_EQ(after, before);
  });
  worker.join();
  int mainAfter = 0;
  ASSERT_TRUE(GetThreadPriority(mainAfter));
  EXPECT_EQ(mainAfter, mainBefore);

  std::thread lowered([] {
    ASSERT_TRUE(SetThreadPriority(kThreadPriorityBelowNormal));
    int level = 0;
    ASSERT_TRUE(GetThreadPriority(level));
    EXPECT_EQ(level, kThreadPriorityBelowNormal);
  });
  lowered.join();
}
