#pragma once
// Lowers the calling thread's priority for the guard's lifetime (while books load) and restores it
// afterwards; where the restore would not be allowed it changes nothing (platform's rule).
#include "platform/ThreadPriority.h"

class CThreadPriorityGuard {
 public:
  CThreadPriorityGuard() : m_priority(platform::kThreadPriorityBelowNormal) {}
  bool Lowered() const { return m_priority.changed(); }

 private:
  platform::ScopedThreadPriority m_priority;
};
