/*
 * Lets a worker put a question to the interface thread without both ending up waiting for each
 * other. A shared Question links the asking worker, the posted call and a ScopedWaitForWorker;
 * whichever of the last two answers first, under the one mutex of the shared State, decides the
 * result. One condition variable serves all questions, so each worker checks its own flag on
 * waking.
 */
#include "platform/WorkerWait.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct Question {
  int fallback = 0;
  std::string what;
  bool answered = false;
  int answer = 0;
};

struct State {
  std::mutex mu;
  std::condition_variable answered;
  // A count, not a flag, so overlapping waits end only with the last one.
  int waits = 0;
  std::vector<std::shared_ptr<Question>> open;  // handed to the interface thread, not answered yet
  WorkerWaitTrace trace;
};

State& TheState() {
  static State state;
  return state;
}

void Notice(const std::string& what, int fallback) {
  WorkerWaitTrace trace;
  {
    std::lock_guard<std::mutex> lock(TheState().mu);
    // Copied so that the trace runs without the lock; a trace that called back into this code
    // would deadlock otherwise.
    trace = TheState().trace;
  }
  if (trace)
    trace("worker question answered by default (" + std::to_string(fallback) +
          ") while the interface waits for a worker: " + what);
}

void Forget(State& s, const std::shared_ptr<Question>& q) {
  s.open.erase(std::remove(s.open.begin(), s.open.end(), q), s.open.end());
}

}  // namespace

ScopedWaitForWorker::ScopedWaitForWorker() {
  State& s = TheState();
  std::vector<std::shared_ptr<Question>> dropped;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    ++s.waits;
    for (const auto& q : s.open) {
      q->answered = true;
      q->answer = q->fallback;
      dropped.push_back(q);
    }
    s.open.clear();
  }
  s.answered.notify_all();
  // Notice takes the same mutex, which is not recursive, so it has to wait until the lock is gone.
  for (const auto& q : dropped) Notice(q->what, q->fallback);
}

ScopedWaitForWorker::~ScopedWaitForWorker() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mu);
  --s.waits;
}

int AskInterfaceThread(const std::function<void(std::function<void()>)>& post, std::function<int()> show,
                       int fallback, const std::string& what) {
  State& s = TheState();
  auto q = std::make_shared<Question>();
  q->fallback = fallback;
  q->what = what;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.waits > 0) q->answered = true;
    else s.open.push_back(q);
  }
  if (q->answered) {
    Notice(what, fallback);
    return fallback;
  }
  post([q, show = std::move(show)] {
    State& st = TheState();
    {
      std::lock_guard<std::mutex> lock(st.mu);
      if (q->answered) return;  // given up on while it waited for its turn
    }
    // show may take long, so it runs unlocked; a wait can begin meanwhile, which is why answered
    // is tested again before its answer counts.
    const int answer = show();
    {
      std::lock_guard<std::mutex> lock(st.mu);
      if (!q->answered) {
        q->answered = true;
        q->answer = answer;
        Forget(st, q);
      }
    }
    st.answered.notify_all();
  });
  std::unique_lock<std::mutex> lock(s.mu);
  s.answered.wait(lock, [&] { return q->answered; });
  return q->answer;
}

int OpenWorkerQuestions() {
  std::lock_guard<std::mutex> lock(TheState().mu);
  return static_cast<int>(TheState().open.size());
}

void SetWorkerWaitTrace(WorkerWaitTrace trace) {
  std::lock_guard<std::mutex> lock(TheState().mu);
  TheState().trace = std::move(trace);
}

}  // namespace platform
