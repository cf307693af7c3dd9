/*
 * Drives the matching page without a real window and checks what the learner's clicks lead to: the
 * pairing, the lights, the score, the stored value and the second showing of an answered question.
 * A fixture saves a question into its chunk, attaches a recording window and a book, and loads it
 * back, which is when the columns are shuffled and filled. The tests then click by item or by row
 * and read the window's arrays, the page's getters and the first entry of the book's score record.
 * The random generator is shared, so a scripted one is installed for the fixture's life and taken
 * out at its end.
 */
#include "questions/MatchQuestionPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Random.h"
#include "storage/ActionTestSupport.h"
#include "storage/NavObj.h"

namespace {

// Keeps the last value the page sent for each row and for the window as a whole, so a test can
// look at the state after a click. Line repaints are counted instead, as they carry no value.
class MatchFakeWindow : public CMatchWindow {
 public:
  MatchFakeWindow() {
    leftEnabled.fill(false);
    rightEnabled.fill(false);
    // -1 is none of the page's light states, so a light that was never set cannot pass for one
    // that was switched off (0).
    lights.fill(-1);
  }
  void SetLeftButton(int32_t row, const std::string& text, bool enable) override {
    left[row] = text;
    leftEnabled[row] = enable;
  }
  void SetRightButton(int32_t row, const std::string& text, bool enable) override {
    right[row] = text;
    rightEnabled[row] = enable;
  }
  void SetLightTimes(int32_t row, int32_t onMs, int32_t offMs) override {
    times[row] = std::to_string(onMs) + "/" + std::to_string(offMs);
  }
  void SetLightState(int32_t row, int32_t state) override { lights[row] = state; }
  void RepaintLines() override { ++lineRepaints; }
  void SetNeutral(int32_t flag) override { neutral = flag; }
  void DisableAll() override { disabledAll = true; }
  void LayoutRows(int32_t pairs) override { laidOutPairs = pairs; }
  void ApplyFont(const CFontDescription* font, int32_t colour, int32_t) override {
    customFont = font != nullptr;
    fontColour = colour;
  }
  void SetTransparent(int32_t border) override { transparentBorder = border; }

  std::array<std::string, 24> left, right, times;
  std::array<bool, 24> leftEnabled, rightEnabled;
  std::array<int32_t, 24> lights;
  int lineRepaints = 0;
  // Starts at 1 so that the 0 sent once the pairing is judged shows up as a change. The -1 values
  // below serve the same purpose for calls that may send 0.
  int32_t neutral = 1;
  bool disabledAll = false;
  int32_t laidOutPairs = -1;
  bool customFont = false;
  int32_t fontColour = -1;
  int32_t transparentBorder = -1;
};

// Gives the values it was handed, in turn, then the count of values given so far (so a shuffle
// that draws past the script still ends).
class MatchScriptedRandom : public CRandomGenerator {
 public:
  explicit MatchScriptedRandom(std::vector<int> values) : m_values(std::move(values)) {}
  void Seed(uint32_t) override {}
  // With a script of {0, 1} the calls return 0, 1 and then 2, 3, 4 and so on, because past the
  // script m_next itself is the value. Rising numbers keep a shuffle that rejects repeats from
  // being handed the same one forever.
  int Next() override {
    const int v = m_next < m_values.size() ? m_values[m_next] : static_cast<int>(m_next);
    ++m_next;
    return v;
  }

 private:
  std::vector<int> m_values;
  size_t m_next = 0;
};

// A matching question on a page of book 7 with a fake window; the question goes through its
// stored form. `draws` are the random values the shuffles take (right order first).
struct MatchFixture {
  MatchFixture(int32_t pairs, bool shuffleLeft, std::vector<int> draws, bool inTest = true,
               std::vector<int32_t> points = {})
      : random(std::move(draws)), host(&view), book(nullptr, 7), page(&host) {
    // Installed in the body, after the page has been constructed, so numbers drawn while its
    // answers are built do not come out of the script and the first scripted value goes to the
    // first shuffle.
    SetRandomGenerator(&random);
    view.testRunning = inTest ? 1 : 0;
    host.m_nBookId = 7;
    host.m_pageGuid = CGuid(1);
    CMatchQuestionData& q = page.Question();
    q.m_guid = CGuid(1);
    q.m_nPairCount = pairs;
    q.m_nShuffleLeft = shuffleLeft ? 1 : 0;
    // All 24 items get a text whatever `pairs` is, and the text tells side and record index: left
    // item 2 reads LC, right item 0 reads RA. Right items beyond the end of `points` are worth 1.
    for (int32_t i = 0; i < 24; ++i) {
      const std::string letter(1, static_cast<char>('A' + i));
      q.m_left[i].SetText("L" + letter);
      q.m_right[i].SetText("R" + letter);
      q.m_right[i].m_nPoints = static_cast<size_t>(i) < points.size() ? points[static_cast<size_t>(i)] : 1;
    }
    // The save comes before the window and the book are attached and the load after, so the load
    // is the step that fills the fake window and registers the result.
    page.UpdateDataChunk(1);
    page.SetWindow(&window);
    page.SetBook(&book);
    page.UpdateDataChunk(0);
  }
  // Runs before the members are destroyed, so the shared generator pointer is cleared while
  // `random` still exists.
  ~MatchFixture() { SetRandomGenerator(nullptr); }
  // Finds the row the shuffle gave an item, or -1 if no row holds it. Looking it up at click time
  // lets a test name items without knowing the shuffled order.
  int32_t RowOfLeft(int32_t item) const {
    for (int32_t r = 0; r < 24; ++r)
      if (page.LeftOrder()[r] == item) return r;
    return -1;
  }
  int32_t RowOfRight(int32_t item) const {
    for (int32_t r = 0; r < 24; ++r)
      if (page.RightOrder()[r] == item) return r;
    return -1;
  }
  // Pairs left item `item` with right item `partner`, as the learner clicks them.
  void Pair(int32_t item, int32_t partner) {
    page.OnLeftButton(RowOfLeft(item));
    page.OnRightButton(RowOfRight(partner));
  }
  // Entry 0 is this page's result: the book starts without entries and the load in the constructor
  // registers the first one.
  const CQuestionResult& Stored() { return book.GetScoreRecord().GetAt(0); }

  // The declaration order matters: host takes the address of view and page that of host, so each
  // is built after what it points to and destroyed before it.
  MatchScriptedRandom random;
  actiontest::RecordingView view;
  CQuestionBase host;
  MatchFakeWindow window;
  CNavObjBase book;
  // Last: the page writes its result into the book when it goes.
  CMatchQuestionPage page;
};

// In a test, an answered matching question left and shown again shows the pairs the learner drew,
// in the rows they were drawn in, judged and locked; the shuffle of the new showing does not
// move them.
TEST(MatchQuestion, TheAnsweredQuestionShowsAgainWithItsPairs) {
  // The right draws 2, 0, 1 show C, A, B and the left draws 1, 2, 0 show B, C, A. The value runs
  // down the left rows, so these pairs give B=A;C=C;A=B; and only the C row is correct.
  MatchFixture f(3, true, {2, 0, 1, 1, 2, 0});
  f.Pair(0, 1);
  f.Pair(1, 0);
  f.Pair(2, 2);
  ASSERT_TRUE(f.Stored().IsDone());
  const std::string value = f.Stored().GetValue();
  // Shown again: a new window, its own shuffles drawing other orders.
  MatchScriptedRandom other({0, 1, 2, 2, 1, 0});
  SetRandomGenerator(&other);
  // Declared before `again`, so it outlives the page that points to it.
  MatchFakeWindow window;
  CMatchQuestionPage again(&f.host);
  again.Question() = f.page.Question();
  // Writes the copied question into the second page's own chunk, because the load below reads from
  // there.
  again.UpdateDataChunk(1);
  again.SetWindow(&window);
  again.SetBook(&f.book);
  again.UpdateDataChunk(0);
  // `other` is destroyed before the fixture, so the shared pointer goes back to the fixture's
  // generator.
  SetRandomGenerator(&f.random);
  EXPECT_TRUE(window.disabledAll);
  EXPECT_TRUE(again.IsDisabled());
  EXPECT_EQ(again.LeftOrder(), f.page.LeftOrder());
  EXPECT_EQ(again.RightOrder(), f.page.RightOrder());
  EXPECT_EQ(window.left, f.window.left);
  EXPECT_EQ(window.right, f.window.right);
  EXPECT_EQ(again.BuildValueString(), value);
  EXPECT_EQ(window.neutral, 0);
  for (int32_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const questions::MatchRowInfo shown = again.GetRowInfo(row);
    const questions::MatchRowInfo drawn = f.page.GetRowInfo(row);
    EXPECT_EQ(shown.partnerRow, drawn.partnerRow);
    EXPECT_EQ(shown.correctRow, drawn.correctRow);
    EXPECT_EQ(shown.answered, 1);
    EXPECT_EQ(shown.correct, drawn.correct);
    EXPECT_FALSE(window.leftEnabled[row]);
    EXPECT_FALSE(window.rightEnabled[row]);
    EXPECT_EQ(window.lights[row], CMatchQuestionPage::kLightSteady);
  }
}

// One evaluation case. `partners` needs an entry for each of the `pairs` left items, since a
// shorter list would leave the question unjudged.
struct MatchEvaluationCase {
  const char* what;
  int32_t pairs;
  bool shuffleLeft;
  std::vector<int> draws;
  std::vector<int32_t> points;  // of the right items
  std::vector<int32_t> partners;  // left item i is paired with partners[i], in this order
  std::string expectedValue;
  int32_t expectedEarned;
};

class MatchEvaluationTable : public ::testing::TestWithParam<MatchEvaluationCase> {};

// The check before each pair shows that nothing is judged until the last left item has its
// partner.
TEST_P(MatchEvaluationTable, TheLastPairJudgesScoresAndStoresThePairing) {
  const MatchEvaluationCase& c = GetParam();
  MatchFixture f(c.pairs, c.shuffleLeft, c.draws, true, c.points);
  for (size_t i = 0; i < c.partners.size(); ++i) {
    EXPECT_FALSE(f.page.AllPaired());
    f.Pair(static_cast<int32_t>(i), c.partners[i]);
  }
  ASSERT_TRUE(f.page.AllPaired());
  EXPECT_EQ(f.Stored().GetValue(), c.expectedValue);
  EXPECT_EQ(f.Stored().m_nEarned, c.expectedEarned);
  EXPECT_EQ(f.window.neutral, 0);
  for (int32_t row = 0; row < c.pairs; ++row) {
    EXPECT_FALSE(f.window.leftEnabled[row]) << "row " << row;
    EXPECT_FALSE(f.window.rightEnabled[row]) << "row " << row;
  }
  // m_pairState is indexed by record item, not by row, so it can be compared with `partners`
  // directly even when the left column is shuffled.
  for (int32_t i = 0; i < c.pairs; ++i)
    EXPECT_EQ(f.page.Question().m_pairState[i], c.partners[static_cast<size_t>(i)] == i ? 1 : 0) << "pair " << i;
}

// In the first case only C meets its own partner and earns the 4 points of right item 2. In the
// last, both left items take right item 0: A=A earns 3 and B=A nothing, so the 5 points of right
// item 1 stay unearned. The test names use the index because googletest allows no spaces or
// punctuation in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchEvaluationTable,
    ::testing::Values(
        // Right draws 0, 1, 2 keep the right column in record order; left draws 2, 0, 1 show
        // the left items as C, A, B.
        MatchEvaluationCase{"rows C, A, B matched to right items 2, 1, 0", 3, true, {0, 1, 2, 2, 0, 1},
                            {1, 2, 4}, {1, 0, 2}, "C=C;A=B;B=A;", 4},
        MatchEvaluationCase{"all correct: every right item's points", 3, false, {2, 0, 1}, {1, 2, 4},
                            {0, 1, 2}, "A=A;B=B;C=C;", 7},
        MatchEvaluationCase{"all wrong: no points, the value all the same", 3, false, {1, 2, 0}, {1, 2, 4},
                            {1, 2, 0}, "A=B;B=C;C=A;", 0},
        MatchEvaluationCase{"two left items on one right item", 2, false, {0, 1}, {3, 5}, {0, 0},
                            "A=A;B=A;", 3}),
    [](const ::testing::TestParamInfo<MatchEvaluationCase>& info) { return "Case" + std::to_string(info.index); });

// A count of 0 goes through the chunk as 0; the page's defaults then raise it to one pair and
// replace the captions, so the fixture's LA and RA do not appear. That pair is answered and stored
// like a real one.
TEST(MatchQuestionPage, NoPairsShowsOnePairQuestion0AndAnswer0) {
  MatchFixture f(0, false, {0});
  EXPECT_EQ(f.page.PairCount(), 1);
  EXPECT_EQ(f.window.laidOutPairs, 1);
  EXPECT_EQ(f.window.left[0], "Question 0");
  EXPECT_EQ(f.window.right[0], "Answer 0");
  EXPECT_TRUE(f.window.leftEnabled[0]);
  EXPECT_TRUE(f.window.right[1].empty());
  f.Pair(0, 0);
  EXPECT_EQ(f.Stored().GetValue(), "A=A;");
}

// The left column is not shuffled, so row 1 is item 1. A second click selects the item again
// instead of cancelling the selection. -1 stands for no partner, in Pairing() as in partnerRow.
TEST(MatchQuestionPage, TheSameLeftItemClickedTwiceKeepsBlinkingUnpaired) {
  MatchFixture f(3, false, {0, 1, 2});
  f.page.OnLeftButton(1);
  f.page.OnLeftButton(1);
  EXPECT_EQ(f.window.lights[1], CMatchQuestionPage::kLightBlinking);
  EXPECT_EQ(f.window.times[1], "200/200");
  EXPECT_EQ(f.window.lights[0], CMatchQuestionPage::kLightOff);
  EXPECT_EQ(f.page.SelectedRow(), 1);
  EXPECT_EQ(f.page.Pairing()[1], -1);
  EXPECT_EQ(f.page.GetRowInfo(1).partnerRow, -1);
}

TEST(MatchQuestionPage, ALeftClickUndoesThatItemsPairingAndShowsTheOthersLights) {
  MatchFixture f(3, false, {0, 1, 2});
  f.Pair(0, 2);
  EXPECT_EQ(f.window.lights[0], CMatchQuestionPage::kLightSteady);
  EXPECT_EQ(f.page.SelectedRow(), -1);
  f.page.OnLeftButton(1);
  EXPECT_EQ(f.window.lights[0], CMatchQuestionPage::kLightSteady);
  EXPECT_EQ(f.window.lights[1], CMatchQuestionPage::kLightBlinking);
  EXPECT_EQ(f.window.lights[2], CMatchQuestionPage::kLightOff);
  // Choosing item 0 again drops its pairing and moves the selection to it. Row 1 goes dark because
  // item 1 was only waiting and never got a partner.
  f.page.OnLeftButton(0);
  EXPECT_EQ(f.page.Pairing()[0], -1);
  EXPECT_EQ(f.window.lights[1], CMatchQuestionPage::kLightOff);
}

// With no left row selected there is nothing to pair, and the unchanged repaint count shows that
// the line panel is left alone too.
TEST(MatchQuestionPage, ARightClickWithoutALeftItemDoesNothing) {
  MatchFixture f(2, false, {0, 1});
  const int before = f.window.lineRepaints;
  f.page.OnRightButton(0);
  EXPECT_EQ(f.page.Pairing()[0], -1);
  EXPECT_EQ(f.page.Pairing()[1], -1);
  EXPECT_EQ(f.window.lineRepaints, before);
}

TEST(MatchQuestionPage, TwoLeftItemsOnOneRightItemEndInThatRowAtMostOneCorrect) {
  MatchFixture f(2, false, {1, 0});  // right column shows B, A
  f.Pair(0, 1);
  f.Pair(1, 1);
  // Right item 1 stands in row 0, so both left items have partnerRow 0. correctRow is where an
  // item's own partner stands, 1 for A and 0 for B, so only B matches.
  const questions::MatchRowInfo a = f.page.GetRowInfo(0), b = f.page.GetRowInfo(1);
  EXPECT_EQ(a.partnerRow, 0);
  EXPECT_EQ(b.partnerRow, 0);
  EXPECT_EQ(a.correctRow, 1);
  EXPECT_EQ(b.correctRow, 0);
  EXPECT_EQ(a.correct + b.correct, 1);
  EXPECT_EQ(b.correct, 1);
  EXPECT_EQ(a.answered, 1);
  EXPECT_EQ(f.Stored().GetValue(), "A=B;B=B;");
}

TEST(MatchQuestionPage, WithShuffleLeftClearTheLeftItemsKeepRecordOrder) {
  // The right shuffle takes 3, 1, 2, 0. The remaining 3, 2, 1 would reorder the left column if it
  // were shuffled after all.
  MatchFixture f(4, false, {3, 1, 2, 0, 3, 2, 1});
  for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(f.window.left[row], "L" + std::string(1, static_cast<char>('A' + row)));
  EXPECT_EQ(f.page.RightOrder()[0], 3);
  EXPECT_EQ(f.page.RightOrder()[1], 1);
  EXPECT_EQ(f.page.RightOrder()[2], 2);
  EXPECT_EQ(f.page.RightOrder()[3], 0);
  EXPECT_EQ(f.window.right[0], "RD");
  // Rows past the pair count take no part in the shuffle and hold their own index.
  for (int32_t row = 4; row < 24; ++row) EXPECT_EQ(f.page.RightOrder()[row], row);
}

TEST(MatchQuestionPage, ShuffleLeftPermutesTheLeftColumnToo) {
  // The right column uses 0, 1, 2. The left one then draws 1, 1, 2, 0: the second 1 is already
  // placed and is passed over, which leaves B, C, A.
  MatchFixture f(3, true, {0, 1, 2, 1, 1, 2, 0});
  EXPECT_EQ(f.window.left[0], "LB");
  EXPECT_EQ(f.window.left[1], "LC");
  EXPECT_EQ(f.window.left[2], "LA");
}

TEST(MatchQuestionPage, ThirteenPairsFillEveryRow) {
  // The script covers the right column only, so the left shuffle draws past it and gets 13, 14 and
  // so on. The expected value, which runs down the left rows, starts at A, so 13 lands on item 0
  // and 14 on item 1.
  MatchFixture f(13, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(f.window.laidOutPairs, 13);
  for (int32_t row = 0; row < 13; ++row) {
    EXPECT_FALSE(f.window.left[row].empty()) << row;
    EXPECT_FALSE(f.window.right[row].empty()) << row;
  }
  for (int32_t i = 0; i < 13; ++i) f.Pair(i, i);
  EXPECT_EQ(f.Stored().GetValue(), "A=A;B=B;C=C;D=D;E=E;F=F;G=G;H=H;I=I;J=J;K=K;L=L;M=M;");
  EXPECT_EQ(f.Stored().m_nEarned, 13);
}

TEST(MatchQuestionPage, TheResultIsRegisteredOnLoadAndComesBackDone) {
  MatchFixture f(2, false, {0, 1});
  ASSERT_EQ(f.book.GetScoreRecord().GetSize(), 1);
  EXPECT_EQ(f.Stored().GetQuestionId(), kQuestionIdMatching);
  EXPECT_EQ(f.Stored().m_nSeen, 1);
  EXPECT_FALSE(f.window.disabledAll);
  f.Pair(0, 0);
  // B takes right item 0 as well and is wrong, so the stored score is the single point for A.
  f.Pair(1, 0);
  EXPECT_EQ(f.Stored().m_nDone, 1);
  // The evaluation itself leaves the window usable; a load of the done question in a test
  // disables it, outside a test it stays usable.
  EXPECT_FALSE(f.window.disabledAll);
  CMatchQuestionPage again(&f.host);
  MatchFakeWindow window;
  again.SetWindow(&window);
  again.SetBook(&f.book);
  again.GetDataChunk() = f.page.GetDataChunk();
  // Loading the same question against the same book finds its entry again: the earned point comes
  // back and the record still has one entry.
  again.UpdateDataChunk(0);
  EXPECT_TRUE(window.disabledAll);
  EXPECT_EQ(again.Result().m_nEarned, 1);
  EXPECT_EQ(f.book.GetScoreRecord().GetSize(), 1);
  f.view.testRunning = 0;
  MatchFakeWindow outside;
  again.SetWindow(&outside);
  again.UpdateDataChunk(0);
  EXPECT_FALSE(outside.disabledAll);
  // `window` and `outside` are declared after `again` and destroyed before it, so the page has to
  // let go of its pointer first.
  again.SetWindow(nullptr);
}

TEST(MatchQuestionPage, ACustomFontGoesToTheButtons) {
  MatchFixture f(2, false, {0, 1});
  EXPECT_FALSE(f.window.customFont);
  EXPECT_EQ(f.window.transparentBorder, 0);
  f.page.Question().m_nUseFont = 1;
  f.page.Question().m_nFontColor = 0x0000FF;
  f.page.UpdateDataChunk(1);
  // Written to the chunk after the save, because a save stores the question's own m_nBorder under
  // this id and would overwrite the 2.
  f.page.GetDataChunk().SetInt(DC_QUEST_BORDER, 2);
  f.page.UpdateDataChunk(0);
  EXPECT_TRUE(f.window.customFont);
  EXPECT_EQ(f.window.fontColour, 0x0000FF);
  EXPECT_EQ(f.window.transparentBorder, 2);
}

}  // namespace
