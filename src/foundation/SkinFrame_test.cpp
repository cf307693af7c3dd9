/*
 * Pins the exact coordinates and order of the copies that FrameBlits and TileBlits return. The
 * frame cases start from ProgramSkin, some with changed sizes, and use Of to look at one piece at
 * a time. Only the checks on the whole list or its tail cover the order between pieces.
 */
#include "foundation/SkinFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace skin;

namespace {

// The sizes of the program's own skin pieces.
PieceSizes ProgramSkin() {
  PieceSizes s;
  s[kTop] = s[kBottom] = {117, 40};
  s[kLeft] = s[kRight] = {40, 108};
  s[kUpperLeft] = s[kUpperRight] = s[kLowerLeft] = s[kLowerRight] = {41, 41};
  s[kMiddle] = {161, 158};
  return s;
}

std::vector<Blit> Of(const std::vector<Blit>& all, Piece p) {
  std::vector<Blit> out;
  // copy_if keeps the list's order, so comparisons through this helper also check the order within
  // a piece.
  std::copy_if(all.begin(), all.end(), std::back_inserter(out), [p](const Blit& b) { return b.piece == p; });
  return out;
}

}  // namespace

TEST(SkinFrame, PiecesOfAWindowAreSteppedFromTheInnerRectangle) {
  const std::vector<Blit> blits = FrameBlits(400, 300, ProgramSkin());
  // Inner rectangle: 40 in from each side (the corner's size minus one).
  const std::vector<Blit> middle = Of(blits, kMiddle);
  // The right and bottom limits are 360 and 260: after x 201 comes 362 and after y 198 comes 356,
  // both outside.
  const std::vector<Blit> expectedMiddle = {{kMiddle, 40, 40}, {kMiddle, 40, 198}, {kMiddle, 201, 40},
                                            {kMiddle, 201, 198}};
  EXPECT_EQ(middle, expectedMiddle);
  EXPECT_EQ(Of(blits, kTop), (std::vector<Blit>{{kTop, 40, 0}, {kTop, 157, 0}, {kTop, 274, 0}}));
  // Row 260 is 300 minus the piece's own height of 40; the next x would be 391, past 360.
  EXPECT_EQ(Of(blits, kBottom), (std::vector<Blit>{{kBottom, 40, 260}, {kBottom, 157, 260}, {kBottom, 274, 260}}));
  EXPECT_EQ(Of(blits, kLeft), (std::vector<Blit>{{kLeft, 0, 40}, {kLeft, 0, 148}, {kLeft, 0, 256}}));
  EXPECT_EQ(Of(blits, kRight), (std::vector<Blit>{{kRight, 360, 40}, {kRight, 360, 148}, {kRight, 360, 256}}));
  // Corners come last, each once, and overlap the edges by one pixel.
  const std::vector<Blit> last(blits.end() - 4, blits.end());
  EXPECT_EQ(last, (std::vector<Blit>{{kUpperLeft, 0, 0}, {kUpperRight, 359, 0}, {kLowerLeft, 0, 259},
                                     {kLowerRight, 359, 259}}));
}

TEST(SkinFrame, NarrowWindowPaintsOverlappingCornersLast) {
  // Narrower and lower than two corners: no edge or middle copies fit, the corners overlap.
  const std::vector<Blit> blits = FrameBlits(60, 50, ProgramSkin());
  // The inner rectangle would run from 40 to 20 across and from 40 to 10 down, so its loops never
  // start.
  ASSERT_EQ(blits.size(), 4u);
  EXPECT_EQ(blits[0], (Blit{kUpperLeft, 0, 0}));
  // The right corners start at 60 - 41 = 19, the lower ones at 50 - 41 = 9.
  EXPECT_EQ(blits[1], (Blit{kUpperRight, 19, 0}));
  EXPECT_EQ(blits[2], (Blit{kLowerLeft, 0, 9}));
  EXPECT_EQ(blits[3], (Blit{kLowerRight, 19, 9}));
}

TEST(SkinFrame, OtherPieceSizesAreMeasuredOneByOne) {
  PieceSizes s = ProgramSkin();
  s[kUpperLeft] = {11, 21};
  s[kTop] = {30, 10};
  s[kRight] = {5, 50};
  s[kMiddle] = {100, 100};
  const std::vector<Blit> blits = FrameBlits(100, 80, s);
  // The 11 x 21 corner puts the inner rectangle at 10 to 90 by 20 to 60, so the top steps by 30
  // from 10 and stops before 100.
  EXPECT_EQ(Of(blits, kTop), (std::vector<Blit>{{kTop, 10, 0}, {kTop, 40, 0}, {kTop, 70, 0}}));
  EXPECT_EQ(Of(blits, kRight), (std::vector<Blit>{{kRight, 95, 20}}));
  EXPECT_EQ(Of(blits, kMiddle), (std::vector<Blit>{{kMiddle, 10, 20}}));
}

TEST(SkinFrame, PiecesWithoutSizeAreLeftOut) {
  PieceSizes s = ProgramSkin();
  // One zero dimension is enough to drop a piece, even when the other is positive.
  s[kMiddle] = {0, 158};
  s[kTop] = {117, 0};
  s[kLowerRight] = {};
  const std::vector<Blit> blits = FrameBlits(400, 300, s);
  EXPECT_TRUE(Of(blits, kMiddle).empty());
  EXPECT_TRUE(Of(blits, kTop).empty());
  EXPECT_TRUE(Of(blits, kLowerRight).empty());
  EXPECT_EQ(Of(blits, kBottom).size(), 3u);
}

TEST(SkinFrame, TilesGoColumnByColumn) {
  EXPECT_EQ(TileBlits(kMiddle, {50, 40}, 0, 0, 120, 70),
            (std::vector<Blit>{{kMiddle, 0, 0}, {kMiddle, 0, 40}, {kMiddle, 50, 0}, {kMiddle, 50, 40},
                               {kMiddle, 100, 0}, {kMiddle, 100, 40}}));
  // An empty range gives no copies even with a usable piece size.
  EXPECT_TRUE(TileBlits(kMiddle, {50, 40}, 0, 0, 0, 70).empty());
}
