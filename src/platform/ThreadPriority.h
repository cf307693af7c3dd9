#pragma once
// Thread priorities as the rest of the system names them, mapped onto the calling thread's nice
// value. Changes are best effort: raising a priority needs privileges on Linux, and so does
// raising it back after lowering it; callers carry on at whatever priority they got.
namespace platform {

enum : int {
  kThreadPriorityIdle = -15,
  kThreadPriorityLowest = -2,
  kThreadPriorityBelowNormal = -1,
  kThreadPriorityNormal = 0,
  kThreadPriorityAboveNormal = 1,
  kThreadPriorityHighest = 2,
  kThreadPriorityTimeCritical = 15,
};

int NiceForThreadPriority(int level);
int ThreadPriorityForNice(int nice);

// The calling thread's priority level; false when it cannot be read.
bool GetThreadPriority(int& level);
// False when the system refused the change.
bool SetThreadPriority(int level);

// Moves the calling thread to a level for the lifetime of the object and back to its exact
// former nice value afterwards. An unprivileged thread may lower its priority but not raise it
// past its RLIMIT_NICE again, so the move is made only where the way back is allowed: a thread
// never stays at a priority its owner did not ask for.
class ScopedThreadPriority {
 public:
  explicit ScopedThreadPriority(int level);
  ~ScopedThreadPriority();
  ScopedThreadPriority(const ScopedThreadPriority&) = delete;
  ScopedThreadPriority& operator=(const ScopedThreadPriority&) = delete;
  bool changed() const { return changed_; }

 private:
  int oldNice_ = 0;
  bool changed_ = false;
};

}  // namespace platform
