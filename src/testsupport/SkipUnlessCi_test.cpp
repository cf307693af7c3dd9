// A test that finds its screen, sound server or tool missing skips on a developer's machine and
// fails in CI: this program is started again for one such test under each value of CI, and
// GoogleTest's own verdict in the child's log is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace testenv {
namespace {

// Run only as the child of the test below (disabled tests run only when asked for).
TEST(SkipUnlessCi, DISABLED_ServerMissing) {
  const std::string why = "the server did not start";
  CORVANE_SKIP_UNLESS_CI("no server here: " << why);
  ADD_FAILURE() << "went on after the skip";
}

TEST(SkipUnlessCi, SkipsOnADevelopersMachineAndFailsInCi) {
  struct Case {
    const char* ci;  // nullptr: unset
    int status;
    const char* verdict;
  };
  const Case cases[] = {
      {nullptr, 0, "[  SKIPPED ] SkipUnlessCi.DISABLED_ServerMissing"},
      {"", 0, "[  SKIPPED ] SkipUnlessCi.DISABLED_ServerMissing"},
      {"false", 0, "[  SKIPPED ] SkipUnlessCi.DISABLED_ServerMissing"},
      {"true", 1, "[  FAILED  ] SkipUnlessCi.DISABLED_ServerMissing"},
      {"1", 1, "[  FAILED  ] SkipUnlessCi.DISABLED_ServerMissing"},
  };
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ci ? c.ci : "(unset)");
    const std::string log = MakeTempDir("skipci") + "/child.log";
    // env -u clears a CI of this run's own before the case's value is set.
    std::vector<std::string> args = {"-u", "CI"};
    if (c.ci) args.push_back(std::string("CI=") + c.ci);
    args.push_back(self);
    args.push_back("--gtest_filter=SkipUnlessCi.DISABLED_ServerMissing");
    args.push_back("--gtest_also_run_disabled_tests");
    const int status = RunProgram("/usr/bin/env", args, log, {});
    const std::string text = ReadFileBytes(log);
    EXPECT_EQ(status, c.status) << text;
    EXPECT_NE(text.find(c.verdict), std::string::npos) << text;
    EXPECT_NE(text.find("no server here: the server did not start"), std::string::npos) << text;
    EXPECT_EQ(text.find("went on after the skip"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace testenv
