#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "foundation/Random.h"
#include "media/TransitionChangedAreas.h"
#include "media/TransitionEffects.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using transitiontest::EveryFewFramesClock;
using transitiontest::FramesThreeWays;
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

// A mirror that, at every present, also works out on its own which pixels differ from what it
// showed before (their box: what one rectangle about the change would show) and checks that
// the present leaves it showing exactly the rows.
class CheckingMirror : public MirrorScreen {
 public:
  using MirrorScreen::MirrorScreen;
  void PresentAreas(std::span<const CRect> changed) override {
    CRect box;
    for (int32_t y = 0; y < rows.height; ++y)
      for (int32_t x = 0; x < rows.width; ++x)
        if (rows.At(x, y) != shown.At(x, y)) box = box.IsRectEmpty() ? CRect(x, y, x + 1, y + 1)
                                                                        : CRect(std::min(box.left, x), std::min(box.top, y),
                                                                                std::max(box.right, x + 1), std::max(box.bottom, y + 1));
    changedBoxArea += static_cast<int64_t>(box.Width()) * box.Height();
    for (const CRect& area : changed) presentedArea += static_cast<int64_t>(area.Width()) * area.Height();
    MirrorScreen::PresentAreas(changed);
    if (shown.argb != rows.argb) ++wrongPresents;
  }
  int64_t changedBoxArea = 0;
  int64_t presentedArea = 0;
  int wrongPresents = 0;
};

// The guard of the tests above copies what it is given and nothing more: each area presented,
// recorded as given, the box about them noted as the present's.
TEST(TransitionPlay, TheMirrorShowsOnlyThePresentedAreas) {
  MirrorScreen screen(30, 20, kPlayBackground);
  const corvane::Surface picture = transitiontest::DistinctPicture(30, 20);
  screen.rows = picture;
  const std::vector<CRect> areas = {CRect(1, 1, 4, 19), CRect(20, 2, 30, 5), CRect(2, 10, 8, 12)};
  screen.PresentAreas(areas);
  screen.Present(CRect(25, 15, 27, 18));
  ASSERT_EQ(screen.presentedAreas.size(), 2u);
  EXPECT_EQ(screen.presentedAreas[0], areas);
  EXPECT_EQ(screen.presentedAreas[1], std::vector<CRect>{CRect(25, 15, 27, 18)});
  EXPECT_EQ(screen.presents, (std::vector<CRect>{CRect(1, 1, 30, 19), CRect(25, 15, 27, 18)}));
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      bool inside = x >= 25 && x < 27 && y >= 15 && y < 18;
      for (const CRect& a : areas) inside = inside || (x >= a.left && x < a.right && y >= a.top && y < a.bottom);
      ASSERT_EQ(screen.shown.At(x, y), inside ? picture.At(x, y) : kPlayBackground) << x << "," << y;
    }
  }
}

// Every present of every type, on a small and a larger picture, on time and late, leaves the
// screen showing exactly the rows: the areas presented hold every pixel the slice changed. Each
// present is a few rectangles within the effect's rectangle.
TEST(TransitionPlay, EveryPresentShowsExactlyTheRows) {
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{40, 30}, Size{150, 110}}) {
    const corvane::Surface picture = transitiontest::DistinctPicture(size.w, size.h);
    const CRect rect(3, 2, 3 + size.w, 2 + size.h);
    for (const double duration : {0.7, 0.05}) {
      for (int32_t type = 1; type <= 26; ++type) {
        RandomGenerator().Seed(type);
        CheckingMirror screen(size.w + 7, size.h + 5, kPlayBackground);
        ScriptedTransitionTime time;
        PlayTransition(screen, picture, rect, duration, type, 3, time, kPlaySlice);
        EXPECT_EQ(screen.wrongPresents, 0) << "type " << type << " " << size.w << "x" << size.h << " duration " << duration;
        EXPECT_EQ(screen.shown.argb, PictureInPlace(picture, rect, size.w + 7, size.h + 5).argb) << "type " << type;
        ASSERT_EQ(screen.presentedAreas.size(), screen.presents.size());
        for (const std::vector<CRect>& areas : screen.presentedAreas) {
          EXPECT_FALSE(areas.empty()) << "type " << type;
          EXPECT_LE(areas.size(), TransitionChangedAreas::kMostAreas) << "type " << type;
          for (const CRect& area : areas) {
            EXPECT_FALSE(area.IsRectEmpty()) << "type " << type;
            EXPECT_TRUE(area.left >= rect.left && area.top >= rect.top && area.right <= rect.right && area.bottom <= rect.bottom)
                << "type " << type;
          }
        }
      }
    }
  }
}

// Effects that change a few narrow places far apart present much less than one box about the
// change would: the strips at both ends, the peels' wedge and flap, the radar's wedge, the cells
// of a board.
TEST(TransitionPlay, NarrowChangesPresentFarLessThanTheirBoxes) {
  struct Case {
    int32_t type;
    double mostOfBoxes;  // presented pixels at most this part of the boxes' pixels
  };
  const Case cases[] = {{4, 0.2}, {3, 0.3}, {15, 0.7}, {16, 0.7}, {10, 0.7}, {25, 0.3}, {17, 0.5}};
  const corvane::Surface picture = transitiontest::DistinctPicture(320, 240);
  const CRect rect(0, 0, 320, 240);
  for (const Case& c : cases) {
    RandomGenerator().Seed(c.type);
    CheckingMirror screen(320, 240, kPlayBackground);
    ScriptedTransitionTime time;
    PlayTransition(screen, picture, rect, 0.7, c.type, 3, time, kPlaySlice);
    EXPECT_EQ(screen.wrongPresents, 0) << "type " << c.type;
    ASSERT_GT(screen.changedBoxArea, 0) << "type " << c.type;
    EXPECT_LE(static_cast<double>(screen.presentedArea), c.mostOfBoxes * static_cast<double>(screen.changedBoxArea))
        << "type " << c.type << ": " << screen.presentedArea << " of " << screen.changedBoxArea;
  }
}

// Effects whose slices change squares all over the picture (Fade) or the whole of it (the zooms,
// Slide) present one rectangle a slice rather than many.
TEST(TransitionPlay, ChangesAllOverPresentOneRectangle) {
  const corvane::Surface picture = transitiontest::DistinctPicture(320, 240);
  const CRect rect(0, 0, 320, 240);
  for (const int32_t type : {1, 6, 12, 13}) {
    RandomGenerator().Seed(type);
    MirrorScreen screen(320, 240, kPlayBackground);
    ScriptedTransitionTime time;
    PlayTransition(screen, picture, rect, 0.7, type, 3, time, kPlaySlice);
    EXPECT_GE(screen.presentedAreas.size(), 30u) << "type " << type;
    for (const std::vector<CRect>& areas : screen.presentedAreas) EXPECT_EQ(areas.size(), 1u) << "type " << type;
    EXPECT_EQ(screen.shown.argb, picture.argb) << "type " << type;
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

// A time that asks every transition to end at once when `at` nanoseconds have been slept.
class EndingTransitionTime : public ScriptedTransitionTime {
 public:
  explicit EndingTransitionTime(int64_t at) : m_at(at) {}
  // Time goes on as asked, but a sleep that would pass `at` stops there and asks for the end.
  void SleepUntilNs(int64_t when) override {
    const bool before = slept < m_at;
    ScriptedTransitionTime::SleepUntilNs(before ? std::min(when, now + (m_at - slept)) : when);
    if (before && slept >= m_at) EndTransitionsAtOnce();
  }

 private:
  int64_t m_at;
};

// The player ends while a 600-second effect plays: a second into it every type stops waiting and
// shows the exact picture, and the next one starts without a wait. Ending cannot be turned back, so
// this runs in a process of its own.
TEST(TransitionPlayDeathTest, AnEndingPlayerEndsTheEffectAtOnce) {
  EXPECT_EXIT(
      {
        RandomGenerator().Seed(13);
        const corvane::Surface picture = transitiontest::DistinctPicture(40, 30);
        const CRect rect(3, 2, 43, 32);
        int faults = 0;
        for (int32_t type = 1; type <= 26; ++type) {
          MirrorScreen screen(47, 35, kPlayBackground);
          EndingTransitionTime time(1'000'000'000);
          PlayTransition(screen, picture, rect, 600, type, 3, time, kPlaySlice);
          const corvane::Surface expected = PictureInPlace(picture, rect, 47, 35);
          // Played out, the effect would sleep for 600 s; ended, it sleeps no more.
          if (time.slept > 1'000'000'000 || screen.shown.argb != expected.argb) {
            std::fprintf(stderr, "type %d: slept %lld ns, %s picture\n", type, static_cast<long long>(time.slept),
                         screen.shown.argb == expected.argb ? "the" : "not the");
            ++faults;
          }
        }
        std::exit(faults == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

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
        const auto frames = FramesThreeWays(picture, rect, CRect(0, 3, size.w - 2, 3 + size.h), type, late, 1);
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

// Shortcuts that only pay off on larger pictures (long rows, many small copies a slice, shapes
// that span many rows) make the same frames too, flushed as a slice would flush them.
TEST(TransitionPlay, LargerPicturesMakeThePixelByPixelFramesToo) {
  const corvane::Surface picture = transitiontest::DistinctPicture(150, 110);
  const CRect rect(-3, 2, 147, 112);
  const std::set<size_t> lateSchedules[] = {{}, {2, 40, 41, 97}};
  for (const std::set<size_t>& late : lateSchedules) {
    for (int32_t type = 1; type <= 26; ++type) {
      const auto frames = FramesThreeWays(picture, rect, CRect(0, 2, 147, 112), type, late, 5);
      for (int way = 1; way < 3; ++way) {
        ASSERT_EQ(frames[way].size(), frames[0].size()) << type;
        for (size_t i = 0; i < frames[0].size(); ++i)
          ASSERT_EQ(frames[way][i].argb, frames[0][i].argb) << "type " << type << " way " << way << " frame " << i << " late " << late.size();
      }
    }
  }
}

// Strips a few pixels wide but longer than small copies are held as blocks and copied together
// row after row: tall narrow pictures make them for the strips, the blinds and the wipes.
TEST(TransitionPlay, LongNarrowStripsMakeThePixelByPixelFramesToo) {
  struct Case {
    int32_t type, width, height;
  };
  const Case cases[] = {{4, 40, 300}, {4, 41, 290}, {5, 36, 300}, {2, 24, 280}, {3, 300, 40}};
  const std::set<size_t> lateSchedules[] = {{}, {1, 6, 7}};
  for (const Case& c : cases) {
    const corvane::Surface picture = transitiontest::DistinctPicture(c.width, c.height);
    const CRect rect(-2, 3, c.width - 2, c.height + 3);
    for (const std::set<size_t>& late : lateSchedules) {
      const auto frames = FramesThreeWays(picture, rect, CRect(0, 3, c.width - 2, c.height + 3), c.type, late, 5);
      for (int way = 1; way < 3; ++way) {
        ASSERT_EQ(frames[way].size(), frames[0].size()) << c.type;
        for (size_t i = 0; i < frames[0].size(); ++i)
          ASSERT_EQ(frames[way][i].argb, frames[0][i].argb) << "type " << c.type << " " << c.width << "x" << c.height << " way " << way << " frame " << i;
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
