// Unions of rectangles held in one piece, ellipse rows worked out from their crossings, and copies
// through clips that grow by rectangles: each checked against the pixel test and the pixel by
// pixel drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media/TransitionCanvas.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using R = TransitionRegion;

// The same rectangles as a chain of two-sided unions: the plainest form of their union.
R ChainOf(const std::vector<CRect>& boxes) {
  R region;
  for (const CRect& box : boxes) region = region.Combined(RegionCombine::kUnion, R::Rect(box));
  return region;
}

// Pixels of `area` where the mask and the pixel test of `truth` disagree.
int MaskErrors(const R& region, const R& truth, const CRect& area) {
  const std::vector<uint8_t> mask = region.Mask(area);
  int wrong = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      const bool in = mask[static_cast<size_t>(y - area.top) * static_cast<size_t>(area.Width()) + static_cast<size_t>(x - area.left)] != 0;
      wrong += in != truth.Contains(x, y) ? 1 : 0;
    }
  return wrong;
}

struct BoxesCase {
  const char* name;
  std::vector<CRect> boxes;
};

const std::vector<BoxesCase>& BoxCases() {
  static const std::vector<BoxesCase> cases = {
      {"apart", {{2, 1, 5, 20}, {9, 1, 12, 20}, {20, 1, 21, 20}}},
      {"touching", {{0, 0, 4, 4}, {4, 0, 8, 4}, {0, 4, 8, 6}}},
      {"overlapping out of order", {{10, 3, 18, 9}, {1, 5, 12, 7}, {3, 8, 6, 15}, {15, -4, 17, 30}}},
      {"nested", {{0, 0, 20, 20}, {5, 5, 8, 8}}},
      {"empty ones dropped", {{3, 3, 3, 9}, {1, 1, 6, 2}, {7, 7, 2, 9}, {8, 2, 9, 12}}},
      {"one", {{-3, -2, 4, 5}}},
      {"none", {}},
      {"shifted lines of cells", {{-4, 0, 3, 6}, {6, 0, 13, 6}, {1, 5, 8, 11}, {11, 5, 18, 11}, {-4, 10, 3, 16}, {6, 10, 13, 16}}},
  };
  return cases;
}

// A union held in one piece has the pixels of the same union built two sides at a time, row by
// row as a mask, one by one as a pixel test, and its rows change only where it says they may.
TEST(TransitionRegion, RectangleUnionsHoldWhatTheirChainsHold) {
  const CRect area(-6, -5, 26, 32);
  for (const BoxesCase& c : BoxCases()) {
    const R rects = R::Rects(c.boxes);
    const R chain = ChainOf(c.boxes);
    EXPECT_EQ(MaskErrors(rects, chain, area), 0) << c.name;
    int wrongPixels = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) wrongPixels += rects.Contains(x, y) != chain.Contains(x, y) ? 1 : 0;
    EXPECT_EQ(wrongPixels, 0) << c.name;
    // Rows up to RowsAlikeUntil repeat the row they start from.
    std::vector<std::pair<int32_t, int32_t>> first, other;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      rects.Runs(y, area.left, area.right, first);
      const int32_t until = std::min(rects.RowsAlikeUntil(y), area.bottom);
      ASSERT_GT(until, y) << c.name;
      for (int32_t below = y + 1; below < until; ++below) {
        rects.Runs(below, area.left, area.right, other);
        EXPECT_EQ(other, first) << c.name << " rows " << y << " and " << below;
      }
    }
  }
}

// Code that walks a region by how it was made sees a union in one piece as the union of all its
// rectangles but the last, and the last.
TEST(TransitionRegion, RectangleUnionsShowThemselvesAsTwoSides) {
  const CRect area(-6, -5, 26, 32);
  for (const BoxesCase& c : BoxCases()) {
    const R rects = R::Rects(c.boxes);
    if (c.boxes.size() < 2 || rects.MadeAs() != R::Form::kCombined) continue;
    EXPECT_EQ(rects.How(), RegionCombine::kUnion) << c.name;
    const R sides = rects.Side(false).Combined(RegionCombine::kUnion, rects.Side(true));
    EXPECT_EQ(MaskErrors(sides, rects, area), 0) << c.name;
    EXPECT_EQ(MaskErrors(rects.Side(true), R::Rect(c.boxes.back()), area), 0) << c.name;
  }
  EXPECT_EQ(R::Rects({{0, 0, 4, 4}, {6, 0, 9, 4}}).MadeAs(), R::Form::kCombined);
}

// Rectangles grown where they stand are held; the pieces they gained cover every pixel they
// gained and lie within them.
TEST(TransitionRegion, GrownRectanglesNameWhatTheyGained) {
  const std::vector<CRect> bars = {{0, 0, 3, 30}, {10, 0, 13, 30}, {20, 0, 23, 30}};
  const std::vector<CRect> widerBars = {{0, 0, 5, 30}, {10, 0, 15, 30}, {20, 0, 25, 30}};
  const std::vector<CRect> cells = {{0, 0, 6, 4}, {8, 2, 14, 5}, {3, 6, 9, 8}};
  const std::vector<CRect> grownCells = {{0, 0, 6, 9}, {7, 1, 15, 5}, {3, 6, 9, 8}};
  const std::vector<CRect> shrunkCells = {{0, 0, 6, 3}, {8, 2, 14, 5}, {3, 6, 9, 8}};
  struct Case {
    const char* name;
    R now, before;
    bool named;
  };
  const Case cases[] = {
      {"bars grown right", R::Rects(widerBars), R::Rects(bars), true},
      {"cells grown down and on all sides", R::Rects(grownCells), R::Rects(cells), true},
      {"unchanged", R::Rects(cells), R::Rects(cells), true},
      {"from nothing", R::Rects(cells), R(), true},
      {"one rectangle grown", R::Rect(CRect(2, 2, 9, 9)), R::Rect(CRect(3, 4, 5, 9)), true},
      {"a cell shrank", R::Rects(shrunkCells), R::Rects(cells), false},
      {"fewer rectangles", R::Rects({bars[0], bars[1]}), R::Rects(bars), false},
      {"rectangles in another order", R::Rects({widerBars[2], widerBars[1], widerBars[0]}), R::Rects(bars), false},
      {"a chain of unions", ChainOf(widerBars), ChainOf(bars), false},
      {"an ellipse", R::Ellipse(CRect(0, 0, 20, 20)), R::Ellipse(CRect(5, 5, 15, 15)), false},
  };
  const CRect area(-2, -2, 30, 34);
  for (const Case& c : cases) {
    std::vector<CRect> added = {CRect(0, 0, 1, 1)};
    ASSERT_EQ(c.now.GrownRects(c.before, added), c.named) << c.name;
    if (!c.named) {
      EXPECT_TRUE(added.empty()) << c.name;
      continue;
    }
    int missed = 0, outside = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) {
        const bool inAdded = std::any_of(added.begin(), added.end(), [&](const CRect& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        missed += c.now.Contains(x, y) && !c.before.Contains(x, y) && !inAdded ? 1 : 0;
        outside += inAdded && !c.now.Contains(x, y) ? 1 : 0;
      }
    EXPECT_EQ(missed, 0) << c.name;
    EXPECT_EQ(outside, 0) << c.name;
  }
}

// Ellipse rows come from the two crossings of the outline; every row of every box shape, odd and
// even, small and wide, cut by the area at either side or not, has the pixels of the pixel test,
// alone and as the hole of a square (the shape a circle closing in draws through).
TEST(TransitionRegion, EllipseRowsHoldWhatThePixelTestHolds) {
  std::vector<CRect> boxes;
  for (int32_t w = 1; w <= 23; w += 2)
    for (int32_t h = 1; h <= 19; h += 3) boxes.push_back(CRect(-3 + w % 4, -2 + h % 3, -3 + w % 4 + w, -2 + h % 3 + h));
  // Circles as a closing circle makes them around the centre of 640 x 480, and wide flat ones.
  for (int32_t r : {1, 2, 37, 160, 239, 240, 241, 399, 400}) boxes.push_back(CRect(320 - r, 240 - r, 320 + r, 240 + r));
  boxes.push_back(CRect(-500, 100, 1100, 107));
  boxes.push_back(CRect(5, -300, 12, 700));
  const CRect areas[] = {CRect(-10, -10, 40, 40), CRect(0, 0, 640, 480), CRect(301, 200, 333, 290)};
  for (const CRect& box : boxes) {
    const R disc = R::Ellipse(box);
    const R square = R::Rect(CRect(box.left - 3, box.top - 2, box.right + 4, box.bottom + 1));
    const R hole = square.Combined(RegionCombine::kDifference, disc);
    for (const CRect& area : areas) {
      // Only the rows the shape reaches are worth a look; the area cut to them.
      const CRect rows(area.left, std::max(area.top, box.top - 3), area.right, std::min(area.bottom, box.bottom + 3));
      if (rows.IsRectEmpty()) continue;
      ASSERT_EQ(MaskErrors(disc, disc, rows), 0) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
      ASSERT_EQ(MaskErrors(hole, hole, rows), 0) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }
  }
}

// One step of a scripted drawing: what it does to a canvas.
struct Step {
  std::string name;
  std::function<void(TransitionCanvas&)> apply;
};

// Cells of a checkerboard-like clip grown by `g` pixels to the right and down, strips of every
// width from one pixel to past a cache line of pixels, some reaching off the bounds.
R Cells(int32_t g) {
  std::vector<CRect> boxes;
  const int32_t widths[] = {1, 2, 3, 5, 8, 9, 16, 17, 33};
  int32_t x = -4;
  for (size_t k = 0; k < std::size(widths); ++k) {
    const int32_t top = static_cast<int32_t>(k % 3) * 9 - 3;
    boxes.push_back(CRect(x, top, x + widths[k] + g, top + 4 + g));
    x += widths[k] + 3;
  }
  return R::Rects(boxes);
}

Step CopyThrough(std::string name, R clip, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  return {std::move(name), [=](TransitionCanvas& c) {
            c.SetClip(&clip);
            c.Copy(x, y, w, h, sx, sy);
            c.SetClip(nullptr);
          }};
}

// Draws the steps on a surface canvas and pixel by pixel over a 120 x 40 picture: after every
// step the pictures match, and every pixel that changed lies within one of the changed areas the
// canvas reports.
void ExpectPixelByPixelPictures(const std::vector<Step>& steps) {
  const corvane::Surface source = transitiontest::DistinctPicture(120, 40);
  const CRect bounds(0, 1, 118, 38);
  corvane::Surface expected(122, 41, 0xFF102030u);
  corvane::Surface drawn = expected;
  transitiontest::PixelByPixelCanvas plain(expected, source, bounds);
  SurfaceTransitionCanvas canvas(drawn, source, bounds);
  for (const Step& step : steps) {
    const corvane::Surface before = drawn;
    step.apply(plain);
    step.apply(canvas);
    ASSERT_EQ(drawn.argb, expected.argb) << step.name;
    std::vector<CRect> changed;
    canvas.TakeChangedAreas(changed);
    EXPECT_LE(changed.size(), TransitionChangedAreas::kMostAreas) << step.name;
    auto reported = [&](int32_t x, int32_t y) {
      for (const CRect& c : changed)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
      return false;
    };
    int unreported = 0;
    for (int32_t y = 0; y < drawn.height; ++y)
      for (int32_t x = 0; x < drawn.width; ++x) unreported += drawn.At(x, y) != before.At(x, y) && !reported(x, y);
    EXPECT_EQ(unreported, 0) << step.name;
  }
}

// Copies through clips grown by rectangles write only what the rectangles gained, and what the
// canvas remembers stays true through white fills, other offsets, other copies and clips that
// shrink.
TEST(SurfaceTransitionCanvas, GrownRectangleClipsMakeThePixelByPixelPictures) {
  auto copyThrough = [](R clip, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    return CopyThrough("", std::move(clip), x, y, w, h, sx, sy).apply;
  };
  const std::vector<Step> steps = {
      {"first cells", copyThrough(Cells(0), 0, 0, 120, 40, 0, 0)},
      {"grown once", copyThrough(Cells(1), 0, 0, 120, 40, 0, 0)},
      {"grown by many", copyThrough(Cells(7), 0, 0, 120, 40, 0, 0)},
      {"grown, copy cut short", copyThrough(Cells(9), 5, 3, 100, 30, 5, 3)},
      {"grown, whole copy again", copyThrough(Cells(10), 0, 0, 120, 40, 0, 0)},
      {"white over some cells", [](TransitionCanvas& c) { c.FillWhite(R::Rect(CRect(10, 0, 40, 20))); }},
      {"grown over the white", copyThrough(Cells(12), 0, 0, 120, 40, 0, 0)},
      {"shrunk cells from another place", copyThrough(Cells(2), 3, 2, 117, 38, 0, 0)},
      {"grown from the other place", copyThrough(Cells(4), 3, 2, 117, 38, 0, 0)},
      {"back at the first place, grown", copyThrough(Cells(13), 0, 0, 120, 40, 0, 0)},
      {"shrunk cells, same place", copyThrough(Cells(5), 0, 0, 120, 40, 0, 0)},
      {"a stretch through cells",
       [](TransitionCanvas& c) {
         const R clip = Cells(6);
         c.SetClip(&clip);
         c.Stretch(0, 0, 120, 40, 10, 5, 60, 20);
         c.SetClip(nullptr);
       }},
      {"grown after the stretch", copyThrough(Cells(14), 0, 0, 120, 40, 0, 0)},
      {"an unclipped copy", [](TransitionCanvas& c) { c.Copy(20, 5, 30, 10, 0, 0); }},
      {"grown after it", copyThrough(Cells(15), 0, 0, 120, 40, 0, 0)},
      {"bars as one rectangle each", copyThrough(R::Rects({{2, 0, 4, 40}, {50, 0, 51, 40}}), 0, 0, 120, 40, 0, 0)},
      {"bars grown", copyThrough(R::Rects({{2, 0, 9, 40}, {50, 0, 70, 40}}), 0, 0, 120, 40, 0, 0)},
  };
  ExpectPixelByPixelPictures(steps);
}

// A circle opening out and a hole closing in keep the last clip's one or two runs a row and
// write only the ring between; rows of more runs, white, shrinking and other offsets fall back
// to what the rows know.
TEST(SurfaceTransitionCanvas, GrownCurvesMakeThePixelByPixelPictures) {
  auto disc = [](int32_t r) { return R::Ellipse(CRect(60 - r, 20 - r, 60 + r, 20 + r)); };
  auto hole = [&](int32_t r) { return R::Rect(CRect(10, -30, 110, 70)).Combined(RegionCombine::kDifference, disc(r)); };
  const R bars = R::Rects({{0, 0, 3, 40}, {115, 0, 120, 40}});
  const std::vector<Step> steps = {
      CopyThrough("smallest circle", disc(1), 0, 0, 120, 40, 0, 0),
      CopyThrough("circle grown", disc(4), 0, 0, 120, 40, 0, 0),
      CopyThrough("circle past the bounds", disc(25), 0, 0, 120, 40, 0, 0),
      CopyThrough("circle grown, copy cut short", disc(27), 4, 2, 100, 33, 4, 2),
      CopyThrough("circle grown again", disc(29), 0, 0, 120, 40, 0, 0),
      CopyThrough("circle and bars: three runs a row", disc(31).Combined(RegionCombine::kUnion, bars), 0, 0, 120, 40, 0, 0),
      CopyThrough("circle grown after them", disc(33).Combined(RegionCombine::kUnion, bars), 0, 0, 120, 40, 0, 0),
      CopyThrough("a circle from elsewhere", disc(5), 2, 1, 118, 39, 0, 0),
      CopyThrough("a hole, closing", hole(45), 0, 0, 120, 40, 0, 0),
      CopyThrough("the hole smaller", hole(30), 0, 0, 120, 40, 0, 0),
      CopyThrough("the hole smaller still", hole(12), 0, 0, 120, 40, 0, 0),
      CopyThrough("the hole larger: not grown", hole(20), 0, 0, 120, 40, 0, 0),
      {"white across the middle", [](TransitionCanvas& c) { c.FillWhite(R::Rect(CRect(0, 15, 120, 25))); }},
      CopyThrough("the hole smaller over the white", hole(8), 0, 0, 120, 40, 0, 0),
      CopyThrough("the hole closed", hole(0), 0, 0, 120, 40, 0, 0),
  };
  ExpectPixelByPixelPictures(steps);
}

}  // namespace
}  // namespace media
