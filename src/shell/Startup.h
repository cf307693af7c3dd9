#pragma once
// The decisions of start-up that need no window: whether the splash shows and which course, if
// any, the program opens.
#include <string>

struct StartupFacts {
  bool fileNamed = false;       // the command line names a course
  bool embedding = false;       // the command line asks for embedding or automation
  int splashSetting = 1;        // View\SplashScreen
  int appendedFileCount = 0;    // files carried behind the program's own image
  std::string firstAppendedName;
};

enum class StartRoad {
  CommandLineCourse,  // open the named course, then remove the menu
  PackagedCourse,     // remove the menu and open the course behind the program's image
  EmptySavedShow,     // appended files without a name: the empty frame with the saved show state
  EmptyFrame          // the empty frame, shown normally, with its menu
};

bool SplashWanted(const StartupFacts& facts);
StartRoad ChooseStartRoad(const StartupFacts& facts);
// A course from the command line or behind the image runs without any menu.
bool RoadRemovesMenu(StartRoad road);

// Settings\ShowToolTips: 1 is written back so that it is present in the profile; any other value
// is left as it is. Returns the value read.
int ReadShowToolTips();
