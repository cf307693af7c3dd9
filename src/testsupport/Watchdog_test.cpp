// The watchdog of the test mains, seen from outside: this program is started again for one test
// that hangs, under a watchdog of one second, and what the child leaves in its log is read.
#include <gtest/gtest.h>
#include <signal.h>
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

// The last words of the child below, as it writes them to its standard error.
constexpr char kChildsLastWords[] = "[bounded child] the last words before it hung\n";

// A test that hangs while its death test's child runs (every bounded child is one): then
// GoogleTest has descriptor 2 of this process pointed at a file of its own. The child, once it
// has written its last words, sets off this process's watchdog and waits for it to end.
TEST(Watchdog, DISABLED_HangsWhileItsChildRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto speakThenWake = [] {
    if (::write(2, kChildsLastWords, sizeof kChildsLastWords - 1) < 0) ::_exit(2);
    const pid_t parent = ::getppid();
    ::kill(parent, SIGALRM);
    while (::getppid() == parent) ::usleep(10000);
    ::_exit(0);
  };
  EXPECT_EXIT(speakThenWake(), ::testing::ExitedWithCode(0), "");
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

struct WatchdogCase {
  const char* test;
  int status;
  bool hangs;
  const char* said;     // how the watchdog names the test
  bool debugger;        // whether gdb is to be started
  unsigned seconds;     // the watchdog's time
  const char* captured; // what GoogleTest had captured when the watchdog went off
  const char* where;    // a function gdb finds on the main thread's stack
};

TEST(Watchdog, AHangingTestEndsWithTheStacksOfItsThreadsAndAQuickOneIsLeftAlone) {
  const WatchdogCase cases[] = {
      {"DISABLED_Hangs", kHangExitStatus, true, "in Watchdog.DISABLED_Hangs: taken to hang", true, 1, nullptr,
       "SleepUntilTheWatchdogEndsTheTest"},
      {"DISABLED_EndsAtOnce", 0, false, "", false, 1, nullptr, nullptr},
      // The test fails (its child did not end with 0), the child having said which test it ran.
      {"DISABLED_HangsInABoundedChild", 1, true,
       "in Watchdog.DISABLED_HangsInABoundedChild, in the child process of a death test: taken to hang", false, 1,
       nullptr, nullptr},
      // Set off by the child, long before its own time, while GoogleTest captures descriptor 2. The
      // main thread is in the death test's machinery: waiting for the child, or, on a busy core,
      // not yet back from starting it (ExecDeathTest::AssumeRole).
      {"DISABLED_HangsWhileItsChildRuns", kHangExitStatus, true,
       "in Watchdog.DISABLED_HangsWhileItsChildRuns: taken to hang", true, 100, kChildsLastWords,
       "DeathTest::"},
  };
  const std::string self = SelfPath();
  for (const WatchdogCase& c : cases) {
    SCOPED_TRACE(c.test);
    const std::string dir = MakeTempDir("watchdog");
    const std::string log = dir + "/child.log";
    // GoogleTest's captures go into the child's own temporary folder.
    const std::string temp = dir + "/tmp";
    std::filesystem::create_directory(temp);
    // Held to two minutes from outside, so a watchdog that never fires fails here instead of
    // hanging this test too.
    const int status = RunProgram("/usr/bin/timeout",
                                  {"-s", "KILL", "120", self, std::string("--gtest_filter=Watchdog.") + c.test,
                                   "--gtest_also_run_disabled_tests"},
                                  log, {"CORVANE_TEST_STACKS_AFTER=" + std::to_string(c.seconds), "TMPDIR=" + temp});
    const std::string text = ReadFileBytes(log);
    EXPECT_EQ(status, c.status) << text;
    if (!c.hangs) {
      EXPECT_EQ(text.find("[watchdog]"), std::string::npos) << text;
      continue;
    }
    const size_t said =
        text.find("still running after " + std::to_string(c.seconds) + " s, " + c.said);
    EXPECT_NE(said, std::string::npos) << text;
    if (c.captured) {
      // What the child wrote is in the log after the message, and GoogleTest's file is gone.
      EXPECT_NE(text.find(c.captured, said == std::string::npos ? 0 : said), std::string::npos) << text;
      for (const auto& left : std::filesystem::directory_iterator(temp))
        EXPECT_EQ(left.path().filename().string().rfind("gtest_captured_stream", 0), std::string::npos)
            << left.path();
    }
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
    EXPECT_NE(text.find(c.where), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace testenv
