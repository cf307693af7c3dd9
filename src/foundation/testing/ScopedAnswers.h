#pragma once
// Test helper: answers the message boxes of one scope from a list ("no,yes", ...) and restores
// the default answering afterwards.
#include <cstdlib>
#include <string>

#include "platform/MessageBox.h"

namespace testing_support {

class ScopedAnswers {
 public:
  explicit ScopedAnswers(const std::string& answers) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) old_ = old;
    ::setenv("CORVANE_AUTO_ANSWER", answers.c_str(), 1);
    platform::autoanswer::Reset();
  }
  ~ScopedAnswers() {
    ::setenv("CORVANE_AUTO_ANSWER", old_.c_str(), 1);
    platform::autoanswer::Reset();
  }
  ScopedAnswers(const ScopedAnswers&) = delete;
  ScopedAnswers& operator=(const ScopedAnswers&) = delete;

 private:
  std::string old_ = "default";
};

}  // namespace testing_support

#include <vector>

namespace testing_support {

// Shows the message boxes of one scope to a recorder instead of answering them headless; each
// is answered with `answer`.
class CapturedMessages {
 public:
  explicit CapturedMessages(int answer = platform::kIdOk) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) old_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::SetMessageBoxPresenter([this, answer](const platform::MessageBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  ~CapturedMessages() {
    platform::SetMessageBoxPresenter(nullptr);
    ::setenv("CORVANE_AUTO_ANSWER", old_.c_str(), 1);
    platform::autoanswer::Reset();
  }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  std::vector<platform::MessageBoxRequest> boxes;

 private:
  std::string old_ = "default";
};

}  // namespace testing_support
