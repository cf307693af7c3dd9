/*
 * Runs CBlinkLight against fake timers and a repaint counter, so the blinking is checked without a
 * window or a clock. The tests set times or a state, call OnTimer by hand where a phase ends, then
 * compare the picture, the repaint count and the map of running timers with their periods.
 */
#include "questions/BlinkLight.h"

#include <gtest/gtest.h>

#include <map>

#include "questions/testing/AnswerSequenceFakes.h"

namespace {

struct LightFixture {
  questiontest::SequenceTimers timers;
  int repaints = 0;
  // Declared last: the light is built with the address of timers and a lambda that counts into
  // repaints, so both must exist before it and outlive it.
  CBlinkLight light{&timers, [this] { ++repaints; }};
};

TEST(BlinkLight, StartsOffWithItsDefaultTimes) {
  LightFixture f;
  int32_t on = 0, off = 0;
  f.light.GetTimes(on, off);
  EXPECT_EQ(on, 500);
  EXPECT_EQ(off, 1500);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kOffPicture);
  EXPECT_TRUE(f.timers.running.empty());
}

TEST(BlinkLight, BlinksOnForTheOnTimeAndOffForTheRest) {
  LightFixture f;
  f.light.SetTimes(200, 300);
  f.light.SetState(CBlinkLight::kBlinking);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kOnPicture);
  // The period timer gets the whole cycle, 200 + 300 = 500, not the off time alone.
  EXPECT_EQ(f.timers.running, (std::map<int, int>{{CBlinkLight::kOnTimer, 200}, {CBlinkLight::kPeriodTimer, 500}}));
  const int before = f.repaints;
  f.light.OnTimer(CBlinkLight::kOnTimer);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kOffPicture);
  EXPECT_FALSE(f.timers.IsRunning(CBlinkLight::kOnTimer));
  EXPECT_TRUE(f.timers.IsRunning(CBlinkLight::kPeriodTimer));
  f.light.OnTimer(CBlinkLight::kPeriodTimer);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kOnPicture);
  EXPECT_EQ(f.timers.running[CBlinkLight::kOnTimer], 200);
  EXPECT_EQ(f.repaints, before + 2);
  // A timer of someone else's changes nothing.
  f.light.OnTimer(7);
  EXPECT_EQ(f.repaints, before + 2);
}

TEST(BlinkLight, SteadyWhileBlinkingShowsTheSteadyPictureAtOnce) {
  LightFixture f;
  f.light.SetState(CBlinkLight::kBlinking);
  // Moves into the off phase first, so the repaint counted below comes from the state change
  // alone.
  f.light.OnTimer(CBlinkLight::kOnTimer);
  const int before = f.repaints;
  f.light.SetState(CBlinkLight::kSteady);
  EXPECT_EQ(f.repaints, before + 1);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kSteadyPicture);
  EXPECT_TRUE(f.timers.running.empty());
  f.light.SetState(CBlinkLight::kOff);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kOffPicture);
}

TEST(BlinkLight, NewTimesKeepTheLightBlinkingOnThem) {
  LightFixture f;
  f.light.SetState(CBlinkLight::kBlinking);
  f.light.OnTimer(CBlinkLight::kOnTimer);
  f.light.SetTimes(200, 200);
  EXPECT_EQ(f.light.GetState(), CBlinkLight::kBlinking);
  EXPECT_EQ(f.light.CurrentPicture(), CBlinkLight::kOnPicture);
  // The new times begin a fresh period from the off phase: on for 200 of 200 + 200 = 400.
  EXPECT_EQ(f.timers.running, (std::map<int, int>{{CBlinkLight::kOnTimer, 200}, {CBlinkLight::kPeriodTimer, 400}}));
  f.light.SetBlink(false);
  EXPECT_EQ(f.light.GetState(), CBlinkLight::kOff);
  EXPECT_TRUE(f.timers.running.empty());
}

TEST(BlinkLight, AnOnTimeOfZeroStartsNoOnTimer) {
  LightFixture f;
  f.light.SetTimes(0, 400);
  f.light.SetState(CBlinkLight::kBlinking);
  // Comparing the whole map also proves that no on timer was started; the period is 0 + 400.
  EXPECT_EQ(f.timers.running, (std::map<int, int>{{CBlinkLight::kPeriodTimer, 400}}));
}

}  // namespace
