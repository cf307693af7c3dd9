#pragma once
// Questions from worker threads while the interface thread waits for a worker.
//
// A worker's message box is shown by the interface thread while the worker waits for the answer.
// When the interface thread is itself blocked waiting for a worker (stopping a copy, shutting
// down), that box could never be shown and neither thread would go on. So the interface thread
// marks such waits, and a worker's question asked during one, or still waiting for the
// interface thread when one begins, gets its default answer at once; the trace says so.
#include <functional>
#include <string>

namespace platform {

// Held by the interface thread for as long as it blocks waiting for a worker thread.
class ScopedWaitForWorker {
 public:
  ScopedWaitForWorker();
  ~ScopedWaitForWorker();
  ScopedWaitForWorker(const ScopedWaitForWorker&) = delete;
  ScopedWaitForWorker& operator=(const ScopedWaitForWorker&) = delete;
};

// Called on a worker thread: hands `show` to the interface thread through `post` and waits for
// its answer. Returns `fallback` instead, without waiting, when the interface thread waits for a
// worker now or begins to before `show` has answered; `show` then no longer runs (or its answer
// is dropped when it is already on screen). `what` names the question in the trace.
int AskInterfaceThread(const std::function<void(std::function<void()>)>& post, std::function<int()> show,
                       int fallback, const std::string& what);

// Questions handed to the interface thread and not answered yet (tests and diagnostics).
int OpenWorkerQuestions();

// Where the notices of questions answered by default go (the trace channel, once the window
// layer is set up); nowhere before.
using WorkerWaitTrace = std::function<void(const std::string&)>;
void SetWorkerWaitTrace(WorkerWaitTrace trace);

}  // namespace platform
