#pragma once
// The feedback and jump actions of a chosen answer, performed one at a time: timer 1 starts the
// next action that has not run yet (first feedback, second feedback, jump) once nothing runs
// anywhere in the program, timer 2 gives the running feedback its seconds. Every question
// window that answers with actions (multiple choice, fill in the blank, matching) drives its
// answer through one of these, with the window's timers and a performer that tests replace.
#include <cstdint>
#include <memory>

#include "storage/Action.h"

class CModelView;
class CPageObject;
class CQuestionAnswer;

// Performs actions and knows how many run anywhere in the program.
class CAnswerActionRunner {
 public:
  virtual ~CAnswerActionRunner() = default;
  virtual void Perform(CAction& action) { action.Execute(); }
  virtual void Tick(CAction& action) { action.OnTick(); }
  virtual int32_t ActiveCount() const { return CAction::GetActiveCount(); }
};

// The window's timers by fixed id; starting a running id replaces it.
class CQuestionTimers {
 public:
  virtual ~CQuestionTimers() = default;
  virtual void Start(int id, int periodMs) = 0;
  virtual void Kill(int id) = 0;
  virtual bool IsRunning(int id) const = 0;
};

class CAnswerActionSequence {
 public:
  static constexpr int kSequenceTimer = 1;
  static constexpr int kSequencePeriod = 333;
  static constexpr int kTickTimer = 2;
  static constexpr int kTickPeriod = 1000;

  // What a timer call did.
  enum class Step {
    Idle,      // nothing to do, or a nested call during an action
    Ticked,    // timer 2 ticked the running feedback
    Started,   // timer 1 started an action
    Ended,     // nothing was left to start: the timers stopped and the answer was let go
    Gone,      // the action replaced the page: this sequence and its owner no longer exist
  };

  CAnswerActionSequence();
  ~CAnswerActionSequence();
  CAnswerActionSequence(const CAnswerActionSequence&) = delete;
  CAnswerActionSequence& operator=(const CAnswerActionSequence&) = delete;

  void SetTimers(CQuestionTimers* timers) { m_pTimers = timers; }
  CQuestionTimers* GetTimers() const { return m_pTimers; }
  void SetActionRunner(CAnswerActionRunner* runner) { m_pRunner = runner ? runner : &m_defaultRunner; }
  CAnswerActionRunner& Runner() const { return *m_pRunner; }
  // The view and the parent page object each started action is given.
  void SetContext(CModelView* view, CPageObject* parent) {
    m_pView = view;
    m_pParent = parent;
  }

  // The answer whose actions the timers run (index -1 with null: none). A new choice while the
  // sequence runs replaces the old one; the timers keep running.
  void Select(int32_t index, CQuestionAnswer* answer);
  int32_t Selected() const { return m_nSelected; }
  CQuestionAnswer* SelectedAnswer() const { return m_pSelected; }
  // The selected answer's actions may run again; then none is selected.
  void ResetSelected();

  // Starts both timers unless the sequence timer already runs.
  void Start();
  void Stop();
  bool IsRunning() const { return m_pTimers && m_pTimers->IsRunning(kSequenceTimer); }

  // keepRunCounts: in a running test (not in review) the ended answer's actions stay spent.
  Step OnTimer(int id, bool keepRunCounts);
  // A media notification: the first running action of the selected answer checks whether its
  // clip has finished.
  void OnMediaNotify();

 private:
  CAnswerActionRunner m_defaultRunner;
  CAnswerActionRunner* m_pRunner = &m_defaultRunner;
  CQuestionTimers* m_pTimers = nullptr;
  CModelView* m_pView = nullptr;
  CPageObject* m_pParent = nullptr;
  CQuestionAnswer* m_pSelected = nullptr;
  int32_t m_nSelected = -1;
  int32_t m_nTimerDepth = 0;
  // Cleared when the sequence goes, so a timer call that outlived it (a jump that replaced the
  // page) returns without touching it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
