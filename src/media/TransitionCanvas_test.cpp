#include "media/TransitionCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

constexpr uint32_t kCanvasBackground = 0xFF000000u;

struct CopyCase {
  const char* name;
  int32_t x, y, w, h, sx, sy;
  CRect covered;             // destination pixels the copy writes
  int32_t fromX, fromY;      // source pixel of covered.left, covered.top
};

// The destination and source rectangles of a copy with negative extents run from the corner back
// by the extent, on both sides.
TEST(TransitionCanvas, NegativeExtentsCoverTheSameRectangleBothWays) {
  const CopyCase cases[] = {
      {"positive", 2, 1, 3, 2, 4, 3, CRect(2, 1, 5, 3), 4, 3},
      {"negative width", 5, 1, -3, 2, 7, 3, CRect(2, 1, 5, 3), 4, 3},
      {"negative height", 2, 3, 3, -2, 4, 5, CRect(2, 1, 5, 3), 4, 3},
      {"both negative", 5, 3, -3, -2, 7, 5, CRect(2, 1, 5, 3), 4, 3},
  };
  const corvane::Surface source = transitiontest::DistinctPicture(9, 7);
  for (const CopyCase& c : cases) {
    corvane::Surface target(8, 6, kCanvasBackground);
    SurfaceTransitionCanvas canvas(target, source, CRect(0, 0, 8, 6));
    EXPECT_TRUE(canvas.Copy(c.x, c.y, c.w, c.h, c.sx, c.sy)) << c.name;
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
        const uint32_t expected = inside ? source.At(c.fromX + x - c.covered.left, c.fromY + y - c.covered.top) : kCanvasBackground;
        ASSERT_EQ(target.At(x, y), expected) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// Copies reaching past the bounds, the target or the source write only where all three allow.
TEST(TransitionCanvas, CopiesPartlyOutsideStayInsideTheBounds) {
  const corvane::Surface source = transitiontest::DistinctPicture(6, 5);
  corvane::Surface target(6, 5, kCanvasBackground);
  const CRect bounds(1, 1, 5, 4);
  SurfaceTransitionCanvas canvas(target, source, bounds);
  canvas.Copy(-3, -2, 10, 10, 0, 0);  // source shifted by (3, 2): only x 1..2, y 1..2 exist
  canvas.Copy(1000, 1000, 5, 5, 0, 0);
  canvas.Copy(-1000, -1000, -5, -5, 0, 0);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool written = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      ASSERT_EQ(target.At(x, y), written ? source.At(x + 3, y + 2) : kCanvasBackground) << x << "," << y;
    }
  }
}

TEST(TransitionCanvas, StretchTakesTheNearestPixel) {
  const corvane::Surface source = transitiontest::DistinctPicture(4, 4);
  corvane::Surface grown(8, 8, kCanvasBackground);
  SurfaceTransitionCanvas up(grown, source, CRect(0, 0, 8, 8));
  ASSERT_TRUE(up.Stretch(0, 0, 8, 8, 1, 1, 2, 2));
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(grown.At(x, y), source.At(1 + x / 4, 1 + y / 4)) << x << "," << y;
  }
  corvane::Surface shrunk(2, 2, kCanvasBackground);
  SurfaceTransitionCanvas down(shrunk, source, CRect(0, 0, 2, 2));
  ASSERT_TRUE(down.Stretch(0, 0, 2, 2, 0, 0, 4, 4));
  EXPECT_EQ(shrunk.At(1, 0), source.At(2, 0));
  EXPECT_EQ(shrunk.At(1, 1), source.At(2, 2));
  EXPECT_FALSE(down.Stretch(0, 0, 0, 2, 0, 0, 4, 4));
  EXPECT_FALSE(down.Stretch(0, 0, 2, 2, 0, 0, 4, -1));
}

struct RegionPoint {
  int32_t x, y;
  bool unite, subtract, intersect;
};

TEST(TransitionRegion, CombinesRectanglesAndEllipses) {
  const TransitionRegion box = TransitionRegion::Rect(CRect(0, 0, 10, 10));
  const TransitionRegion disc = TransitionRegion::Ellipse(CRect(6, 6, 16, 16));  // centre 11, 11, radius 5
  const RegionPoint points[] = {
      {1, 1, true, true, false},     // box only
      {8, 8, true, false, true},     // both
      {12, 12, true, false, false},  // disc only
      {6, 6, true, true, false},     // in the disc's box, outside the disc
      {10, 10, true, false, false},  // right and bottom edges of the box are outside it
      {20, 20, false, false, false},
  };
  const TransitionRegion unite = box.Combined(RegionCombine::kUnion, disc);
  const TransitionRegion subtract = box.Combined(RegionCombine::kDifference, disc);
  const TransitionRegion intersect = box.Combined(RegionCombine::kIntersect, disc);
  const CRect area(-2, -2, 22, 22);
  const std::vector<uint8_t> uniteMask = unite.Mask(area);
  const std::vector<uint8_t> subtractMask = subtract.Mask(area);
  const std::vector<uint8_t> intersectMask = intersect.Mask(area);
  for (const RegionPoint& p : points) {
    const size_t at = static_cast<size_t>(p.y - area.top) * 24 + static_cast<size_t>(p.x - area.left);
    EXPECT_EQ(unite.Contains(p.x, p.y), p.unite) << p.x << "," << p.y;
    EXPECT_EQ(subtract.Contains(p.x, p.y), p.subtract) << p.x << "," << p.y;
    EXPECT_EQ(intersect.Contains(p.x, p.y), p.intersect) << p.x << "," << p.y;
    EXPECT_EQ(uniteMask[at] != 0, p.unite) << p.x << "," << p.y;
    EXPECT_EQ(subtractMask[at] != 0, p.subtract) << p.x << "," << p.y;
    EXPECT_EQ(intersectMask[at] != 0, p.intersect) << p.x << "," << p.y;
  }
  EXPECT_FALSE(TransitionRegion().Contains(0, 0));
  EXPECT_FALSE(TransitionRegion::Rect(CRect(3, 3, 3, 9)).Contains(3, 4));
}

// A five-pointed star drawn in one stroke: its centre is wound twice, which the winding rule
// fills and an even-odd rule would leave open.
// Masks are made row by row from the outlines; they hold exactly the pixels the pixel test
// holds, edges through pixel centres and shapes combined included.
TEST(TransitionRegion, MasksHoldWhatThePixelTestHolds) {
  const TransitionRegion disc = TransitionRegion::Ellipse(CRect(3, 2, 27, 20));
  const TransitionRegion tie = TransitionRegion::Polygon({{0, 0}, {30, 30}, {0, 30}});  // passes through centres
  const TransitionRegion wedge = TransitionRegion::Polygon({{15, 12}, {40, -7}, {33, 40}});
  const TransitionRegion flat = TransitionRegion::Polygon({{1, 1}, {11, 6}, {21, 11}});  // no area
  const TransitionRegion odd = TransitionRegion::Ellipse(CRect(4, 5, 9, 22));
  const TransitionRegion cases[] = {
      disc,
      tie,
      wedge,
      flat,
      odd,
      TransitionRegion::Ellipse(CRect(10, 10, 10, 14)),
      disc.Combined(RegionCombine::kDifference, odd),
      tie.Combined(RegionCombine::kIntersect, disc),
      wedge.Combined(RegionCombine::kUnion, odd).Combined(RegionCombine::kUnion, TransitionRegion::Rect(CRect(0, 25, 5, 28))),
      TransitionRegion::Rect(CRect(0, 0, 30, 30)).Combined(RegionCombine::kDifference, tie.Combined(RegionCombine::kUnion, disc)),
  };
  const CRect area(-2, -3, 33, 31);
  for (size_t c = 0; c < std::size(cases); ++c) {
    const std::vector<uint8_t> mask = cases[c].Mask(area);
    int wrong = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) {
        const bool in = mask[static_cast<size_t>(y - area.top) * static_cast<size_t>(area.Width()) + static_cast<size_t>(x - area.left)] != 0;
        wrong += in != cases[c].Contains(x, y) ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0) << "case " << c;
  }
}

// Holds answers "yes" only where every pixel of the other region is one of its own, and
// answers it for the shapes that grow frame by frame.
TEST(TransitionRegion, HoldsOnlyWhatItSurelyHolds) {
  using R = TransitionRegion;
  const R small = R::Ellipse(CRect(10, 8, 20, 16));
  const R large = R::Ellipse(CRect(6, 4, 24, 20));  // same centre (15, 12)
  const R shifted = R::Ellipse(CRect(7, 4, 25, 20));
  const R square = R::Rect(CRect(0, 0, 30, 24));
  auto bars = [](int32_t grown) {
    R region;
    for (int32_t k = 0; k < 3; ++k) region = region.Combined(RegionCombine::kUnion, R::Rect(CRect(10 * k, 0, 10 * k + grown, 24)));
    return region;
  };
  const R triangle = R::Polygon({{0, 0}, {30, 0}, {0, 24}});
  struct Case {
    const char* name;
    R outer, inner;
    bool holds;
  };
  const Case cases[] = {
      {"larger ellipse, same centre", large, small, true},
      {"smaller ellipse", small, large, false},
      {"ellipse elsewhere", shifted, small.Combined(RegionCombine::kUnion, R::Rect(CRect(14, 3, 16, 4))), false},
      {"rectangle around a shape", square, large, true},
      {"rectangle short of a shape", R::Rect(CRect(0, 0, 30, 10)), large, false},
      {"less cut from more", square.Combined(RegionCombine::kDifference, small), R::Rect(CRect(2, 2, 28, 22)).Combined(RegionCombine::kDifference, large), true},
      {"more cut from the same", square.Combined(RegionCombine::kDifference, large), square.Combined(RegionCombine::kDifference, small), false},
      {"wider bars", bars(6), bars(4), true},
      {"narrower bars", bars(4), bars(6), false},
      {"a part of a union", bars(4).Combined(RegionCombine::kUnion, large), small, true},
      {"polygon", triangle, R::Rect(CRect(1, 1, 2, 2)), false},
      {"anything holds nothing", triangle, R(), true},
      {"nothing holds something", R(), small, false},
  };
  const CRect area(-1, -1, 32, 26);
  for (const Case& c : cases) {
    EXPECT_EQ(c.outer.Holds(c.inner), c.holds) << c.name;
    if (!c.outer.Holds(c.inner)) continue;
    int outside = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) outside += c.inner.Contains(x, y) && !c.outer.Contains(x, y) ? 1 : 0;
    EXPECT_EQ(outside, 0) << c.name;
  }
}

TEST(TransitionRegion, PolygonsFillByTheWindingRule) {
  std::vector<CPoint> star;
  for (int k = 0; k < 5; ++k) {
    const double angle = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
    star.push_back(CPoint{static_cast<int32_t>(std::lround(50 + 40 * std::cos(angle))),
                          static_cast<int32_t>(std::lround(50 + 40 * std::sin(angle)))});
  }
  const TransitionRegion region = TransitionRegion::Polygon(star);
  EXPECT_TRUE(region.Contains(50, 50));
  EXPECT_TRUE(region.Contains(49, 16));  // near the top point
  EXPECT_FALSE(region.Contains(50, 5));
  EXPECT_FALSE(region.Contains(20, 30));  // between two points
  EXPECT_FALSE(TransitionRegion::Polygon({CPoint{0, 0}, CPoint{9, 9}}).Contains(1, 1));
}

TEST(TransitionCanvas, ClipLimitsCopiesAndFills) {
  const corvane::Surface source = transitiontest::DistinctPicture(10, 10);
  corvane::Surface target(10, 10, kCanvasBackground);
  SurfaceTransitionCanvas canvas(target, source, CRect(0, 0, 10, 10));
  const TransitionRegion left = TransitionRegion::Rect(CRect(0, 0, 5, 10));
  canvas.SetClip(&left);
  canvas.Copy(0, 0, 10, 10, 0, 0);
  canvas.FillWhite(TransitionRegion::Rect(CRect(0, 8, 10, 10)));
  canvas.SetClip(nullptr);
  canvas.FillWhite(TransitionRegion::Rect(CRect(9, 0, 10, 1)));
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      uint32_t expected = x < 5 ? source.At(x, y) : kCanvasBackground;
      if ((x < 5 && y >= 8) || (x == 9 && y == 0)) expected = 0xFFFFFFFFu;
      ASSERT_EQ(target.At(x, y), expected) << x << "," << y;
    }
  }
}

// A small picture's closing copy held back right behind a clipped copy of the same rectangle (a
// peel's last band) is not folded into that clip: the whole picture shows after the flush.
TEST(DeferredTransitionCanvas, AnUnclippedCopyAfterAClippedOneCoversItsWholeRectangle) {
  const corvane::Surface source = transitiontest::DistinctPicture(9, 7);
  corvane::Surface target(9, 7, kCanvasBackground);
  SurfaceTransitionCanvas surface(target, source, CRect(0, 0, 9, 7));
  DeferredTransitionCanvas deferred(surface, CRect(0, 0, 9, 7), CRect(0, 0, 9, 7));
  const TransitionRegion corner = TransitionRegion::Rect(CRect(6, 4, 9, 7));
  deferred.SetClip(&corner);
  deferred.Copy(0, 0, 9, 7, 0, 0);
  deferred.SetClip(nullptr);
  deferred.Copy(0, 0, 9, 7, 0, 0);
  deferred.Flush();
  EXPECT_EQ(target.argb, source.argb);
}

// A stretch whose source runs off the picture writes only the pixels that have a source; what
// was drawn before it under the rest stays, held back or not.
TEST(DeferredTransitionCanvas, StretchesOffThePictureLeaveTheRestDrawn) {
  const corvane::Surface source = transitiontest::DistinctPicture(12, 10);
  const CRect bounds(0, 0, 20, 16);
  struct Case {
    int32_t x, y, w, h, sx, sy, sw, sh;
  };
  const Case cases[] = {
      {0, 0, 20, 16, 6, 5, 12, 10},     // right and lower halves have no source
      {0, 0, 20, 16, -6, -5, 12, 10},   // left and upper halves have none
      {2, 1, 17, 13, -3, 4, 29, 11},    // shrinking, off two sides
      {0, 0, 20, 16, 12, 0, 5, 5},      // no source at all
  };
  for (const Case& c : cases) {
    corvane::Surface direct(20, 16, kCanvasBackground), held(20, 16, kCanvasBackground);
    SurfaceTransitionCanvas directCanvas(direct, source, bounds);
    SurfaceTransitionCanvas heldCanvas(held, source, bounds);
    DeferredTransitionCanvas deferred(heldCanvas, bounds, CRect(0, 0, 12, 10));
    for (TransitionCanvas* canvas : {static_cast<TransitionCanvas*>(&directCanvas), static_cast<TransitionCanvas*>(&deferred)}) {
      canvas->FillWhite(TransitionRegion::Rect(bounds));
      canvas->Stretch(c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh);
    }
    deferred.Flush();
    EXPECT_EQ(held.argb, direct.argb) << c.x << "," << c.sx << "," << c.sw;
    EXPECT_NE(std::count(direct.argb.begin(), direct.argb.end(), 0xFFFFFFFFu), 0);
  }
}

// Many small copies held in one slice, with copies from another place, clipped copies and fills
// between them: the flushed picture is the one the operations in order make.
TEST(DeferredTransitionCanvas, ManyScatteredCopiesMakeThePictureInOrder) {
  const corvane::Surface source = transitiontest::DistinctPicture(24, 20);
  const CRect bounds(0, 0, 24, 20);
  corvane::Surface direct(24, 20, kCanvasBackground), held(24, 20, kCanvasBackground);
  SurfaceTransitionCanvas directCanvas(direct, source, bounds);
  SurfaceTransitionCanvas heldCanvas(held, source, bounds);
  DeferredTransitionCanvas deferred(heldCanvas, bounds, bounds);
  const TransitionRegion disc = TransitionRegion::Ellipse(CRect(4, 3, 18, 15));
  uint32_t seed = 7;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % range);
  };
  for (TransitionCanvas* canvas : {static_cast<TransitionCanvas*>(&directCanvas), static_cast<TransitionCanvas*>(&deferred)}) {
    seed = 7;
    for (int block = 0; block < 4; ++block) {
      // Overlapping squares from the same place, bottom rows first now and then; one runs off the edge.
      for (int k = 0; k < 90; ++k) {
        const int32_t x = next(24), y = next(20), size = 1 + next(3);
        canvas->Copy(x, y, size, size, x, y);
      }
      canvas->Copy(20, 17, 6, 5, 20, 17);
      // Then from elsewhere, through a clip, and white: each must stay after the squares before it.
      canvas->Copy(next(10), next(10), 5, 4, next(10), next(10));
      canvas->SetClip(&disc);
      canvas->Copy(next(5), next(5), 12, 9, 0, 0);
      canvas->FillWhite(TransitionRegion::Rect(CRect(next(20), next(16), 24, 20)));
      canvas->SetClip(nullptr);
    }
  }
  deferred.Flush();
  EXPECT_EQ(held.argb, direct.argb);
}

// Small copies from different places held in one slice overlap, so their order decides each
// pixel; bounds narrower than the rows, negative extents and copies off the target cut them. At
// every flush the rows show what the pixel-by-pixel drawing of the same operations shows, and
// CopyBlocks itself draws what the copies one by one draw, with a clip or without.
TEST(DeferredTransitionCanvas, SmallCopiesFromManyPlacesKeepTheirOrder) {
  const corvane::Surface source = transitiontest::DistinctPicture(30, 22);
  const CRect bounds(1, 2, 28, 21);  // inside the 31 x 23 rows
  corvane::Surface plain(31, 23, kCanvasBackground), held(31, 23, kCanvasBackground);
  transitiontest::PixelByPixelCanvas plainCanvas(plain, source, bounds);
  SurfaceTransitionCanvas heldCanvas(held, source, bounds);
  DeferredTransitionCanvas deferred(heldCanvas, bounds, CRect(0, 0, 30, 22));
  const TransitionRegion ring = TransitionRegion::Ellipse(CRect(3, 3, 25, 19)).Combined(
      RegionCombine::kDifference, TransitionRegion::Rect(CRect(10, 8, 16, 13)));
  uint32_t seed = 3;
  auto next = [&seed](int32_t low, int32_t high) {
    seed = seed * 1103515245u + 12345u;
    return low + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
  };
  for (int slice = 0; slice < 12; ++slice) {
    const uint32_t sliceSeed = seed;
    for (TransitionCanvas* canvas : {static_cast<TransitionCanvas*>(&plainCanvas), static_cast<TransitionCanvas*>(&deferred)}) {
      seed = sliceSeed;
      for (int k = 0; k < 60; ++k) {
        // Squares and strips of up to 16 x 16 (all held as blocks), from anywhere, some with
        // negative extents, some off the rows or the picture.
        const int32_t w = next(-16, 16), h = next(-16, 16);
        canvas->Copy(next(-8, 33), next(-8, 26), w, h, next(-6, 32), next(-6, 24));
      }
      if (slice % 3 == 1) {
        // A clipped copy and a fill between the blocks, then more blocks over them.
        canvas->SetClip(&ring);
        canvas->Copy(0, 0, 30, 22, next(-3, 3), next(-3, 3));
        canvas->SetClip(nullptr);
        canvas->FillWhite(TransitionRegion::Rect(CRect(next(0, 20), next(0, 15), 28, 21)));
        for (int k = 0; k < 20; ++k) canvas->Copy(next(0, 27), next(0, 20), 3, 3, next(0, 27), next(0, 19));
      }
      if (slice % 4 == 2) canvas->Copy(2, 3, 20, 17, 1, 0);  // a large one that covers some of them
    }
    deferred.Flush();
    ASSERT_EQ(held.argb, plain.argb) << "slice " << slice;
  }
  // Straight to CopyBlocks: blocks cut to the picture but not to the bounds, with a clip and without.
  const TransitionBlock blocks[] = {{CRect(-2, 0, 3, 4), 0, 0}, {CRect(25, 18, 31, 23), 20, 15}, {CRect(5, 5, 9, 9), 7, 6},
                                    {CRect(6, 6, 10, 8), 0, 1},  {CRect(0, 20, 4, 22), 26, 0}};
  for (const TransitionRegion* clip : {static_cast<const TransitionRegion*>(nullptr), &ring}) {
    corvane::Surface one(31, 23, kCanvasBackground), all(31, 23, kCanvasBackground);
    transitiontest::PixelByPixelCanvas oneCanvas(one, source, bounds);
    SurfaceTransitionCanvas allCanvas(all, source, bounds);
    oneCanvas.SetClip(clip);
    allCanvas.SetClip(clip);
    for (const TransitionBlock& b : blocks) oneCanvas.Copy(b.area.left, b.area.top, b.area.Width(), b.area.Height(), b.sx, b.sy);
    allCanvas.CopyBlocks(blocks, std::size(blocks));
    EXPECT_EQ(all.argb, one.argb) << (clip ? "clipped" : "unclipped");
    if (!clip) {
      EXPECT_EQ(allCanvas.TakeChanged(), CRect(1, 2, 28, 21));  // the blocks' union, cut by the bounds
    }
  }
}

// What the canvas knows it already wrote is forgotten when the offset of the copy changes or
// another operation writes: each step shows what the operations in order make.
TEST(SurfaceTransitionCanvas, KnownPixelsFollowEveryWrite) {
  const corvane::Surface source = transitiontest::DistinctPicture(8, 6);
  corvane::Surface target(8, 6, kCanvasBackground);
  SurfaceTransitionCanvas canvas(target, source, CRect(0, 0, 8, 6));
  const TransitionRegion small = TransitionRegion::Rect(CRect(0, 0, 4, 3));
  const TransitionRegion large = TransitionRegion::Rect(CRect(0, 0, 8, 6));
  canvas.SetClip(&small);
  canvas.Copy(0, 0, 8, 6, 0, 0);  // top-left quarter from its own place
  canvas.SetClip(nullptr);
  canvas.FillWhite(TransitionRegion::Rect(CRect(1, 1, 3, 2)));  // two of those pixels white again
  canvas.SetClip(&small);
  canvas.Copy(1, 0, 7, 6, 0, 0);  // the same quarter shifted right by one
  canvas.SetClip(&large);
  canvas.Copy(0, 0, 8, 6, 0, 0);  // everything from its own place
  canvas.SetClip(nullptr);
  EXPECT_EQ(target.argb, source.argb);
  canvas.FillWhite(large);
  canvas.SetClip(&small);
  canvas.Copy(0, 0, 8, 6, 0, 0);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(target.At(x, y), x < 4 && y < 3 ? source.At(x, y) : 0xFFFFFFFFu) << x << "," << y;
}

TEST(TransitionRun, BudgetIsTheDurationOverTheFrames) {
  transitiontest::FakeTransitionClock clock;
  corvane::Surface picture(1, 1);
  SurfaceTransitionCanvas canvas(picture, picture, CRect(0, 0, 1, 1));
  TransitionRun run(canvas, clock, CRect(0, 0, 1, 1), 0.7);
  run.Begin(7);
  EXPECT_DOUBLE_EQ(run.Budget(), 0.1);
  run.Begin(0);
  EXPECT_EQ(run.Budget(), 0.0);
  EXPECT_EQ(ScaleByDouble(-0.5, 7), -3);
  EXPECT_EQ(ScaleByDouble(1e300, 2), 2147483647);
}

}  // namespace
}  // namespace media

namespace media {
namespace {

using transitiontest::ScriptedTransitionTime;

TEST(PacedTransitionClock, ShowsOncePerSliceAndSleepsOnlyAhead) {
  struct PaceCase {
    const char* name;
    int64_t frameCostNs;
    int presents;
    int64_t sleptNs;
    int late;
  };
  const PaceCase cases[] = {
      {"ahead", 0, 62, 992'000'000, 0},   // 1000 frames of 1 ms in slices of 16: 62 full slices
      {"behind", 2'000'000, 125, 0, 1000},  // every frame late; shown every 16 ms of real time
  };
  for (const PaceCase& c : cases) {
    ScriptedTransitionTime time;
    int presents = 0;
    PacedTransitionClock clock(time, [&] { ++presents; }, 16'000'000);
    int late = 0;
    for (int frame = 0; frame < 1000; ++frame) {
      clock.StartFrame();
      time.now += c.frameCostNs;
      late += clock.WaitFrame(0.001) == 0 ? 1 : 0;
    }
    EXPECT_EQ(presents, c.presents) << c.name;
    EXPECT_EQ(time.slept, c.sleptNs) << c.name;
    EXPECT_EQ(late, c.late) << c.name;
  }
}

// Scripted time that counts its readings and jumps ahead at chosen frames.
class JumpingTime : public ScriptedTransitionTime {
 public:
  int64_t NowNs() override {
    ++reads;
    return ScriptedTransitionTime::NowNs();
  }
  void SleepUntilNs(int64_t when) override {
    ScriptedTransitionTime::SleepUntilNs(when);
    now += oversleepNs;
    ++sleeps;
  }
  int64_t reads = 0;
  int64_t sleeps = 0;
  int64_t oversleepNs = 0;
};

// Frames of a few microseconds read the time only every few frames, yet a late one is seen: at
// once among the first frames of a budget and after a sleep, within a few frames elsewhere; long
// frames read it every time.
TEST(PacedTransitionClock, ShortFramesReadTheTimeSeldomYetSeeLateness) {
  struct ReadCase {
    const char* name;
    double budget;
    int jumpAt;          // the frame before whose wait the time jumps 50 ms ahead
    int firstLateLow;    // where the first late frame may be
    int firstLateHigh;
    int64_t maxReads;
  };
  constexpr int kFrames = 4000;
  const ReadCase cases[] = {
      {"short, late among the first", 2e-6, 5, 5, 5, 400},
      {"short, late later", 2e-6, 1000, 1000, 1000 + PacedTransitionClock::kFramesPerRead - 1, 400},
      {"long, late later", 1e-3, 1000, 1000, 1000, kFrames + 1},
  };
  for (const ReadCase& c : cases) {
    JumpingTime time;
    int presents = 0;
    PacedTransitionClock clock(time, [&] { ++presents; }, 16'000'000);
    int firstLate = -1;
    for (int frame = 0; frame < kFrames; ++frame) {
      clock.StartFrame();
      if (frame == c.jumpAt) time.now += 50'000'000;
      if (clock.WaitFrame(c.budget) == 0 && firstLate < 0) firstLate = frame;
    }
    EXPECT_GE(firstLate, c.firstLateLow) << c.name;
    EXPECT_LE(firstLate, c.firstLateHigh) << c.name;
    EXPECT_LE(time.reads, c.maxReads) << c.name;
    EXPECT_GE(time.reads, kFrames / PacedTransitionClock::kFramesPerRead) << c.name;
  }
  // Short frames on time for 10 slices, each sleep waking 5 us late: the first frame after each
  // wake is late, the next ones (2 us each) catch up, and the slices are shown as before.
  JumpingTime time;
  time.oversleepNs = 5'000;
  int presents = 0;
  PacedTransitionClock clock(time, [&] { ++presents; }, 16'000'000);
  std::vector<int> lateAfterSleep;
  int64_t sleepsSeen = 0;
  for (int frame = 0; frame < 79'000; ++frame) {
    clock.StartFrame();
    const bool late = clock.WaitFrame(2e-6) == 0;
    if (sleepsSeen != time.sleeps) {
      sleepsSeen = time.sleeps;  // this frame's wait slept; the next frame is the first after it
      lateAfterSleep.push_back(0);
      continue;
    }
    if (!lateAfterSleep.empty() && late) ++lateAfterSleep.back();
  }
  EXPECT_EQ(presents, 9);  // 79,000 frames of 2 us: 158 ms, shown every 16 ms of schedule
  ASSERT_EQ(lateAfterSleep.size(), 9u);
  for (int late : lateAfterSleep) EXPECT_EQ(late, 2);  // 5 us behind: the frames due 2 and 4 us after the wake
}

}  // namespace
}  // namespace media
