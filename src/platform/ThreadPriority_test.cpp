#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <thread>

using namespace platform;

TEST(ThreadPriority, LevelsAndNiceValues) {
  struct Case {
    int level, nice;
  };
  const Case cases[] = {
      {kThreadPriorityTimeCritical, -20}, {kThreadPriorityHighest, -10}, {kThreadPriorityAboveNormal, -5},
      {kThreadPriorityNormal, 0},         {kThreadPriorityBelowNormal, 5}, {kThreadPriorityLowest, 10},
      {kThreadPriorityIdle, 19},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NiceForThreadPriority(c.level), c.nice) << c.level;
    EXPECT_EQ(ThreadPriorityForNice(c.nice), c.level) << c.nice;
  }
  EXPECT_EQ(NiceForThreadPriority(7), -10);   // between Highest and TimeCritical
  EXPECT_EQ(NiceForThreadPriority(-9), 19);   // between Idle and Lowest
  EXPECT_EQ(NiceForThreadPriority(-30), 19);
  EXPECT_EQ(ThreadPriorityForNice(3), kThreadPriorityBelowNormal);
  EXPECT_EQ(ThreadPriorityForNice(-1), kThreadPriorityNormal);
}

// The thread's nice value as the kernel reports it.
static int KernelNiceOfThisThread() {
  errno = 0;
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

// Whether the kernel lets a thread of this process raise itself to nice -20 and come back: asked
// of the kernel itself, on a thread of its own.
static bool KernelLetsAThreadRaiseItself() {
  bool may = false;
  std::thread probe([&] {
    const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
    const int before = KernelNiceOfThisThread();
    may = ::setpriority(PRIO_PROCESS, self, -20) == 0 && ::setpriority(PRIO_PROCESS, self, before) == 0;
  });
  probe.join();
  return may;
}

TEST(ThreadPriority, ScopedChangeAffectsOnlyItsThreadAndIsUndone) {
  int mainBefore = 0;
  ASSERT_TRUE(GetThreadPriority(mainBefore));
  // Where the kernel permits the change, the scope must make it.
  const bool permitted = KernelLetsAThreadRaiseItself();
  std::printf("note: raising a thread's priority is %spermitted here\n", permitted ? "" : "not ");
  std::thread worker([&] {
    int before = 0, after = 0;
    ASSERT_TRUE(GetThreadPriority(before));
    const int niceBefore = KernelNiceOfThisThread();
    int niceDuring;
    bool changed;
    {
      // Lowering is always allowed; raising back needs privileges, so the scope raises first.
      ScopedThreadPriority raised(kThreadPriorityTimeCritical);
      changed = raised.changed();
      niceDuring = KernelNiceOfThisThread();
    }
    ASSERT_TRUE(GetThreadPriority(after));
    EXPECT_EQ(changed, permitted);
    EXPECT_EQ(niceDuring, permitted ? -20 : niceBefore);
    EXPECT_EQ(KernelNiceOfThisThread(), niceBefore);
    EXPECT_EQ(after, before);
  });
  worker.join();
  int mainAfter = 0;
  ASSERT_TRUE(GetThreadPriority(mainAfter));
  EXPECT_EQ(mainAfter, mainBefore);

  std::thread lowered([] {
    ASSERT_TRUE(SetThreadPriority(kThreadPriorityBelowNormal));
    int level = 0;
    ASSERT_TRUE(GetThreadPriority(level));
    EXPECT_EQ(level, kThreadPriorityBelowNormal);
  });
  lowered.join();
}

// In a child process without privileges, whose RLIMIT_NICE lets it return to nice values down to
// 20 - limit: a scope lowers the thread only where it can come back, and never strands it.
TEST(ThreadPriority, AScopeMovesAnUnprivilegedThreadOnlyWhereItMayComeBack) {
  struct Case {
    rlim_t niceLimit;
    int level;
    int expectedDuring;  // nice value inside the scope; 0 before and after
  };
  const Case cases[] = {
      {0, kThreadPriorityBelowNormal, 0},    // could not return to 0: left alone
      {0, kThreadPriorityTimeCritical, 0},   // raising needs the limit too
      {20, kThreadPriorityBelowNormal, 5},   // may return to 0: lowered and restored
      {20, kThreadPriorityIdle, 19},
  };
  // A limit above the hard one needs a privilege this machine may withhold even from root.
  constexpr int kNoSuchLimitHere = 5;
  int unrun = 0;
  for (const Case& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit codes: 0 as expected, 1-4 which step went wrong, 5 the limit cannot be had here.
      if (::setpriority(PRIO_PROCESS, 0, 0) != 0) ::_exit(1);
      const rlimit limit{c.niceLimit, c.niceLimit};
      if (::setrlimit(RLIMIT_NICE, &limit) != 0) ::_exit(kNoSuchLimitHere);
      if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) ::_exit(1);
      int during;
      {
        ScopedThreadPriority scope(c.level);
        during = KernelNiceOfThisThread();
        if (scope.changed() != (c.expectedDuring != 0)) ::_exit(2);
      }
      if (during != c.expectedDuring) ::_exit(3);
      if (KernelNiceOfThisThread() != 0) ::_exit(4);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoSuchLimitHere) {
      ++unrun;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "limit " << c.niceLimit << ", level " << c.level;
  }
  // The cases that could run still count; those that could not are said, not hidden.
  if (unrun) std::printf("note: %d cases need an RLIMIT_NICE this machine does not let a process raise\n", unrun);
  EXPECT_LT(unrun, static_cast<int>(std::size(cases)));
}
