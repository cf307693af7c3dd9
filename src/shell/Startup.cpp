/*
 * Turns the start-up facts into decisions, a named file outranking appended ones; only
 * ReadShowToolTips touches the profile.
 */
#include "shell/Startup.h"

#include "platform/ProfileStore.h"

bool SplashWanted(const StartupFacts& facts) {
  return !facts.fileNamed && !facts.embedding && facts.splashSetting != 0 && facts.appendedFileCount == 0;
}

StartRoad ChooseStartRoad(const StartupFacts& facts) {
  if (facts.fileNamed) return StartRoad::CommandLineCourse;
  if (facts.appendedFileCount > 0) {
    return facts.firstAppendedName.empty() ? StartRoad::EmptySavedShow : StartRoad::PackagedCourse;
  }
  return StartRoad::EmptyFrame;
}

bool RoadRemovesMenu(StartRoad road) {
  return road == StartRoad::CommandLineCourse || road == StartRoad::PackagedCourse;
}

int ReadShowToolTips() {
  int value = platform::GetProfileInt("Settings", "ShowToolTips", 1);
  // An absent value reads as the default 1 too, so this stores it for the first time.
  if (value == 1) platform::WriteProfileInt("Settings", "ShowToolTips", 1);
  return value;
}
