/*
 * Starts real child processes to check that arguments arrive untouched, that a failed start comes
 * back as an errno value, and that a detached start needs no wait from its caller. A recorder
 * program is started and the tests read back the arguments it received. The opener test changes
 * the process environment and puts it back at the end.
 */
#include "platform/Launch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "platform/testing/ArgRecorder.h"
#include "testsupport/TestEnv.h"

namespace {

// Reaps the child, which StartProgram leaves to its caller; a wait cut short by a signal is begun
// again.
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

TEST(StartProgram, PassesEveryArgumentVerbatimWithoutAShell) {
  std::string dir = testenv::MakeTempDir("launch");
  testing_support::ArgRecorder recorder(dir);
  // Comes into being if a shell acts on one of the touch or redirection words below.
  std::string marker = dir + "/injected";
  // Words a shell would act on: separators, substitutions, redirections, globs, quotes, option
  // look-alikes and an empty argument.
  std::vector<std::string> argv = {recorder.Program(),
                                   "two words",
                                   "; touch " + marker,
                                   "$(touch " + marker + ")",
                                   "`touch " + marker + "`",
                                   "> " + marker,
                                   "*",
                                   "\"quoted\" 'single'",
                                   "--help",
                                   "",
                                   "line\nbreak"};
  pid_t pid = -1;
  ASSERT_EQ(platform::StartProgram(argv, &pid), 0);
  int status = WaitFor(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  bool ok = false;
  std::vector<std::string> got = recorder.Arguments(0, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(got, std::vector<std::string>(argv.begin() + 1, argv.end()));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(StartProgram, ReportsWhyAProgramCouldNotStart) {
  std::string dir = testenv::MakeTempDir("nostart");
  std::string plain = dir + "/not-executable";
  // A file created this way has no execute permission, so it is found but refused: EACCES instead
  // of ENOENT.
  std::ofstream(plain) << "#!/bin/sh\n";
  struct Case {
    std::vector<std::string> argv;
    int err;
  } cases[] = {
      {{dir + "/missing"}, ENOENT},
      {{"corvane-no-such-program-on-path"}, ENOENT},
      {{plain}, EACCES},
      {{}, ENOENT},
      {{""}, ENOENT},
  };
  // The empty vector and the empty name are turned down before any spawn; the other cases get
  // their errno from posix_spawnp.
  for (const Case& c : cases) {
    pid_t pid = -1;
    EXPECT_EQ(platform::StartProgram(c.argv, &pid), c.err) << (c.argv.empty() ? "(none)" : c.argv[0]);
  }
}

TEST(StartDetached, StartsAndLeavesTheWaitingToItself) {
  std::string dir = testenv::MakeTempDir("detached");
  testing_support::ArgRecorder recorder(dir);
  ASSERT_EQ(platform::StartDetached({recorder.Program(), "a b"}), 0);
  bool ok = false;
  EXPECT_EQ(recorder.Arguments(0, &ok), std::vector<std::string>{"a b"});
  EXPECT_TRUE(ok);
  EXPECT_EQ(platform::StartDetached({dir + "/missing"}), ENOENT);
}

TEST(DesktopOpener, IsXdgOpenUnlessReplaced) {
  const char* old = std::getenv("CORVANE_OPENER");
  // Copied because the setenv and unsetenv calls below may invalidate the pointer; afterwards old
  // is tested for null but not read through.
  std::string saved = old ? old : "";
  ::unsetenv("CORVANE_OPENER");
  EXPECT_EQ(platform::DesktopOpener(), "xdg-open");
  ::setenv("CORVANE_OPENER", "", 1);
  EXPECT_EQ(platform::DesktopOpener(), "xdg-open");
  ::setenv("CORVANE_OPENER", "/opt/recorder", 1);
  EXPECT_EQ(platform::DesktopOpener(), "/opt/recorder");
  if (old)
    ::setenv("CORVANE_OPENER", saved.c_str(), 1);
  else
    ::unsetenv("CORVANE_OPENER");
}

}  // namespace
