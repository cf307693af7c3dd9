#include "questions/FibQuestionPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Codepage.h"
#include "questions/RegexMatcher.h"
#include "questions/testing/AnswerSequenceFakes.h"
#include "storage/ActionTestSupport.h"
#include "storage/NavObj.h"

namespace {

using questiontest::Log;

class FakeFibWindow : public CFibWindow {
 public:
  explicit FakeFibWindow(Log& log) : m_log(log) {}
  // The entry holds Windows-1252 text, as the real one shows it; typed, it reads as UTF-8.
  std::string GetTypedText() const override { return platform::Cp1252ToUtf8(entry); }
  void SetEntryText(const std::string& text) override { entry = text; }
  void SetMasked(bool on) override { masked = on; }
  void ApplyFont(const CFontDescription* font, int32_t colour) override {
    customFont = font != nullptr;
    fontColour = colour;
  }
  void DisableAll() override { m_log.push_back("disable window"); }
  void ShowMessage(const std::string& text, uint32_t, const std::string& key) override {
    m_log.push_back("box '" + text + "' key " + key);
    // What runs while the box is up (its modal loop lets timers and posted commands through);
    // once, for the first box.
    if (whileBoxIsUp) {
      const std::function<void()> run = std::move(whileBoxIsUp);
      whileBoxIsUp = nullptr;
      run();
    }
  }
  std::function<void()> whileBoxIsUp;
  std::string entry;
  bool masked = false;
  bool customFont = false;
  int32_t fontColour = -1;

 private:
  Log& m_log;
};

struct FibAnswerSpec {
  const char* text;
  int32_t type;
  int32_t points;
};

// One fill-in-the-blank question with fakes on every side; the record goes through its stored
// form. Answer i's actions carry the labels "FB1 of i", "FB2 of i" and "J1 of i".
struct FibFixture {
  FibFixture(int32_t mode, const std::vector<FibAnswerSpec>& answers, int32_t retries, bool inTest,
             int32_t masked = 0)
      : host(&view), window(log), runner(log), book(nullptr, 7), page(&host) {
    view.testRunning = inTest ? 1 : 0;
    host.m_nBookId = 7;
    host.m_pageGuid = CGuid(1);
    CFibQuestionData& q = page.Question();
    q.m_guid = CGuid(2);
    q.m_nRetries = retries;
    q.m_nMatchMode = mode;
    q.m_nMasked = masked;
    for (size_t i = 0; i < answers.size() && i < 32; ++i) {
      CQuestionAnswer& a = q.m_answers[i];
      a.SetText(answers[i].text);
      a.m_nType = answers[i].type;
      a.m_nPoints = answers[i].points;
      questiontest::LabelAnswerActions(a, i);
    }
    questiontest::LoadWithFakes(page, window, timers, runner, book);
  }
  void Enter(const std::string& text) {
    window.entry = text;
    page.OnOK();
    for (int i = 0; i < 12 && timers.IsRunning(CAnswerActionSequence::kSequenceTimer); ++i)
      page.OnTimer(CAnswerActionSequence::kSequenceTimer);
  }
  const CQuestionResult& Stored() { return book.GetScoreRecord().GetAt(0); }

  Log log;
  actiontest::RecordingView view;
  CQuestionBase host;
  FakeFibWindow window;
  questiontest::SequenceTimers timers;
  questiontest::LoggingRunner runner;
  CNavObjBase book;
  CFibQuestionPage page;
};

const std::string kFibRetryBox = "box 'Incorrect Answer, Try Again.' key FIBRetry";
const Log kActionsOf0 = {"FB1 of 0", "FB2 of 0", "J1 of 0"};
const Log kActionsOf1 = {"FB1 of 1", "FB2 of 1", "J1 of 1"};

// In a test, an answered question left and shown again is locked and shows the text the learner
// typed, as typed (not the upper-cased value stored): right, wrong on the last try, masked, with
// a letter beyond ASCII.
TEST(FibQuestion, TheAnsweredQuestionShowsAgainWithTheTextTyped) {
  const struct {
    const char* what;
    int32_t retries;
    int32_t masked;
    std::vector<std::string> typed;
  } cases[] = {
      {"right", 0, 0, {"sword fish"}},
      {"wrong on the last try", 1, 0, {"Tuna", "Salm\xF3n"}},
      {"masked", 0, 1, {"Swordfish"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FibFixture f(kFibMatchWildcard, {{"", 0, 0}, {"SWORD*", kAnswerCorrect, 5}}, c.retries, true, c.masked);
    for (const std::string& text : c.typed) f.Enter(text);
    ASSERT_TRUE(f.Stored().IsDone() || f.page.Result().GetTriesLeft() == 0);
    Log log;
    FakeFibWindow window(log);
    questiontest::SequenceTimers timers;
    questiontest::LoggingRunner runner(log);
    CFibQuestionPage again(&f.host);
    again.Question() = f.page.Question();
    questiontest::LoadWithFakes(again, window, timers, runner, f.book);
    EXPECT_EQ(log, (Log{"disable window"}));
    EXPECT_EQ(window.entry, c.typed.back());
    EXPECT_EQ(window.masked, c.masked == 1);
  }
}

// Outside a test, or with the question still open, the entry comes back empty.
TEST(FibQuestion, AnOpenQuestionShowsAgainEmpty) {
  for (const bool inTest : {true, false}) {
    FibFixture f(kFibMatchExact, {{"", 0, 0}, {"PIKE", kAnswerCorrect, 5}}, inTest ? 2 : 0, inTest);
    f.Enter(inTest ? "Carp" : "Pike");
    Log log;
    FakeFibWindow window(log);
    questiontest::SequenceTimers timers;
    questiontest::LoggingRunner runner(log);
    CFibQuestionPage again(&f.host);
    again.Question() = f.page.Question();
    questiontest::LoadWithFakes(again, window, timers, runner, f.book);
    EXPECT_EQ(window.entry, "") << inTest;
    EXPECT_TRUE(log.empty()) << inTest;
  }
}

TEST(FibQuestion, AnswerCheckTable) {
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<FibAnswerSpec> answers;  // answer 0 first: the default incorrect answer, never compared
    int32_t retries;
    std::vector<std::string> entries;
    Log expectedLog;
    int32_t expectedTriesUsed;
    int32_t expectedEarned;
    std::string expectedValue;
    bool expectedDone;
  };
  const std::vector<FibAnswerSpec> kParis = {{"*", 0, 0}, {"Paris", kAnswerCorrect, 5}};
  const Case cases[] = {
      {"other letter case matches exactly; the value is the upper-cased text", kFibMatchExact, kParis, 2,
       {"pArIs"}, kActionsOf1, 1, 5, "PARIS", true},
      {"a trailing blank does not match", kFibMatchExact, kParis, 2,
       {"Paris "}, {kFibRetryBox}, 1, 0, "PARIS ", false},
      {"an empty third answer ends the search: the fourth is never tried", kFibMatchExact,
       {{"*", 0, 0}, {"ONE", kAnswerCorrect, 1}, {"TWO", kAnswerCorrect, 2}, {"", kAnswerCorrect, 0},
        {"FOUR", kAnswerCorrect, 4}},
       2, {"four"}, {kFibRetryBox}, 1, 0, "FOUR", false},
      {"the second answer matches behind the first", kFibMatchExact,
       {{"*", 0, 0}, {"ONE", kAnswerCorrect, 1}, {"TWO", kAnswerCorrect, 2}}, 2,
       {"two"}, {"FB1 of 2", "FB2 of 2", "J1 of 2"}, 1, 2, "TWO", true},
      {"an empty entry costs a try and shows the box while tries are left", kFibMatchExact, kParis, 1,
       {""}, {kFibRetryBox}, 1, 0, "", false},
      {"one try only: the first wrong entry finishes silently and runs answer 0's actions",
       kFibMatchExact, kParis, 0, {"London"}, kActionsOf0, 1, 0, "LONDON", true},
      {"the box each time, then the last try finishes", kFibMatchExact, kParis, 2,
       {"a", "b", "c"}, {kFibRetryBox, kFibRetryBox, "FB1 of 0", "FB2 of 0", "J1 of 0"}, 3, 0, "C", true},
      {"wildcard pattern", kFibMatchWildcard, {{"*", 0, 0}, {"par*", kAnswerCorrect, 3}}, 1,
       {"paradise"}, kActionsOf1, 1, 3, "PARADISE", true},
      {"regular expression", kFibMatchRegex, {{"*", 0, 0}, {"^COLOU?R$", kAnswerCorrect, 3}}, 1,
       {"color"}, kActionsOf1, 1, 3, "COLOR", true},
      {"a regular expression that does not compile matches nothing", kFibMatchRegex,
       {{"*", 0, 0}, {"(AB", kAnswerCorrect, 3}, {"X", kAnswerCorrect, 1}}, 1,
       {"(AB"}, {kFibRetryBox}, 1, 0, "(AB", false},
      {"a hostile regular expression gives up within its step budget", kFibMatchRegex,
       {{"*", 0, 0}, {"^(A|AA)*C", kAnswerCorrect, 3}}, 0,
       {std::string(40, 'a')}, kActionsOf0, 1, 0, std::string(40, 'A'), true},
      {"survey choice: a try, no value, actions each time", kFibMatchExact,
       {{"*", 0, 0}, {"MAYBE", kAnswerSurvey, 2}}, 3, {"maybe", "maybe"},
       {"FB1 of 1", "FB2 of 1", "J1 of 1", "FB1 of 1", "FB2 of 1", "J1 of 1"}, 2, 0, "", false},
      {"type 3: a try and the value, no points", kFibMatchExact, {{"*", 0, 0}, {"X", 3, 2}}, 3,
       {"x"}, kActionsOf1, 1, 0, "X", false},
      {"an Incorrect answer among the accepted only starts the timers", kFibMatchExact,
       {{"*", 0, 0}, {"X", kAnswerIncorrect, 2}}, 3, {"x"}, {}, 0, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FibFixture f(c.mode, c.answers, c.retries, false);
    for (const std::string& entry : c.entries) f.Enter(entry);
    EXPECT_EQ(f.log, c.expectedLog);
    ASSERT_EQ(f.book.GetScoreRecord().GetSize(), 1);
    EXPECT_EQ(f.Stored().m_nTriesUsed, c.expectedTriesUsed);
    EXPECT_EQ(f.Stored().m_nEarned, c.expectedEarned);
    EXPECT_EQ(f.Stored().GetValue(), c.expectedValue);
    EXPECT_EQ(f.Stored().m_nDone != 0, c.expectedDone);
    EXPECT_FALSE(f.timers.IsRunning(CAnswerActionSequence::kSequenceTimer));
    EXPECT_EQ(f.page.SelectedAnswer(), -1);
  }
}

TEST(FibQuestion, SearchEndsAtTheFirstEmptyAnswerEvenInMemory) {
  CFibQuestionData q;
  const char* texts[] = {"*", "ONE", "TWO", "", "FOUR"};
  for (size_t i = 0; i < 5; ++i) q.m_answers[i].SetText(texts[i]);
  for (size_t i = 5; i < 32; ++i) q.m_answers[i].SetText("");
  EXPECT_EQ(FindMatchingFibAnswer(q, "TWO"), 2);
  EXPECT_EQ(FindMatchingFibAnswer(q, "FOUR"), -1);
  // Answer 0 is the default incorrect answer: never compared.
  EXPECT_EQ(FindMatchingFibAnswer(q, "*"), -1);
  EXPECT_EQ(FindMatchingFibAnswer(q, ""), -1);
}

TEST(FibQuestion, RegexAnswersShareOneStepBudget) {
  // Every answer of a question hostile to the search: together they may spend no more than one
  // search's budget, so pressing OK cannot freeze the window for one budget per answer.
  CFibQuestionData q;
  q.m_nMatchMode = kFibMatchRegex;
  q.m_answers[0].SetText("*");
  for (size_t i = 1; i < CFibQuestionData::kMaxAnswers; ++i) q.m_answers[i].SetText("^(A|AA)*C");
  int64_t steps = 0;
  EXPECT_EQ(FindMatchingFibAnswer(q, std::string(40, 'A') + "B", &steps), -1);
  EXPECT_GT(steps, 0);
  EXPECT_LE(steps, questions::CRegexMatcher::kDefaultStepBudget + 2);

  // Ordinary answers spend a handful of steps each and still find the one that matches.
  const char* plain[] = {"^PAR.S$", "^LOND[O0]N$", "^(BERLIN|BONN)$", "^MADRID$"};
  for (size_t i = 0; i < 4; ++i) q.m_answers[i + 1].SetText(plain[i]);
  for (size_t i = 5; i < CFibQuestionData::kMaxAnswers; ++i) q.m_answers[i].SetText("");
  EXPECT_EQ(FindMatchingFibAnswer(q, "BONN", &steps), 3);
  EXPECT_LT(steps, 1000);
}

TEST(FibQuestion, MaskedEntryComparesTheRealText) {
  FibFixture f(kFibMatchExact, {{"*", 0, 0}, {"secret", kAnswerCorrect, 1}}, 0, false, 1);
  EXPECT_TRUE(f.window.masked);
  f.Enter("Secret");
  EXPECT_EQ(f.Stored().m_nEarned, 1);
  EXPECT_EQ(f.Stored().GetValue(), "SECRET");
}

TEST(FibQuestion, InATestTheAnsweredQuestionLocksAndStaysLockedOnReload) {
  FibFixture f(kFibMatchExact, {{"*", 0, 0}, {"Paris", kAnswerCorrect, 5}}, 1, true);
  f.Enter("paris");
  EXPECT_EQ(f.log, (Log{"disable window", "FB1 of 1", "FB2 of 1", "J1 of 1"}));
  EXPECT_TRUE(f.page.IsDisabled());
  // The page comes back: the earlier state is fetched from the score record and locks at once.
  Log log2;
  FakeFibWindow window2(log2);
  CFibQuestionPage again(&f.host);
  again.GetDataChunk() = f.page.GetDataChunk();
  again.SetWindow(&window2);
  again.SetBook(&f.book);
  again.UpdateDataChunk(0);
  EXPECT_EQ(log2, (Log{"disable window"}));
  EXPECT_EQ(again.Result().m_nEarned, 5);
  EXPECT_EQ(f.book.GetScoreRecord().GetSize(), 1);
}

// While the retry box is up, its modal loop lets timers and posted commands run, and one of them
// may leave the page (the next page, the test's end, the course closed): the question no longer
// exists when the box returns, and the OK handler must not touch it or its book again. The book
// keeps the try the wrong entry used, written as the question went.
TEST(FibQuestion, TheRetryBoxOutlivingThePageEndsTheHandler) {
  for (const char* leaves : {"next page", "test ends", "course closes"}) {
    SCOPED_TRACE(leaves);
    Log log;
    actiontest::RecordingView view;
    view.testRunning = 1;
    CQuestionBase host(&view);
    host.m_nBookId = 7;
    host.m_pageGuid = CGuid(1);
    FakeFibWindow window(log);
    questiontest::SequenceTimers timers;
    questiontest::LoggingRunner runner(log);
    auto book = std::make_unique<CNavObjBase>(nullptr, 7);
    auto page = std::make_unique<CFibQuestionPage>(&host);
    CFibQuestionData& q = page->Question();
    q.m_guid = CGuid(2);
    q.m_nRetries = 2;
    q.m_answers[0].SetText("*");
    q.m_answers[1].SetText("Paris");
    q.m_answers[1].m_nType = kAnswerCorrect;
    questiontest::LoadWithFakes(*page, window, timers, runner, *book);
    int32_t storedTries = -1;
    std::string storedValue;
    window.whileBoxIsUp = [&] {
      if (std::string(leaves) == "test ends") view.testRunning = 0;
      page.reset();
      ASSERT_EQ(book->GetScoreRecord().GetSize(), 1);
      storedTries = book->GetScoreRecord().GetAt(0).m_nTriesUsed;
      storedValue = book->GetScoreRecord().GetAt(0).GetValue();
      if (std::string(leaves) == "course closes") book.reset();
    };
    window.entry = "Lyon";
    CFibQuestionPage* pressed = page.get();
    pressed->OnOK();
    EXPECT_TRUE(page == nullptr);
    EXPECT_EQ(log, (Log{kFibRetryBox}));
    EXPECT_EQ(storedTries, 1);
    EXPECT_EQ(storedValue, "LYON");
  }
}

}  // namespace
