// The watchdog of the test mains, seen from outside: this program is started again for one test
// that hangs, under a watchdog of one second, and what the child leaves in its log is read.
#include <gtest/gtest.h>
#include <sys/resource.h>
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
// A test whose child (a death test's, started again for it alone) hangs under an address-space
// limit, as the bounded tests' children run. Only the child's watchdog is under test: this
// process waits for it longer.
TEST(Watchdog, DISABLED_HangsInABoundedChild) {
  // The child runs this body again up to the statement: only this process waits longer.
  if (GTEST_FLAG_GET(internal_run_death_test).empty()) ::alarm(100);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto hangHeldToFourGigabytes = [] {
    const rlimit space{rlim_t{4} << 30, rlim_t{4} << 30};
    ::setrlimit(RLIMIT_AS, &space);
    SleepUntilTheWatchdogEndsTheTest();
  };
  EXPECT_EXIT(hangHeldToFourGigabytes(), ::testing::ExitedWithCode(0), "");
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

struct WatchdogCase {
  const char* test;
  int status;
  bool hangs;
  const char* said;     // how the watchdog names the test
  bool debugger;        // whether gdb is to be started
};

TEST(Watchdog, AHangingTestEndsWithTheStacksOfItsThreadsAndAQuickOneIsLeftAlone) {
  const WatchdogCase cases[] = {
      {"DISABLED_Hangs", kHangExitStatus, true, "in Watchdog.DISABLED_Hangs: taken to hang", true},
      {"DISABLED_EndsAtOnce", 0, false, "", false},
      // The test fails (its child did not end with 0), the child having said which test it ran.
      {"DISABLED_HangsInABoundedChild", 1, true,
       "in Watchdog.DISABLED_HangsInABoundedChild, in the child process of a death test: taken to hang", false},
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
    EXPECT_NE(text.find(std::string("still running after 1 s, ") + c.said), std::string::npos) << text;
    if (!c.debugger) {
      EXPECT_NE(text.find("held to an address-space limit: no debugger is started under it"), std::string::npos)
          << text;
      EXPECT_EQ(text.find("thread apply"), std::string::npos) << text;
      EXPECT_EQ(text.find("gdb"), std::string::npos) << text;
      continue;
    }
    // The kernel's name for the program's main thread: its file name, cut to 15 characters.
    const std::string threadName = std::filesystem::path(self).filename().string().substr(0, 15);
    EXPECT_NE(text.find("[watchdog] threads:"), std::string::npos) << text;
    EXPECT_NE(text.find(" " + threadName + " "), std::string::npos) << text;
    if (text.find("ptrace: Operation not permitted") != std::string::npos)
      CORVANE_SKIP_UNLESS_CI("this machine does not let gdb attach to a process (ptrace): the stacks cannot be checked");
    // gdb's own account of where the main thread was.
    EXPECT_NE(text.find("SleepUntilTheWatchdogEndsTheTest"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace testenv
