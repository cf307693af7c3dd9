/*
 * Calls OnTimer by hand in place of real timers, so no test waits for time to pass. A fake timer
 * set records which ids run and with what period, and a fake runner logs the label of each action
 * performed or ticked. The tests then compare the log, the returned steps and the run counts.
 */
#include "questions/AnswerActionSequence.h"

#include <gtest/gtest.h>

#include <memory>

#include "questions/QuestionData.h"
#include "questions/testing/AnswerSequenceFakes.h"

namespace {

using Step = CAnswerActionSequence::Step;
using questiontest::Log;

// An answer whose actions carry the labels FB1, FB2 and J1; a label left empty is absent.
CQuestionAnswer LabelledAnswer(const char* fb1, const char* fb2, const char* jump) {
  CQuestionAnswer answer;
  // Presence rests on the id alone, which the sequence checks; the text only serves to recognize
  // the action in the log.
  auto label = [](CAction& action, const char* text, int32_t id) {
    action.m_nActionId = *text ? id : kActionNothing;
    action.m_strExtra = text;
  };
  label(answer.m_feedbackAction1, fb1, kActionNextPage);
  label(answer.m_feedbackAction2, fb2, kActionNextPage);
  label(answer.m_jumpAction, jump, kActionJump);
  return answer;
}

// A sequence wired to the fakes, with nothing selected and the timers stopped until a test calls
// Select and Start.
struct SequenceFixture {
  SequenceFixture() : runner(log) {
    sequence.SetTimers(&timers);
    sequence.SetActionRunner(&runner);
  }
  // Timer 1 until the sequence ends (at most n calls); the steps it took.
  std::vector<Step> Run(int n = 8) {
    std::vector<Step> steps;
    // The running check comes before each call, so the step that stops the timers is the last one
    // collected. The limit keeps a sequence that never ends from hanging the test.
    for (int i = 0; i < n && sequence.IsRunning(); ++i)
      steps.push_back(sequence.OnTimer(CAnswerActionSequence::kSequenceTimer, keepRunCounts));
    return steps;
  }
  // Order matters: the runner is constructed with the log, and the sequence, declared after the
  // timers, is destroyed before them because its destructor still stops them.
  Log log;
  questiontest::SequenceTimers timers;
  questiontest::LoggingRunner runner;
  CAnswerActionSequence sequence;
  bool keepRunCounts = false;
};

TEST(AnswerActionSequence, PerformsPresentActionsInOrderThenStops) {
  struct Case {
    const char* fb1;
    const char* fb2;
    const char* jump;
    Log expected;
  };
  // Each performed action takes one step and the end takes another: three actions need four calls,
  // well within the limit of eight, and an answer without actions ends on the first call.
  const Case cases[] = {
      {"FB1", "FB2", "J1", {"FB1", "FB2", "J1"}},
      {"", "FB2", "J1", {"FB2", "J1"}},
      {"FB1", "", "", {"FB1"}},
      {"", "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.size());
    SequenceFixture f;
    CQuestionAnswer answer = LabelledAnswer(c.fb1, c.fb2, c.jump);
    f.sequence.Select(4, &answer);
    f.sequence.Start();
    EXPECT_EQ(f.timers.running, (std::map<int, int>{{1, 333}, {2, 1000}}));
    const std::vector<Step> steps = f.Run();
    EXPECT_EQ(f.log, c.expected);
    // Guards the call to back(), which is undefined on an empty vector.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), Step::Ended);
    EXPECT_TRUE(f.timers.running.empty());
    EXPECT_EQ(f.sequence.Selected(), -1);
    // Outside a test the actions may run again on a later answer.
    EXPECT_EQ(answer.m_feedbackAction1.GetRunCount(), 0);
    EXPECT_EQ(answer.m_jumpAction.GetRunCount(), 0);
  }
}

// The first run performs FB1 and J1 and leaves their counts at 1. Selecting the same answer again
// then finds nothing to start, so the second run is a single Ended and the log does not grow.
TEST(AnswerActionSequence, InATestSpentActionsStaySpent) {
  SequenceFixture f;
  f.keepRunCounts = true;
  CQuestionAnswer answer = LabelledAnswer("FB1", "", "J1");
  f.sequence.Select(1, &answer);
  f.sequence.Start();
  f.Run();
  EXPECT_EQ(f.log, (Log{"FB1", "J1"}));
  EXPECT_EQ(answer.m_feedbackAction1.GetRunCount(), 1);
  f.sequence.Select(1, &answer);
  f.sequence.Start();
  EXPECT_EQ(f.Run(), (std::vector<Step>{Step::Ended}));
  EXPECT_EQ(f.log, (Log{"FB1", "J1"}));
}

TEST(AnswerActionSequence, WaitsWhileAnythingRunsAndTicksTheFeedback) {
  SequenceFixture f;
  CQuestionAnswer answer = LabelledAnswer("FB1", "FB2", "J1");
  f.sequence.Select(0, &answer);
  f.sequence.Start();
  // Pretends that one action runs somewhere in the program, though this sequence has started none.
  // The count stays at 1 after the first tick, which is why both feedbacks are ticked.
  f.runner.active = 1;
  EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kSequenceTimer, false), Step::Idle);
  EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kTickTimer, false), Step::Ticked);
  EXPECT_EQ(f.log, (Log{"tick FB1", "tick FB2"}));
  f.runner.active = 0;
  // With nothing active there is nothing to tick, and the next sequence timer call is free to
  // start FB1.
  EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kTickTimer, false), Step::Idle);
  EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kSequenceTimer, false), Step::Started);
  EXPECT_EQ(f.log, (Log{"tick FB1", "tick FB2", "FB1"}));
}

// A feedback that opens the table of contents (posted, so nothing runs) leaves the answer's jump
// waiting while the dialog holds the page: the sequence neither starts nor ticks anything until
// the dialog closes.
TEST(AnswerActionSequence, WaitsWhileADialogHoldsThePage) {
  SequenceFixture f;
  CQuestionAnswer answer = LabelledAnswer("FB1", "", "J1");
  f.sequence.Select(0, &answer);
  f.sequence.Start();
  EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kSequenceTimer, false), Step::Started);
  {
    // The hold lasts as long as this object, so the closing brace of the block plays the part of
    // the dialog being closed.
    CActionHold dialog;
    for (int id : {CAnswerActionSequence::kSequenceTimer, CAnswerActionSequence::kTickTimer})
      for (int i = 0; i < 5; ++i) EXPECT_EQ(f.sequence.OnTimer(id, false), Step::Idle) << id;
    // Even a running action gets no tick under the hold, because OnTimer asks about the hold
    // before it looks at the timer id.
    f.runner.active = 1;
    EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kTickTimer, false), Step::Idle);
    f.runner.active = 0;
  }
  EXPECT_EQ(f.log, (Log{"FB1"}));
  // The hold only makes the calls return early; it does not stop the timers, so the sequence goes
  // on by itself with J1.
  EXPECT_TRUE(f.sequence.IsRunning());
  EXPECT_EQ(f.Run(), (std::vector<Step>{Step::Started, Step::Ended}));
  EXPECT_EQ(f.log, (Log{"FB1", "J1"}));
}

TEST(AnswerActionSequence, NestedTimerDuringAnActionStartsNothing) {
  SequenceFixture f;
  CQuestionAnswer answer = LabelledAnswer("FB1", "FB2", "");
  // Starts with a value the nested call must not return, so Idle below also proves that the nested
  // call took place.
  Step nested = Step::Started;
  // Runs inside Perform, where the depth is already 1; the inner call raises it to 2, puts it back
  // to 1 and returns.
  f.runner.onPerform = [&](CAction&) {
    nested = f.sequence.OnTimer(CAnswerActionSequence::kSequenceTimer, false);
  };
  f.sequence.Select(0, &answer);
  f.sequence.Start();
  EXPECT_EQ(f.sequence.OnTimer(CAnswerActionSequence::kSequenceTimer, false), Step::Started);
  EXPECT_EQ(nested, Step::Idle);
  EXPECT_EQ(f.log, (Log{"FB1"}));
}

TEST(AnswerActionSequence, AJumpThatRemovesTheSequenceReportsGone) {
  Log log;
  questiontest::SequenceTimers timers;
  questiontest::LoggingRunner runner(log);
  // Held by pointer rather than through the fixture, so that the action can destroy the sequence
  // halfway through its own timer call.
  auto sequence = std::make_unique<CAnswerActionSequence>();
  sequence->SetTimers(&timers);
  sequence->SetActionRunner(&runner);
  CQuestionAnswer answer = LabelledAnswer("", "", "J1");
  // The destructor runs while OnTimer is still on the stack. It clears the shared flag, which
  // OnTimer reads through its local copy to report Gone.
  runner.onPerform = [&](CAction&) { sequence.reset(); };
  sequence->Select(0, &answer);
  sequence->Start();
  CAnswerActionSequence* raw = sequence.get();
  EXPECT_EQ(raw->OnTimer(CAnswerActionSequence::kSequenceTimer, false), Step::Gone);
  EXPECT_EQ(sequence, nullptr);
  // OnTimer returned without calling Stop; the destructor killed both timers.
  EXPECT_TRUE(timers.running.empty());
}

}  // namespace
