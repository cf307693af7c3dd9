#pragma once
// Pillow (the system's python3 with PIL) as a second writer of the pictures the tests read: it
// writes files the way Python programs and many tools do, with its own choices of background,
// transparent index, disposal and frame rectangles. None of the player's code takes part.
#include <unistd.h>

#include <string>

#include "testsupport/TestEnv.h"

namespace rastertest {

// The system's python3, by its full path: the one the package manager gave Pillow to.
inline const char* PillowPython() { return "/usr/bin/python3"; }
inline bool HavePillow() {
  if (::access(PillowPython(), X_OK) != 0) return false;
  const std::string dir = testenv::MakeTempDir("pillowcheck");
  return testenv::RunProgram(PillowPython(), {"-c", "import PIL.Image"}, dir + "/check.log") == 0;
}

// Runs the script (Python, `from PIL import Image, ImageDraw` already done, `out` the folder) in
// dir; the log (dir/pillow.log) names what went wrong.
inline bool RunPillow(const std::string& script, const std::string& dir) {
  const std::string program = "from PIL import Image, ImageDraw\nout = " + std::string("'") + dir + "'\n" + script;
  return testenv::RunProgram(PillowPython(), {"-c", program}, dir + "/pillow.log") == 0;
}

}  // namespace rastertest
