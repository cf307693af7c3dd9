#pragma once
// Fakes for the question windows' tests: timers that only remember what runs, a performer that
// logs the label each action carries (its extra text) instead of performing it, and the labels.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "questions/AnswerActionSequence.h"
#include "questions/QuestionData.h"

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

// Answer i's actions carry the labels "FB1 of i", "FB2 of i" and "J1 of i".
inline void LabelAnswerActions(CQuestionAnswer& answer, size_t i) {
  const std::string n = std::to_string(i);
  answer.m_feedbackAction1.m_nActionId = kActionNextPage;
  answer.m_feedbackAction1.m_strExtra = "FB1 of " + n;
  answer.m_feedbackAction2.m_nActionId = kActionNextPage;
  answer.m_feedbackAction2.m_strExtra = "FB2 of " + n;
  answer.m_jumpAction.m_nActionId = kActionJump;
  answer.m_jumpAction.m_strExtra = "J1 of " + n;
}

// Stores the page's record, gives the page its fakes and its book, and loads it back.
template <class Page, class Window, class Book>
void LoadWithFakes(Page& page, Window& window, SequenceTimers& timers, LoggingRunner& runner, Book& book) {
  page.UpdateDataChunk(1);
  page.SetWindow(&window);
  page.SetTimers(&timers);
  page.SetActionRunner(&runner);
  page.SetBook(&book);
  page.UpdateDataChunk(0);
}

}  // namespace questiontest
