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
