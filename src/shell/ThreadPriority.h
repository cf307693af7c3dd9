#pragma once
// Lowers the calling thread's priority for the guard's lifetime (while books load) and restores it
// afterwards. On Linux an unprivileged thread can lower its priority but not raise it again, so
// the guard lowers it only when the restore will be allowed; otherwise it changes nothing.
class CThreadPriorityGuard {
 public:
  CThreadPriorityGuard();
  ~CThreadPriorityGuard();
  CThreadPriorityGuard(const CThreadPriorityGuard&) = delete;
  CThreadPriorityGuard& operator=(const CThreadPriorityGuard&) = delete;
  bool Lowered() const { return m_bSaved; }

 private:
  int m_nSaved = 0;
  bool m_bSaved = false;
};
