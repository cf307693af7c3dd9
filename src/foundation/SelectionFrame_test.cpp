/*
 * Checks the frame's geometry and brush origins against hand-worked values, including negative
 * coordinates, along with the phase cycle and the two brush patterns.
 */
#include "foundation/SelectionFrame.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectionFrameTest, EightDrawsBringThePhaseBack) {
  int phase = 0;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(phase, i);
    phase = NextSelectionPhase(phase);
  }
  EXPECT_EQ(phase, 0);
}

TEST(SelectionFrameTest, EdgesAreTwoPixelsAlongTheInsideAndShiftOppositeWays) {
  // With phase 3 the top edge's origin is x = 3 and the bottom's is 4 - 3 = 1, so they move in
  // opposite directions.
  const auto e = SelectionFrameEdges({0, 0, 50, 30}, 3);
  EXPECT_EQ(e[0].area, (CRect{0, 0, 50, 2}));
  EXPECT_EQ(e[1].area, (CRect{0, 28, 50, 30}));
  // The side edges leave out the corners: they run from y = 2 to 2 + (30 - 4) = 28.
  EXPECT_EQ(e[2].area, (CRect{0, 2, 2, 28}));
  EXPECT_EQ(e[3].area, (CRect{48, 2, 50, 28}));
  EXPECT_EQ(e[0].brushOrigin, (CPoint{3, 0}));
  EXPECT_EQ(e[1].brushOrigin, (CPoint{1, 30 % 4}));
  EXPECT_EQ(e[2].brushOrigin, (CPoint{0, 1}));
  EXPECT_EQ(e[3].brushOrigin, (CPoint{50 % 4, 3}));
  EXPECT_FALSE(e[0].vertical);
  EXPECT_TRUE(e[3].vertical);
}

TEST(SelectionFrameTest, OriginsKeepTheSignOfNegativeCoordinates) {
  const auto e = SelectionFrameEdges({-7, -5, 9, 6}, 0);
  EXPECT_EQ(e[0].brushOrigin.y, -1);  // -5 % 4
  EXPECT_EQ(e[2].brushOrigin.x, -3);  // -7 % 4
  EXPECT_EQ(e[3].brushOrigin.x, 1);
  EXPECT_EQ(e[1].brushOrigin.y, 2);
}

TEST(SelectionFrameTest, PatternsRepeatEveryFourPixels) {
  // The second byte of each two-byte row is not compared.
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(kSelectionPatternHorizontal[row * 2], 0x0F);
    EXPECT_EQ(kSelectionPatternVertical[row * 2], row < 4 ? 0xFF : 0x00);
  }
}

}  // namespace
