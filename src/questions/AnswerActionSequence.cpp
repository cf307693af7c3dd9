/*
 * Plays the actions of one selected answer, at most one for each sequence timer call. The owner
 * selects an answer, calls Start and forwards its timer calls to OnTimer, which uses the run
 * counts to find what is still to be done. Once nothing is left, the timers stop and the selection
 * is cleared. The answer is held by plain pointer, so it must exist for as long as it is selected.
 */
#include "questions/AnswerActionSequence.h"

#include "questions/QuestionData.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"

namespace {

void ResetRunCounts(CQuestionAnswer& answer) {
  answer.m_feedbackAction1.SetRunCount(0);
  answer.m_feedbackAction2.SetRunCount(0);
  answer.m_jumpAction.SetRunCount(0);
}

}  // namespace

CAnswerActionSequence::CAnswerActionSequence() = default;

// The flag is cleared first for an OnTimer call that may still be on the stack with its own copy.
// Stop then uses the timers, so they have to outlive the sequence.
CAnswerActionSequence::~CAnswerActionSequence() {
  *m_alive = false;
  Stop();
}

void CAnswerActionSequence::Select(int32_t index, CQuestionAnswer* answer) {
  m_nSelected = answer ? index : -1;
  m_pSelected = answer;
}

void CAnswerActionSequence::ResetSelected() {
  if (m_pSelected) ResetRunCounts(*m_pSelected);
  Select(-1, nullptr);
}

void CAnswerActionSequence::Start() {
  if (!m_pTimers || m_pTimers->IsRunning(kSequenceTimer)) return;
  m_pTimers->Start(kSequenceTimer, kSequencePeriod);
  m_pTimers->Start(kTickTimer, kTickPeriod);
}

void CAnswerActionSequence::Stop() {
  if (!m_pTimers) return;
  m_pTimers->Kill(kSequenceTimer);
  m_pTimers->Kill(kTickTimer);
}

CAnswerActionSequence::Step CAnswerActionSequence::OnTimer(int id, bool keepRunCounts) {
  // Under a dialog that holds the page's timed actions the answer's actions wait with them.
  if (CActionHold::IsHeld()) return Step::Idle;
  // An action that runs a modal loop lets timer messages through; they must not start a second
  // action in the middle of the first.
  if (++m_nTimerDepth > 1) {
    // Every return that leaves the sequence alive must undo the increment, or all later calls
    // would count as nested and do nothing.
    --m_nTimerDepth;
    return Step::Idle;
  }
  Step step = Step::Idle;
  CQuestionAnswer* answer = m_pSelected;
  if (id == kTickTimer && answer) {
    if (m_pRunner->ActiveCount() > 0) {
      m_pRunner->Tick(answer->m_feedbackAction1);
      // The first tick may have ended the running action, so the count is asked again before the
      // second feedback is ticked.
      if (m_pRunner->ActiveCount() > 0) m_pRunner->Tick(answer->m_feedbackAction2);
      step = Step::Ticked;
    }
  } else if (id == kSequenceTimer && m_pRunner->ActiveCount() == 0) {
    CAction* next = nullptr;
    if (answer) {
      for (CAction* action : {&answer->m_feedbackAction1, &answer->m_feedbackAction2, &answer->m_jumpAction}) {
        // A negative id marks an absent action. With the first feedback at run count 1 and the
        // second absent, the jump is next. Performing must raise the count, or the same action
        // would be chosen again.
        if (action->GetRunCount() == 0 && action->m_nActionId >= 0) {
          next = action;
          break;
        }
      }
    }
    if (next) {
      CCorvaneDoc* document = m_pView ? m_pView->GetDocument() : nullptr;
      CPmtFile* course = document ? &document->GetCourseFile() : nullptr;
      next->m_pView = m_pView;
      next->m_pParentWnd = m_pParent;
      const bool jump = next == &answer->m_jumpAction;
      if (!jump) next->m_pCourseFile = course;
      // A local copy, because the member disappears with the sequence if Perform destroys it.
      const std::shared_ptr<bool> alive = m_alive;
      m_pRunner->Perform(*next);
      // A jump may replace the page, and this sequence with it.
      if (!*alive) return Step::Gone;
      if (jump) next->m_pCourseFile = course;
      step = Step::Started;
    } else {
      Stop();
      // Counts left above 0 make a later run of the same answer end at its first step.
      if (answer && !keepRunCounts) ResetRunCounts(*answer);
      Select(-1, nullptr);
      step = Step::Ended;
    }
  }
  --m_nTimerDepth;
  return step;
}

void CAnswerActionSequence::OnMediaNotify() {
  if (!m_pSelected) return;
  for (CAction* action : {&m_pSelected->m_feedbackAction1, &m_pSelected->m_feedbackAction2, &m_pSelected->m_jumpAction}) {
    if (action->IsRunning()) {
      action->CheckFinished();
      return;
    }
  }
}
