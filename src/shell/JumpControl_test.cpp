#include "shell/JumpControl.h"

#include <gtest/gtest.h>

namespace {

TEST(JumpControl, MoveStepPerMode) {
  struct Case {
    int32_t mode;
    bool hasPage, chapterStart;
    MoveStep step;
  } const cases[] = {
      {0, true, true, MoveStep::kShowPage},     {0, false, false, MoveStep::kAdvanceBook},
      {1, true, true, MoveStep::kShowPage},     {1, false, false, MoveStep::kReturn},
      {2, true, false, MoveStep::kShowPage},    {2, true, true, MoveStep::kReturn},
      {2, false, false, MoveStep::kReturn},     {3, true, false, MoveStep::kReturn},
      {4, true, false, MoveStep::kShowPage},    {4, false, false, MoveStep::kAskEndTest},
      {5, true, false, MoveStep::kEndTest},     {6, true, false, MoveStep::kNothing},
      {-1, true, false, MoveStep::kNothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideMove(c.mode, c.hasPage, c.chapterStart), c.step) << c.mode << c.hasPage << c.chapterStart;
}

// The page keys take only a page to show: in a test any page of its book, outside it the next
// book's too (the pages a course keeps for its tests are passed over before the step is decided,
// PageKeys); returns and the question whether to end a test stay with the course's buttons, but on
// the certificate page (mode 5) they end the test as Next does.
TEST(JumpControl, PageKeysTakeOnlyPageTurns) {
  const MoveStep S = MoveStep::kShowPage, A = MoveStep::kAdvanceBook, N = MoveStep::kNothing;
  struct Case {
    MoveStep step;
    bool testRunning;
    MoveStep key;
  } const cases[] = {
      {S, false, S},
      {S, true, S},
      {A, false, A},
      {A, true, N},
      {MoveStep::kReturn, false, N},
      {MoveStep::kReturn, true, N},
      {MoveStep::kAskEndTest, true, N},
      {MoveStep::kEndTest, true, MoveStep::kEndTest},
      {N, false, N},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideKeyMove(c.step, c.testRunning), c.key) << static_cast<int>(c.step) << c.testRunning;
}

TEST(JumpControl, MoveEnabled) {
  struct Case {
    bool book, stackEmpty;
    int32_t mode;
    bool page, other, enabled;
  } const cases[] = {
      {false, true, 0, true, true, false},  {true, true, 0, false, false, false},
      {true, true, 0, true, false, true},   {true, true, 0, false, true, true},
      {true, false, 0, false, false, true}, {true, true, 1, false, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(MoveEnabled(c.book, c.stackEmpty, c.mode, c.page, c.other), c.enabled);
}

TEST(JumpControl, OnePendingJumpAtATime) {
  CQueuedJump jump;
  CQueuedJump taken;
  EXPECT_FALSE(jump.Take(taken));
  const CGuid first(1), second(1);
  EXPECT_EQ(jump.Queue(1, first, "glossary", 7, 2), 1);
  EXPECT_EQ(jump.Queue(0, second, "other", 9, 0), 0);
  ASSERT_TRUE(jump.Take(taken));
  EXPECT_EQ(taken.m_nKind, 1);
  EXPECT_TRUE(taken.m_guid == first);
  EXPECT_EQ(taken.m_strName, "glossary");
  EXPECT_EQ(taken.m_nBookId, 7);
  EXPECT_EQ(taken.m_nExtra, 2);
  EXPECT_EQ(jump.m_bPending, 0);
  EXPECT_FALSE(jump.Take(taken));
  EXPECT_EQ(jump.Queue(0, second, "", 9, 0), 1);
}

}  // namespace
