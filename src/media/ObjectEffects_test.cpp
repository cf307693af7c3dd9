/*
 * Runs CObjectEffects against a fake owner window and checks when it shows, hides, moves and
 * repeats. A fixture joins the two, Start begins the effects, and from then on everything happens
 * in OnTimer, which Advance calls for each timer that falls due. The owner records visibility,
 * position, running timers and each move, and the expectations read those records. As time passes
 * only in Advance, a test can look one millisecond before and at a boundary. The last test leaves
 * the clock aside and checks how the settings are stored and read back.
 */
#include "media/ObjectEffects.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "storage/DataChunk.h"

namespace {

// An owner window on a manual clock: timers fire only when the test advances the time.
class ClockOwner : public IEffectsOwner {
 public:
  ClockOwner(CRect rect, CRect parent) : rect(rect), parent(parent) {}
  CRect GetRectInParent() const override { return rect; }
  CRect GetParentRect() const override { return parent; }
  void MoveWindowTo(const CRect& r) override {
    rect = r;
    moves.push_back(r);
  }
  void ShowOwner() override { visible = true; }
  void HideOwner() override { visible = false; }
  unsigned StartTimer(unsigned id, int periodMs) override {
    // Starting an id that already runs replaces its entry, so the new period counts from the
    // present time.
    timers[id] = {periodMs, now + periodMs};
    return id;
  }
  void KillTimer(unsigned id) override { timers.erase(id); }

  // Runs every timer that falls due up to now + ms, in time order.
  void Advance(CObjectEffects& fx, long ms) {
    const long end = now + ms;
    for (;;) {
      // The search begins afresh on each pass because OnTimer may start or kill timers, which
      // could leave an iterator from the last pass dangling. Of two timers due together the lower
      // id runs first, as the map is ordered and the comparison is strict.
      auto next = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->second.due <= end && (next == timers.end() || it->second.due < next->second.due)) next = it;
      if (next == timers.end()) break;
      // The clock has to stand at the due time before the callback runs, so that a timer started
      // inside it counts from that moment and not from the end of the span.
      now = next->second.due;
      // The next due time is set before the call: the callback may kill this timer, after which
      // the entry is gone, or start it anew, and then the due time set there must win.
      next->second.due += next->second.period;
      fx.OnTimer(next->first);
    }
    // The full span passes even when no timer was due, so the times of later calls add up.
    now = end;
  }
  bool Running(unsigned id) const { return timers.count(id) != 0; }

  struct Timer {
    int period;
    long due;
  };
  CRect rect, parent;
  bool visible = false;
  long now = 0;
  std::map<unsigned, Timer> timers;
  std::vector<CRect> moves;
};

// A box of 100 x 60 whose left edge is 200 from the parent's left side; the expected positions
// below are worked out from these numbers.
const CRect kHome(200, 150, 300, 210);
const CRect kParent(0, 0, 640, 480);

struct Fixture {
  // Declared before the effects object and so destroyed after it, which keeps the owner pointer
  // valid for the whole life of fx.
  ClockOwner owner{kHome, kParent};
  CObjectEffects fx;
  Fixture() { fx.SetOwner(&owner); }
};

TEST(ObjectEffects, DefaultsShowAtOnceAndStartNoTimer) {
  Fixture f;
  EXPECT_EQ(f.fx.IsShownAtStart(), 1);
  f.fx.Start();
  EXPECT_TRUE(f.owner.visible);
  EXPECT_TRUE(f.owner.timers.empty());
  EXPECT_EQ(f.fx.m_home, kHome);
}

TEST(ObjectEffects, WithoutOwnerShownAtStartAndTimersIgnored) {
  CObjectEffects fx;
  // With an owner a delay makes the answer 0; without one it has to stay 1.
  fx.m_delay = 500;
  EXPECT_EQ(fx.IsShownAtStart(), 1);
  fx.OnTimer(CObjectEffects::kPhaseTimerId);  // must not reach any owner
  fx.SetOwner(nullptr);
  EXPECT_EQ(fx.m_owner, nullptr);
}

TEST(ObjectEffects, DelayKeepsHiddenThenShowsForGood) {
  Fixture f;
  f.fx.m_delay = 2000;
  EXPECT_EQ(f.fx.IsShownAtStart(), 0);
  f.fx.Start();
  EXPECT_FALSE(f.owner.visible);
  f.owner.Advance(f.fx, 1999);
  EXPECT_FALSE(f.owner.visible);
  f.owner.Advance(f.fx, 1);
  EXPECT_TRUE(f.owner.visible);
  EXPECT_TRUE(f.owner.timers.empty());
  f.owner.Advance(f.fx, 60000);
  EXPECT_TRUE(f.owner.visible);
}

TEST(ObjectEffects, ShowTimeWithoutRepeatHidesAfterIt) {
  Fixture f;
  f.fx.m_showTime = 3000;
  f.fx.Start();
  EXPECT_TRUE(f.owner.visible);
  f.owner.Advance(f.fx, 2999);
  EXPECT_TRUE(f.owner.visible);
  f.owner.Advance(f.fx, 1);
  EXPECT_FALSE(f.owner.visible);
  EXPECT_TRUE(f.owner.timers.empty());
}

TEST(ObjectEffects, ShowTimeAndRepeatWithoutDelayStaysVisibleThroughTheCycle) {
  Fixture f;
  f.fx.m_showTime = 3000;
  f.fx.m_repeatDelay = 1000;
  f.fx.Start();
  // The times are absolute. Shown phases run 0-3000, 4000-7000 and 8000-11000 with repeat waits
  // between them, so the list samples both kinds.
  for (long t : {1000L, 2999L, 3500L, 3999L, 4500L, 7999L, 8500L}) {
    f.owner.Advance(f.fx, t - f.owner.now);
    EXPECT_TRUE(f.owner.visible) << t;
  }
  // At 8500 the third shown phase is running, hence the show time and not the repeat time of 1000.
  EXPECT_EQ(f.owner.timers.at(CObjectEffects::kPhaseTimerId).period, 3000);
}

TEST(ObjectEffects, RepeatWithDelayHidesDuringTheDelay) {
  Fixture f;
  f.fx.m_delay = 500;
  f.fx.m_showTime = 1000;
  f.fx.m_repeatDelay = 200;
  f.fx.Start();
  // delay 0-500 hidden, shown 500-1500, still shown 1500-1700, hidden again 1700-2200.
  const std::pair<long, bool> timeline[] = {{499, false}, {500, true}, {1499, true}, {1600, true},
                                            {1700, false}, {2199, false}, {2200, true}};
  for (auto [t, shown] : timeline) {
    f.owner.Advance(f.fx, t - f.owner.now);
    EXPECT_EQ(f.owner.visible, shown) << t;
  }
}

TEST(ObjectEffects, WorkedExampleFliesInFromTheLeftInSixSteps) {
  Fixture f;
  f.fx.m_delay = 1000;
  f.fx.m_flyIn = 1;
  f.fx.Start();
  EXPECT_FALSE(f.owner.visible);
  f.owner.Advance(f.fx, 1000);
  EXPECT_TRUE(f.owner.visible);
  ASSERT_FALSE(f.owner.moves.empty());
  // The start point puts the right edge on the parent's left border: 0 - 100 = -100. The way home
  // is then 200 - (-100) = 300.
  EXPECT_EQ(f.owner.moves.back(), CRect(-100, 150, 0, 210));
  EXPECT_EQ(f.fx.m_remainX, 300);
  EXPECT_EQ(f.owner.timers.at(CObjectEffects::kFlyTimerId).period, 20);
  // Drops the placement at the start point, so that the list compared below holds the flight
  // alone: 300 pixels in steps of 50 are six moves, one every 20 ms.
  f.owner.moves.clear();
  f.owner.Advance(f.fx, 6 * 20);
  const std::vector<CRect> expected = {CRect(-50, 150, 50, 210),  CRect(0, 150, 100, 210),
                                       CRect(50, 150, 150, 210),  CRect(100, 150, 200, 210),
                                       CRect(150, 150, 250, 210), CRect(200, 150, 300, 210)};
  EXPECT_EQ(f.owner.moves, expected);
  EXPECT_FALSE(f.owner.Running(CObjectEffects::kFlyTimerId));
  f.owner.Advance(f.fx, 10000);
  EXPECT_EQ(f.owner.rect, kHome);
  EXPECT_TRUE(f.owner.visible);
}

TEST(ObjectEffects, FlyInFromTheRightWithoutDelayStartsAtHomeThenFlies) {
  Fixture f;
  f.fx.m_flyIn = 2;
  f.fx.Start();
  EXPECT_TRUE(f.owner.visible);
  EXPECT_EQ(f.owner.rect, kHome);
  // Start leaves the window at home; a timer that fires within the first millisecond puts it at
  // the right border.
  f.owner.Advance(f.fx, 1);
  EXPECT_EQ(f.owner.rect, CRect(640, 150, 740, 210));
  f.owner.Advance(f.fx, 20);
  EXPECT_EQ(f.owner.rect, CRect(590, 150, 690, 210));
  // From 640 to 200 are 440 pixels, which 50 does not divide: after eight steps 40 remain, and the
  // last move must cover just those to end at home.
  f.owner.Advance(f.fx, 2000);
  EXPECT_EQ(f.owner.rect, kHome);
  EXPECT_TRUE(f.owner.timers.empty());
}

// Every direction ends exactly at home, starting wholly outside the parent.
TEST(ObjectEffects, EveryFlyInDirectionStartsOutsideAndLandsHome) {
  for (int dir = 1; dir <= 8; ++dir) {
    Fixture f;
    f.fx.m_flyIn = dir;
    f.fx.Start();
    f.owner.Advance(f.fx, 1);
    const CRect s = f.owner.rect;
    // Touching the border counts as outside, since a rectangle whose right edge is 0 shows nothing
    // in a parent that begins at 0.
    EXPECT_TRUE(s.right <= 0 || s.left >= 640 || s.bottom <= 0 || s.top >= 480) << dir;
    // The remaining ways are distances, not signed offsets, whichever side the window comes from.
    EXPECT_GE(f.fx.m_remainX, 0) << dir;
    EXPECT_GE(f.fx.m_remainY, 0) << dir;
    // 5000 ms give 250 ticks of 20 ms, far more than the longest of these flights takes.
    f.owner.Advance(f.fx, 5000);
    EXPECT_EQ(f.owner.rect, kHome) << dir;
    EXPECT_FALSE(f.owner.Running(CObjectEffects::kFlyTimerId)) << dir;
  }
}

TEST(ObjectEffects, DiagonalStartPointsFollowTheCentreLine) {
  // Centre (250, 180) of a 100 x 60 box; the upper-left line meets the top edge at (70, 0), then
  // goes half the height (30) further out: centre (40, -30), corner (-10, -60).
  struct Case {
    int dir;
    CRect start;
  } cases[] = {{5, CRect(-10, -60, 90, 0)},
               // lower right: pw-cx 390 > ph-cy 300: bottom edge at (550, 480), +30 -> centre (580, 510)
               {6, CRect(530, 480, 630, 540)},
               // lower left: cx 250 < ph-cy 300: left edge at (0, 430), 50 out -> centre (-50, 480)
               {7, CRect(-100, 450, 0, 510)},
               // upper right: pw-cx 390 > cy 180: top edge at (430, 0), 30 out -> centre (460, -30)
               {8, CRect(410, -60, 510, 0)}};
  for (const Case& c : cases) {
    Fixture f;
    // Start is not called here, so the home position is set by hand before the start point is
    // asked for.
    f.fx.m_home = kHome;
    EXPECT_EQ(f.fx.FlyStartRect(c.dir), c.start) << c.dir;
    // FlyStartRect also leaves the distances to fly. The centre moves at 45 degrees, so both are
    // equal: for the upper left 200 - (-10) = 210 and 150 - (-60) = 210.
    EXPECT_EQ(f.fx.m_remainX, std::abs(kHome.left - c.start.left)) << c.dir;
    EXPECT_EQ(f.fx.m_remainY, std::abs(kHome.top - c.start.top)) << c.dir;
  }
}

TEST(ObjectEffects, FlyOutWithoutRepeatEndsHiddenAtHome) {
  Fixture f;
  f.fx.m_showTime = 100;
  f.fx.m_flyOut = 2;
  f.fx.Start();
  EXPECT_TRUE(f.owner.visible);
  f.owner.Advance(f.fx, 100);
  f.owner.Advance(f.fx, 20);
  // The fly-out begins when the show time ends at 100 ms; one tick later the box has gone 50 to
  // the right.
  EXPECT_EQ(f.owner.rect, CRect(250, 150, 350, 210));
  f.owner.Advance(f.fx, 5000);
  EXPECT_FALSE(f.owner.visible);
  EXPECT_EQ(f.owner.rect, kHome);
  EXPECT_TRUE(f.owner.timers.empty());
  // It left the parent completely before it was sent home.
  bool wasOutside = false;
  for (const CRect& r : f.owner.moves) wasOutside = wasOutside || r.left >= 640;
  EXPECT_TRUE(wasOutside);
}

TEST(ObjectEffects, DirectionNineBehavesAsNone) {
  Fixture f;
  f.fx.m_flyIn = 9;
  f.fx.m_flyOut = 9;
  f.fx.m_showTime = 500;
  f.fx.Start();
  EXPECT_TRUE(f.owner.visible);
  f.owner.Advance(f.fx, 500);
  EXPECT_FALSE(f.owner.visible);
  // Directions are 1 to 8. With 9 the window must show and hide on the spot, without a single
  // move.
  EXPECT_TRUE(f.owner.moves.empty());
}

// A stored time of 0 would make a timer that never waits: the shortest wait stands in.
TEST(ObjectEffects, ARepeatTimeOfZeroWaitsOneMillisecond) {
  Fixture f;
  f.fx.m_showTime = 100;
  // Zero still asks for a repeat: the window stays visible after its show time, where the default
  // would hide it.
  f.fx.m_repeatDelay = 0;
  f.fx.Start();
  f.owner.Advance(f.fx, 100);
  EXPECT_EQ(f.owner.timers.at(CObjectEffects::kPhaseTimerId).period, 1);
  EXPECT_TRUE(f.owner.visible);
}

TEST(ObjectEffects, OtherTimerIdsAreIgnored) {
  Fixture f;
  f.fx.m_delay = 100;
  f.fx.Start();
  f.fx.OnTimer(1);
  f.fx.OnTimer(0);
  EXPECT_FALSE(f.owner.visible);
  // Called directly, without advancing the clock: the id alone ends the delay, whereas 1 and 0
  // above changed nothing.
  f.fx.OnTimer(CObjectEffects::kPhaseTimerId);
  EXPECT_TRUE(f.owner.visible);
}

TEST(ObjectEffects, SettingsRoundTripThroughTheChunkAndMissingOnesStay) {
  CObjectEffects a;
  a.m_delay = 2000;
  a.m_showTime = 3000;
  a.m_repeatDelay = 10;
  a.m_flyIn = 4;
  a.m_flyOut = 7;
  a.m_stepPixels = 25;
  a.m_stepPeriod = 40;
  CDataChunk chunk;
  chunk.SetName("TERTEXT");
  // The first argument gives the direction: 1 writes the settings into the chunk, 0 reads them
  // from it.
  a.UpdateDataChunk(1, &chunk);
  int32_t v = 0;
  const std::pair<int32_t, int32_t> stored[] = {{205001, 2000}, {205002, 3000}, {205003, 10}, {205004, 4},
                                                {205005, 7},     {205006, 25},   {205007, 40}};
  for (auto [id, value] : stored) {
    ASSERT_TRUE(chunk.GetInt(id, v)) << id;
    EXPECT_EQ(v, value) << id;
  }
  // With this id gone, b must keep its own step of 50 and not take the 25 that a had stored.
  chunk.DeleteVariable(205006);
  CObjectEffects b;
  b.UpdateDataChunk(0, &chunk);
  EXPECT_EQ(b.m_delay, 2000);
  EXPECT_EQ(b.m_flyOut, 7);
  EXPECT_EQ(b.m_stepPeriod, 40);
  EXPECT_EQ(b.m_stepPixels, 50);
  // A null chunk has to be accepted; the test asks only that the call returns.
  b.UpdateDataChunk(0, nullptr);
}

}  // namespace
