#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace platform {
namespace {

struct Level {
  int level;
  int nice;
  int upTo;  // nice values up to this one map back to the level
};
constexpr Level kLevels[] = {
    {kThreadPriorityTimeCritical, -20, -15}, {kThreadPriorityHighest, -10, -8}, {kThreadPriorityAboveNormal, -5, -3},
    {kThreadPriorityNormal, 0, 2},           {kThreadPriorityBelowNormal, 5, 7}, {kThreadPriorityLowest, 10, 14},
    {kThreadPriorityIdle, 19, 19},
};

// On Linux the nice value of PRIO_PROCESS with a thread id belongs to that thread alone.
id_t ThisThread() { return static_cast<id_t>(::syscall(SYS_gettid)); }

bool GetNice(int& nice) {
  errno = 0;
  int n = ::getpriority(PRIO_PROCESS, ThisThread());
  if (n == -1 && errno != 0) return false;
  nice = n;
  return true;
}

bool SetNice(int nice) { return ::setpriority(PRIO_PROCESS, ThisThread(), nice) == 0; }

// Whether this thread may set its nice value back to `nice` after changing it: a privileged one
// always may, another one down to 20 - RLIMIT_NICE.
bool MayReturnTo(int nice) {
  if (::geteuid() == 0) return true;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NICE, &limit) != 0) return false;
  return limit.rlim_cur == RLIM_INFINITY || 20 - static_cast<long long>(limit.rlim_cur) <= nice;
}

}  // namespace

int NiceForThreadPriority(int level) {
  // Levels between the named ones take the nearest named one below them.
  for (const Level& l : kLevels)
    if (l.level <= level) return l.nice;
  return kLevels[std::size(kLevels) - 1].nice;
}

int ThreadPriorityForNice(int nice) {
  for (const Level& l : kLevels)
    if (nice <= l.upTo) return l.level;
  return kThreadPriorityIdle;
}

bool GetThreadPriority(int& level) {
  int nice = 0;
  if (!GetNice(nice)) return false;
  level = ThreadPriorityForNice(nice);
  return true;
}

bool SetThreadPriority(int level) { return SetNice(NiceForThreadPriority(level)); }

ScopedThreadPriority::ScopedThreadPriority(int level) {
  if (GetNice(oldNice_) && MayReturnTo(oldNice_)) changed_ = SetThreadPriority(level);
}

ScopedThreadPriority::~ScopedThreadPriority() {
  if (changed_) SetNice(oldNice_);
}

}  // namespace platform
