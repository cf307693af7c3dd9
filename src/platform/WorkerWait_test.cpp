#include "platform/WorkerWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Stands for the interface thread: runs what is posted to it, in order, when told to.
class PostedCalls {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> call) {
      {
        std::lock_guard<std::mutex> lock(mu_);
        calls_.push_back(std::move(call));
      }
      cv_.notify_all();
    };
  }
  // Waits until something was posted (the worker is waiting for its answer then).
  void WaitForPost() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return !calls_.empty(); });
  }
  void RunAll() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(mu_);
      calls.swap(calls_);
    }
    for (auto& c : calls) c();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> calls_;
};

struct TraceRecorder {
  TraceRecorder() {
    SetWorkerWaitTrace([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mu);
      lines.push_back(text);
    });
  }
  ~TraceRecorder() { SetWorkerWaitTrace(nullptr); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mu);
    return lines;
  }
  std::mutex mu;
  std::vector<std::string> lines;
};

}  // namespace

TEST(WorkerWait, WithoutAWaitTheInterfaceThreadAnswers) {
  TraceRecorder trace;
  PostedCalls gui;
  int answer = 0;
  std::thread worker([&] { answer = AskInterfaceThread(gui.Poster(), [] { return 7; }, 6, "Save?"); });
  gui.WaitForPost();
  EXPECT_EQ(OpenWorkerQuestions(), 1);
  gui.RunAll();
  worker.join();
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(OpenWorkerQuestions(), 0);
  EXPECT_TRUE(trace.Lines().empty());
}

TEST(WorkerWait, AQuestionWaitingWhenTheInterfaceBeginsToWaitTakesItsDefault) {
  TraceRecorder trace;
  PostedCalls gui;
  std::atomic<int> shown{0};
  int answer = 0;
  std::thread worker([&] {
    answer = AskInterfaceThread(gui.Poster(), [&] { return ++shown, 7; }, 6, "message: Halvenworks | File is Full");
  });
  gui.WaitForPost();
  {
    // The interface thread now blocks on the worker, as a copy stop or shut-down does; the worker
    // must come back without the interface thread.
    ScopedWaitForWorker waiting;
    worker.join();
  }
  EXPECT_EQ(answer, 6);
  gui.RunAll();  // the call reaches the interface thread late: nothing is shown any more
  EXPECT_EQ(shown.load(), 0);
  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_NE(trace.Lines()[0].find("File is Full"), std::string::npos) << trace.Lines()[0];
  EXPECT_NE(trace.Lines()[0].find("default (6)"), std::string::npos) << trace.Lines()[0];
}

TEST(WorkerWait, AQuestionAskedDuringAWaitIsAnsweredAtOnce) {
  TraceRecorder trace;
  PostedCalls gui;
  std::vector<int> answers;
  {
    ScopedWaitForWorker waiting;
    std::thread worker([&] {
      for (int fallback : {1, 7}) answers.push_back(AskInterfaceThread(gui.Poster(), [] { return 2; }, fallback, "q"));
    });
    worker.join();
  }
  EXPECT_EQ(answers, (std::vector<int>{1, 7}));
  EXPECT_EQ(trace.Lines().size(), 2u);
  // The wait is over: questions reach the interface thread again.
  std::thread worker([&] { answers.push_back(AskInterfaceThread(gui.Poster(), [] { return 2; }, 1, "q")); });
  gui.WaitForPost();
  gui.RunAll();
  worker.join();
  EXPECT_EQ(answers.back(), 2);
}
