/*
 * Checks Plan by exact rectangles and colours, and the caption and pane geometry helpers by small
 * tables. Bar builds a plain input and Banded adds three zones to it. A client 104 pixels long in
 * the horizontal cases leaves an area of 100, so one pixel is one percent and the expected edges
 * follow directly from positions and thresholds.
 */
#include "foundation/LevelProgressPaint.h"

#include <gtest/gtest.h>

#include "foundation/ProgressBarGeometry.h"

using levelprogress::Fill;
using levelprogress::PaintInput;
using levelprogress::Plan;
using levelprogress::Rect;

namespace {

constexpr platform::ColorRef kRed = platform::MakeColorRef(255, 0, 0);
constexpr platform::ColorRef kGreen = platform::MakeColorRef(0, 255, 0);
constexpr platform::ColorRef kBlue = platform::MakeColorRef(0, 0, 255);
constexpr platform::ColorRef kNavy = platform::MakeColorRef(0, 0, 128);

// lower and upper keep their defaults of 0 and 100, so the position is also the percentage.
PaintInput Bar(int width, int height, int position, bool smooth = true) {
  PaintInput in;
  in.clientWidth = width;
  in.clientHeight = height;
  in.position = position;
  in.smooth = smooth;
  in.barColor = kNavy;
  return in;
}

// currentBand is worked out from in.position, so the position must be set before this call. Plan
// uses it for the bar only when zoned is false.
PaintInput Banded(PaintInput in, bool zoned) {
  in.bandCount = 3;
  const int thresholds[3] = {30, 70, 100};
  const platform::ColorRef colors[3] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) in.thresholds[i] = thresholds[i], in.bandColors[i] = colors[i];
  in.zoned = zoned;
  in.currentBand = levelprogress::BandOf(in.position, 3, in.thresholds);
  return in;
}

}  // namespace

TEST(LevelProgressPaintTest, FortyTwoPercentFillsFortyTwoPercentOfTheAreaTruncated) {
  // Client 107 x 14: the area inside the border is 103 x 12, and 42 * 1.03 = 43.26.
  const auto plan = Plan(Bar(107, 14, 42));
  EXPECT_EQ(plan.area, (Rect{2, 1, 105, 13}));
  EXPECT_EQ(plan.background, (Fill{plan.area, platform::MakeColorRef(128, 128, 128)}));
  EXPECT_EQ(plan.fill, 43);
  EXPECT_EQ(plan.percentage, 42);
  ASSERT_EQ(plan.bar.size(), 1u);
  // The bar starts at the area's left edge, 2, and ends 43 pixels further, at 45.
  EXPECT_EQ(plan.bar[0], (Fill{{2, 1, 45, 13}, kNavy}));
  ASSERT_TRUE(plan.caption);
  EXPECT_EQ(*plan.caption, "42%");
  EXPECT_FALSE(plan.marker);
}

TEST(LevelProgressPaintTest, AVerticalBarGrowsFromTheBottomWithoutCaption) {
  // The lambda is called at once, so vertical can be set while the plan itself stays const.
  const auto plan = Plan([] {
    PaintInput in = Bar(20, 104, 50);
    in.vertical = true;
    return in;
  }());
  EXPECT_EQ(plan.area, (Rect{2, 1, 18, 103}));
  ASSERT_EQ(plan.bar.size(), 1u);
  EXPECT_EQ(plan.bar[0].rect, (Rect{2, 52, 18, 103}));  // 51 of 102 pixels
  EXPECT_FALSE(plan.caption);
}

TEST(LevelProgressPaintTest, SegmentedBlocksAreTwoThirdsOfTheHeightWithTwoPixelGaps) {
  // Client height 15: area height 13, blocks of 13 * 2 / 3 - 2 = 6 pixels.
  const auto plan = Plan(Bar(104, 15, 50, false));
  EXPECT_EQ(plan.blockSize, 6);
  ASSERT_EQ(plan.fill, 50);
  ASSERT_EQ(plan.bar.size(), 6u);  // 50 / (6 + 2)
  EXPECT_EQ(plan.bar[0].rect, (Rect{1, 1, 7, 14}));
  EXPECT_EQ(plan.bar[1].rect, (Rect{9, 1, 15, 14}));
  // The sixth block starts at 5 * 8 + 1 = 41 and is 6 wide. paintedExtent is its right edge, 47,
  // not the fill of 50, because only whole blocks are laid.
  EXPECT_EQ(plan.bar[5].rect, (Rect{41, 1, 47, 14}));
  EXPECT_EQ(plan.paintedExtent, 47);

  PaintInput up = Bar(12, 104, 50, false);
  up.vertical = true;
  const auto vertical = Plan(up);
  EXPECT_EQ(vertical.blockSize, 6);  // area width 8 - 2
  ASSERT_FALSE(vertical.bar.empty());
  // Blocks stack upward from one pixel above the area's bottom of 103, so the first ends at 102
  // and the next, one step of 8 higher, at 94.
  EXPECT_EQ(vertical.bar[0].rect, (Rect{2, 96, 10, 102}));
  EXPECT_EQ(vertical.bar[1].rect, (Rect{2, 88, 10, 94}));
}

TEST(LevelProgressPaintTest, BandsColourTheBarByLevelOrByZone) {
  struct Case {
    const char* what;
    PaintInput in;
    std::vector<Fill> bar;
  };
  // By level the whole bar has one colour: 50 is above 30 but not above 70, hence green. In the
  // last case the blocks start at values 0, 8, 16, 24 and 32, and only 32 is past the first
  // threshold, so the fourth stays red although it reaches pixel 31.
  const Case cases[] = {
      {"level in band 1", Banded(Bar(104, 14, 50), false), {{{2, 1, 52, 13}, kGreen}}},
      {"level in band 2", Banded(Bar(104, 14, 80), false), {{{2, 1, 82, 13}, kBlue}}},
      {"zoned stretches", Banded(Bar(104, 14, 80), true),
       {{{0, 1, 30, 13}, kRed}, {{30, 1, 70, 13}, kGreen}, {{70, 1, 80, 13}, kBlue}}},
      {"zoned, cut in band 0", Banded(Bar(104, 14, 20), true), {{{0, 1, 20, 13}, kRed}}},
      {"zoned blocks", Banded(Bar(104, 15, 40, false), true),
       {{{1, 1, 7, 14}, kRed},
        {{9, 1, 15, 14}, kRed},
        {{17, 1, 23, 14}, kRed},
        {{25, 1, 31, 14}, kRed},
        {{33, 1, 39, 14}, kGreen}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Plan(c.in).bar, c.bar) << c.what;
}

TEST(LevelProgressPaintTest, PeakMarkerEndsAtThePeak) {
  PaintInput in = Bar(104, 14, 30);
  in.peak = 50;
  auto plan = Plan(in);
  ASSERT_TRUE(plan.marker);
  EXPECT_EQ(*plan.marker, (Fill{{40, 1, 50, 13}, kNavy}));  // smooth: 10 pixels wide

  in.markerWidth = 3;
  in = Banded(in, true);
  plan = Plan(in);
  ASSERT_TRUE(plan.marker);
  // The zoned marker takes the band of the peak, 50, and not that of the position: 30 equals the
  // first threshold and still belongs to the red band.
  EXPECT_EQ(*plan.marker, (Fill{{47, 1, 50, 13}, kGreen}));

  PaintInput up = Bar(20, 104, 30);
  up.vertical = true;
  up.peak = 50;
  plan = Plan(up);
  ASSERT_TRUE(plan.marker);
  // The area is 102 high and the peak covers 51, so the top is 102 - 51 = 51; the automatic 10
  // pixels run down to 61.
  EXPECT_EQ(plan.marker->rect, (Rect{2, 51, 18, 61}));
}

// Equal limits leave the scale and percentage at 0, so the position gives no bar and the peak is
// skipped, but the caption is still made.
TEST(LevelProgressPaintTest, AnEmptyRangeDrawsOnlyTheBackground) {
  PaintInput in = Bar(104, 14, 50);
  in.lower = 100;
  in.upper = 100;
  in.peak = 60;
  const auto plan = Plan(in);
  EXPECT_TRUE(plan.bar.empty());
  EXPECT_FALSE(plan.marker);
  EXPECT_EQ(plan.percentage, 0);
  EXPECT_EQ(*plan.caption, "0%");
}

TEST(LevelProgressPaintTest, CaptionFormatTakesOnlyTheNumber) {
  struct Case {
    const char* format;
    int value;
    const char* text;
  };
  // "%s%n" shows that other letters are copied and never act as a printf format. "100%" ends in a
  // percent sign with no letter after it, which is kept.
  const Case cases[] = {
      {"%u%%", 42, "42%"}, {"%u", 7, "7"}, {"Level %d %%", 42, "Level 42 %"},
      {"%s%n", 5, "%s%n"}, {"100%", 1, "100%"}, {"", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(levelprogress::FormatCaption(c.format, c.value), c.text) << c.format;
}

TEST(ProgressBarGeometryTest, BarSitsAfterItsLabelAndTakesItsShare) {
  struct Case {
    levelprogress::Rect pane;
    int label, blank;
    bool hasLabel;
    int size;
    levelprogress::Rect bar;
  };
  // Half size halves the width available: the 144 pixels from 56 to 200 become 72, and without a
  // label 200 become 100. In the last case the label pushes the left edge to 106, past the pane's
  // right edge of 60, so the bar has no width.
  const Case cases[] = {
      {{0, 0, 200, 20}, 40, 4, true, 100, {56, 2, 200, 18}},
      {{0, 0, 200, 20}, 40, 4, true, 50, {56, 2, 128, 18}},
      {{0, 0, 200, 20}, 40, 4, false, 50, {0, 2, 100, 18}},
      {{10, 0, 60, 30}, 80, 4, true, 100, {106, 3, 106, 27}},  // never left of its left edge
  };
  for (const Case& c : cases)
    EXPECT_EQ(progressbar::BarRectInPane(c.pane, c.label, c.blank, c.hasLabel, c.size), c.bar);
}
