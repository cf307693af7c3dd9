/*
 * Checks the start-up decisions with tables of cases: when the splash shows, which road is taken
 * and whether it drops the menu, and what reading the tooltip setting leaves in the profile. The
 * first two tests work on plain facts, while the last changes the shared profile store and so
 * resets its value before each case.
 */
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include "platform/ProfileStore.h"

namespace {

TEST(Startup, SplashOnlyWithoutFileWithSettingOnAndNoPackagedCourse) {
  // Each later row changes one fact of the first, which shows the splash; the 7 pins that a
  // setting other than 1 still counts as on.
  struct Case {
    bool fileNamed, embedding;
    int splash, appended;
    bool shown;
  } cases[] = {
      {false, false, 1, 0, true},  {true, false, 1, 0, false}, {false, true, 1, 0, false},
      {false, false, 0, 0, false}, {false, false, 1, 2, false}, {false, false, 7, 0, true},
  };
  for (const Case& c : cases) {
    StartupFacts f;
    f.fileNamed = c.fileNamed, f.embedding = c.embedding, f.splashSetting = c.splash;
    f.appendedFileCount = c.appended;
    EXPECT_EQ(SplashWanted(f), c.shown) << c.fileNamed << c.embedding << c.splash << c.appended;
  }
}

TEST(Startup, CourseFromCommandLineOrPackagedRunsWithoutMenu) {
  struct Case {
    bool fileNamed;
    int appended;
    const char* first;
    StartRoad road;
    bool noMenu;
  } cases[] = {
      {true, 0, "", StartRoad::CommandLineCourse, true},
      {true, 1, "course.vcc", StartRoad::CommandLineCourse, true},  // the command line wins
      {false, 1, "course.vcc", StartRoad::PackagedCourse, true},
      {false, 1, "", StartRoad::EmptySavedShow, false},
      {false, 0, "", StartRoad::EmptyFrame, false},
  };
  for (const Case& c : cases) {
    StartupFacts f;
    f.fileNamed = c.fileNamed, f.appendedFileCount = c.appended, f.firstAppendedName = c.first;
    EXPECT_EQ(ChooseStartRoad(f), c.road) << c.fileNamed << c.appended << c.first;
    // Fed with the road chosen from the same facts, so one appended file without a name must give
    // EmptySavedShow and keep the menu.
    EXPECT_EQ(RoadRemovesMenu(ChooseStartRoad(f)), c.noMenu);
  }
}

TEST(Startup, ShowToolTipsIsWrittenBackOnlyWhenItReadsOne) {
  struct Case {
    int stored;  // -1: absent
    int read;
    int after;  // -2: still absent
  } cases[] = {{-1, 1, 1}, {0, 0, 0}, {3, 3, 3}, {1, 1, 1}};
  for (const Case& c : cases) {
    auto& store = platform::ProfileStore::Instance();
    // Removed first so that no row sees what the one before it left, and so that the -1 row really
    // starts absent.
    store.DeleteValue(platform::AppProfileKey("Settings"), "ShowToolTips");
    if (c.stored >= 0) platform::WriteProfileInt("Settings", "ShowToolTips", c.stored);
    EXPECT_EQ(ReadShowToolTips(), c.read);
    // The default of -2 differs from the 1 used inside ReadShowToolTips, so a value that was only
    // defaulted there cannot pass for a stored one.
    EXPECT_EQ(platform::GetProfileInt("Settings", "ShowToolTips", -2), c.after);
  }
  // An absent value becomes present: without the write-back it would read as the default -2.
  platform::ProfileStore::Instance().DeleteValue(platform::AppProfileKey("Settings"), "ShowToolTips");
  ReadShowToolTips();
  EXPECT_EQ(platform::GetProfileInt("Settings", "ShowToolTips", -2), 1);
}

}  // namespace
