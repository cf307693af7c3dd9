#pragma once
// Runs a piece of a test in a child process held to a little more address space than the test
// already uses and to a limit of processor time, so that a reader or display that would allocate
// gigabytes (or compute for minutes) fails the test at once instead of swapping. The limit counts
// the child's own processor time, so a busy machine that gives it little of that does not make it
// fail. Builds with AddressSanitizer reserve terabytes of address space and cannot run so; the
// caller skips them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace testenv {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressLimitImpossible = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressLimitImpossible = true;
#else
inline constexpr bool kAddressLimitImpossible = false;
#endif
#else
inline constexpr bool kAddressLimitImpossible = false;
#endif

// The address space the process maps now, in bytes.
inline uint64_t MappedBytes() {
  unsigned long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The child's exit status when it used up its processor time.
inline constexpr int kOutOfProcessorTime = 125;

inline void OnOutOfProcessorTime(int) {
  static const char said[] = "[bounded child] used up its processor time: taken to compute without end\n";
  if (::write(2, said, sizeof said - 1) < 0) {
  }
  ::_exit(kOutOfProcessorTime);
}

// In the child: holds it to headroom bytes more than it maps now and to seconds of processor
// time from now, runs body and ends with its result.
[[noreturn]] inline void RunBoundedBody(uint64_t headroom, unsigned seconds, const std::function<int()>& body) {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  const rlim_t cpu = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + seconds;
  const rlimit time{cpu, cpu + 5};
  struct sigaction action {};
  action.sa_handler = OnOutOfProcessorTime;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGXCPU, &action, nullptr) != 0 || ::setrlimit(RLIMIT_CPU, &time) != 0) std::_Exit(126);
  const uint64_t limit = MappedBytes() + headroom;
  const rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  if (::setrlimit(RLIMIT_AS, &r) != 0) std::_Exit(126);
  std::exit(body());
}

// Runs body in a fresh child (the test program started again for this test alone) that may map
// headroom bytes more than it started with and use seconds of processor time; body's result is
// the child's exit status, and the test expects 0 (kOutOfProcessorTime when the time ran out).
inline void ExpectWithinBounds(uint64_t headroom, unsigned seconds, const std::function<int()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunBoundedBody(headroom, seconds, body), ::testing::ExitedWithCode(0), "");
}

}  // namespace testenv
