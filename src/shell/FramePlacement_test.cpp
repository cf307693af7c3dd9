/*
 * Checks the placement text in both directions: single numbers with the cursor they leave behind,
 * a whole record written and read back, and the show state taken from full, short and absent
 * texts.
 */
#include "shell/FramePlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FramePlacement, ParseFrameNumberReadsOneNumberAndLeavesTheCursorOnTheNext) {
  struct Case {
    const char* text;
    int value;
    const char* rest;
  } cases[] = {
      {"0X1F", 31, ""}, {"0x1f", 31, ""},     {"-12", -12, ""},       {"  7   8", 7, "8"},
      {"", 0, ""},      {"abc", 0, "abc"},    {"-0x10 x", -16, "x"},  {"4294967295", -1, ""},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    // The call moves cursor, so the next check sees what was left unread; "abc" is left whole.
    EXPECT_EQ(ParseFrameNumber(cursor), c.value) << c.text;
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

TEST(FramePlacement, WrittenTextReadsBackAndMaximisedFramesStoreShowStateThree) {
  FramePlacement p;
  p.flags = 0;
  p.showCmd = kSwShowNormal;
  p.minX = p.minY = -1;
  p.maxX = p.maxY = -1;
  p.left = 10, p.top = 20, p.right = 810, p.bottom = 620;
  const std::string normal = FormatFramePlacement(p, false);
  // Each -1 is written as its unsigned value, 4294967295, and wraps back to -1 when read.
  EXPECT_EQ(normal, "0 1 4294967295 4294967295 4294967295 4294967295 10 20 810 620");
  FramePlacement back = ParseFramePlacement(normal);
  EXPECT_EQ(back.showCmd, 1u);
  EXPECT_EQ(back.minX, -1);
  EXPECT_EQ(back.right, 810);
  EXPECT_EQ(back.bottom, 620);

  const std::string maximized = FormatFramePlacement(p, true);
  EXPECT_EQ(maximized.substr(0, 4), "2 3 ");
}

// No text here holds a 5, so a 5 can only be the fallback.
TEST(FramePlacement, SavedShowCommandUsesOnlyTheShowStateAndFallsBackOnStar) {
  struct Case {
    const char* text;
    int show;
  } cases[] = {
      {"*", 5}, {"*garbage", 5}, {"", 5}, {"2 3 0 0 0 0 1 2 3 4", 3}, {"0 1", 1}, {"0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedShowCommand(c.text, 5), c.show) << c.text;
  FramePlacement shortText = ParseFramePlacement("1 2 3");
  // The first two numbers go to flags and showCmd, so the third lands in minX.
  EXPECT_EQ(shortText.minX, 3);
  EXPECT_EQ(shortText.bottom, 0);  // missing numbers read as 0
}

}  // namespace
