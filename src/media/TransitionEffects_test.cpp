#include "media/TransitionEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using transitiontest::FakeTransitionClock;
using transitiontest::RecordedOp;
using transitiontest::RecordingCanvas;

constexpr uint32_t kEffectBackground = 0xFF000000u;

// A picture of w x h drawn into a target with a margin, through a recording canvas.
struct EffectBench {
  EffectBench(int32_t w, int32_t h, double frameCost, double duration = 0.7)
      : source(transitiontest::DistinctPicture(w, h)),
        target(w + 4, h + 5, kEffectBackground),
        rect(2, 3, 2 + w, 3 + h),
        surface(target, source, rect),
        recorder(surface),
        clock(frameCost),
        run(recorder, clock, rect, duration) {}

  // Whether the rectangle shows the picture and nothing outside it was touched.
  ::testing::AssertionResult ShowsPicture() const {
    for (int32_t y = 0; y < target.height; ++y) {
      for (int32_t x = 0; x < target.width; ++x) {
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        const uint32_t expected = inside ? source.At(x - rect.left, y - rect.top) : kEffectBackground;
        if (target.At(x, y) != expected) return ::testing::AssertionFailure() << "pixel " << x << "," << y;
      }
    }
    return ::testing::AssertionSuccess();
  }
  std::vector<RecordedOp> OpsOf(RecordedOp::Kind kind) const {
    std::vector<RecordedOp> out;
    for (const RecordedOp& op : recorder.ops) {
      if (op.kind == kind) out.push_back(op);
    }
    return out;
  }

  corvane::Surface source;
  corvane::Surface target;
  CRect rect;
  SurfaceTransitionCanvas surface;
  RecordingCanvas recorder;
  FakeTransitionClock clock;
  TransitionRun run;
};

class SeededRandom : public ::testing::Test {
 protected:
  void SetUp() override { RandomGenerator().Seed(26); }
};

using TransitionEffectsEnd = SeededRandom;
using TransitionFrames = SeededRandom;

TEST_F(TransitionEffectsEnd, EveryTypeEndsOnTheExactPicture) {
  struct Size {
    int32_t w, h;
  };
  struct Pace {
    const char* name;
    double frameCost;
    double duration;
  };
  const Size sizes[] = {{640, 480}, {7, 5}, {1, 1}};
  const Pace paces[] = {{"on time", 0, 0.7}, {"always late", transitiontest::kAlwaysLate, 0.7}, {"duration 0", 0, 0}};
  for (const Size& size : sizes) {
    for (const Pace& pace : paces) {
      for (int32_t type = 0; type <= 27; ++type) {
        // Slide and Wipe also with a direction that names no side.
        for (int32_t direction : {3, 9}) {
          if (direction == 9 && type != 1 && type != 2) continue;
          EffectBench bench(size.w, size.h, pace.frameCost, pace.duration);
          EXPECT_EQ(RunTransitionEffect(bench.run, type, direction), 1);
          EXPECT_TRUE(bench.ShowsPicture()) << "type " << type << " direction " << direction << " on " << size.w << "x"
                                            << size.h << " " << pace.name;
        }
      }
    }
  }
}

// The effects that copy every pixel themselves when no frame is late, before the closing copy.
TEST_F(TransitionEffectsEnd, CompleteEffectsCoverEveryPixelThemselves) {
  struct Effect {
    const char* name;
    std::function<int(TransitionRun&)> play;
  };
  const Effect effects[] = {
      {"slide", [](TransitionRun& r) { return SlideBlt(r, 5, -1); }},
      {"wipe", [](TransitionRun& r) { return WipeBlt(r, 1, -1); }},
      {"horizontal blinds", [](TransitionRun& r) { return FXSkipHorizontal(r, 1); }},
      {"vertical blinds", [](TransitionRun& r) { return FXSkipVertical(r, 3); }},
      {"dissolve", [](TransitionRun& r) { return CrossFadeBlt(r); }},
      {"interlace", [](TransitionRun& r) { return InterlaceEight(r); }},
      {"explode", [](TransitionRun& r) { return ExplodeBlt(r, 1); }},
      {"zoom out", [](TransitionRun& r) { return ZoomOutBlt(r, 1); }},
      {"zoom in", [](TransitionRun& r) { return ZoomInBlt(r, 1); }},
      {"band slide", [](TransitionRun& r) { return BandSlideBlt(r, 1); }},
      {"circle in", [](TransitionRun& r) { return CircleBlt(r, false); }},
      {"bars", [](TransitionRun& r) { return BarsBlt(r, true); }},
      {"split", [](TransitionRun& r) { return SplitBlt(r, false, true); }},
      {"diagonal peel", [](TransitionRun& r) { return PagePeelBlt(r, 1); }},
  };
  for (const Effect& effect : effects) {
    EffectBench bench(64, 32, 0);
    EXPECT_NE(effect.play(bench.run), 0) << effect.name;
    EXPECT_TRUE(bench.ShowsPicture()) << effect.name;
  }
}

struct CountCase {
  int32_t type;
  int32_t w, h;
  size_t frames;
  size_t budgetFrames;  // the frame count the budget is shared among
};

TEST_F(TransitionFrames, EffectsRunTheirFrameCounts) {
  const CountCase cases[] = {
      {3, 100, 50, 25, 25},        // horizontal blinds: two rows a frame
      {6, 640, 480, 76800, 76800}, // dissolve: 20 x 15 cells of 256 squares
      {12, 640, 480, 312, 312},    // zoom out
      {18, 640, 480, 400, 400},    // circle out: radius 1 to 400
      {10, 40, 30, 72, 72},        // radar
      {19, 5, 10, 0, 0},           // bars narrower than 6 pixels
      {15, 40, 30, 61, 60},        // diagonal peel: legs 1 to 61, the last past the corner
      {16, 640, 480, 158, 157},    // twisting peel: 0.01 radian a frame, ending past a right angle
  };
  for (const CountCase& c : cases) {
    EffectBench bench(c.w, c.h, 0);
    RunTransitionEffect(bench.run, c.type, 0);
    EXPECT_EQ(bench.clock.starts, c.frames) << "type " << c.type;
    if (c.frames > 1) {
      ASSERT_FALSE(bench.clock.budgets.empty());
      EXPECT_DOUBLE_EQ(bench.clock.budgets.front(), 0.7 / static_cast<double>(c.budgetFrames)) << "type " << c.type;
    }
  }
}

TEST(TransitionZoom, ZoomOutGoesFromTheMiddleBlockToTheWholePictureInclusive) {
  EffectBench bench(640, 480, 0);
  ZoomOutBlt(bench.run, 1);
  const std::vector<RecordedOp> stretches = bench.OpsOf(RecordedOp::Kind::kStretch);
  ASSERT_EQ(stretches.size(), 312u);
  const std::vector<int32_t> first(stretches.front().v, stretches.front().v + 8);
  const std::vector<int32_t> last(stretches.back().v, stretches.back().v + 8);
  EXPECT_EQ(first, (std::vector<int32_t>{2, 3, 641, 481, 310, 230, 20, 20}));
  EXPECT_EQ(last, (std::vector<int32_t>{2, 3, 641, 481, 0, 0, 641, 481}));
}

// The whole picture shrunk to 20 x 14 about the centre (22, 18) grows one pixel a side a frame.
TEST(TransitionZoom, ZoomInGrowsTheWholePictureFromTheMiddle) {
  EffectBench bench(40, 30, 0);
  EXPECT_EQ(ZoomInBlt(bench.run, 1), 1);
  const std::vector<RecordedOp> stretches = bench.OpsOf(RecordedOp::Kind::kStretch);
  ASSERT_EQ(stretches.size(), 11u);
  EXPECT_EQ(std::vector<int32_t>(stretches[0].v, stretches[0].v + 8), (std::vector<int32_t>{12, 11, 20, 14, 0, 0, 40, 30}));
  EXPECT_EQ(std::vector<int32_t>(stretches[1].v, stretches[1].v + 8), (std::vector<int32_t>{11, 10, 22, 16, 0, 0, 40, 30}));
  EXPECT_EQ(std::vector<int32_t>(stretches[10].v, stretches[10].v + 8), (std::vector<int32_t>{2, 3, 40, 30, 0, 0, 40, 30}));
  EXPECT_DOUBLE_EQ(bench.clock.budgets.front(), 0.7 / 11);
}

TEST(TransitionSlide, SlideAndWipeDrawTheWholePictureLast) {
  using Routine = int (*)(TransitionRun&, int32_t, int32_t);
  for (Routine routine : {static_cast<Routine>(SlideBlt), static_cast<Routine>(WipeBlt)}) {
    for (int32_t direction = 0; direction < 8; ++direction) {
      EffectBench bench(40, 30, 0);
      EXPECT_EQ(routine(bench.run, direction, -1), 1);
      ASSERT_FALSE(bench.recorder.ops.empty());
      const RecordedOp& op = bench.recorder.ops.back();
      EXPECT_EQ(std::vector<int32_t>(op.v, op.v + 6), (std::vector<int32_t>{2, 3, 40, 30, 0, 0})) << direction;
      EXPECT_TRUE(bench.ShowsPicture()) << direction;
    }
    EffectBench none(40, 30, 0);
    EXPECT_EQ(routine(none.run, 9, -1), 1);
    EXPECT_TRUE(none.recorder.ops.empty());
  }
}

// Slide counts a frame with fewer than 100 cycles to spare as late, Wipe only one with none.
TEST(TransitionSlide, LateFramesDoubleTheStep) {
  struct LateCase {
    bool slide;
    uint32_t spare;  // cycles left in each frame
    std::vector<int32_t> widths;
  };
  std::vector<int32_t> everyColumn;
  for (int32_t w = 0; w <= 64; ++w) everyColumn.push_back(w);
  const LateCase cases[] = {
      {true, 50, {0, 1, 3, 7, 15, 31, 63, 64}},
      {false, 50, everyColumn},
      {false, 0, {0, 1, 3, 7, 15, 31, 63, 64}},
      {true, 1000, everyColumn},
  };
  for (const LateCase& c : cases) {
    EffectBench bench(64, 1, 0);
    bench.clock.fixedSpare = c.spare;
    if (c.spare == 0) bench.clock.frameCost = transitiontest::kAlwaysLate;
    if (c.slide) {
      SlideBlt(bench.run, 0, -1);
    } else {
      WipeBlt(bench.run, 0, -1);
    }
    std::vector<int32_t> widths;
    for (const RecordedOp& op : bench.recorder.ops) widths.push_back(op.v[2]);
    EXPECT_EQ(widths, c.widths) << (c.slide ? "slide" : "wipe") << " spare " << c.spare;
  }
}

struct DissolveCase {
  int32_t w, h;
  size_t lateWait;
  int32_t squareAfter;      // square size after the late wait
  double secondBudgetFrames;  // frames the budget is divided by after it
};

TEST_F(TransitionFrames, DissolveRestartsWithLargerSquaresWhenLateAtOnce) {
  const DissolveCase cases[] = {
      {640, 480, 0, 4, 10 * 8 * 256},  // late in the first square: 4 x 4 squares, 10 x 8 cells
      {64, 32, 3, 4, 1 * 1 * 256},     // late in the fourth
      {64, 32, 4, 2, 2 * 1 * 256},     // late in the fifth: goes on with 2 x 2 squares
  };
  for (const DissolveCase& c : cases) {
    EffectBench bench(c.w, c.h, 0);
    bench.clock.lateWaits = {c.lateWait};
    CrossFadeBlt(bench.run);
    const std::vector<RecordedOp> copies = bench.OpsOf(RecordedOp::Kind::kCopy);
    ASSERT_GT(copies.size(), c.lateWait + 1);
    EXPECT_EQ(copies[c.lateWait + 1].v[2], c.squareAfter) << c.w << "x" << c.h << " late " << c.lateWait;
    EXPECT_EQ(copies.back().v[2], c.squareAfter);
    EXPECT_DOUBLE_EQ(bench.clock.budgets[c.lateWait + 1], 0.7 / c.secondBudgetFrames);
    EXPECT_TRUE(bench.ShowsPicture()) << c.w << "x" << c.h << " late " << c.lateWait;
  }
}

// The same restart on the paced clock, whose frames of a few microseconds read the time only now
// and then: a start that falls behind is still seen at the square it happens in.
TEST_F(TransitionFrames, DissolveOnThePacedClockRestartsWhenItsStartIsLate) {
  // Scripted time that jumps ahead just before the waits of chosen frames.
  class JumpingClock : public TransitionClock {
   public:
    explicit JumpingClock(std::map<size_t, int64_t> jumps) : m_paced(m_time, nullptr), m_jumps(std::move(jumps)) {}
    void StartFrame() override { m_paced.StartFrame(); }
    uint32_t WaitFrame(double budgetSeconds) override {
      const auto jump = m_jumps.find(m_waits++);
      if (jump != m_jumps.end()) m_time.now += jump->second;
      return m_paced.WaitFrame(budgetSeconds);
    }

   private:
    transitiontest::ScriptedTransitionTime m_time;
    PacedTransitionClock m_paced;
    std::map<size_t, int64_t> m_jumps;
    size_t m_waits = 0;
  };
  struct PacedCase {
    const char* name;
    std::map<size_t, int64_t> jumps;  // frame -> nanoseconds the time jumps before its wait
    size_t squares[3];                // squares of 2, 4 and 8 pixels drawn
  };
  // 640 x 480: 76,800 frames of 9.1 us; 4 x 4 squares: 20,480 of 34.2 us; 8 x 8: 5,120 of 137 us.
  const PacedCase cases[] = {
      {"late in the first square", {{0, 20'000}}, {1, 20'480, 0}},
      {"late in the fourth", {{3, 40'000}}, {4, 20'480, 0}},
      {"late in the fifth", {{4, 50'000}}, {76'800, 0, 0}},
      {"late much later", {{3000, 50'000}}, {76'800, 0, 0}},
      {"late again at the restart", {{0, 20'000}, {1, 60'000}}, {1, 1, 5'120}},
  };
  for (const PacedCase& c : cases) {
    RandomGenerator().Seed(26);
    const corvane::Surface source = transitiontest::DistinctPicture(640, 480);
    corvane::Surface target(640, 480, kEffectBackground);
    SurfaceTransitionCanvas surface(target, source, CRect(0, 0, 640, 480));
    RecordingCanvas recorder(surface);
    JumpingClock clock(c.jumps);
    TransitionRun run(recorder, clock, CRect(0, 0, 640, 480), 0.7);
    CrossFadeBlt(run);
    size_t squares[3] = {0, 0, 0};
    for (const RecordedOp& op : recorder.ops) {
      ASSERT_EQ(op.kind, RecordedOp::Kind::kCopy) << c.name;
      ASSERT_EQ(op.v[2], op.v[3]) << c.name;
      ASSERT_TRUE(op.v[2] == 2 || op.v[2] == 4 || op.v[2] == 8) << c.name;
      ++squares[op.v[2] == 2 ? 0 : op.v[2] == 4 ? 1 : 2];
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(squares[i], c.squares[i]) << c.name << " size " << (2 << i);
    EXPECT_EQ(target.argb, source.argb) << c.name;
  }
}

// A point at an angle (degrees, screen coordinates: 270 is straight up) from the centre.
CPoint PointAt(const CPoint& centre, double degrees, double radius) {
  const double rad = degrees * 3.14159265358979 / 180;
  return CPoint{static_cast<int32_t>(std::floor(centre.x + std::cos(rad) * radius)),
                static_cast<int32_t>(std::floor(centre.y + std::sin(rad) * radius))};
}

TEST(TransitionRadar, WedgesStartAtTwelveOClock) {
  struct WedgeCase {
    int32_t i, n;
    bool clockwise;
    double inside, outside;
  };
  const WedgeCase cases[] = {
      {0, 72, true, 272.5, 267.5}, {0, 72, false, 267.5, 272.5}, {0, 72, true, 272.5, 277.5},
      {0, 4, true, 355, 5},        {1, 4, true, 5, 355},        {0, 4, false, 185, 275},
  };
  const CRect rect(0, 0, 200, 200);
  for (const WedgeCase& c : cases) {
    const TransitionRegion wedge = RadarWedgeRegion(rect, c.i, c.n, c.clockwise);
    const CPoint in = PointAt(CPoint{100, 100}, c.inside, 60);
    const CPoint out = PointAt(CPoint{100, 100}, c.outside, 60);
    EXPECT_TRUE(wedge.Contains(in.x, in.y)) << c.i << "/" << c.n << " at " << c.inside;
    EXPECT_FALSE(wedge.Contains(out.x, out.y)) << c.i << "/" << c.n << " at " << c.outside;
  }
}

// A late frame at an even step marks a halving; the next (odd) step halves the steps and the
// step index, so the sweep goes on from where it was with steps twice as wide.
TEST(TransitionRadar, LateFrameHalvesTheRemainingSteps) {
  EffectBench bench(200, 200, 0);
  bench.clock.lateWaits = {0};
  RadarBlt(bench.run, 72, true);
  EXPECT_EQ(bench.clock.starts, 37u);  // steps 0 and 1 of 72, then 1 to 35 of 36
  EXPECT_DOUBLE_EQ(bench.clock.budgets[2], 2 * 0.7 / 72);
  const std::vector<RecordedOp> clips = bench.OpsOf(RecordedOp::Kind::kClip);
  ASSERT_EQ(clips.size(), 37u);
  const CPoint centre{102, 103};
  const CPoint inThird = PointAt(centre, 285, 60);   // step 1 of 36: 280 to 290 degrees
  const CPoint notInThird = PointAt(centre, 277, 60);
  EXPECT_TRUE(clips[2].region->Contains(inThird.x, inThird.y));
  EXPECT_FALSE(clips[2].region->Contains(notInThird.x, notInThird.y));
}

TEST(TransitionCircle, CircleOutGrowsFromRadiusOneToTheHalfDiagonal) {
  EffectBench bench(640, 480, 0);
  CircleBlt(bench.run, true);
  const std::vector<RecordedOp> clips = bench.OpsOf(RecordedOp::Kind::kClip);
  ASSERT_EQ(clips.size(), 400u);
  const TransitionRegion& first = *clips.front().region;
  // Radius 1 about the centre (322, 243): the four pixels touching it.
  EXPECT_TRUE(first.Contains(321, 242));
  EXPECT_TRUE(first.Contains(322, 243));
  EXPECT_FALSE(first.Contains(323, 243));
  EXPECT_FALSE(first.Contains(320, 242));
  const TransitionRegion& last = *clips.back().region;
  EXPECT_TRUE(last.Contains(2, 3));
  EXPECT_TRUE(last.Contains(641, 482));
  EXPECT_EQ(last.Bounds(), CRect(322 - 400, 243 - 400, 322 + 400, 243 + 400));
}

}  // namespace
}  // namespace media

namespace media {
namespace {

struct ShapeCase {
  const char* name;
  TransitionRegion region;
  std::vector<CPoint> inside;
  std::vector<CPoint> outside;
};

TEST(TransitionShapes, BarsSplitsAndCheckerboardsGrowFromTheirEdges) {
  const ShapeCase cases[] = {
      // six bars of 6 pixels, each 1 + 1 pixels wide at the first of 6 steps
      {"vertical bars", BarsRegion(CRect(0, 0, 36, 30), 0, 6, true), {{0, 5}, {1, 5}, {6, 0}, {31, 29}}, {{2, 5}, {8, 0}, {35, 0}}},
      {"horizontal bars", BarsRegion(CRect(0, 0, 30, 36), 0, 6, false), {{5, 0}, {5, 1}, {0, 7}}, {{5, 2}, {0, 8}}},
      // opening 5 pixels either side of the centre line at step 4 of 20
      {"split vertical out", SplitRegion(CRect(0, 0, 40, 30), 4, 20, true, false), {{15, 0}, {24, 29}}, {{14, 0}, {25, 0}}},
      {"split horizontal in", SplitRegion(CRect(0, 0, 40, 30), 0, 15, false, true), {{0, 0}, {0, 1}, {39, 29}}, {{0, 2}, {0, 28}}},
      // cells 4 wide and 2 high at the first of 5 steps; odd columns start half a cell higher
      {"checkerboard down", CheckerboardRegion(CRect(0, 0, 36, 30), 0, 5, true), {{0, 0}, {3, 1}, {5, 3}, {5, 4}, {0, 5}}, {{0, 2}, {5, 0}, {5, 1}, {5, 5}}},
  };
  for (const ShapeCase& c : cases) {
    for (const CPoint& p : c.inside) EXPECT_TRUE(c.region.Contains(p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    for (const CPoint& p : c.outside) EXPECT_FALSE(c.region.Contains(p.x, p.y)) << c.name << " " << p.x << "," << p.y;
  }
}

// Each frame of the diagonal peel copies only the newly uncovered band and then paints the
// folded corner white beside it.
TEST(TransitionPeel, DiagonalPeelCopiesTheNewBandAndPaintsTheFlap) {
  EffectBench bench(40, 30, 0);
  PagePeelBlt(bench.run, 1);
  const std::vector<RecordedOp> clips = bench.OpsOf(RecordedOp::Kind::kClip);
  const std::vector<RecordedOp> fills = bench.OpsOf(RecordedOp::Kind::kFill);
  ASSERT_EQ(clips.size(), 61u);
  ASSERT_EQ(fills.size(), 61u);
  const int32_t R = bench.rect.right, B = bench.rect.bottom;
  // Frame 10: legs 13 across and 10 up; frame 9 had 12 and 9.
  const TransitionRegion& band = *clips[9].region;
  EXPECT_TRUE(band.Contains(R - 12, B - 1));
  EXPECT_FALSE(band.Contains(R - 2, B - 2));   // uncovered before
  EXPECT_FALSE(band.Contains(R - 12, B - 9));  // not yet
  EXPECT_TRUE(fills[9].region->Contains(R - 10, B - 8));
  EXPECT_FALSE(fills[9].region->Contains(R - 2, B - 2));
  EXPECT_TRUE(bench.ShowsPicture());
}

}  // namespace
}  // namespace media

namespace media {
namespace {

// The rows that the line effects copy, in order, each the full width.
TEST(TransitionLines, BlindsAndInterlaceCopyEachRowOnceInTheirOrder) {
  struct LineCase {
    const char* name;
    int (*play)(TransitionRun&);
    int32_t h;
    std::vector<int32_t> rows;
    size_t waits;
  };
  const LineCase cases[] = {
      {"horizontal blinds", [](TransitionRun& r) { return FXSkipHorizontal(r, 1); }, 6, {0, 5, 2, 3, 4, 1}, 3},
      {"horizontal blinds, odd", [](TransitionRun& r) { return FXSkipHorizontal(r, 1); }, 7, {0, 5, 2, 3, 4, 1, 6, -1}, 4},
      {"interlace", InterlaceEight, 10, {0, 8, 4, 3, 7, 6, 2, 1, 9, 5}, 12},
  };
  for (const LineCase& c : cases) {
    EffectBench bench(40, c.h, 0);
    EXPECT_EQ(c.play(bench.run), 1) << c.name;
    std::vector<int32_t> rows;
    for (const RecordedOp& op : bench.recorder.ops) {
      EXPECT_EQ(op.v[0], bench.rect.left) << c.name;
      EXPECT_EQ(op.v[2], 40) << c.name;
      EXPECT_EQ(op.v[3], 1) << c.name;
      EXPECT_EQ(op.v[5], op.v[1] - bench.rect.top) << c.name;  // from the same row of the picture
      rows.push_back(op.v[1] - bench.rect.top);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(bench.clock.budgets.size(), c.waits) << c.name;
    EXPECT_TRUE(bench.ShowsPicture()) << c.name;
  }
}

}  // namespace
}  // namespace media
