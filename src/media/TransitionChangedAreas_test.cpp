#include "media/TransitionChangedAreas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Random.h"

namespace media {
namespace {

// What a case adds: whole rectangles and single-row runs, in order.
struct AreaTouch {
  CRect area;
  bool row;  // a run of area.top from area.left to area.right
};

// The pixels the touches named, one flag a pixel of `bounds`.
struct PixelSet {
  explicit PixelSet(const CRect& bounds) : bounds(bounds), on(static_cast<size_t>(bounds.Width()) * bounds.Height(), 0) {}
  void Mark(const CRect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) on[Index(x, y)] = 1;
  }
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y - bounds.top) * bounds.Width() + (x - bounds.left); }
  int64_t Count() const {
    int64_t n = 0;
    for (uint8_t v : on) n += v;
    return n;
  }
  CRect bounds;
  std::vector<uint8_t> on;
};

struct SetCase {
  std::string name;
  std::vector<AreaTouch> touches;
  size_t mostAreas;      // no more rectangles than this
  double mostOfBox;      // the rectangles' pixels (each counted) at most this part of the box about the touches
};

constexpr CRect kAreaBounds(0, 0, 640, 480);

std::vector<AreaTouch> FarStrips() {
  // Columns a pixel wide, every other column, at both ends: what vertical strips change a slice.
  std::vector<AreaTouch> t;
  for (int32_t k = 0; k < 8; ++k) {
    t.push_back({CRect(10 + 2 * k, 0, 11 + 2 * k, 480), false});
    t.push_back({CRect(629 - 2 * k, 0, 630 - 2 * k, 480), false});
  }
  return t;
}

std::vector<AreaTouch> TriangleRows() {
  // A wedge from a corner, written row by row.
  std::vector<AreaTouch> t;
  for (int32_t y = 0; y < 480; ++y) t.push_back({CRect(0, y, 1 + y * 600 / 480, y + 1), true});
  return t;
}

std::vector<AreaTouch> RingRows() {
  // A ring's rows: two runs a row where it is split, a pixel or two drifting every row.
  std::vector<AreaTouch> t;
  const int32_t cx = 320, cy = 240, outer = 200, inner = 196;
  for (int32_t y = cy - outer; y < cy + outer; ++y) {
    const int32_t dy = y - cy;
    auto half = [&](int32_t r) {
      int32_t h = 0;
      while ((h + 1) * (h + 1) + dy * dy <= r * r) ++h;
      return h;
    };
    const int32_t o = half(outer);
    if (dy * dy >= inner * inner) {
      t.push_back({CRect(cx - o, y, cx + o + 1, y + 1), true});
      continue;
    }
    const int32_t i = half(inner);
    t.push_back({CRect(cx + i + 1, y, cx + o + 1, y + 1), true});  // right first: order must not matter
    t.push_back({CRect(cx - o, y, cx - i, y + 1), true});
  }
  return t;
}

std::vector<AreaTouch> ScatteredSquares() {
  RandomGenerator().Seed(7);
  std::vector<AreaTouch> t;
  for (int k = 0; k < 600; ++k) {
    const int32_t x = RandomInt(636), y = RandomInt(476);
    t.push_back({CRect(x, y, x + 4, y + 4), false});
  }
  return t;
}

std::vector<AreaTouch> BoardCells() {
  // Thin strips at the cells of a board, far apart: more than the cap would allow one each.
  std::vector<AreaTouch> t;
  for (int32_t line = 0; line < 10; ++line)
    for (int32_t cell = 0; cell < 7; ++cell) {
      const int32_t x = cell * 90 + (line % 2) * 45 + 3;
      t.push_back({CRect(x, line * 48, x + 2, line * 48 + 48), false});
    }
  return t;
}

std::vector<AreaTouch> Overlapping() {
  return {{CRect(100, 100, 200, 200), false}, {CRect(100, 100, 200, 200), false}, {CRect(120, 130, 150, 160), false},
          {CRect(150, 150, 210, 205), false}, {CRect(90, 150, 130, 151), true},   {CRect(95, 150, 140, 151), true},
          {CRect(90, 150, 91, 151), true},    {CRect(205, 120, 209, 121), true}};
}

std::vector<AreaTouch> RowsEverywhere() {
  // Three and more runs on rows, in every order: kept as two spans a row, still holding every
  // pixel. Rows far enough apart to be held on their own, and rows close together.
  std::vector<AreaTouch> t;
  const std::vector<int32_t> orders[] = {{500, 300, 10, 620, 100, 200, 400, 480}, {10, 500, 200}, {10, 500, 400},
                                         {600, 10, 300, 302, 150, 630}};
  for (int32_t y = 40; y < 200; y += 8)
    for (int32_t x : orders[(y / 8) % 4]) t.push_back({CRect(x, y, x + 5, y + 1), true});
  for (int32_t y = 300; y < 320; ++y)
    for (int32_t x : {500, 300, 10, 620, 100, 200, 400}) t.push_back({CRect(x + y % 3, y, x + 5 + y % 3, y + 1), true});
  return t;
}

TEST(TransitionChangedAreas, FewRectanglesHoldEveryPixelAdded) {
  const SetCase cases[] = {
      {"two far strips", FarStrips(), 2, 0.08},
      {"a triangle's rows", TriangleRows(), TransitionChangedAreas::kMostAreas, 0.7},
      {"a ring's rows", RingRows(), TransitionChangedAreas::kMostAreas, 0.35},
      {"scattered squares", ScatteredSquares(), TransitionChangedAreas::kMostAreas, 1.2},
      {"cells of a board", BoardCells(), TransitionChangedAreas::kMostAreas, 0.1},
      {"overlapping touches", Overlapping(), 2, 1.0},
      {"a rectangle filling the gap between two",
       {{CRect(0, 0, 100, 100), false}, {CRect(300, 0, 400, 100), false}, {CRect(100, 0, 300, 100), false}}, 1, 1.0},
      {"three runs and more a row", RowsEverywhere(), TransitionChangedAreas::kMostAreas, 1.0},
  };
  // Rows one at a time, or gathered by a loop's RowRuns: the same pixels are held either way.
  for (const bool gathered : {false, true}) {
    for (const SetCase& c : cases) {
      const std::string name = c.name + (gathered ? " (gathered)" : "");
      TransitionChangedAreas set(kAreaBounds);
      PixelSet added(kAreaBounds);
      CRect box;
      std::optional<TransitionChangedAreas::RowRuns> rows;
      if (gathered) rows.emplace(set);
      for (const AreaTouch& t : c.touches) {
        if (t.row && gathered)
          rows->Add(t.area.top, t.area.left, t.area.right);
        else if (t.row)
          set.AddRow(t.area.top, t.area.left, t.area.right);
        else
          set.Add(t.area);
        added.Mark(t.area);
        box = box.IsRectEmpty() ? t.area
                                : CRect(std::min(box.left, t.area.left), std::min(box.top, t.area.top), std::max(box.right, t.area.right),
                                        std::max(box.bottom, t.area.bottom));
      }
      rows.reset();
      EXPECT_FALSE(set.Empty()) << name;
      std::vector<CRect> areas;
      set.Take(areas);
      EXPECT_TRUE(set.Empty()) << name;
      ASSERT_FALSE(areas.empty()) << name;
      EXPECT_LE(areas.size(), c.mostAreas) << name;
      PixelSet covered(kAreaBounds);
      int64_t shown = 0;
      for (const CRect& a : areas) {
        EXPECT_FALSE(a.IsRectEmpty()) << name;
        // Never beyond the box about what was added.
        EXPECT_TRUE(a.left >= box.left && a.top >= box.top && a.right <= box.right && a.bottom <= box.bottom) << name;
        covered.Mark(a);
        shown += static_cast<int64_t>(a.Width()) * a.Height();
      }
      int64_t missed = 0;
      for (size_t i = 0; i < added.on.size(); ++i) missed += added.on[i] && !covered.on[i];
      EXPECT_EQ(missed, 0) << name;
      const double boxArea = static_cast<double>(box.Width()) * box.Height();
      EXPECT_LE(static_cast<double>(shown), c.mostOfBox * boxArea) << name << ": " << shown << " of " << boxArea;
      // A fresh start: nothing is held over.
      set.Take(areas);
      EXPECT_TRUE(areas.empty()) << name;
    }
  }
}

// Two identical rectangles and one inside them come out as that one rectangle; rows of a single
// rectangle's width, added one by one, as that rectangle.
TEST(TransitionChangedAreas, TouchesOfOneRectangleComeOutAsIt) {
  TransitionChangedAreas set(kAreaBounds);
  std::vector<CRect> areas;
  set.Add(CRect(10, 20, 110, 70));
  set.Add(CRect(10, 20, 110, 70));
  set.Add(CRect(30, 30, 40, 60));
  set.Take(areas);
  EXPECT_EQ(areas, std::vector<CRect>{CRect(10, 20, 110, 70)});
  for (int32_t y = 300; y < 340; ++y) set.AddRow(y, 50, 450);
  set.Take(areas);
  EXPECT_EQ(areas, std::vector<CRect>{CRect(50, 300, 450, 340)});
  // Rows outside the bounds are still held (as rectangles of their own), one by one or gathered.
  for (const bool gathered : {false, true}) {
    if (gathered) {
      TransitionChangedAreas::RowRuns rows(set);
      rows.Add(-3, 5, 9);
      rows.Add(-1, 7, 8);
      rows.Add(480, 0, 2);
    } else {
      set.AddRow(-3, 5, 9);
      set.AddRow(-1, 7, 8);
      set.AddRow(480, 0, 2);
    }
    set.Take(areas);
    PixelSet covered(CRect(0, -3, 640, 481));
    for (const CRect& a : areas) covered.Mark(a);
    EXPECT_EQ(covered.on[covered.Index(5, -3)] + covered.on[covered.Index(8, -3)] + covered.on[covered.Index(7, -1)] +
                  covered.on[covered.Index(1, 480)],
              4);
  }
}

// However many rectangles far apart are added, at most the cap come out, and they hold them all.
TEST(TransitionChangedAreas, TheCapJoinsTheCheapest) {
  for (const int count : {3, 16, 17, 40, 70}) {
    TransitionChangedAreas set(kAreaBounds);
    PixelSet added(kAreaBounds);
    for (int k = 0; k < count; ++k) {
      // Squares of 10 on a grid of 10 x 7 places 64 pixels apart: too far apart for one
      // rectangle to show two of them as cheaply as two rectangles.
      const int32_t x = (k % 10) * 64 + 3, y = (k / 10) * 64 + 5;
      const CRect r(x, y, x + 10, y + 10);
      set.Add(r);
      added.Mark(r);
    }
    std::vector<CRect> areas;
    set.Take(areas);
    EXPECT_LE(areas.size(), TransitionChangedAreas::kMostAreas) << count;
    EXPECT_EQ(areas.size() == static_cast<size_t>(count), count <= 16) << count;
    PixelSet covered(kAreaBounds);
    for (const CRect& a : areas) covered.Mark(a);
    int64_t missed = 0;
    for (size_t i = 0; i < added.on.size(); ++i) missed += added.on[i] && !covered.on[i];
    EXPECT_EQ(missed, 0) << count;
  }
}

}  // namespace
}  // namespace media
