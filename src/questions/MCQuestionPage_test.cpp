/*
 * Runs the choice question's rules against fakes of its window, timers and action runner, and
 * checks the logged sequence, the book's score entry and the button state. A fixture builds one
 * question, labels its answers' actions and loads it. The test then presses buttons and fires the
 * timers by hand, so nothing depends on real time. Window and runner write into one shared log,
 * which lets boxes, locking and actions be compared as a single order of events. Separate tables
 * replay press lists, show an answered question again, and destroy the page while a box of the
 * answer handler is still up.
 */
#include "questions/MCQuestionPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/Random.h"
#include "questions/testing/AnswerSequenceFakes.h"
#include "storage/ActionTestSupport.h"
#include "storage/NavObj.h"

namespace {

using Log = std::vector<std::string>;

// Keeps what it is told in plain arrays for the tests to read, and logs just the events whose
// order matters: locking, boxes and beeps. Captions, greying and the chosen look leave no log
// entry, so an expected log need not list them.
class FakeChoiceWindow : public CChoiceWindow {
 public:
  // The enabled array has no initializer of its own, so its values would be indeterminate without
  // this fill; the buttons start out usable.
  explicit FakeChoiceWindow(Log& log) : m_log(log) { enabled.fill(true); }
  void SetCaption(int32_t position, const std::string& text) override {
    Touched();
    captions[position] = text;
  }
  void EnableButton(int32_t position, bool enable) override {
    Touched();
    enabled[position] = enable;
  }
  bool IsButtonEnabled(int32_t position) const override {
    Touched();
    return enabled[position];
  }
  // Clears the buttons as well as setting the flag, so that a later IsButtonEnabled agrees with
  // the lock. Each call is logged, so a question locked twice shows two entries, as one case of
  // the press table expects.
  void DisableAll() override {
    Touched();
    disabledAll = true;
    enabled.fill(false);
    m_log.push_back("disable window");
  }
  void ShowChosen(int32_t position, bool on) override {
    Touched();
    chosen[position] = on;
  }
  void Arrange(int32_t count, int32_t columns) override {
    arrangedCount = count;
    arrangedColumns = columns;
  }
  void ApplyFont(const CFontDescription* font, int32_t colour) override {
    customFont = font != nullptr;
    fontColour = colour;
  }
  void SetTransparent(int32_t, int32_t) override {}
  // The entry holds the text, the type as a decimal number and the key if there is one: "box
  // 'Please wait' 48" has no key, while the plain retry box ends in "key MCRetry".
  void ShowMessage(const std::string& text, uint32_t type, const std::string& key) override {
    Touched();
    m_log.push_back("box '" + text + "' " + std::to_string(type) + (key.empty() ? "" : " key " + key));
    // What runs while the box is up (its modal loop lets timers and posted commands through);
    // once, for the first box.
    if (whileBoxIsUp) {
      // The callable is moved to a local and the member cleared before it runs, so a second box
      // opened from inside it does not start it again. The explicit null is needed because a
      // moved-from std::function is left in an unspecified state.
      const std::function<void()> run = std::move(whileBoxIsUp);
      whileBoxIsUp = nullptr;
      run();
    }
  }
  void Beep() override {
    Touched();
    m_log.push_back("beep");
  }
  // A call from a page that no longer exists.
  void Touched() const {
    // Logs instead of asserting, because the call comes from deep inside the page's handler; the
    // test counts these entries afterwards. The fake window outlives the page in those tests, so a
    // late call still reaches a live object.
    if (pageGone) m_log.push_back("window used after its page went");
  }

  std::array<std::string, 24> captions;
  std::array<bool, 24> enabled;
  std::array<bool, 24> chosen{};
  bool disabledAll = false;
  // Stays -1 until Arrange is called, so that a count clamped to 0 can be told from no call at
  // all.
  int32_t arrangedCount = -1;
  int32_t arrangedColumns = -1;
  bool customFont = false;
  int32_t fontColour = -1;
  std::function<void()> whileBoxIsUp;
  bool pageGone = false;

 private:
  // Held by reference, so the log must be declared before the window and outlive it.
  Log& m_log;
};

using FakeTimers = questiontest::SequenceTimers;
using FakeRunner = questiontest::LoggingRunner;

// One answer of a table row: its type and the points it is worth. The text is not given here,
// since the fixture derives it from the index, as in "Answer 1".
struct AnswerSpec {
  int32_t type;
  int32_t points;
};

// One question window with fakes on every side; the question goes through its stored form.
struct ChoiceFixture {
  // retries counts the tries after the first one: 2 gives three tries in all, which the stored
  // result reports as m_nMaxTries 3. The host is built on the view and the page on the host, so
  // the members below must keep their order.
  ChoiceFixture(int32_t kind, const std::vector<AnswerSpec>& answers, int32_t retries, bool inTest,
                int32_t randomized = 0)
      : host(&view), window(log), runner(log), book(nullptr, 7), page(kind, &host) {
    view.testRunning = inTest ? 1 : 0;
    host.m_nBookId = 7;
    host.m_pageGuid = CGuid(1);
    CMCQuestionData& q = page.Question();
    q.m_guid = CGuid(1);
    q.m_nRetries = retries;
    q.m_nRandomized = randomized;
    q.m_nAnswerCount = static_cast<int32_t>(answers.size());
    q.m_nColumns = 2;
    // Stops at 24, the number of answers the question can hold, so a longer list cannot write past
    // the array.
    for (size_t i = 0; i < answers.size() && i < 24; ++i) {
      CQuestionAnswer& a = q.m_answers[i];
      a.m_nType = answers[i].type;
      a.m_nPoints = answers[i].points;
      a.SetText("Answer " + std::to_string(i));
      // Names the actions by answer index and not by button position, so the log reads "FB1 of 3"
      // for answer 3 wherever a shuffle has put its button.
      questiontest::LabelAnswerActions(a, i);
    }
    // Comes after the question is filled in, because loading passes it through its stored form; a
    // field changed later is not part of that form.
    questiontest::LoadWithFakes(page, window, timers, runner, book);
  }
  // Sequencing ticks until the timers stop (at most n).
  void RunTimers(int n = 12) {
    // Ends as soon as the sequence timer stops. The limit keeps a sequence that never stops from
    // hanging the test, for example while the runner still reports an active action.
    for (int i = 0; i < n && timers.IsRunning(CMCQuestionPage::kSequenceTimer); ++i)
      page.OnTimer(CMCQuestionPage::kSequenceTimer);
  }
  // The inverse of DisplayOrder, which maps a position to the answer shown there. With the order
  // 2, 0, 1 answer 0 is found at position 1. Tests think in answers while presses are made by
  // position, so each press goes through this. An answer that is not shown gives -1.
  int32_t PositionOf(int32_t answer) const {
    for (int32_t p = 0; p < 24; ++p)
      if (page.DisplayOrder()[p] == answer) return p;
    return -1;
  }
  // The book holds one question's result here, so its entry is the first. An entry must exist
  // before this is called.
  const CQuestionResult& Stored() { return book.GetScoreRecord().GetAt(0); }

  // Declared first because the window and the runner keep references to it, and members are
  // destroyed in reverse order.
  Log log;
  actiontest::RecordingView view;
  CQuestionBase host;
  FakeChoiceWindow window;
  FakeTimers timers;
  FakeRunner runner;
  CNavObjBase book;
  // Last: the page stores its result into the book and stops its timers when it goes.
  CMCQuestionPage page;
};

// The ordered member's box differs from the other one in type and has no key, so an expected log
// also proves which member's rule opened the box.
const std::string kRetryBox = "box 'Incorrect Answer, Try Again.' 0 key MCRetry";
const std::string kOrderedRetryBox = "box 'Incorrect Answer, Try Again.' 48";

// One question, the presses made on it and what must hold after the last of them. The log covers
// the whole run, so an action that runs too often or too early fails the case as surely as a
// missing one.
struct PressCase {
  const char* what;
  int32_t kind;
  std::vector<AnswerSpec> answers;
  int32_t retries;
  bool inTest;
  std::vector<int32_t> presses;  // answer indices, each followed by the timers' run
  Log expectedLog;
  int32_t expectedEarned;
  bool expectedDone;
  bool expectedDisabled;
};

class ChoicePressTable : public ::testing::TestWithParam<PressCase> {};

// Every press is followed by the timers' run, so no feedback is still waiting when the next press
// comes. The last two checks make sure that the sequence ended by itself and left neither timer
// going.
TEST_P(ChoicePressTable, PressesFollowTheMembersRule) {
  const PressCase& c = GetParam();
  ChoiceFixture f(c.kind, c.answers, c.retries, c.inTest);
  for (int32_t a : c.presses) {
    f.page.OnAnswer(f.PositionOf(a), 1);
    f.RunTimers();
  }
  EXPECT_EQ(f.log, c.expectedLog);
  EXPECT_EQ(f.Stored().m_nEarned, c.expectedEarned);
  EXPECT_EQ(f.Stored().m_nDone != 0, c.expectedDone);
  EXPECT_EQ(f.window.disabledAll, c.expectedDisabled);
  EXPECT_FALSE(f.timers.IsRunning(CMCQuestionPage::kSequenceTimer));
  EXPECT_FALSE(f.timers.IsRunning(CMCQuestionPage::kTickTimer));
}

// Answer 0 is right and worth 5 points; answers 1 and 2 are wrong and worth nothing.
const std::vector<AnswerSpec> kOneRight = {{kAnswerCorrect, 5}, {kAnswerIncorrect, 0}, {kAnswerIncorrect, 0}};

// With 2 retries the wrong presses 1, 2 and 1 use three tries: two open the box, the third locks
// the question and runs answer 1's actions. Three correct answers worth 1, 2 and 4 finish with 7
// points. With two correct answers and a single try, presses 0 and 1 finish with the 1 point of
// the first press, while 1 and then 0 earn nothing. In the last case answer 2 is pressed when
// answer 1 is due, so the 2 points of answer 0 are what remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoicePressTable,
    ::testing::Values(
        PressCase{"one try, wrong press: no box, finished, its actions run",
                  kQuestionMultipleChoice, kOneRight, 0, true, {1},
                  {"disable window", "FB1 of 1", "FB2 of 1", "J1 of 1"}, 0, true, true},
        PressCase{"tries left: the box each time and no action, the last try finishes silently",
                  kQuestionMultipleChoice, kOneRight, 2, true, {1, 2, 1},
                  {kRetryBox, kRetryBox, "disable window", "FB1 of 1", "FB2 of 1", "J1 of 1"}, 0, true, true},
        PressCase{"correct answer in a test scores and finishes",
                  kQuestionMultipleChoice, kOneRight, 2, true, {0},
                  {"disable window", "FB1 of 0", "FB2 of 0", "J1 of 0"}, 5, true, true},
        PressCase{"true/false correct outside a test: enabled, actions again, nothing more scored",
                  kQuestionTrueFalse, {{kAnswerCorrect, 3}, {kAnswerIncorrect, 0}}, 0, false, {0, 0},
                  {"FB1 of 0", "FB2 of 0", "J1 of 0", "FB1 of 0", "FB2 of 0", "J1 of 0"}, 3, true, false},
        PressCase{"survey choice uses a try and finishes",
                  kQuestionMultipleChoice, {{kAnswerSurvey, 2}, {kAnswerIncorrect, 0}}, 3, true, {0},
                  {"disable window", "FB1 of 0", "FB2 of 0", "J1 of 0"}, 0, false, true},
        PressCase{"type 3 uses a try, never finishes, runs its actions",
                  kQuestionMultipleChoice, {{3, 2}, {kAnswerCorrect, 1}}, 1, true, {0},
                  {"FB1 of 0", "FB2 of 0", "J1 of 0"}, 0, false, false},
        PressCase{"in a test actions that ran do not run again",
                  kQuestionMultipleChoice, {{3, 0}, {kAnswerCorrect, 4}}, 2, true, {1, 1},
                  {"disable window", "FB1 of 1", "FB2 of 1", "J1 of 1", "disable window"}, 4, true, true},
        PressCase{"multiple multiple: finished at the third correct answer",
                  kQuestionMultipleMultiple,
                  {{kAnswerCorrect, 1}, {kAnswerIncorrect, 0}, {kAnswerCorrect, 2}, {kAnswerCorrect, 4}}, 1, true,
                  {0, 2, 3},
                  {"FB1 of 0", "FB2 of 0", "J1 of 0", "FB1 of 2", "FB2 of 2", "J1 of 2", "disable window",
                   "FB1 of 3", "FB2 of 3", "J1 of 3"},
                  7, true, true},
        // The wrong press uses the only try; the point of the first press is still recorded.
        PressCase{"multiple multiple: the last try finishing the question keeps its points",
                  kQuestionMultipleMultiple, {{kAnswerCorrect, 1}, {kAnswerIncorrect, 0}, {kAnswerCorrect, 2}}, 0,
                  true, {0, 1},
                  {"FB1 of 0", "FB2 of 0", "J1 of 0", "disable window", "FB1 of 1", "FB2 of 1", "J1 of 1"}, 1,
                  true, true},
        // The wrong press uses the only try without finishing; the correct press that finishes
        // comes after the result was closed and scores nothing.
        PressCase{"multiple multiple: a finish after the last try was used earlier scores nothing",
                  kQuestionMultipleMultiple, {{kAnswerCorrect, 1}, {kAnswerIncorrect, 0}, {kAnswerCorrect, 2}}, 0,
                  true, {1, 0},
                  {"FB1 of 1", "FB2 of 1", "J1 of 1", "disable window", "FB1 of 0", "FB2 of 0", "J1 of 0"}, 0,
                  true, true},
        // Past the last try a wrong press still counts toward the finish, but its try was not
        // the last one.
        PressCase{"multiple multiple: a wrong press after the last try finishes unscored",
                  kQuestionMultipleMultiple,
                  {{kAnswerCorrect, 3}, {kAnswerIncorrect, 1}, {kAnswerIncorrect, 2}, {kAnswerCorrect, 4}}, 0, true,
                  {1, 2},
                  {"FB1 of 1", "FB2 of 1", "J1 of 1", "disable window", "FB1 of 2", "FB2 of 2", "J1 of 2"}, 0,
                  true, true},
        PressCase{"ordered: a wrong press on the last try scores what was gathered, no action",
                  kQuestionOrdered, {{kAnswerCorrect, 2}, {kAnswerCorrect, 3}, {kAnswerCorrect, 4}}, 0, true,
                  {0, 2}, {"disable window"}, 2, true, true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return "Case" + std::to_string(info.index); });

// The due answer follows the stored order 0, 1, 2, 3 and not the places on screen. The assertion
// on the first place matters: if the seed left answer 0 there, the test could pass without telling
// the two orders apart.
TEST(ChoiceQuestion, OrderedInStoredOrderWhileShownShuffled) {
  RandomGenerator().Seed(11);
  ChoiceFixture f(kQuestionOrdered,
                  {{kAnswerCorrect, 1}, {kAnswerCorrect, 2}, {kAnswerCorrect, 3}, {kAnswerCorrect, 4}}, 1, true, 1);
  ASSERT_NE(f.page.DisplayOrder()[0], 0) << "the seed should show the answers out of order";
  for (int32_t a = 0; a < 4; ++a) {
    const int32_t p = f.PositionOf(a);
    f.page.OnAnswer(p, 1);
    // Checked before the timers run, so it is the press itself that greys the button.
    EXPECT_FALSE(f.window.enabled[p]) << "answer " << a;
    f.RunTimers();
  }
  // The four answers give 1 + 2 + 3 + 4 = 10 points. The log shows that the first three right
  // presses run no actions and the one completing the order runs those of answer 3.
  EXPECT_EQ(f.Stored().m_nEarned, 10);
  EXPECT_EQ(f.log, (Log{"FB1 of 3", "FB2 of 3", "J1 of 3"}));
}

// Answer 2 is pressed while answer 0 is due. The actions that follow are those of answer 0, the
// due one, and not of the pressed one; all buttons stay greyed until they have run.
TEST(ChoiceQuestion, OrderedWrongFirstWaitsForTheDueFeedbackThenStartsOver) {
  ChoiceFixture f(kQuestionOrdered, {{kAnswerCorrect, 1}, {kAnswerCorrect, 1}, {kAnswerCorrect, 1}}, 2, true);
  // Full points on a later try, so the restarted sequence is seen to score.
  f.page.Result().SetRetryType(1);
  f.runner.active = 1;  // something else still plays
  f.page.OnAnswer(f.PositionOf(2), 1);
  EXPECT_EQ(f.log, (Log{kOrderedRetryBox}));
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(f.window.enabled[k]);
  // Five ticks with an action still active: the sequence must keep waiting without starting an
  // action, giving the buttons back or opening another box.
  for (int i = 0; i < 5; ++i) f.page.OnTimer(CMCQuestionPage::kSequenceTimer);
  EXPECT_EQ(f.log, (Log{kOrderedRetryBox})) << "nothing starts while an action runs, and no wait boxes";
  EXPECT_FALSE(f.window.enabled[0]);
  // Nothing plays any more, so the next ticks can perform the waiting actions and then reset the
  // sequence.
  f.runner.active = 0;
  f.RunTimers();
  EXPECT_EQ(f.log, (Log{kOrderedRetryBox, "FB1 of 0", "FB2 of 0", "J1 of 0"}));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(f.window.enabled[k]);
  EXPECT_EQ(f.page.SequencePosition(), 0);
  // The sequence runs from the start again.
  for (int32_t a = 0; a < 3; ++a) f.page.OnAnswer(f.PositionOf(a), 1);
  // Three answers of 1 point each, pressed in order on the second try. The wrong press before them
  // has added nothing and taken nothing away.
  EXPECT_EQ(f.Stored().m_nEarned, 3);
}

// One tick reaches both feedbacks of the selected answer. The sequence tick after it adds no
// entry, because the runner still reports an active action.
TEST(ChoiceQuestion, TickTimerCountsTheRunningFeedback) {
  ChoiceFixture f(kQuestionMultipleChoice, kOneRight, 0, false);
  f.page.OnAnswer(f.PositionOf(0), 1);
  f.runner.active = 1;
  f.page.OnTimer(CMCQuestionPage::kTickTimer);
  f.page.OnTimer(CMCQuestionPage::kSequenceTimer);
  EXPECT_EQ(f.log, (Log{"tick FB1 of 0", "tick FB2 of 0"}));
}

TEST(ChoiceQuestion, MediaNoticeEndsTheRunningFeedbackOfTheAnswer) {
  ChoiceFixture f(kQuestionMultipleChoice, kOneRight, 0, false);
  // The first feedback plays a clip that outlasts its performance; its player is gone, so the
  // notice finds it finished.
  f.runner.onPerform = [](CAction& action) { action.SetActive(1); };
  f.page.OnAnswer(f.PositionOf(0), 1);
  // The first tick performs the first feedback, and the hook marks it as still running.
  f.page.OnTimer(CMCQuestionPage::kSequenceTimer);
  CQuestionAnswer& answer = f.page.Question().m_answers[0];
  // Without this check the test would also pass if the feedback had never been marked as running,
  // and the notice would prove nothing.
  ASSERT_TRUE(answer.m_feedbackAction1.IsRunning());
  // The notice reaches the question as any child of a host gets it.
  CQuestionChild& child = f.page;
  child.OnMediaNotify();
  EXPECT_FALSE(answer.m_feedbackAction1.IsRunning());
  // With the first feedback ended, the sequence goes on to the second feedback and the jump. Each
  // is logged once, so the notice has not restarted anything.
  f.RunTimers();
  EXPECT_EQ(f.log, (Log{"FB1 of 0", "FB2 of 0", "J1 of 0"}));
}

// The first four places must hold the answers 0 to 3 in some order, which is why they are compared
// as a set; places 4 to 23 must still map to themselves. A shuffle over the whole grid would bring
// answers that are not in use onto shown buttons.
TEST(ChoiceQuestion, RandomizedCountOfFourPermutesOnlyTheShownPositions) {
  RandomGenerator().Seed(3);
  ChoiceFixture f(kQuestionMultipleChoice, {{1, 1}, {0, 0}, {0, 0}, {0, 0}}, 0, false, 1);
  const auto& order = f.page.DisplayOrder();
  EXPECT_EQ(std::set<int32_t>(order.begin(), order.begin() + 4), (std::set<int32_t>{0, 1, 2, 3}));
  for (int32_t k = 4; k < 24; ++k) EXPECT_EQ(order[k], k);
  EXPECT_EQ(f.window.arrangedCount, 4);
  // The caption must follow the display order: the first button carries the text of whichever
  // answer the shuffle put there.
  EXPECT_EQ(f.window.captions[0], "Answer " + std::to_string(order[0]));
}

TEST(ChoiceQuestion, AnswerCountsOutsideTheGridAreClamped) {
  struct Row {
    int32_t stored;
    int32_t expected;
  };
  // A stored count of 0 stays 0, -3 becomes 0 and 30 becomes 24, the size of the grid.
  for (const Row& r : {Row{0, 0}, Row{-3, 0}, Row{30, 24}}) {
    ChoiceFixture f(kQuestionMultipleChoice, kOneRight, 0, false);
    f.page.Question().m_nAnswerCount = r.stored;
    // Saving first fills the chunk, then the count is written straight into it. The load below
    // therefore meets the raw value, whatever the save would have done with it.
    f.page.UpdateDataChunk(1);
    f.page.GetDataChunk().SetInt(DC_DB_MC_ANSWERS, r.stored);
    f.page.UpdateDataChunk(0);
    EXPECT_EQ(f.page.GetAnswerCount(), r.expected) << r.stored;
    EXPECT_EQ(f.window.arrangedCount, r.expected) << r.stored;
    EXPECT_EQ(f.window.captions[0], "Answer 0") << "the first button keeps answer 0's text";
  }
}

// The pages are built without a host and nothing is loaded, so these values come from the
// constructor alone. The default texts count from 1, so the answer at index 3 reads "Ordered
// Answer #4".
TEST(ChoiceQuestion, MemberDefaultsWithoutStoredData) {
  CMCQuestionPage tf(kQuestionTrueFalse, nullptr);
  EXPECT_EQ(tf.GetAnswerCount(), 2);
  EXPECT_EQ(tf.Question().m_answers[1].GetText(), "False");
  CMCQuestionPage ordered(kQuestionOrdered, nullptr);
  EXPECT_EQ(ordered.Question().m_answers[3].GetText(), "Ordered Answer #4");
  EXPECT_EQ(ordered.Question().m_answers[3].m_nType, kAnswerCorrect);
  CMCQuestionPage mmc(kQuestionMultipleMultiple, nullptr);
  EXPECT_EQ(mmc.Question().m_nRetryType, 1);
  EXPECT_EQ(mmc.Question().m_nType, kChoiceMultiple);
}

// A link carries an answer's identity and not its place. The bare text is that identity alone; the
// full text puts the caption and a tab in front of it. An unknown identity opens an error box, a
// known one acts like a press of its button.
TEST(ChoiceQuestion, AnswerLinksNameAnswersByIdentity) {
  ChoiceFixture f(kQuestionMultipleChoice, kOneRight, 2, true);
  f.page.SelectAnswerById("no such answer");
  EXPECT_EQ(f.log, (Log{"box 'Can't find associated answer.' 16"}));
  f.log.clear();
  const std::string id = f.page.Question().m_answers[1].GetAnswerId();
  EXPECT_EQ(f.page.GetAnswerText(1, 1), id);
  EXPECT_EQ(f.page.GetAnswerText(1, 0), "Answer 1\t" + id);
  f.page.SelectAnswerById(id);
  EXPECT_EQ(f.log, (Log{kRetryBox}));
  // Greyed by hand to stand for an answer no longer open: a link to it must beep and not count as
  // another press, so no second retry box appears.
  f.window.enabled[f.PositionOf(1)] = false;
  f.page.SelectAnswerById(id);
  EXPECT_EQ(f.log, (Log{kRetryBox, "beep"}));
  EXPECT_EQ(f.page.IsAnswerEnabled(id), 0);
}

TEST(ChoiceQuestion, ResultSurvivesLeavingAndReenteringThePage) {
  ChoiceFixture f(kQuestionMultipleChoice, kOneRight, 2, true);
  f.page.OnAnswer(f.PositionOf(1), 1);
  // Stops the test here if the press stored nothing, since Stored() reads the first entry without
  // checking.
  ASSERT_EQ(f.book.GetScoreRecord().GetSize(), 1);
  EXPECT_EQ(f.Stored().m_nTriesUsed, 1);
  EXPECT_EQ(f.Stored().GetValue(), "Answer 1");
  // The page loads again: the stored entry is taken back, not appended twice.
  f.page.UpdateDataChunk(0);
  EXPECT_EQ(f.book.GetScoreRecord().GetSize(), 1);
  EXPECT_EQ(f.page.Result().m_nTriesUsed, 1);
  // Two retries and the first try make three; the one used before the reload is still counted.
  EXPECT_EQ(f.page.Result().m_nMaxTries, 3);
}

// In a test, a question answered and left shows again as it was answered: locked, the answers in
// the places they were answered in, the learner's own answers chosen and no other.
struct ComeBackCase {
  const char* what;
  int32_t kind;
  std::vector<AnswerSpec> answers;
  int32_t retries;
  std::vector<int32_t> presses;  // answer indices
  std::vector<int32_t> chosen;   // the answers shown chosen
};

class ChoiceComeBackTable : public ::testing::TestWithParam<ComeBackCase> {};

// The same expectations are checked twice: on the window that took the presses, and on a second
// window that only loads the stored result.
TEST_P(ChoiceComeBackTable, TheAnsweredQuestionShowsAgainAsItWasAnswered) {
  const ComeBackCase& c = GetParam();
  // Shuffled, so that the places must be kept for the question to look as it was answered.
  RandomGenerator().Seed(7);
  ChoiceFixture f(c.kind, c.answers, c.retries, true, 1);
  for (int32_t a : c.presses) {
    f.page.OnAnswer(f.PositionOf(a), 1);
    f.RunTimers();
  }
  // The question must be finished first, since the locked display checked below belongs to a
  // finished question.
  ASSERT_TRUE(f.Stored().IsDone());
  for (int32_t a = 0; a < static_cast<int32_t>(c.answers.size()); ++a) {
    const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), a) != c.chosen.end();
    EXPECT_EQ(f.window.chosen[f.PositionOf(a)], chosen) << "live, answer " << a;
  }
  // The page is left and shown again: a new window on the same question and book, shuffled anew.
  RandomGenerator().Seed(1234);
  // The second showing has fakes of its own, so what it displays cannot be left over from the
  // first window. It shares just the host and the book.
  Log log;
  FakeChoiceWindow window(log);
  FakeTimers timers;
  FakeRunner runner(log);
  CMCQuestionPage again(c.kind, &f.host);
  // The copy gives the second page the same GUID and answers, so it is the same question to the
  // book.
  again.Question() = f.page.Question();
  questiontest::LoadWithFakes(again, window, timers, runner, f.book);
  EXPECT_TRUE(window.disabledAll);
  // Comparing all captions proves that the answers are back in their old places, although the
  // generator was seeded differently before this load.
  EXPECT_EQ(window.captions, f.window.captions);
  for (int32_t a = 0; a < static_cast<int32_t>(c.answers.size()); ++a) {
    const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), a) != c.chosen.end();
    // The first page's positions are used on purpose: the chosen look must appear on the very
    // button that was pressed.
    EXPECT_EQ(window.chosen[f.PositionOf(a)], chosen) << "shown again, answer " << a;
    EXPECT_EQ(again.IsChosen(a), chosen) << "shown again, answer " << a;
  }
}

// In multiple choice a wrong try that was followed by another is not shown as chosen: presses 1
// and 0 leave just answer 0. In multiple multiple choice the wrong answer 3 stays among the
// learner's answers beside 0, 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceComeBackTable,
    ::testing::Values(
        ComeBackCase{"multiple choice, the wrong answer on the last try", kQuestionMultipleChoice,
                     {{kAnswerCorrect, 5}, {kAnswerIncorrect, 0}, {kAnswerIncorrect, 0}, {kAnswerIncorrect, 0}}, 0,
                     {2}, {2}},
        ComeBackCase{"multiple choice, a wrong try then the right answer", kQuestionMultipleChoice,
                     {{kAnswerCorrect, 5}, {kAnswerIncorrect, 0}, {kAnswerIncorrect, 0}}, 1, {1, 0}, {0}},
        ComeBackCase{"true/false", kQuestionTrueFalse, {{kAnswerCorrect, 3}, {kAnswerIncorrect, 0}}, 0, {1}, {1}},
        ComeBackCase{"ordered in order", kQuestionOrdered,
                     {{kAnswerCorrect, 1}, {kAnswerCorrect, 1}, {kAnswerCorrect, 1}, {kAnswerCorrect, 1}}, 0,
                     {0, 1, 2, 3}, {0, 1, 2, 3}},
        ComeBackCase{"ordered, out of order on the last try", kQuestionOrdered,
                     {{kAnswerCorrect, 1}, {kAnswerCorrect, 1}, {kAnswerCorrect, 1}, {kAnswerCorrect, 1}}, 0, {0, 2},
                     {0, 2}},
        ComeBackCase{"multiple multiple choice", kQuestionMultipleMultiple,
                     {{kAnswerCorrect, 1}, {kAnswerIncorrect, 0}, {kAnswerCorrect, 2}, {kAnswerIncorrect, 0},
                      {kAnswerCorrect, 4}},
                     2, {0, 3, 2, 4}, {0, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<ComeBackCase>& info) { return "Case" + std::to_string(info.index); });

// A view showing a test book's page that was taken from book 7.
class TestBookPageView : public actiontest::RecordingView {
 public:
  // Book 7 is the one the host names, so a page that looked its book up by the host's id would end
  // up with the source.
  CNavObjBase* FindBook(int32_t bookId) const override { return bookId == 7 ? source : nullptr; }
  CNavObjBase* GetCurrentPageBook() const override { return shown; }
  CNavObjBase* source = nullptr;
  CNavObjBase* shown = nullptr;
};

// The page gets no book through SetBook and must find it through the view. It has no window,
// timers or action runner either, so the press also shows that the scoring works without them.
TEST(ChoiceQuestionBook, TheResultGoesToTheBookOfThePageShownNotTheBookThePageCameFrom) {
  CNavObjBase source(nullptr, 7);
  CNavObjBase test(nullptr, 900);
  TestBookPageView view;
  view.source = &source;
  view.shown = &test;
  view.testRunning = 1;
  CQuestionBase host(&view);
  host.m_nBookId = 7;
  host.m_pageGuid = CGuid(1);
  CMCQuestionPage page(kChoiceSingle, &host);
  CMCQuestionData& q = page.Question();
  q.m_guid = CGuid(2);
  q.m_nRandomized = 0;
  q.m_nAnswerCount = 2;
  q.m_answers[0].m_nType = kAnswerCorrect;
  q.m_answers[0].m_nPoints = 10;
  q.m_answers[0].SetText("Paris");
  q.m_answers[1].SetText("Lyon");
  // Saving and loading again stands in for the fixture's load, so the answers come from their
  // stored form here too.
  page.UpdateDataChunk(1);
  page.UpdateDataChunk(0);
  // Nothing is shuffled, so position 0 shows answer 0, the right one worth 10 points.
  page.OnAnswer(0, 1);
  ASSERT_EQ(test.GetScoreRecord().GetSize(), 1);
  EXPECT_EQ(test.GetScoreRecord().GetAt(0).m_nEarned, 10);
  EXPECT_TRUE(test.GetScoreRecord().GetAt(0).IsDone());
  EXPECT_EQ(test.GetScoreRecord().GetAt(0).GetValue(), "Paris");
  EXPECT_EQ(source.GetScoreRecord().GetSize(), 0);
}

// While a box of the answer handler is up, its modal loop lets timers and posted commands run,
// and an action among them may leave the page: the next page (258), the course closed, the test
// ended. The question then no longer exists when the box returns, and the handler must not
// touch it, its window or its book again. The book keeps what the press recorded before the box.
enum class PageLeaves { kNextPage, kTestEnds, kCourseCloses };

// Decides what runs behind the box: either the page is destroyed at once, or the question's own
// sequence timer fires and the first action it performs destroys the page. In the second way the
// page goes while two of its own calls are on the stack.
enum class LeftBy {
  kOtherObject,  // a timed button of the page fires while the box is up
  kDueAnswer,    // the answer whose actions the sequence runs behind the box
};

// One press that opens a box, and how the page goes while the box is up. The last three fields are
// the expected first log entry and what the book must hold once the page is gone.
struct LeaveCase {
  const char* what;
  int32_t kind;
  std::vector<AnswerSpec> answers;
  int32_t retries;
  std::vector<int32_t> before;  // presses answered before, with the timers' run
  int32_t press;                // the press whose box is up when the page goes
  bool byLink;                  // pressed through an answer link, not the button
  bool feedbackRuns;            // a feedback still plays at the press
  LeftBy by;
  std::string box;
  int32_t storedTries;
  std::string storedValue;
};

const std::string kPleaseWait = "box 'Please wait' 48";

using LeaveParam = std::tuple<LeaveCase, PageLeaves>;

class ChoiceLeaveTable : public ::testing::TestWithParam<LeaveParam> {};

// Combine varies its last list fastest, so the index divided by 3 numbers the case: index 7 gives
// Case2TestEnds. The divisor must match the number of ways to leave, and the names must follow the
// order of the enum.
std::string LeaveCaseName(const ::testing::TestParamInfo<LeaveParam>& info) {
  static const char* const kLeaves[] = {"NextPage", "TestEnds", "CourseCloses"};
  return "Case" + std::to_string(info.index / 3) + kLeaves[static_cast<int>(std::get<1>(info.param))];
}

// Each case ends the page's life inside its own press. After the box returns, the log must show no
// further call to the window, and the values read from the book must be those recorded before the
// box.
TEST_P(ChoiceLeaveTable, TheHandlerLetsTheQuestionGoWhenTheBoxReturns) {
  const LeaveCase& c = std::get<0>(GetParam());
  const PageLeaves leaves = std::get<1>(GetParam());
  SCOPED_TRACE(c.what);
  Log log;
  actiontest::RecordingView view;
  view.testRunning = 1;
  CQuestionBase host(&view);
  host.m_nBookId = 7;
  host.m_pageGuid = CGuid(1);
  FakeChoiceWindow window(log);
  FakeTimers timers;
  FakeRunner runner(log);
  // Book and page are held by pointers because both may have to be destroyed in the middle of the
  // press; the fixture keeps its own for its whole life.
  auto book = std::make_unique<CNavObjBase>(nullptr, 7);
  auto page = std::make_unique<CMCQuestionPage>(c.kind, &host);
  CMCQuestionData& q = page->Question();
  q.m_guid = CGuid(1);
  q.m_nRetries = c.retries;
  q.m_nRandomized = 0;
  q.m_nAnswerCount = static_cast<int32_t>(c.answers.size());
  for (size_t i = 0; i < c.answers.size(); ++i) {
    q.m_answers[i].m_nType = c.answers[i].type;
    q.m_answers[i].m_nPoints = c.answers[i].points;
    q.m_answers[i].SetText("Answer " + std::to_string(i));
    questiontest::LabelAnswerActions(q.m_answers[i], i);
  }
  questiontest::LoadWithFakes(*page, window, timers, runner, *book);
  for (int32_t a : c.before) {
    // The answers are not shuffled here, so an answer's index is also its button position.
    page->OnAnswer(a, 1);
    // With a feedback still playing, the answer's actions wait for it.
    if (c.feedbackRuns) continue;
    for (int i = 0; i < 12 && timers.IsRunning(CMCQuestionPage::kSequenceTimer); ++i)
      page->OnTimer(CMCQuestionPage::kSequenceTimer);
  }
  // Set after the earlier presses, so that their actions are still waiting when the next press
  // comes; that press then meets the wait box.
  if (c.feedbackRuns) runner.active = 1;
  std::string storedValue;
  int32_t storedTries = -1;
  // The order matters. The test flag changes while the page still exists, then the page goes and
  // stores its result, then the book is read, and last the book itself may go.
  const auto leave = [&] {
    if (leaves == PageLeaves::kTestEnds) view.testRunning = 0;
    page.reset();
    // Set after the page is destroyed, so calls made by its destructor are not counted as late
    // ones.
    window.pageGone = true;
    // A failed assertion returns from this lambda alone. The stored values then keep their initial
    // -1 and empty text; no case expects -1 tries, so the checks at the end fail too.
    ASSERT_EQ(book->GetScoreRecord().GetSize(), 1);
    storedValue = book->GetScoreRecord().GetAt(0).GetValue();
    storedTries = book->GetScoreRecord().GetAt(0).m_nTriesUsed;
    if (leaves == PageLeaves::kCourseCloses) book.reset();
  };
  // The owning pointer becomes null during the press, so the call is made through a plain pointer
  // that is not used again afterwards.
  CMCQuestionPage* pressed = page.get();
  window.whileBoxIsUp = [&] {
    if (c.by == LeftBy::kOtherObject) {
      leave();
      return;
    }
    // The sequence timer fires behind the box; the action it starts leaves the page.
    runner.active = 0;
    // The first action performed destroys the page while the timer call that started it is still
    // running.
    runner.onPerform = [&](CAction&) { leave(); };
    // The page is tested on each round because the tick may have destroyed it; without that the
    // next call would go through a null pointer.
    for (int i = 0; i < 12 && page && timers.IsRunning(CMCQuestionPage::kSequenceTimer); ++i)
      page->OnTimer(CMCQuestionPage::kSequenceTimer);
  };
  // Drops what the earlier presses logged, so that the first entry is the box of the press under
  // test.
  log.clear();
  // The question is read for the last time here. The reference points into the page and is no
  // longer valid once the press returns.
  if (c.byLink)
    pressed->SelectAnswerById(q.m_answers[c.press].GetAnswerId());
  else
    pressed->OnAnswer(c.press, 1);
  // Also proves that a box came up at all, since nothing else in the press destroys the page.
  EXPECT_TRUE(page == nullptr) << "the page stayed";
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), c.box);
  EXPECT_EQ(std::count(log.begin(), log.end(), "window used after its page went"), 0) << ::testing::PrintToString(log);
  EXPECT_EQ(storedTries, c.storedTries);
  EXPECT_EQ(storedValue, c.storedValue);
}

// In both lists answer 0 is right, so it can serve as the earlier press that leaves actions
// waiting or moves the order on.
const std::vector<AnswerSpec> kThreeOrdered = {{kAnswerCorrect, 1}, {kAnswerCorrect, 1}, {kAnswerCorrect, 1}};
const std::vector<AnswerSpec> kMmc = {{kAnswerCorrect, 1}, {kAnswerIncorrect, 0}, {kAnswerCorrect, 2}};

// The eight cases run with each of the three ways to leave, 24 tests in all. A wrong
// multiple-choice or true/false press has stored its try and its answer's text before the box. An
// ordered one has stored the try but no text yet. A press that meets the wait box is turned away
// before it counts, so 0 tries are stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceLeaveTable,
    ::testing::Combine(
        ::testing::Values(
            LeaveCase{"multiple choice, the retry box", kQuestionMultipleChoice, kOneRight, 2, {}, 1, false, false,
                      LeftBy::kOtherObject, kRetryBox, 1, "Answer 1"},
            LeaveCase{"multiple choice, the retry box of an answer link", kQuestionMultipleChoice, kOneRight, 2, {}, 2,
                      true, false, LeftBy::kOtherObject, kRetryBox, 1, "Answer 2"},
            LeaveCase{"true/false, the retry box", kQuestionTrueFalse, {{kAnswerCorrect, 3}, {kAnswerIncorrect, 0}}, 1,
                      {}, 1, false, false, LeftBy::kOtherObject, kRetryBox, 1, "Answer 1"},
            LeaveCase{"ordered, the retry box, the due answer's action", kQuestionOrdered, kThreeOrdered, 2, {}, 1,
                      false, false, LeftBy::kDueAnswer, kOrderedRetryBox, 1, ""},
            LeaveCase{"ordered, the retry box after a right press", kQuestionOrdered, kThreeOrdered, 2, {0}, 2, false,
                      false, LeftBy::kOtherObject, kOrderedRetryBox, 1, ""},
            LeaveCase{"ordered, the retry box of an answer link", kQuestionOrdered, kThreeOrdered, 2, {}, 2, true,
                      false, LeftBy::kDueAnswer, kOrderedRetryBox, 1, ""},
            LeaveCase{"multiple multiple, Please wait, the waiting answer's action", kQuestionMultipleMultiple, kMmc,
                      2, {0}, 1, false, true, LeftBy::kDueAnswer, kPleaseWait, 0, ""},
            LeaveCase{"multiple multiple, Please wait, another object", kQuestionMultipleMultiple, kMmc, 2, {0}, 2,
                      false, true, LeftBy::kOtherObject, kPleaseWait, 0, ""}),
        ::testing::Values(PageLeaves::kNextPage, PageLeaves::kTestEnds, PageLeaves::kCourseCloses)),
    LeaveCaseName);

// A feedback action that opens a box or dialog of its own runs the same modal loop; what leaves
// the page meanwhile ends the sequence, and the question's timer handler returns untouched.
TEST(ChoiceQuestion, AFeedbackWhoseBoxOutlivesThePageEndsTheTimerCall) {
  Log log;
  actiontest::RecordingView view;
  view.testRunning = 1;
  CQuestionBase host(&view);
  FakeChoiceWindow window(log);
  FakeTimers timers;
  FakeRunner runner(log);
  CNavObjBase book(nullptr, 7);
  for (const int32_t kind : {kQuestionMultipleChoice, kQuestionTrueFalse, kQuestionOrdered, kQuestionMultipleMultiple}) {
    SCOPED_TRACE(kind);
    // The round before has set it; left on, it would mark the calls of a page that does exist.
    window.pageGone = false;
    auto page = std::make_unique<CMCQuestionPage>(kind, &host);
    CMCQuestionData& q = page->Question();
    q.m_nRandomized = 0;
    q.m_nAnswerCount = 2;
    for (size_t i = 0; i < 2; ++i) {
      q.m_answers[i].m_nType = kAnswerCorrect;
      questiontest::LabelAnswerActions(q.m_answers[i], i);
    }
    questiontest::LoadWithFakes(*page, window, timers, runner, book);
    page->OnAnswer(0, 1);
    // An ordered question starts its actions when the order is complete, so both answers are
    // pressed; the other kinds start them on the first press.
    if (kind == kQuestionOrdered) page->OnAnswer(1, 1);
    runner.onPerform = [&](CAction&) {
      page.reset();
      window.pageGone = true;
    };
    // The presses may have logged the lock of a finished question, and that must not count below.
    log.clear();
    CMCQuestionPage* running = page.get();
    running->OnTimer(CMCQuestionPage::kSequenceTimer);
    EXPECT_TRUE(page == nullptr);
    // The single entry is the action that destroyed the page: the sequence performed nothing after
    // it and the window was not called.
    EXPECT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    // The hook refers to this round's page variable, which goes out of scope here, so it must not
    // stay set for the next kind.
    runner.onPerform = nullptr;
    // The timers are shared by the rounds, so none may still count as running when the next page
    // is loaded.
    timers.running.clear();
  }
}

}  // namespace
