/*
 * Checks the transition settings from the run counter through to the pixels that reach a surface.
 * The plain tests run with no player installed, so a granted run ends as a copy with result 1. The
 * fixture tests install a player that records its arguments and returns 7, which tells a played
 * effect from a copy. Settings, random generator and player are shared by the process, so each
 * test sets up what it depends on, and the fixture takes its player out again.
 */
#include "storage/Transition.h"

#include <gtest/gtest.h>

#include <limits>

#include <set>
#include <vector>

#include "foundation/Random.h"
#include "foundation/Settings.h"
#include "storage/DataChunk.h"
#include "testsupport/TestEnv.h"

namespace {

// Follows the counter: the first unforced call takes it from 1 to 0, the second is refused, and
// the forced one runs at 0 without going below. With effects off, a count of 2 still drops to 1.
TEST(Transition, RunCounterAndViewEffects) {
  LoadAppSettings();
  CTransition t;
  EXPECT_EQ(t.m_nType, 0);
  EXPECT_DOUBLE_EQ(t.m_dDuration, 0.7);
  EXPECT_EQ(t.GetRunCount(), 1);
  g_DebugViewEffects = 1;
  EXPECT_TRUE(t.BeginTransition(0));
  EXPECT_FALSE(t.BeginTransition(0)) << "the one run is used up";
  EXPECT_TRUE(t.BeginTransition(1)) << "a forced effect always runs";
  t.SetRunCount(2);
  g_DebugViewEffects = 0;
  EXPECT_FALSE(t.BeginTransition(0)) << "effects switched off";
  EXPECT_EQ(t.GetRunCount(), 1);
  // The setting is global to the process, so it is switched on again before the test ends.
  g_DebugViewEffects = 1;
  UnloadAppSettings();
}

struct TypeCase {
  int32_t type;
  int32_t direction;
  const char* name;
  const char* trace;
  const char* filter;  // with duration 0.5; "" for none
};

// The rows cover both ends of the table and one step past each. Slide with direction 8 keeps its
// name and trace but has no filter, because the direction arrays hold eight entries. Implode has
// filter number 0, which must not be mistaken for "none". Type -1 appears in the trace as
// 4294967295 because it is printed unsigned.
TEST(Transition, TypeTableNamesTracesAndFilters) {
  const TypeCase cases[] = {
      {0, 0, "No Transition", "No Effect", ""},
      {1, 2, "Slide", "SlideBlt 2", "revealTrans(transition=5,duration=0.500000)"},
      {1, 4, "Slide", "SlideBlt 4", "revealTrans(transition=7,duration=0.500000)"},
      {1, 8, "Slide", "SlideBlt 8", ""},
      {2, 1, "Wipe", "WipeBlt 1", "revealTrans(transition=19,duration=0.500000)"},
      {2, 7, "Wipe", "WipeBlt 7", "revealTrans(transition=20,duration=0.500000)"},
      {6, 0, "Fade", "CrossFadeBlt", "revealTrans(transition=12,duration=0.500000)"},
      {9, 0, "Implode", "ImplodeBlt", "revealTrans(transition=0,duration=0.500000)"},
      {16, 0, "Twisting Page Peel", "Page Peel 2", "revealTrans(transition=18,duration=0.500000)"},
      {26, 0, "Checkerboard down", "Checkerboard down", "revealTrans(transition=11,duration=0.500000)"},
      {27, 0, "No Transition", "Transition #27\nNo Effect", ""},
      {-1, 0, "No Transition", "Transition #4294967295\nNo Effect", ""},
  };
  for (const TypeCase& c : cases) {
    CTransition t;
    t.m_nType = c.type;
    t.m_nSubtype = c.direction;
    t.m_dDuration = 0.5;
    EXPECT_STREQ(CTransition::GetTypeName(c.type), c.name) << c.type;
    EXPECT_EQ(CTransition::GetTypeTrace(c.type, c.direction), c.trace) << c.type;
    EXPECT_EQ(t.GetRevealTransFilter(), c.filter) << c.type << "/" << c.direction;
  }
  // The type stays 0, which alone would give an empty filter, so this shows that the random flag
  // is looked at first.
  CTransition random;
  random.m_bRandom = 1;
  random.m_dDuration = 1.0;
  EXPECT_EQ(random.GetRevealTransFilter(),
            "revealTrans(transition=(Math.round(Math.random()*100) % 18), duration=1.000000)");
}

// The filter is a script for a browser: on a desktop whose numbers have a decimal comma its
// duration keeps the point.
TEST(Transition, FiltersKeepTheDecimalPointUnderADecimalComma) {
  const testenv::CommaDecimalLocale comma;
  // Without an active comma locale the checks below would pass whatever the formatting did, and so
  // prove nothing.
  if (!comma.Active()) CORVANE_SKIP_UNLESS_CI(comma.Why());
  CTransition wipe;
  wipe.m_nType = 2;
  wipe.m_nSubtype = 1;
  wipe.m_dDuration = 0.25;
  EXPECT_EQ(wipe.GetRevealTransFilter(), "revealTrans(transition=19,duration=0.250000)");
  CTransition random;
  random.m_bRandom = 1;
  random.m_dDuration = 1.5;
  EXPECT_EQ(random.GetRevealTransFilter(),
            "revealTrans(transition=(Math.round(Math.random()*100) % 18), duration=1.500000)");
}

// The stored type 22 lies outside the random range, so a pick that used it would fail the upper
// bound. The fixed seed makes the draws repeatable, and 2000 of them give each of the 16 types
// about 125 hits.
TEST(Transition, RandomPicksStayWithinSixteenTypesAndEightDirections) {
  CTransition t;
  t.m_bRandom = 1;
  t.m_nType = 22;
  t.m_nSubtype = 3;
  RandomGenerator().Seed(7);
  std::vector<int> seenTypes(27, 0);
  for (int i = 0; i < 2000; ++i) {
    // -5 is outside both ranges, so an output that PickEffect failed to set would be caught.
    int32_t type = -5, direction = -5;
    t.PickEffect(type, direction);
    ASSERT_GE(type, 1);
    ASSERT_LE(type, 16);
    ASSERT_GE(direction, 0);
    ASSERT_LE(direction, 7);
    ++seenTypes[static_cast<size_t>(type)];
  }
  for (int type = 1; type <= 16; ++type) EXPECT_GT(seenTypes[static_cast<size_t>(type)], 0) << type;
  EXPECT_EQ(t.m_nType, 22) << "the stored type stays";
  EXPECT_EQ(t.m_nSubtype, 3);
}

// Type 6 has an effect, but with no player installed PlayEffect falls back to the copy. The first
// two calls take that way; the third finds the counter at 0 and copies directly in DoTransition.
TEST(Transition, DoTransitionCopiesIntoTheRectangleAndCountsDown) {
  LoadAppSettings();
  g_DebugViewEffects = 1;
  corvane::Surface source(2, 2, 0xFF112233u);
  // Index 3 is the pixel at 1, 1 of the 2 by 2 source. The rectangle that starts at 1, 1 puts it
  // at 2, 2 of the target; the next copy, starting at 0, 0, puts it at 1, 1.
  source.argb[3] = 0xFFABCDEFu;
  corvane::Surface target(4, 3, 0xFF000000u);
  CTransition t;
  t.m_nType = 6;
  t.SetRunCount(2);
  EXPECT_EQ(t.DoTransition(target, source, CRect(1, 1, 3, 3), 0), 1);
  EXPECT_EQ(t.GetRunCount(), 1);
  // The pixels at 0, 0 and 3, 2 lie outside the rectangle and must keep the target's own colour.
  EXPECT_EQ(target.At(0, 0), 0xFF000000u);
  EXPECT_EQ(target.At(1, 1), 0xFF112233u);
  EXPECT_EQ(target.At(2, 2), 0xFFABCDEFu);
  EXPECT_EQ(target.At(3, 2), 0xFF000000u);
  EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 2, 2), 0), 1);
  EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 2, 2), 0), 1);
  EXPECT_EQ(t.GetRunCount(), 0) << "never below zero";
  EXPECT_EQ(target.At(1, 1), 0xFFABCDEFu);
  UnloadAppSettings();
}

TEST(Transition, ChunkVariablesRoundTripAndMissingOnesKeepTheDefaults) {
  CDataChunk chunk;
  CTransition defaults;
  // Read while the chunk is still empty, so this shows that missing variables leave the fields
  // alone.
  defaults.UpdateDataChunk(0, &chunk);
  EXPECT_EQ(defaults.m_nType, 0);
  EXPECT_DOUBLE_EQ(defaults.m_dDuration, 0.7);
  CTransition t;
  t.m_nType = 14;
  t.m_nSubtype = 5;
  t.m_bRandom = 1;
  t.m_dDuration = 2.25;
  t.UpdateDataChunk(1, &chunk);
  int32_t value = 0;
  // The numbers are written out instead of taken from the constants, so renumbering a constant,
  // which would make existing chunks unreadable, fails here.
  ASSERT_TRUE(chunk.GetInt(200001, value));
  EXPECT_EQ(value, 14);
  ASSERT_TRUE(chunk.GetInt(200004, value));
  EXPECT_EQ(value, 1);
  double duration = 0;
  ASSERT_TRUE(chunk.GetDouble(200003, duration));
  EXPECT_DOUBLE_EQ(duration, 2.25);
  CTransition back;
  back.UpdateDataChunk(0, &chunk);
  EXPECT_EQ(back.m_nType, 14);
  EXPECT_EQ(back.m_nSubtype, 5);
  EXPECT_EQ(back.m_bRandom, 1);
  EXPECT_DOUBLE_EQ(back.m_dDuration, 2.25);
  // A null chunk must simply return; getting past this call is the whole check.
  back.UpdateDataChunk(1, nullptr);
}

// Both results hold the same pixels, so the addresses are compared to tell whether a run was
// granted. The type is left at 0 and no player is installed: a granted run still goes through
// scratch, filled by the plain copy.
TEST(Transition, PresentShowsTheSourceItselfOnceTheEffectHasPlayed) {
  LoadAppSettings();
  g_DebugViewEffects = 1;
  corvane::Surface source(3, 2, 0xFF445566u);
  corvane::Surface scratch;
  CTransition t;
  const corvane::Surface& first = t.Present(scratch, source, 0);
  EXPECT_EQ(&first, &scratch) << "the first paint plays the effect";
  EXPECT_EQ(scratch.argb, source.argb) << "and ends with the whole picture";
  EXPECT_EQ(&t.Present(scratch, source, 0), &source) << "later paints show the picture as it is";
  EXPECT_EQ(&t.Present(scratch, source, 1), &scratch) << "a forced effect plays again";
  g_DebugViewEffects = 0;
  t.SetRunCount(3);
  EXPECT_EQ(&t.Present(scratch, source, 0), &source) << "effects switched off";
  // The refused run was counted as well, from 3 to 2.
  EXPECT_EQ(t.GetRunCount(), 2);
  g_DebugViewEffects = 1;
  UnloadAppSettings();
}

// A player that notes what it was asked to play and draws the picture in one copy.
struct NotedPlay {
  int32_t type, direction;
  double duration;
  CRect rect;
};

// Installs a recording player for each test and removes it afterwards. The player does no
// clipping, so the rectangles used with it must lie inside the target and be no larger than the
// source.
class TransitionPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAppSettings();
    g_DebugViewEffects = 1;
    SetTransitionPlayer([this](CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect, double duration,
                               int32_t type, int32_t direction) {
      plays.push_back({type, direction, duration, rect});
      for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x)
          screen.Pixels()[y * screen.Stride() + x] = source.At(x - rect.left, y - rect.top);
      // Any value other than the copy's 1 would do; it shows that DoTransition passes the player's
      // result through.
      return 7;
    });
  }
  void TearDown() override {
    // The player holds a pointer to this fixture object and must not outlive it. The tests that
    // expect a plain copy also need it gone.
    SetTransitionPlayer(nullptr);
    UnloadAppSettings();
  }
  std::vector<NotedPlay> plays;
};

TEST_F(TransitionPlayerTest, EffectTypesReachThePlayerAndTheRestCopy) {
  struct Case {
    int32_t type;
    bool played;
  };
  // 0 and 27 are the first values outside the playable range, 1 and 26 the last ones inside it; -1
  // checks the unsigned comparison.
  const Case cases[] = {{0, false}, {1, true}, {13, true}, {26, true}, {27, false}, {-1, false}};
  for (const Case& c : cases) {
    plays.clear();
    corvane::Surface source(2, 2, 0xFF102030u);
    corvane::Surface target(5, 4, 0xFF000000u);
    CTransition t;
    t.m_nType = c.type;
    t.m_nSubtype = 6;
    t.m_dDuration = 1.5;
    // Asked before DoTransition, because that call uses up the single run. WouldPlay itself leaves
    // the counter alone.
    EXPECT_EQ(t.WouldPlay(), c.played) << c.type;
    EXPECT_EQ(t.DoTransition(target, source, CRect(2, 1, 4, 3), 0), c.played ? 7 : 1) << c.type;
    EXPECT_EQ(target.At(2, 1), 0xFF102030u) << c.type;
    EXPECT_EQ(target.At(3, 2), 0xFF102030u) << c.type;
    // The pixels at 1, 1 and 4, 3 lie just outside the rectangle, so this catches a copy or effect
    // that runs over its edge.
    EXPECT_EQ(target.At(1, 1), 0xFF000000u) << c.type;
    EXPECT_EQ(target.At(4, 3), 0xFF000000u) << c.type;
    ASSERT_EQ(plays.size(), c.played ? 1u : 0u) << c.type;
    if (c.played) {
      EXPECT_EQ(plays[0].type, c.type);
      EXPECT_EQ(plays[0].direction, 6);
      EXPECT_DOUBLE_EQ(plays[0].duration, 1.5);
      EXPECT_EQ(plays[0].rect, CRect(2, 1, 4, 3));
    }
    EXPECT_FALSE(t.WouldPlay()) << "the one run is used up";
  }
}

// An effect plays for at most 10 seconds whatever its chunk holds (a course built with the checks
// off, or by a builder that did not check): a longer one, or one that is no number, plays as 10.
TEST_F(TransitionPlayerTest, AStoredDurationPastTenSecondsPlaysAsTen) {
  struct Case {
    double stored, played;
  };
  // Exactly 10 stays as it is, while 10.5 is the nearest case above the bound. Not-a-number
  // becomes 10 because PlayedDuration asks whether the value is at most 10, and every such
  // comparison with it is false.
  const Case cases[] = {{600, 10}, {700, 10}, {10.5, 10}, {1e300, 10}, {std::numeric_limits<double>::infinity(), 10},
                        {std::numeric_limits<double>::quiet_NaN(), 10}, {10, 10}, {0.7, 0.7}, {1.5, 1.5}, {0, 0}};
  for (const Case& c : cases) {
    plays.clear();
    CDataChunk chunk;
    // A type with an effect is needed here: type 0 would be copied and the duration would never
    // reach the player.
    chunk.SetInt(CTransition::kTypeVariable, 6);
    chunk.SetDouble(CTransition::kDurationVariable, c.stored);
    CTransition t;
    t.UpdateDataChunk(0, &chunk);
    corvane::Surface source(2, 2, 0xFF102030u);
    corvane::Surface target(2, 2, 0xFF000000u);
    EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 2, 2), 1), 7) << c.stored;
    ASSERT_EQ(plays.size(), 1u) << c.stored;
    EXPECT_EQ(plays[0].duration, c.played) << c.stored;
  }
}

// Two of the four calls play: the first, which uses the single run, and the forced one. The last
// call has a fresh run, but with effects off it copies and still takes the counter to 0.
TEST_F(TransitionPlayerTest, OnlyAnArmedCounterWithEffectsOnPlaysUnlessForced) {
  corvane::Surface source(3, 3, 0xFF0000FFu);
  corvane::Surface target(3, 3);
  CTransition t;
  t.m_nType = 18;
  EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 3, 3), 0), 7);
  EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 3, 3), 0), 1) << "a second paint copies";
  EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 3, 3), 1), 7) << "the preview forces";
  t.SetRunCount(1);
  g_DebugViewEffects = 0;
  EXPECT_FALSE(t.WouldPlay());
  EXPECT_EQ(t.DoTransition(target, source, CRect(0, 0, 3, 3), 0), 1);
  EXPECT_EQ(t.GetRunCount(), 0);
  EXPECT_EQ(plays.size(), 2u);
  // Whichever way a call went, the target must end up holding the whole picture.
  EXPECT_EQ(target.argb, source.argb);
}

// The stored type 0 would copy if it were used, so 200 recorded plays show that the random pick
// replaces it. The calls are forced because the counter starts at 1 and would allow a single run.
TEST_F(TransitionPlayerTest, RandomRunsPlayTypesOneToSixteenAndKeepTheSettings) {
  RandomGenerator().Seed(5);
  CTransition t;
  t.m_bRandom = 1;
  t.m_nType = 0;
  corvane::Surface source(1, 1), target(1, 1);
  for (int i = 0; i < 200; ++i) t.DoTransition(target, source, CRect(0, 0, 1, 1), 1);
  ASSERT_EQ(plays.size(), 200u);
  std::set<int32_t> types, directions;
  for (const NotedPlay& p : plays) {
    types.insert(p.type);
    directions.insert(p.direction);
  }
  // A set is sorted, so its first and last elements are the smallest and largest values drawn.
  EXPECT_EQ(*types.begin(), 1);
  EXPECT_EQ(*types.rbegin(), 16);
  EXPECT_EQ(*directions.begin(), 0);
  EXPECT_EQ(*directions.rbegin(), 7);
  EXPECT_EQ(t.m_nType, 0);
}

// Scratch starts out empty and must be given the source's size before the player writes to it. The
// recorded rectangle shows that the effect covers the whole surface, from 0, 0 to 4, 2.
TEST_F(TransitionPlayerTest, PresentPlaysIntoTheScratchSurface) {
  corvane::Surface source(4, 2, 0xFF00FF00u);
  corvane::Surface scratch;
  CTransition t;
  t.m_nType = 3;
  EXPECT_EQ(&t.Present(scratch, source, 0), &scratch);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].rect, CRect(0, 0, 4, 2));
  EXPECT_EQ(scratch.argb, source.argb);
}

}  // namespace

// A screen that shows one area at a time is given the box about several presented at once; empty
// areas add nothing, and no area at all shows nothing.
TEST(Transition, SeveralAreasReachAOneAreaScreenAsTheirBox) {
  // Overrides Present but not PresentAreas, so the base class's joining is what runs. The pixel is
  // there to satisfy the interface.
  struct OneAreaScreen : CTransitionScreen {
    uint32_t pixel = 0;
    std::vector<CRect> shown;
    uint32_t* Pixels() override { return &pixel; }
    int32_t Stride() const override { return 1; }
    int32_t Width() const override { return 1; }
    int32_t Height() const override { return 1; }
    void Present(const CRect& changed) override { shown.push_back(changed); }
  } screen;
  // The second area has no width; if it counted, the box would start at 3, 3 and reach down to 90.
  // The other three join to 10, 20, 70, 60: the first gives left, top and bottom, the third gives
  // the right edge, and the last lies inside the first.
  const std::vector<CRect> areas = {CRect(10, 20, 15, 60), CRect(3, 3, 3, 90), CRect(40, 25, 70, 30), CRect(12, 22, 13, 23)};
  screen.PresentAreas(areas);
  screen.PresentAreas({});
  // A right edge left of the left edge also counts as empty. Comparing the whole list then shows
  // that neither this call nor the one with no areas reached Present.
  screen.PresentAreas(std::vector<CRect>{CRect(1, 1, 0, 5)});
  EXPECT_EQ(screen.shown, std::vector<CRect>{CRect(10, 20, 70, 60)});
}
