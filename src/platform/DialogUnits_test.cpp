#include "platform/DialogUnits.h"

#include <gtest/gtest.h>

#include <climits>

namespace platform {
namespace {

TEST(DialogUnits, BaseUnitsFromTheAlphabetWidth) {
  struct Case {
    int alphabetWidth, height;
    DialogBaseUnits expected;
  };
  const Case cases[] = {
      {286, 13, {6, 13}},  // 11 per pair of letters: 5.5 rounds up to 6
      {311, 13, {6, 13}},  // 11.96 truncates to 11 before halving
      {312, 16, {6, 16}},  // 12 per pair
      {338, 16, {7, 16}},  // 13 per pair: 6.5 rounds up
      {0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    DialogBaseUnits b = BaseUnitsFromFont(c.alphabetWidth, c.height);
    EXPECT_EQ(b.x, c.expected.x) << c.alphabetWidth;
    EXPECT_EQ(b.y, c.expected.y) << c.alphabetWidth;
  }
}

TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {1, 6, 4, 2},      {-1, 6, 4, -2},   {2, 6, 4, 3},        {14, 13, 8, 23},  // 22.75
      {1, 13, 8, 2},     {3, 13, 8, 5},    {5, 1, 2, 3},        {-5, 1, 2, -3},
      {5, -1, 2, -3},    {-5, -1, -2, -3}, {7, 1, 0, -1},       {0, 9, 5, 0},
      {INT_MAX, 2, 2, INT_MAX},  // no overflow in between
      {INT_MAX, 4, 2, -1},       // a result that does not fit
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(DialogUnits, RectanglesConvertEdgeByEdge) {
  const DialogBaseUnits base{6, 13};  // an 8-point sans-serif dialog font at 96 dpi
  // An OK button of a dialog template: 50 x 14 units at (7, 7).
  EXPECT_EQ(DialogRectToPixels({7, 7, 57, 21}, base), (DialogRect{11, 11, 86, 34}));
  // Edges 1 and 4 give 2 and 6 pixels, 4 wide, where converting the width of 3 alone would give 5.
  EXPECT_EQ(DialogRectToPixels({1, 0, 4, 0}, base), (DialogRect{2, 0, 6, 0}));
  EXPECT_EQ(DialogRectToPixels({0, 1, 0, 2}, base), (DialogRect{0, 2, 0, 3}));
  EXPECT_EQ(DialogUnitsToPixelsX(4, base), 6);
  EXPECT_EQ(DialogUnitsToPixelsY(8, base), 13);
}

}  // namespace
}  // namespace platform
