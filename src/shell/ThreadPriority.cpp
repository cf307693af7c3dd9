#include "shell/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr int kBelowNormal = 5;  // nice steps below the saved priority
}

CThreadPriorityGuard::CThreadPriorityGuard() {
  const id_t thread = static_cast<id_t>(gettid());
  errno = 0;
  const int saved = getpriority(PRIO_PROCESS, thread);
  if (saved == -1 && errno != 0) return;
  // The lowest nice value this thread may return to: 20 - RLIMIT_NICE, unless privileged.
  rlimit limit{};
  bool mayRestore = geteuid() == 0;
  if (!mayRestore && getrlimit(RLIMIT_NICE, &limit) == 0)
    mayRestore = limit.rlim_cur == RLIM_INFINITY || 20 - static_cast<int>(limit.rlim_cur) <= saved;
  if (!mayRestore) return;
  if (setpriority(PRIO_PROCESS, thread, saved + kBelowNormal) == 0) {
    m_nSaved = saved;
    m_bSaved = true;
  }
}

CThreadPriorityGuard::~CThreadPriorityGuard() {
  if (m_bSaved) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), m_nSaved);
}
