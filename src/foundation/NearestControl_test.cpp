/*
 * Pins down the distance formulas, the choice among several controls and the memory of the last
 * two picks. Expected distances are small enough to check by hand, and the pick sequence in the
 * last test depends on its order.
 */
#include "foundation/NearestControl.h"

#include <gtest/gtest.h>

namespace {

TEST(NearestControlTest, EdgeDistances) {
  const CRect r{10, 10, 50, 30};
  struct Case {
    CPoint p;
    int64_t d;
  };
  // The last two lie off a corner: (7, 6) is 3 and 4 away, giving 5; (52, 31) is 2 and 1 away, and
  // the root of 5 truncates to 2.
  const Case cases[] = {{{20, 20}, 0},  {{30, 0}, 10},  {{30, 45}, 15}, {{0, 20}, 10},
                        {{60, 20}, 10}, {{7, 6}, 5},    {{52, 31}, 2}};
  for (const Case& c : cases) EXPECT_EQ(EdgeDistance(r, c.p), c.d) << c.p.x << "," << c.p.y;
  EXPECT_EQ(CentreDistance(r, {30, 20}), 0);
  EXPECT_EQ(CentreDistance(r, {33, 24}), 25);
}

TEST(NearestControlTest, HiddenAndDisabledControlsAreIgnored) {
  std::vector<ControlSpot> spots = {
      {{0, 0, 10, 10}, false, true},
      {{0, 0, 10, 10}, true, false},
      {{100, 100, 110, 110}, true, true},
  };
  EXPECT_EQ(NearestByCentre(spots, {5, 5}), 2);
  EXPECT_EQ(NearestByEdge(spots, {5, 5}), 2);
  spots[2].visible = false;
  EXPECT_EQ(NearestByCentre(spots, {5, 5}), -1);
  EXPECT_EQ(NearestByEdge({}, {5, 5}), -1);
}

TEST(NearestControlTest, TiesGoToTheFirstInTheList) {
  const std::vector<ControlSpot> spots = {
      {{0, 0, 10, 10}},
      {{20, 0, 30, 10}},
  };
  EXPECT_EQ(NearestByCentre(spots, {15, 5}), 0);
  EXPECT_EQ(NearestByEdge(spots, {15, 5}), 0);
  // One pixel to the right breaks the tie: 6 from the first rectangle, 4 from the second.
  EXPECT_EQ(NearestByEdge(spots, {16, 5}), 1);
}

TEST(NearestControlTest, AClickCountsOnlyWhenTheMoveBeforeItFoundTheSameControl) {
  NearestPicks picks;
  EXPECT_FALSE(picks.Repeated());
  picks.Pick(1);  // mouse move over control 1
  EXPECT_FALSE(picks.Repeated());
  picks.Pick(1);  // click: same control
  EXPECT_TRUE(picks.Repeated());
  picks.Pick(2);  // click elsewhere without a move first
  EXPECT_FALSE(picks.Repeated());
  picks.Pick(-1);  // nothing found: the current pick stays
  EXPECT_EQ(picks.Current(), 2);
  // The empty pick still copied current into previous, so both are now 2.
  EXPECT_TRUE(picks.Repeated());
}

}  // namespace
