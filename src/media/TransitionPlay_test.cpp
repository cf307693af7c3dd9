#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "foundation/Random.h"
#include "media/TransitionEffects.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using transitiontest::MirrorScreen;
using transitiontest::ScriptedTransitionTime;

constexpr uint32_t kPlayBackground = 0xFF203040u;
constexpr int64_t kPlaySlice = 16'666'667;

// What the screen should show at the end: the picture in the rectangle, the old content around it.
corvane::Surface PictureInPlace(const corvane::Surface& picture, const CRect& rect, int32_t w, int32_t h) {
  corvane::Surface expected(w, h, kPlayBackground);
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) expected.Line(y)[x] = picture.At(x - rect.left, y - rect.top);
  return expected;
}

// Every type, played on time from a clock that moves only by sleeping: the areas it presented add
// up to the exact picture, and it presented about once per slice of its duration.
TEST(TransitionPlay, EveryTypeShowsTheExactPictureThroughWhatItPresented) {
  RandomGenerator().Seed(11);
  const corvane::Surface picture = transitiontest::DistinctPicture(40, 30);
  const CRect rect(3, 2, 43, 32);
  for (int32_t type = 1; type <= 26; ++type) {
    MirrorScreen screen(47, 35, kPlayBackground);
    ScriptedTransitionTime time;
    EXPECT_EQ(PlayTransition(screen, picture, rect, 0.5, type, 3, time, kPlaySlice), 1) << type;
    const corvane::Surface expected = PictureInPlace(picture, rect, 47, 35);
    EXPECT_EQ(screen.rows.argb, expected.argb) << "type " << type;
    EXPECT_EQ(screen.shown.argb, expected.argb) << "type " << type;
    // 0.5 s in slices of 1/60 s: at most one present a slice (30, one more for a slice a frame
    // straddles, and the closing copy), and the effect takes about its duration: a frame or two
    // past the count its budget was shared among, and the rectangle blinds (9 outlines for a
    // count of 7) and the interlace (20 for 15) a third longer.
    EXPECT_GE(screen.presents.size(), 2u) << "type " << type;
    EXPECT_LE(screen.presents.size(), 42u) << "type " << type;
    EXPECT_GE(time.slept, 450'000'000) << "type " << type;
    EXPECT_LE(time.slept, 670'000'000) << "type " << type;
    for (const CRect& area : screen.presents) {
      EXPECT_FALSE(area.IsRectEmpty()) << "type " << type;
      EXPECT_GE(area.left, rect.left) << "type " << type;
      EXPECT_GE(area.top, rect.top) << "type " << type;
      EXPECT_LE(area.right, rect.right) << "type " << type;
      EXPECT_LE(area.bottom, rect.bottom) << "type " << type;
    }
  }
}

// A clock that has run out at once: each effect sheds its frames, nothing sleeps, and the picture
// is still whole.
TEST(TransitionPlay, DurationZeroNeverSleepsAndStillEndsOnThePicture) {
  RandomGenerator().Seed(12);
  const corvane::Surface picture = transitiontest::DistinctPicture(21, 13);
  const CRect rect(0, 0, 21, 13);
  for (int32_t type = 0; type <= 27; ++type) {
    MirrorScreen screen(21, 13, kPlayBackground);
    ScriptedTransitionTime time;
    PlayTransition(screen, picture, rect, 0, type, 9, time, kPlaySlice);
    EXPECT_EQ(time.slept, 0) << type;
    EXPECT_EQ(screen.shown.argb, picture.argb) << type;
  }
}

// Calls `at` before every few frames.
class EveryFewFramesClock : public transitiontest::FakeTransitionClock {
 public:
  EveryFewFramesClock(size_t every, std::function<void()> at) : m_every(every), m_at(std::move(at)) {}
  void StartFrame() override {
    if (starts % m_every == 0) m_at();
    FakeTransitionClock::StartFrame();
  }

 private:
  size_t m_every;
  std::function<void()> m_at;
};

// Held back and thinned out, the operations still make the same picture at every flush as they
// make drawn one by one.
TEST(TransitionPlay, HeldBackOperationsMakeTheSamePictures) {
  const corvane::Surface picture = transitiontest::DistinctPicture(40, 30);
  const CRect rect(3, 2, 43, 32);
  for (int32_t type = 1; type <= 26; ++type) {
    for (size_t every : {1u, 3u, 7u}) {
      std::vector<corvane::Surface> direct, held;
      {
        RandomGenerator().Seed(type);
        corvane::Surface target(47, 35, kPlayBackground);
        SurfaceTransitionCanvas canvas(target, picture, rect);
        EveryFewFramesClock clock(every, [&] { direct.push_back(target); });
        TransitionRun run(canvas, clock, rect, 0.7);
        RunTransitionEffect(run, type, 5);
        direct.push_back(target);
      }
      {
        RandomGenerator().Seed(type);
        corvane::Surface target(47, 35, kPlayBackground);
        SurfaceTransitionCanvas canvas(target, picture, rect);
        DeferredTransitionCanvas deferred(canvas, rect, CRect(0, 0, 40, 30));
        EveryFewFramesClock clock(every, [&] {
          deferred.Flush();
          held.push_back(target);
        });
        TransitionRun run(deferred, clock, rect, 0.7);
        RunTransitionEffect(run, type, 5);
        deferred.Flush();
        held.push_back(target);
      }
      ASSERT_EQ(direct.size(), held.size()) << type;
      for (size_t i = 0; i < direct.size(); ++i) ASSERT_EQ(direct[i].argb, held[i].argb) << "type " << type << " every " << every << " flush " << i;
    }
  }
}

// The plainest drawing there is: every pixel tested on its own against the bounds, the source
// and the clip's pixel test; nothing remembered between operations.
class PixelByPixelCanvas : public TransitionCanvas {
 public:
  PixelByPixelCanvas(corvane::Surface& target, const corvane::Surface& source, const CRect& bounds)
      : m_target(target), m_source(source), m_bounds(bounds) {}
  bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) override {
    const int32_t left = std::min(x, x + w), top = std::min(y, y + h);
    const int32_t fromLeft = w < 0 ? sx + w : sx, fromTop = h < 0 ? sy + h : sy;
    for (int32_t j = 0; j < std::abs(h); ++j)
      for (int32_t i = 0; i < std::abs(w); ++i) Put(left + i, top + j, fromLeft + i, fromTop + j);
    return true;
  }
  bool Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override {
    if (w < 1 || h < 1 || sw < 1 || sh < 1) return false;
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        Put(x + i, y + j, static_cast<int32_t>(sx + int64_t{i} * sw / w), static_cast<int32_t>(sy + int64_t{j} * sh / h));
    return true;
  }
  void SetClip(const TransitionRegion* region) override { m_clip = region ? std::optional(*region) : std::nullopt; }
  void FillWhite(const TransitionRegion& region) override {
    for (int32_t y = m_bounds.top; y < m_bounds.bottom; ++y)
      for (int32_t x = m_bounds.left; x < m_bounds.right; ++x)
        if (region.Contains(x, y) && Allowed(x, y)) m_target.Line(y)[x] = 0xFFFFFFFFu;
  }

 private:
  bool Allowed(int32_t x, int32_t y) const {
    return x >= m_bounds.left && x < m_bounds.right && y >= m_bounds.top && y < m_bounds.bottom && x >= 0 &&
           y >= 0 && x < m_target.width && y < m_target.height && (!m_clip || m_clip->Contains(x, y));
  }
  void Put(int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
    if (fromX < 0 || fromY < 0 || fromX >= m_source.width || fromY >= m_source.height || !Allowed(x, y)) return;
    m_target.Line(y)[x] = m_source.At(fromX, fromY);
  }

  corvane::Surface& m_target;
  const corvane::Surface& m_source;
  CRect m_bounds;
  std::optional<TransitionRegion> m_clip;
};

// The canvas skips what earlier frames already left in place, works rows of rectangles out once
// and repeats stretched rows: every frame, drawn directly or held back to a flush, is still the
// frame the pixel-by-pixel drawing makes, on odd sizes, on time and with late frames.
TEST(TransitionPlay, EveryFrameIsThePixelByPixelFrame) {
  struct Size {
    int32_t w, h;
  };
  const Size sizes[] = {{13, 7}, {37, 23}, {23, 41}};
  const std::set<size_t> lateSchedules[] = {{}, {1, 4, 9, 10, 30}};
  for (const Size& size : sizes) {
    const corvane::Surface picture = transitiontest::DistinctPicture(size.w, size.h);
    // Partly off the target's left edge, so that copies are cut by the rows as well.
    const CRect rect(-2, 3, size.w - 2, 3 + size.h);
    for (const std::set<size_t>& late : lateSchedules) {
      for (int32_t type = 1; type <= 26; ++type) {
        std::vector<corvane::Surface> frames[3];
        for (int way = 0; way < 3; ++way) {
          RandomGenerator().Seed(type);
          corvane::Surface target(size.w + 3, size.h + 5, kPlayBackground);
          PixelByPixelCanvas plain(target, picture, rect);
          SurfaceTransitionCanvas surface(target, picture, rect);
          DeferredTransitionCanvas deferred(surface, CRect(0, 3, size.w - 2, 3 + size.h), CRect(0, 0, size.w, size.h));
          TransitionCanvas* canvases[] = {&plain, &surface, &deferred};
          EveryFewFramesClock clock(1, [&] {
            if (way == 2) deferred.Flush();
            frames[way].push_back(target);
          });
          clock.lateWaits = late;
          TransitionRun run(*canvases[way], clock, rect, 0.7);
          RunTransitionEffect(run, type, 3);
          if (way == 2) deferred.Flush();
          frames[way].push_back(target);
        }
        for (int way = 1; way < 3; ++way) {
          ASSERT_EQ(frames[way].size(), frames[0].size()) << type;
          for (size_t i = 0; i < frames[0].size(); ++i)
            ASSERT_EQ(frames[way][i].argb, frames[0][i].argb)
                << "type " << type << " way " << way << " frame " << i << " of " << size.w << "x" << size.h << " late " << late.size();
        }
      }
    }
  }
}

TEST(TransitionPlay, CellSizeSetsTheGeneratorsRange) {
  struct Case {
    int32_t exponent;
    int result;
    uint32_t period;  // values the generator runs through before repeating
  };
  const Case cases[] = {{1, 0, 256}, {5, 0, 256}, {2, 1, 16}, {3, 1, 64}, {4, 1, 256}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetDissolveCellSize(c.exponent), c.result) << c.exponent;
    RandomGenerator().Seed(c.exponent);
    for (int cell = 0; cell < 20; ++cell) {
      CDissolveRandom generator;
      std::set<uint32_t> seen;
      for (uint32_t i = 0; i < c.period; ++i) seen.insert(generator.Next());
      EXPECT_EQ(seen.size(), c.period) << c.exponent;
      EXPECT_LT(*seen.rbegin(), c.period) << c.exponent;
    }
  }
  SetDissolveCellSize(4);
}

}  // namespace
}  // namespace media
