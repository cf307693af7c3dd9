// The watchdog of the test mains, seen from outside: this program is started again for one test
// that hangs, under a watchdog of one second, and what the child leaves in its log is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport/TestEnv.h"

namespace testenv {
namespace {

[[gnu::noinline]] void SleepUntilTheWatchdogEndsTheTest() {
  for (;;) ::sleep(1);
}

// Run only as the child of the test below (disabled tests run only when asked for).
TEST(Watchdog, DISABLED_Hangs) { SleepUntilTheWatchdogEndsTheTest(); }
TEST(Watchdog, DISABLED_EndsAtOnce) { SUCCEED(); }

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

struct WatchdogCase {
  const char* test;
  int status;
  bool hangs;
};

TEST(Watchdog, AHangingTestEndsWithTheStacksOfItsThreadsAndAQuickOneIsLeftAlone) {
  const WatchdogCase cases[] = {
      {"DISABLED_Hangs", kHangExitStatus, true},
      {"DISABLED_EndsAtOnce", 0, false},
  };
  const std::string self = SelfPath();
  for (const WatchdogCase& c : cases) {
    SCOPED_TRACE(c.test);
    const std::string log = MakeTempDir("watchdog") + "/child.log";
    // Held to two minutes from outside, so a watchdog that never fires fails here instead of
    // hanging this test too.
    const int status = RunProgram("/usr/bin/timeout",
                                  {"-s", "KILL", "120", self, std::string("--gtest_filter=Watchdog.") + c.test,
                                   "--gtest_also_run_disabled_tests"},
                                  log, {"CORVANE_TEST_STACKS_AFTER=1"});
    const std::string text = ReadFileBytes(log);
    EXPECT_EQ(status, c.status) << text;
    if (!c.hangs) {
      EXPECT_EQ(text.find("[watchdog]"), std::string::npos) << text;
      continue;
    }
    EXPECT_NE(text.find("still running after 1 s, in Watchdog.DISABLED_Hangs: taken to hang"), std::string::npos)
        << text;
    // The kernel's name for the program's main thread: its file name, cut to 15 characters.
    const std::string threadName = std::filesystem::path(self).filename().string().substr(0, 15);
    EXPECT_NE(text.find("[watchdog] threads:"), std::string::npos) << text;
    EXPECT_NE(text.find(" " + threadName + " "), std::string::npos) << text;
    if (text.find("ptrace: Operation not permitted") != std::string::npos)
      GTEST_SKIP() << "this machine does not let gdb attach to a process (ptrace): the stacks cannot be checked";
    // gdb's own account of where the main thread was.
    EXPECT_NE(text.find("SleepUntilTheWatchdogEndsTheTest"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace testenv
