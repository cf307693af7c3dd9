/*
 * Checks the tracker's geometry and drag arithmetic through its public members alone, without a
 * window. One helper builds each tracker, so the handle size is 6 throughout. Expected codes,
 * masks and rectangles are plain numbers, and the drag test runs BeginDrag, DragTo and EndDrag in
 * that order on a single object.
 */
#include "foundation/RectTracker.h"

#include <gtest/gtest.h>

namespace {

CRectTracker Tracker(CRect r, uint32_t style = 0) {
  CRectTracker t(r, style);
  t.m_nHandleSize = 6;
  return t;
}

TEST(RectTrackerTest, HitCodesAroundTheRectangle) {
  const CRectTracker t = Tracker({100, 100, 200, 160});
  struct Case {
    CPoint p;
    int hit;
  };
  // The right and bottom edges are exclusive: (199, 159) still belongs to a corner handle, while
  // (200, 160) hits nothing.
  const Case cases[] = {
      {{100, 100}, CRectTracker::hitTopLeft},   {{199, 100}, CRectTracker::hitTopRight},
      {{199, 159}, CRectTracker::hitBottomRight}, {{100, 159}, CRectTracker::hitBottomLeft},
      {{150, 101}, CRectTracker::hitTop},       {{198, 130}, CRectTracker::hitRight},
      {{150, 158}, CRectTracker::hitBottom},    {{101, 130}, CRectTracker::hitLeft},
      {{150, 130}, CRectTracker::hitMiddle},    {{99, 130}, CRectTracker::hitNothing},
      {{200, 160}, CRectTracker::hitNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(t.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST(RectTrackerTest, ShortSidesHaveNoSideHandles) {
  const CRectTracker small = Tracker({0, 0, 20, 20});
  EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
  EXPECT_EQ(small.HitTest({10, 1}), CRectTracker::hitMiddle);
  const CRectTracker wide = Tracker({0, 0, 100, 20});
  // 0x5F is the corner bits 0x0F plus 0x10 for the top (bit 4) and 0x40 for the bottom (bit 6);
  // the sides of length 20 get no handle.
  EXPECT_EQ(wide.GetHandleMask(), 0x5Fu);
}

TEST(RectTrackerTest, InvertedRectangleMapsScreenCodesToItsOwnHandles) {
  struct Case {
    CRect r;
    int seen, normalised;
  };
  const Case cases[] = {
      {{200, 100, 100, 160}, CRectTracker::hitTopLeft, CRectTracker::hitTopRight},
      {{200, 100, 100, 160}, CRectTracker::hitLeft, CRectTracker::hitRight},
      {{100, 160, 200, 100}, CRectTracker::hitTopLeft, CRectTracker::hitBottomLeft},
      {{100, 160, 200, 100}, CRectTracker::hitBottom, CRectTracker::hitTop},
      {{200, 160, 100, 100}, CRectTracker::hitTopLeft, CRectTracker::hitBottomRight},
      {{100, 100, 200, 160}, CRectTracker::hitTopLeft, CRectTracker::hitTopLeft},
      {{200, 100, 100, 160}, CRectTracker::hitMiddle, CRectTracker::hitMiddle},
  };
  for (const Case& c : cases) {
    const CRectTracker t = Tracker(c.r);
    EXPECT_EQ(t.NormalizeHit(c.seen), c.normalised);
    EXPECT_EQ(t.NormalizeHit(t.NormalizeHit(c.seen)), c.seen);
  }
}

TEST(RectTrackerTest, DragFollowsTheMouseAndKeepsTheMinimumSize) {
  CRectTracker t = Tracker({100, 100, 200, 160});
  t.m_sizeMin = {10, 10};
  t.BeginDrag(CRectTracker::hitRight, {199, 130});
  t.DragTo({229, 135});
  // The mouse went 30 to the right, so the right edge moves from 200 to 230; the 5 down do not
  // affect this handle.
  EXPECT_EQ(t.m_rect, (CRect{100, 100, 230, 160}));
  t.DragTo({50, 130});  // past the left edge: stops at the minimum width
  EXPECT_EQ(t.m_rect, (CRect{100, 100, 110, 160}));
  EXPECT_TRUE(t.EndDrag(false));

  t.BeginDrag(CRectTracker::hitMiddle, {150, 130});
  t.DragTo({160, 120});
  // The middle moves all four edges by (10, -10), so the size stays 10 by 60.
  EXPECT_EQ(t.m_rect, (CRect{110, 90, 120, 150}));
  EXPECT_FALSE(t.EndDrag(true));  // cancelled: back where the drag began
  EXPECT_EQ(t.m_rect, (CRect{100, 100, 110, 160}));
}

}  // namespace
