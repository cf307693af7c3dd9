/*
 * Checks the tracker's snapping, permissions, cursor codes and start rectangle without a window.
 * The fixture sets a grid of 5 with snapping on through the global settings; a test that wants
 * other values changes them before it makes its tracker, because the constructor and BeginTracking
 * read them. Started returns a tracker whose drag has already begun, and the drag tests hand
 * AdjustRect the rectangle the mouse would ask for and compare what comes back.
 */
#include "foundation/GridTracker.h"

#include <gtest/gtest.h>

#include "foundation/Settings.h"

namespace {

// SetUp writes both grid settings again for each test, so a value that one test changes does not
// reach the next.
class GridTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAppSettings();
    g_GridSnapToGrid = 1;
    g_GridGridSize = 5;
  }
  void TearDown() override { UnloadAppSettings(); }

  // A tracker over (100, 100, 200, 160) of a window lying at windowLeft, windowTop in its parent,
  // dragged with the handle to the given edges.
  static CGridTracker Started(int32_t windowLeft = 0, int32_t windowTop = 0) {
    CGridTracker t;
    t.SetRect(100, 100, 200, 160);
    // BeginTracking uses only the left and top of this rectangle; the size of 300 has no effect.
    t.BeginTracking({windowLeft, windowTop, windowLeft + 300, windowTop + 300});
    return t;
  }
};

TEST_F(GridTrackerTest, TakesSnapAndStepsFromTheGridSettings) {
  g_GridSnapToGrid = 0;
  g_GridGridSize = 8;
  CGridTracker t;
  EXPECT_EQ(t.GetSnapToGrid(), 0);
  EXPECT_EQ(t.GetGridX(), 8);
  EXPECT_EQ(t.GetGridY(), 8);
  EXPECT_EQ(t.m_sizeMin, (CSize{10, 10}));
  EXPECT_EQ(t.IsMoveAllowed(), 1);
  EXPECT_EQ(t.IsResizeAllowed(), 1);
}

// The drags start from left 100 with step 5: 103 is 3 away and goes back, while 94 is 6 away and
// gives 94 / 5 * 5 = 90.
TEST_F(GridTrackerTest, DraggedLeftEdgeStaysWithinAStepAndSnapsBeyondIt) {
  struct Case {
    int32_t windowLeft;  // where the tracked window lies: gives the grid offset
    int32_t dragTo;
    int32_t expected;
  };
  const Case cases[] = {
      {0, 103, 100},   // less than a step: back at the start
      {0, 97, 100},    // the same the other way
      {0, 107, 105},   // a step or more: on the grid
      {0, 94, 90},     // truncating toward zero
      {12, 107, 103},  // 105 less the grid offset 2
  };
  for (const Case& c : cases) {
    // Each case needs a new tracker, since an edge that snaps to the grid moves the start
    // rectangle with it.
    CGridTracker t = Started(c.windowLeft);
    CRect r{c.dragTo, 100, 200, 160};
    t.AdjustRect(CRectTracker::hitLeft, &r);
    EXPECT_EQ(r.left, c.expected) << c.windowLeft << " " << c.dragTo;
    EXPECT_EQ(r.right, 200);
  }
}

TEST_F(GridTrackerTest, StartOfTrackingRoundsTheWindowToTheParentGrid) {
  struct Case {
    int32_t left, top;
    int offsetX, offsetY;
  };
  // The offset is the coordinate less its nearest grid line: 12 - 10 = 2, 13 - 15 = -2, 7 - 5 = 2.
  // For -3 the line is (-3 + 2) / 5 * 5 = 0, so the offset is -3.
  const Case cases[] = {{12, 0, 2, 0}, {13, 7, -2, 2}, {10, 10, 0, 0}, {-3, 3, -3, -2}};
  for (const Case& c : cases) {
    CGridTracker t = Started(c.left, c.top);
    EXPECT_EQ(t.GetGridOffsetX(), c.offsetX) << c.left;
    EXPECT_EQ(t.GetGridOffsetY(), c.offsetY) << c.top;
  }
  // A window at 12 whose left edge moves by 10: 12 + (110 / 5 * 5 - 2) lands on a multiple of 5.
  CGridTracker t = Started(12);
  CRect r{110, 100, 200, 160};
  // 110 is on the grid and loses the offset 2, so left becomes 108, which is 120 in the parent.
  t.AdjustRect(CRectTracker::hitLeft, &r);
  EXPECT_EQ((12 + r.left) % 5, 0);
}

TEST_F(GridTrackerTest, WithoutSnappingEveryEdgeFollowsThePixel) {
  g_GridSnapToGrid = 0;
  CGridTracker t = Started(12, 7);
  EXPECT_EQ(t.GetGridOffsetX(), 0);
  // One tracker takes all four positions, so each is measured from the one before; with a step of
  // one pixel even 100 to 101 counts as a move.
  for (int32_t x : {101, 99, 103, 157}) {
    CRect r{x, 100, 200, 160};
    t.AdjustRect(CRectTracker::hitLeft, &r);
    EXPECT_EQ(r.left, x);
  }
}

TEST_F(GridTrackerTest, CornerUpdatesTheStartOnlyWhenItsHorizontalEdgeMoved) {
  CGridTracker t = Started();
  // Top moves a full step, left less than one: top snaps, left stays, start unchanged.
  CRect r{102, 91, 200, 160};
  // Left is 2 from its start and goes back; top is 9 away and becomes 91 / 5 * 5 = 90.
  t.AdjustRect(CRectTracker::hitTopLeft, &r);
  EXPECT_EQ(r, (CRect{100, 90, 200, 160}));
  EXPECT_EQ(t.GetStartRect(), (CRect{100, 100, 200, 160}));
  // Both move: the start follows.
  r = {93, 91, 200, 160};
  // Top is measured from 100 again, because the first drag left the start alone; left is now 7
  // away and gives 90.
  t.AdjustRect(CRectTracker::hitTopLeft, &r);
  EXPECT_EQ(r, (CRect{90, 90, 200, 160}));
  EXPECT_EQ(t.GetStartRect(), r);
}

TEST_F(GridTrackerTest, EachHandleAdjustsItsOwnEdges) {
  struct Case {
    int hit;
    // A 0 in asked marks an edge the mouse does not set; it keeps its tracked value.
    CRect asked, expected;
  };
  const Case cases[] = {
      {CRectTracker::hitTopRight, {0, 92, 213, 0}, {100, 90, 210, 160}},
      {CRectTracker::hitBottomRight, {0, 0, 213, 172}, {100, 100, 210, 170}},
      {CRectTracker::hitBottomLeft, {88, 0, 0, 172}, {85, 100, 200, 170}},
      {CRectTracker::hitTop, {0, 108, 0, 0}, {100, 105, 200, 160}},
      {CRectTracker::hitRight, {0, 0, 202, 0}, {100, 100, 200, 160}},
      {CRectTracker::hitBottom, {0, 0, 0, 166}, {100, 100, 200, 165}},
  };
  for (const Case& c : cases) {
    CGridTracker t = Started();
    // Only the handle's edges come from the mouse; the others are the tracked ones.
    CRect r{100, 100, 200, 160};
    if (c.asked.left) r.left = c.asked.left;
    if (c.asked.top) r.top = c.asked.top;
    if (c.asked.right) r.right = c.asked.right;
    if (c.asked.bottom) r.bottom = c.asked.bottom;
    t.AdjustRect(c.hit, &r);
    EXPECT_EQ(r, c.expected) << c.hit;
  }
}

TEST_F(GridTrackerTest, MoveKeepsTheSizeAndAlwaysBecomesTheStart) {
  CGridTracker t = Started();
  CRect r{108, 102, 208, 162};  // x a step and more, y less than one
  // Left is 8 away and becomes 105, and right follows as 105 + 100. Top is 2 away, so top and
  // bottom both come from the start.
  t.AdjustRect(CRectTracker::hitMiddle, &r);
  EXPECT_EQ(r, (CRect{105, 100, 205, 160}));
  EXPECT_EQ(t.GetStartRect(), r);
}

TEST_F(GridTrackerTest, ForbiddenMoveOrResizeShowsTheStartRectangle) {
  struct Case {
    int move, resize, hit;
    bool back;
  };
  const Case cases[] = {
      {0, 1, CRectTracker::hitMiddle, true},   {1, 0, CRectTracker::hitLeft, true},
      {1, 0, CRectTracker::hitBottomRight, true}, {0, 1, CRectTracker::hitRight, false},
      {1, 0, CRectTracker::hitMiddle, false},
  };
  for (const Case& c : cases) {
    CGridTracker t = Started();
    t.SetMoveAllowed(c.move);
    t.SetResizeAllowed(c.resize);
    CRect r{150, 130, 250, 190};
    t.AdjustRect(c.hit, &r);
    // An allowed drag only has to differ from the start: hitRight snaps the right edge alone and
    // leaves left and top at 150 and 130 as passed in.
    EXPECT_EQ(r == (CRect{100, 100, 200, 160}), c.back) << c.hit;
  }
}

TEST_F(GridTrackerTest, GridStepBelowOnePixelCountsAsOne) {
  g_GridGridSize = 0;
  CGridTracker t = Started(12);
  EXPECT_EQ(t.GetGridOffsetX(), 0);
  CRect r{103, 100, 200, 160};
  // The step of 0 is raised to 1, so a drag of 3 pixels is a move and the edge stays at 103.
  t.AdjustRect(CRectTracker::hitLeft, &r);
  EXPECT_EQ(r.left, 103);
}

TEST_F(GridTrackerTest, PermissionsDecideHitsAndCursors) {
  CGridTracker t;
  t.SetRect(10, 10, 110, 60);
  t.m_nStyle = CRectTracker::hatchedBorder;
  // The border point lies 2 pixels left of the rectangle and counts as the middle, which is why
  // forbidding moves takes its cursor away too.
  const CPoint corner{11, 11}, middle{50, 30}, border{8, 30}, away{300, 300};
  EXPECT_EQ(t.HitTestHandles(corner), 1);
  EXPECT_EQ(t.HitTestHandles(middle), 2);
  EXPECT_EQ(t.HitTestHandles(away), 0);
  EXPECT_EQ(t.CursorCode(corner), CRectTracker::hitTopLeft);
  EXPECT_EQ(t.CursorCode(middle), CRectTracker::hitMiddle);
  EXPECT_EQ(t.CursorCode(border), CGridTracker::kHitHatchedBorder);
  EXPECT_EQ(t.CursorCode(away), -1);
  t.SetResizeAllowed(0);
  EXPECT_EQ(t.HitTestHandles(corner), 0);
  EXPECT_EQ(t.CursorCode(corner), -1);
  t.SetMoveAllowed(0);
  EXPECT_EQ(t.HitTestHandles(middle), 0);
  EXPECT_EQ(t.CursorCode(border), -1);
}

TEST_F(GridTrackerTest, StartModifyPointersNameTheHandleEdges) {
  // The values come from the start rectangle, which BeginTracking fills, so a tracker with only
  // SetRect would not do here.
  CGridTracker t = Started();
  int32_t *px = nullptr, *py = nullptr, x = 0, y = 0;
  t.GetStartModifyPointers(CRectTracker::hitBottomRight, &px, &py, &x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 160);
  ASSERT_NE(px, nullptr);
  // The top handle changes no horizontal edge, so x is the centre, 100 + (200 - 100) / 2.
  t.GetStartModifyPointers(CRectTracker::hitTop, &px, &py, &x, &y);
  EXPECT_EQ(px, nullptr);
  EXPECT_EQ(x, 150);  // centre
  EXPECT_EQ(y, 100);
  t.GetStartModifyPointers(CRectTracker::hitMiddle, &px, &py, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
}

}  // namespace
