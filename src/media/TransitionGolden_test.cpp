// The operations each type asks for on a 40 x 30 rectangle at (2, 3) when no frame is late: the
// copy effects' lists written out from their rules, and for the shape effects the rules every
// frame keeps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "foundation/Random.h"
#include "media/TransitionEffects.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using transitiontest::RecordedOp;
using Kind = RecordedOp::Kind;

// One operation as its numbers: a copy's six, a stretch's eight.
using Op = std::vector<int32_t>;

struct GoldenBench {
  GoldenBench()
      : source(transitiontest::DistinctPicture(40, 30)),
        target(44, 35),
        surface(target, source, kRect),
        recorder(surface),
        run(recorder, clock, kRect, 0.7) {}
  static constexpr CRect kRect{2, 3, 42, 33};
  std::vector<Op> Numbers() const {
    std::vector<Op> out;
    for (const RecordedOp& op : recorder.ops) {
      if (op.kind == Kind::kCopy) out.push_back(Op(op.v, op.v + 6));
      if (op.kind == Kind::kStretch) out.push_back(Op(op.v, op.v + 8));
    }
    return out;
  }
  corvane::Surface source;
  corvane::Surface target;
  SurfaceTransitionCanvas surface;
  transitiontest::RecordingCanvas recorder;
  transitiontest::FakeTransitionClock clock;
  TransitionRun run;
};

constexpr int32_t L = 2, T = 3, W = 40, H = 30;
const Op kWhole = {L, T, W, H, 0, 0};

// The rectangle outline at distance a from the edge, as the rectangle blinds draw it.
std::vector<Op> Outline(int32_t a) {
  return {{L + a, T + a, W - 2 * a, 1, a, a},
          {L + a, T + a, 1, H - 2 * a, a, a},
          {L + a, T + H - a, W - 2 * a + 1, 1, a, H - a},
          {L + W - a, T + a, 1, H - 2 * a + 1, W - a, a}};
}

struct GoldenCase {
  int32_t type;
  int32_t direction;
  std::vector<Op> ops;  // before the closing copy of the whole picture
  size_t frames;
};

std::vector<GoldenCase> CopyEffectCases() {
  std::vector<GoldenCase> cases;
  // Horizontal blinds: 30 rows, even ones from the top and odd ones from the bottom, two a frame.
  GoldenCase rows{3, 0, {}, 15};
  for (int32_t i = 0; i < 15; ++i) {
    rows.ops.push_back({L, T + 2 * i, W, 1, 0, 2 * i});
    rows.ops.push_back({L, T + 29 - 2 * i, W, 1, 0, 29 - 2 * i});
  }
  cases.push_back(rows);
  GoldenCase columns{4, 0, {}, 20};
  for (int32_t i = 0; i < 20; ++i) {
    columns.ops.push_back({L + 2 * i, T, 1, H, 2 * i, 0});
    columns.ops.push_back({L + 39 - 2 * i, T, 1, H, 39 - 2 * i, 0});
  }
  cases.push_back(columns);
  // Rectangle blinds: m = 30, the inner start 17 (m / 2 + 1 = 16 is even); outlines o = 0, 2, ...
  // 16 from the border and p = 17, 15, ... 1 from the centre.
  GoldenCase outlines{5, 0, {}, 9};
  for (int32_t o = 0, p = 17; o <= 17; o += 2, p -= 2) {
    for (const Op& op : Outline(o)) outlines.ops.push_back(op);
    for (const Op& op : Outline(p)) outlines.ops.push_back(op);
  }
  cases.push_back(outlines);
  // Interlace: base 32, five lines a pass; rows by pass from residues (0, 4), (3, 7), (6, 2), (1, 5).
  GoldenCase interlace{7, 0, {}, 20};
  for (int32_t y : {0, 8, 28, 16, 20, 24, 12, 4, 3, 11, 19, 23, 27, 15, 7, 6, 14, 26, 22, 18, 10, 2, 1, 9, 29, 17, 21, 25, 13, 5})
    interlace.ops.push_back({L, T + y, W, 1, 0, y});
  cases.push_back(interlace);
  // Slide from the left: the picture's right k columns at the left edge, k = 0 to 40.
  GoldenCase slide{1, 0, {}, 41};
  for (int32_t k = 0; k <= 40; ++k) slide.ops.push_back({L, T, k, H, W - k, 0});
  cases.push_back(slide);
  // Slide from the bottom: the top k rows at the bottom edge, then rising.
  GoldenCase slideUp{1, 6, {}, 31};
  for (int32_t k = 0; k <= 30; ++k) slideUp.ops.push_back({L, T + H - k, W, k, 0, 0});
  cases.push_back(slideUp);
  // Wipe from the right: the picture's right k columns in place.
  GoldenCase wipe{2, 4, {}, 41};
  for (int32_t k = 0; k <= 40; ++k) wipe.ops.push_back({L + W - k, T, k, H, W - k, 0});
  cases.push_back(wipe);
  // Band slide: bands 4 rows high (the last 6), one column a frame, even bands from the left and
  // odd ones from the right (a negative width ending at the uncovered edge).
  GoldenCase bands{14, 0, {}, 40};
  for (int32_t u = 0; u < 40; ++u) {
    for (int32_t i = 0; i < 7; ++i) {
      const int32_t h = i == 6 ? 6 : 4;
      if (i % 2 == 0)
        bands.ops.push_back({L + u, T + 4 * i, 1, h, u, 4 * i});
      else
        bands.ops.push_back({L + W - u, T + 4 * i, -1, h, W - u, 4 * i});
    }
  }
  cases.push_back(bands);
  // Zoom out: from the inclusive block (10, 5, 29, 24) to (0, 0, 40, 30) in 12 frames, every edge
  // moving by its distance over 11, from the edge plus a half, truncated; onto the rectangle
  // taken inclusively.
  GoldenCase zoom{12, 0, {}, 12};
  for (int32_t k = 0; k < 12; ++k) {
    const int32_t l = static_cast<int32_t>(10.5 - 10.0 * k / 11), t = static_cast<int32_t>(5.5 - 5.0 * k / 11);
    const int32_t r = static_cast<int32_t>(29.5 + k), b = static_cast<int32_t>(24.5 + 6.0 * k / 11);
    zoom.ops.push_back({L, T, W + 1, H + 1, l, t, r - l + 1, b - t + 1});
  }
  cases.push_back(zoom);
  return cases;
}

TEST(TransitionGolden, CopyEffectsAskForTheirOperationsInOrder) {
  for (const GoldenCase& c : CopyEffectCases()) {
    GoldenBench bench;
    EXPECT_EQ(RunTransitionEffect(bench.run, c.type, c.direction), 1) << c.type;
    std::vector<Op> expected = c.ops;
    expected.push_back(kWhole);
    EXPECT_EQ(bench.Numbers(), expected) << "type " << c.type << " direction " << c.direction;
    EXPECT_EQ(bench.clock.starts, c.frames) << "type " << c.type;
    EXPECT_EQ(bench.recorder.Count(Kind::kClip), 0u) << c.type;
    EXPECT_EQ(bench.recorder.Count(Kind::kFill), 0u) << c.type;
  }
}

// The shape effects: every frame clips to one region, copies the whole picture through it and
// lifts the clip; the regions grow (the radar's wedges turn instead) and the last one holds the
// rectangle.
struct ShapeGolden {
  int32_t type;
  size_t steps;
  bool grows;
};

TEST(TransitionGolden, ShapeEffectsCopyThroughOneRegionAFrame) {
  const ShapeGolden cases[] = {
      {10, 72, false}, {11, 72, false}, {17, 25, true}, {18, 25, true}, {19, 6, true},  {20, 5, true},
      {21, 20, true},  {22, 20, true},  {23, 15, true}, {24, 15, true}, {25, 6, true},  {26, 5, true},
  };
  for (const ShapeGolden& c : cases) {
    GoldenBench bench;
    RunTransitionEffect(bench.run, c.type, 0);
    const std::vector<RecordedOp>& ops = bench.recorder.ops;
    ASSERT_EQ(ops.size(), 3 * c.steps + 1) << c.type;
    EXPECT_EQ(bench.clock.starts, c.steps) << c.type;
    std::vector<std::vector<uint8_t>> masks;
    for (size_t i = 0; i < c.steps; ++i) {
      ASSERT_EQ(ops[3 * i].kind, Kind::kClip) << c.type << " step " << i;
      EXPECT_EQ(Op(ops[3 * i + 1].v, ops[3 * i + 1].v + 6), kWhole) << c.type << " step " << i;
      EXPECT_EQ(ops[3 * i + 2].kind, Kind::kUnclip) << c.type << " step " << i;
      masks.push_back(ops[3 * i].region->Mask(GoldenBench::kRect));
    }
    std::vector<uint8_t> covered(masks.front().size(), 0);
    for (size_t i = 0; i < masks.size(); ++i) {
      for (size_t p = 0; p < covered.size(); ++p) {
        if (c.grows && i > 0 && masks[i - 1][p] != 0) {
          ASSERT_NE(masks[i][p], 0) << c.type << " step " << i << " pixel " << p;
        }
        covered[p] |= masks[i][p];
      }
    }
    EXPECT_EQ(covered, std::vector<uint8_t>(covered.size(), 1)) << c.type;
    if (c.grows) {
      EXPECT_EQ(masks.back(), std::vector<uint8_t>(covered.size(), 1)) << c.type;
    }
  }
}

// Explode, implode, zoom in, the dissolve and the peels: their own frame rules.
TEST(TransitionGolden, TheOtherEffectsKeepTheirFrameRules) {
  RandomGenerator().Seed(40);
  {
    // Explode and implode: two copies a frame, then the whole picture (their own closing copy,
    // then the one every type ends with).
    for (int32_t type : {8, 9}) {
      GoldenBench bench;
      RunTransitionEffect(bench.run, type, 0);
      const std::vector<Op> ops = bench.Numbers();
      ASSERT_EQ(ops.size(), 2 * bench.clock.starts + 2) << type;
      EXPECT_EQ(ops[ops.size() - 2], kWhole) << type;
      EXPECT_EQ(ops.back(), kWhole) << type;
      EXPECT_GE(bench.clock.starts, 20u) << type;
    }
  }
  {
    // Zoom in: the whole picture onto a rectangle about the centre (22, 18) that grows a pixel a
    // side a frame from 20 x 14 until it is the rectangle, drawn once more then.
    GoldenBench bench;
    RunTransitionEffect(bench.run, 13, 0);
    const std::vector<Op> ops = bench.Numbers();
    ASSERT_EQ(ops.size(), 12u);
    for (size_t k = 0; k + 1 < ops.size(); ++k) {
      const int32_t half = 10 + static_cast<int32_t>(k);
      const int32_t left = std::max(22 - half, L), right = std::min(22 + half, L + W);
      EXPECT_EQ(ops[k][0], left) << k;
      EXPECT_EQ(ops[k][2], right - left) << k;
      EXPECT_EQ(Op(ops[k].begin() + 4, ops[k].end()), (Op{0, 0, W, H})) << k;
    }
    EXPECT_EQ(ops[10], (Op{L, T, W, H, 0, 0, W, H}));
  }
  {
    // The dissolve: 2 x 1 cells of 256 squares of 2 x 2, each square once.
    GoldenBench bench;
    RunTransitionEffect(bench.run, 6, 0);
    const std::vector<Op> ops = bench.Numbers();
    ASSERT_EQ(ops.size(), 2u * 256u + 1u);
    std::set<std::array<int32_t, 2>> squares;
    for (size_t k = 0; k + 1 < ops.size(); ++k) {
      EXPECT_EQ(ops[k][2], 2);
      EXPECT_EQ(ops[k][3], 2);
      EXPECT_EQ(ops[k][0] - L, ops[k][4]);
      EXPECT_EQ(ops[k][1] - T, ops[k][5]);
      EXPECT_EQ(ops[k][4] % 2, 0);
      squares.insert({ops[k][4], ops[k][5]});
      // Cells take turns: even squares from the left cell, odd ones from the right.
      EXPECT_EQ(ops[k][4] >= 32, k % 2 == 1) << k;
    }
    EXPECT_EQ(squares.size(), 512u);
  }
  {
    // Diagonal peel: a band, the whole picture through it, the white flap; 61 frames (legs 1 to
    // 61, horizontal ones 4/3 as long); twisting peel: the flap first.
    struct Peel {
      int32_t type;
      std::array<Kind, 4> frame;
    };
    for (const Peel& peel : {Peel{15, {Kind::kClip, Kind::kCopy, Kind::kUnclip, Kind::kFill}},
                             Peel{16, {Kind::kFill, Kind::kClip, Kind::kCopy, Kind::kUnclip}}}) {
      GoldenBench bench;
      RunTransitionEffect(bench.run, peel.type, 0);
      const std::vector<RecordedOp>& ops = bench.recorder.ops;
      ASSERT_EQ(ops.size(), 4 * bench.clock.starts + 1) << peel.type;
      for (size_t i = 0; i + 1 < ops.size(); ++i) EXPECT_EQ(ops[i].kind, peel.frame[i % 4]) << peel.type << " op " << i;
      if (peel.type == 15) {
        EXPECT_EQ(bench.clock.starts, 61u);
      }
    }
  }
}

// One late wait, scripted, for each way of shedding frames.
TEST(TransitionGolden, ALateWaitShedsFramesByTheEffectsRule) {
  {
    // Zoom out, late after its third stretch: the budget doubles, the 9 stretches to go become 5,
    // and the edges reach the whole picture in equal steps from where they are.
    GoldenBench bench;
    bench.clock.lateWaits = {2};
    ZoomOutBlt(bench.run, 1);
    const std::vector<Op> ops = bench.Numbers();
    ASSERT_EQ(ops.size(), 8u);
    EXPECT_EQ(ops.back(), (Op{L, T, W + 1, H + 1, 0, 0, W + 1, H + 1}));
    EXPECT_DOUBLE_EQ(bench.clock.budgets[3], 2 * bench.clock.budgets[0]);
  }
  {
    // Vertical bars, late at the odd step 1 of 6: at once 1 of 3, so the next frame draws the
    // shape step 3 of 6 would have drawn, and the budget doubles.
    GoldenBench bench;
    bench.clock.lateWaits = {1};
    BarsBlt(bench.run, true);
    const std::vector<RecordedOp>& ops = bench.recorder.ops;
    ASSERT_EQ(bench.clock.starts, 4u);
    const std::vector<uint8_t> third = ops[6].region->Mask(GoldenBench::kRect);
    EXPECT_EQ(third, BarsRegion(GoldenBench::kRect, 3, 6, true).Mask(GoldenBench::kRect));
    EXPECT_DOUBLE_EQ(bench.clock.budgets[2], 2 * 0.7 / 6);
  }
  {
    // Band slide, late at once: one column, then two a frame, then the one column left.
    GoldenBench bench;
    bench.clock.lateWaits = {0};
    BandSlideBlt(bench.run, 1);
    std::vector<int32_t> widths;
    for (const Op& op : bench.Numbers())
      if (op[1] == T) widths.push_back(op[2]);
    std::vector<int32_t> expected(21, 2);
    expected.front() = 1;
    expected.back() = 1;
    EXPECT_EQ(widths, expected);
    EXPECT_DOUBLE_EQ(bench.clock.budgets[1], 2 * 0.7 / 41);
  }
}

using transitiontest::SnapshotClock;

// What the rectangle should show after some frames, drawn here from the shapes' own geometry:
// the picture where `shows` says, the black start elsewhere; `from` gives the picture's pixel.
struct FrameCase {
  const char* name;
  int32_t type;
  size_t after;
  std::function<bool(int32_t x, int32_t y)> shows;  // rectangle coordinates
  std::function<CPoint(int32_t x, int32_t y)> from = [](int32_t x, int32_t y) { return CPoint{x, y}; };
};

TEST(TransitionGolden, FramesAfterSomeStepsShowTheirShapes) {
  // Centre (20, 15) of the rectangle; the circle's 25 steps grow the radius one pixel each.
  auto inCircle = [](double r) {
    return [r](int32_t x, int32_t y) {
      const double dx = x + 0.5 - 20, dy = y + 0.5 - 15;
      return dx * dx + dy * dy <= r * r;
    };
  };
  const FrameCase cases[] = {
      {"circle out, 10 of 25", 18, 10, inCircle(10)},
      {"circle in, 10 of 25", 17, 10, [&](int32_t x, int32_t y) { return !inCircle(15)(x, y); }},
      // 20 steps open one column either side of x = 20 each.
      {"split vertical out, 7 of 20", 22, 7, [](int32_t x, int32_t) { return x >= 13 && x < 27; }},
      // 15 steps close one row from the top and one from the bottom each (the top one a row ahead).
      {"split horizontal in, 4 of 15", 23, 4, [](int32_t, int32_t y) { return y < 5 || y >= 26; }},
      // Six bars 6 2/3 wide, half grown after 3 of 6 steps: 3 + 1 columns from each bar's start.
      {"vertical bars, 3 of 6", 19, 3,
       [](int32_t x, int32_t) {
         for (int32_t start : {0, 6, 13, 20, 26, 33})
           if (x >= start && x < start + 4) return true;
         return false;
       }},
      // Zoom out's fifth stretch: source (6, 3) to (33, 26) inclusive onto the whole rectangle
      // taken inclusively (41 x 31), nearest pixel.
      {"zoom out, 5 of 12", 12, 5, [](int32_t, int32_t) { return true; },
       [](int32_t x, int32_t y) { return CPoint{6 + x * 28 / 41, 3 + y * 24 / 31}; }},
  };
  for (const FrameCase& c : cases) {
    GoldenBench bench;
    SnapshotClock clock(bench.target, c.after);
    TransitionRun run(bench.surface, clock, GoldenBench::kRect, 0.7);
    RunTransitionEffect(run, c.type, 0);
    ASSERT_EQ(clock.snapshot.width, 44) << c.name;
    corvane::Surface expected(44, 35);
    for (int32_t y = 0; y < H; ++y) {
      for (int32_t x = 0; x < W; ++x) {
        if (!c.shows(x, y)) continue;
        const CPoint p = c.from(x, y);
        expected.Line(T + y)[L + x] = bench.source.At(p.x, p.y);
      }
    }
    int wrong = 0;
    for (size_t i = 0; i < expected.argb.size(); ++i) wrong += expected.argb[i] != clock.snapshot.argb[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

}  // namespace
}  // namespace media
