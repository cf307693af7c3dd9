#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "foundation/Random.h"
#include "media/TransitionEffects.h"
#include "media/TransitionRects.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using transitiontest::RecordedOp;

constexpr int32_t kFade = 6;
constexpr uint32_t kSquaresBackground = 0xFF203040u;

// The dissolve's squares copied straight to the rows by the held canvas make, at every flush,
// the picture the pixel-by-pixel drawing makes: rectangles partly off the rows, cells cut by the
// rectangle's right and bottom edges, a picture smaller than the rectangle, and late starts that
// restart with squares of 4, 8 and 16 pixels.
TEST(DissolveSquares, StraightToTheRowsTheyMakeThePixelByPixelFrames) {
  struct Case {
    const char* name;
    int32_t pictureW, pictureH;
    CRect rect;
    std::set<size_t> late;
    size_t every;  // frames between flushes
  };
  const Case cases[] = {
      // 45 x 31 squares of 2: three columns and two rows of cells, the last of each cut.
      {"off the top left, cut cells", 90, 63, CRect(-5, -3, 85, 60), {}, 37},
      {"flushed every frame", 90, 63, CRect(-5, -3, 85, 60), {}, 1},
      {"late start: squares of 4", 90, 63, CRect(-5, -3, 85, 60), {2}, 5},
      {"late twice: squares of 8", 90, 63, CRect(-5, -3, 85, 60), {0, 1}, 3},
      {"late three times: squares of 16", 90, 63, CRect(-5, -3, 85, 60), {0, 1, 2}, 2},
      {"late after the start goes on", 90, 63, CRect(-5, -3, 85, 60), {4, 100, 101}, 61},
      // The rectangle reaches past the picture on every side it has.
      {"picture smaller than the rectangle", 50, 40, CRect(-4, 2, 66, 52), {}, 29},
      {"inside the rows", 64, 64, CRect(3, 1, 67, 65), {}, 256},
  };
  for (const Case& c : cases) {
    const corvane::Surface picture = transitiontest::DistinctPicture(c.pictureW, c.pictureH);
    // The target is the rectangle's right and bottom plus a margin: the held canvas's bounds are
    // the rectangle within the rows.
    const CRect held(std::max(c.rect.left, 0), std::max(c.rect.top, 0), c.rect.right, c.rect.bottom);
    const auto frames = transitiontest::FramesThreeWays(picture, c.rect, held, kFade, c.late, c.every);
    ASSERT_GT(frames[0].size(), 2u) << c.name;
    for (int way = 1; way < 3; ++way) {
      ASSERT_EQ(frames[way].size(), frames[0].size()) << c.name << " way " << way;
      for (size_t i = 0; i < frames[0].size(); ++i)
        ASSERT_EQ(frames[way][i].argb, frames[0][i].argb) << c.name << " way " << way << " flush " << i;
    }
    // Not a still picture: the first flushes differ from the last, which is the picture.
    EXPECT_NE(frames[2].front().argb, frames[2].back().argb) << c.name;
  }
}

// Time that moves by `perRead` at every reading as well as by sleeping: frames come late now
// and then, and a late start restarts the dissolve.
class CreepingTime : public transitiontest::ScriptedTransitionTime {
 public:
  explicit CreepingTime(int64_t perRead) : m_perRead(perRead) {}
  int64_t NowNs() override {
    now += m_perRead;
    return now;
  }

 private:
  int64_t m_perRead;
};

// Every present shows the squares of the frames before it and names all those copied since the
// last: at each present the rows hold the picture the pixel-by-pixel drawing of the first so many
// squares makes, and the screen shows all of it. Played on time with frames read one by one and
// with frames short enough to go unseen by the clock, and on a clock whose start falls behind, in
// a rectangle that reaches past the screen on every side.
TEST(DissolveSquares, EveryPresentShowsTheSquaresCopiedBeforeIt) {
  // A screen that keeps the rows at every present, and counts the presents that left a change
  // unshown.
  class CheckingScreen : public transitiontest::MirrorScreen {
   public:
    using MirrorScreen::MirrorScreen;
    void PresentAreas(std::span<const CRect> changed) override {
      MirrorScreen::PresentAreas(changed);
      if (shown.argb != rows.argb) ++behind;
      kept.push_back(rows);
    }
    int behind = 0;
    std::vector<corvane::Surface> kept;
  };
  struct Case {
    const char* name;
    double duration;
    int64_t perRead;            // nanoseconds each reading of the clock takes
    std::set<size_t> lateWaits;  // the same late frames for the reference
  };
  // 3,840 frames: of 130 us, each read; of 39 us, most unseen; a reading of 200 us makes the
  // start late, and the squares of 4 (1,024 frames of 488 us) go on.
  const Case cases[] = {
      {"on time", 0.5, 0, {}}, {"short frames", 0.15, 0, {}}, {"late start", 0.5, 200'000, {0}}};
  const corvane::Surface picture = transitiontest::DistinctPicture(130, 97);
  const CRect rect(-7, -5, 123, 92);
  const CRect screenArea(0, 0, 117, 83);
  for (const Case& c : cases) {
    // The squares the dissolve asks for, from the same seed.
    RandomGenerator().Seed(7);
    corvane::Surface scratch(117, 83, kSquaresBackground);
    SurfaceTransitionCanvas scratchCanvas(scratch, picture, rect);
    transitiontest::RecordingCanvas recorder(scratchCanvas);
    transitiontest::FakeTransitionClock fake;
    fake.lateWaits = c.lateWaits;
    TransitionRun recorded(recorder, fake, rect, c.duration);
    CrossFadeBlt(recorded);

    RandomGenerator().Seed(7);
    CheckingScreen screen(117, 83, kSquaresBackground);
    CreepingTime time(c.perRead);
    ASSERT_EQ(PlayTransition(screen, picture, rect, c.duration, kFade, 3, time, 16'666'667), 1) << c.name;
    EXPECT_EQ(screen.behind, 0) << c.name;
    ASSERT_GE(screen.kept.size(), 4u) << c.name;
    for (const CRect& area : screen.presents) {
      EXPECT_GE(area.left, 0) << c.name;
      EXPECT_GE(area.top, 0) << c.name;
      EXPECT_LE(area.right, 117) << c.name;
      EXPECT_LE(area.bottom, 83) << c.name;
    }
    // Squares never meet, so the rows at a present are the first n squares' picture for the n
    // that shows as many pixels of the picture.
    corvane::Surface reference(117, 83, kSquaresBackground);
    transitiontest::PixelByPixelCanvas plain(reference, picture, rect);
    auto shownPixels = [&](const corvane::Surface& s, const CRect& area) {
      int64_t n = 0;
      for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) n += s.At(x, y) != kSquaresBackground ? 1 : 0;
      return n;
    };
    int64_t referenceShows = 0;
    size_t next = 0;
    for (size_t i = 0; i < screen.kept.size(); ++i) {
      const int64_t shows = shownPixels(screen.kept[i], screenArea);
      while (referenceShows < shows && next < recorder.ops.size()) {
        const RecordedOp& op = recorder.ops[next++];
        ASSERT_EQ(op.kind, RecordedOp::Kind::kCopy) << c.name;
        const CRect area = IntersectRects(CRect(op.v[0], op.v[1], op.v[0] + op.v[2], op.v[1] + op.v[3]), screenArea);
        referenceShows -= shownPixels(reference, area);
        plain.Copy(op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
        referenceShows += shownPixels(reference, area);
      }
      ASSERT_EQ(screen.kept[i].argb, reference.argb) << c.name << " present " << i;
    }
    EXPECT_EQ(reference.argb, screen.shown.argb) << c.name;
    for (int32_t y = 0; y < 83; ++y)
      for (int32_t x = 0; x < 117; ++x) ASSERT_EQ(screen.shown.At(x, y), picture.At(x + 7, y + 5)) << c.name << " " << x << "," << y;
  }
}

// Time that logs each reading and sleep with the frame it came in; each reading takes a while,
// every 97th a long while, and each sleep wakes a little late.
class LoggingTime : public transitiontest::ScriptedTransitionTime {
 public:
  int64_t NowNs() override {
    ++m_reads;
    now += m_reads % 97 == 0 ? 45'000 : 700;
    log.push_back({'r', frame, now});
    return now;
  }
  void SleepUntilNs(int64_t when) override {
    ScriptedTransitionTime::SleepUntilNs(when);
    now += 3'000;
    log.push_back({'s', frame, when});
  }
  struct Event {
    char kind;  // r: read, s: sleep, p: present
    int frame;
    int64_t at;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> log;
  int frame = 0;

 private:
  int64_t m_reads = 0;
};

// Frames a paced clock lets pass unseen, accounted for in one go, leave the clock where their
// waits one by one would have: the same readings, sleeps and presents at the same frames, the
// same late frames and spares, over short and long budgets and budgets that change.
TEST(PacedTransitionClock, QuietFramesPassAsTheirWaitsWould) {
  constexpr int kFrames = 40'000;
  // Budgets by the frame they start at: 200 us frames read the time each, none pass unseen.
  const std::pair<int, double> budgets[] = {{0, 2e-6}, {15'000, 30e-6}, {20'000, 200e-6}, {21'000, 1.5e-6}, {kFrames, 0}};
  auto budgetOf = [&](int frame) {
    double budget = 0;
    for (const auto& [from, seconds] : budgets) budget = frame >= from ? seconds : budget;
    return budget;
  };
  // The frames left before the budget changes: quiet frames are frames of one budget.
  auto leftOfBudget = [&](int frame) {
    for (const auto& [from, seconds] : budgets)
      if (from > frame) return static_cast<uint32_t>(from - frame);
    return 0u;
  };
  // One by one.
  LoggingTime oneTime;
  PacedTransitionClock one(oneTime, [&] { oneTime.log.push_back({'p', oneTime.frame, oneTime.now}); }, 16'000'000);
  std::vector<uint32_t> spares(kFrames);
  for (int frame = 0; frame < kFrames; ++frame) {
    oneTime.frame = frame;
    one.StartFrame();
    spares[static_cast<size_t>(frame)] = one.WaitFrame(budgetOf(frame));
  }
  // In runs of quiet frames, each cut short now and then as a dissolve's cell rows cut them.
  LoggingTime batchTime;
  PacedTransitionClock batched(batchTime, [&] { batchTime.log.push_back({'p', batchTime.frame, batchTime.now}); }, 16'000'000);
  int quietFrames = 0;
  for (int frame = 0; frame < kFrames;) {
    batchTime.frame = frame;
    const uint32_t quiet = std::min({batched.QuietFrames(budgetOf(frame)), 3 + static_cast<uint32_t>(frame % 29), leftOfBudget(frame)});
    if (quiet > 0) {
      for (uint32_t k = 0; k < quiet; ++k) ASSERT_NE(spares[static_cast<size_t>(frame) + k], 0u) << "frame " << frame + static_cast<int>(k);
      frame += static_cast<int>(quiet);
      quietFrames += static_cast<int>(quiet);
      ASSERT_LE(frame, kFrames);
      ASSERT_EQ(batched.PassQuietFrames(quiet), spares[static_cast<size_t>(frame) - 1]) << "frame " << frame - 1;
      continue;
    }
    batched.StartFrame();
    ASSERT_EQ(batched.WaitFrame(budgetOf(frame)), spares[static_cast<size_t>(frame)]) << "frame " << frame;
    ++frame;
  }
  EXPECT_EQ(batchTime.log, oneTime.log);
  EXPECT_EQ(batchTime.now, oneTime.now);
  // The log holds what a test of this should: presents, sleeps, late frames; most frames went unseen.
  int presents = 0, sleeps = 0, late = 0;
  for (const LoggingTime::Event& event : oneTime.log) {
    presents += event.kind == 'p' ? 1 : 0;
    sleeps += event.kind == 's' ? 1 : 0;
  }
  for (const uint32_t spare : spares) late += spare == 0 ? 1 : 0;
  EXPECT_GE(presents, 3);
  EXPECT_GE(sleeps, 2);
  EXPECT_GE(late, 2);
  EXPECT_GT(quietFrames, kFrames / 2);
}

}  // namespace
}  // namespace media
