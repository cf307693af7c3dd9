#pragma once
// Fakes for the question windows' tests: timers that only remember what runs, and a performer
// that logs the label each action carries (its extra text) instead of performing it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "questions/AnswerActionSequence.h"

namespace questiontest {

using Log = std::vector<std::string>;

class SequenceTimers : public CQuestionTimers {
 public:
  void Start(int id, int periodMs) override { running[id] = periodMs; }
  void Kill(int id) override { running.erase(id); }
  bool IsRunning(int id) const override { return running.count(id) != 0; }
  std::map<int, int> running;
};

// Counts the run as performing does; `active` is what the program has running.
class LoggingRunner : public CAnswerActionRunner {
 public:
  explicit LoggingRunner(Log& log) : m_log(log) {}
  void Perform(CAction& action) override {
    m_log.push_back(action.m_strExtra);
    action.SetRunCount(action.GetRunCount() + 1);
    if (onPerform) onPerform(action);
  }
  void Tick(CAction& action) override { m_log.push_back("tick " + action.m_strExtra); }
  int32_t ActiveCount() const override { return active; }
  int32_t active = 0;
  // Runs after each performance (a jump that replaces the page, an action that runs on).
  std::function<void(CAction&)> onPerform;

 private:
  Log& m_log;
};

}  // namespace questiontest
