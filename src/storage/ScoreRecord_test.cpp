/*
 * Checks how a score record collects question results, scores answers over several tries and times
 * a run. Results go in through AddResult and are changed by taking a copy with GetAt, editing it
 * and putting it back with SetAt; StartTest then resets the run and ComputeTotals sums it up. The
 * score writer, the clock and the review query are static hooks shared by the whole process, so a
 * test that installs one puts back nullptr before it ends. Expected scores for retries come from a
 * table with one row per retry mode and point value.
 */
#include "storage/ScoreRecord.h"

#include <gtest/gtest.h>

#include <climits>

#include "storage/StorageTestSupport.h"

namespace {

using storagetest::G;

// AddResult returns true when the question is already held, and it stores the result either way.
// The first result sets the counter to 0, whatever it held before (9 here), and each repeat adds
// one. The third call names another book and page but the same question, so it still counts as
// repeated.
TEST(ScoreRecord, AddResultAppendsAndCountsRepeatedQuestions) {
  CScoreRecord record;
  record.m_nCounter = 9;
  EXPECT_FALSE(record.AddResult(1, G(100), 1000, G(1), "Q1", 1, 0));
  EXPECT_EQ(record.m_nCounter, 0) << "the first result starts the counter";
  EXPECT_FALSE(record.AddResult(1, G(100), 1001, G(2), "Q2", 1, 3));
  EXPECT_TRUE(record.AddResult(2, G(200), 1000, G(1), "Q1 again", 0, 0));
  EXPECT_EQ(record.m_nCounter, 1);
  ASSERT_EQ(record.GetSize(), 3) << "a repeated question is appended as well";
  EXPECT_EQ(record.GetAt(1).m_nCategory, 3);
  EXPECT_EQ(record.GetAt(2).GetObjectTag(), 2);
  EXPECT_EQ(record.GetAt(2).GetReportName(), "Q1 again");
}

// A question counts as repeated exactly while a result of it is held, through replacements,
// removals and clearing, in a record of many results.
TEST(ScoreRecord, RepeatedQuestionsAfterEveryKindOfChange) {
  CScoreRecord record;
  // Three hundred different questions give no false repeat, so the counter is still 0 when
  // question 7 comes back and raises it to 1.
  for (int32_t q = 1; q <= 300; ++q) ASSERT_FALSE(record.AddResult(1, G(100), q, G(q), "q", 1, 0)) << q;
  EXPECT_TRUE(record.AddResult(1, G(100), 7, G(7), "again", 1, 0));
  EXPECT_EQ(record.m_nCounter, 1);

  CQuestionResult replaced = record.GetAt(4);  // the result of question 5
  ASSERT_EQ(replaced.GetQuestionGuid(), G(5));
  // The copy gets another question and SetAt stores it at index 4. What the record knows about
  // held questions must follow: 5 is new again and 1000 is a repeat, which takes the counter from
  // 1 to 2.
  replaced.CopyQuestionId(G(1000));
  record.SetAt(4, replaced);
  EXPECT_FALSE(record.AddResult(1, G(100), 5, G(5), "q", 1, 0)) << "question 5 is no longer held";
  EXPECT_TRUE(record.AddResult(1, G(100), 1000, G(1000), "q", 1, 0));
  EXPECT_EQ(record.m_nCounter, 2);

  CQuestionResult removed = record.GetAt(8);  // the result of question 9
  ASSERT_EQ(removed.GetQuestionGuid(), G(9));
  // Question 9 is held once, so removing that result forgets it. The next add is therefore new and
  // the one after it a repeat, which brings the counter to 3.
  ASSERT_TRUE(record.RemoveResult(removed));
  EXPECT_FALSE(record.AddResult(1, G(100), 9, G(9), "q", 1, 0));
  EXPECT_TRUE(record.AddResult(1, G(100), 9, G(9), "q", 1, 0));
  EXPECT_EQ(record.m_nCounter, 3);

  // The copy is taken before the clearing and must know the held questions by itself: 300 is a
  // repeat there, while the emptied record takes it as new and starts its counter at 0 again.
  CScoreRecord copy = record;
  EXPECT_TRUE(copy.AddResult(1, G(100), 300, G(300), "q", 1, 0));
  record.RemoveAll();
  EXPECT_FALSE(record.AddResult(1, G(100), 300, G(300), "q", 1, 0));
  EXPECT_EQ(record.m_nCounter, 0) << "the first result starts the counter";
  EXPECT_EQ(record.GetSize(), 1);
}

// CountUnscored looks at the results of one page only. Page 100 holds two results, one of which
// gets points, so one is left; page 200 has its single result untouched; page 300 has no results
// and gives 0.
TEST(ScoreRecord, UnscoredResultsOfAPage) {
  CScoreRecord record;
  record.AddResult(1, G(100), 1000, G(1), "a", 1, 0);
  record.AddResult(1, G(100), 1000, G(2), "b", 1, 0);
  record.AddResult(1, G(200), 1000, G(3), "c", 1, 0);
  CQuestionResult scored = record.GetAt(1);
  scored.m_nEarned = -2;  // negative points count as scored
  record.SetAt(1, scored);
  EXPECT_EQ(record.CountUnscored(G(100)), 1);
  EXPECT_EQ(record.CountUnscored(G(200)), 1);
  EXPECT_EQ(record.CountUnscored(G(300)), 0);
  record.RemoveAll();
  EXPECT_EQ(record.GetSize(), 0);
}

// A new result carries "none" values: all four integers of its page GUID are -1, as are the book
// tag and the question id. It allows one try, so a question without retry settings can still be
// answered once.
TEST(ScoreRecord, ResetResult) {
  CQuestionResult result;
  CGuid ones = result.GetObjectGuid();
  int32_t d[4];
  ones.GetAsInts(d[0], d[1], d[2], d[3]);
  for (int32_t v : d) EXPECT_EQ(v, -1);
  EXPECT_EQ(result.GetObjectTag(), -1);
  EXPECT_EQ(result.GetQuestionId(), -1);
  EXPECT_EQ(result.m_nMaxTries, 1);
}

TEST(ScoreRecord, StartTestSumsThePossiblePointsAndAScoreIsWrittenOncePerRun) {
  int writes = 0;
  CTrackingOptions optionsSeen;
  // The writer holds references to the two locals above, so it must be taken out again before this
  // test returns. It gives 1 only for a possible total of 7, which makes the return value of
  // WriteScore show that the sums were ready when the writer ran.
  CScoreRecord::SetScoreWriter([&](CScoreRecord& record, const CTrackingOptions& options) {
    ++writes;
    optionsSeen = options;
    return record.m_nTotalPossible == 7 ? 1 : 0;
  });
  CScoreRecord record;
  record.AddResult(1, G(1), 10, G(11), "q1", 0, 0);
  record.AddResult(1, G(2), 20, G(12), "q2", 0, 0);
  CQuestionResult second = record.GetAt(1);
  second.m_nPossible = 5;
  record.SetAt(1, second);
  CQuestionResult first = record.GetAt(0);
  first.m_nPossible = 2;
  record.SetAt(0, first);
  // Leftovers of an earlier run, set so that the zeros after StartTest prove a reset and not
  // merely untouched fields.
  record.m_nTotalEarned = 4;
  record.m_dPercentCorrect = 50.0;

  record.StartTest();
  // The possible points are summed from the results as they stand when the run starts: 2 + 5 = 7.
  EXPECT_EQ(record.m_nTotalPossible, 7);
  EXPECT_EQ(record.m_nTotalEarned, 0);
  EXPECT_EQ(record.m_dPercentCorrect, 0.0);
  EXPECT_GT(record.m_tStartTime, 0);

  // The writer gets the options as the caller gave them.
  CTrackingOptions options;
  options.Track = 1;
  options.SendFTP = 1;
  options.FtpAddress = "ftp://127.0.0.1/in";
  options.FtpProxy = "proxy:3128";
  EXPECT_EQ(record.WriteScore(options), 1);
  // The second call brings other options and still returns 1, but the writer is not run: the count
  // stays at 1 and the options seen are those of the first call. StartTest clears the written
  // mark, after which the same options do get through.
  CTrackingOptions other;
  other.FtpAddress = "ftp://elsewhere/";
  EXPECT_EQ(record.WriteScore(other), 1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(optionsSeen.Track, 1);
  EXPECT_EQ(optionsSeen.SendFTP, 1);
  EXPECT_EQ(optionsSeen.FtpAddress, "ftp://127.0.0.1/in");
  EXPECT_EQ(optionsSeen.FtpProxy, "proxy:3128");
  EXPECT_TRUE(record.IsScoreWritten());
  // A new run writes again.
  record.StartTest();
  EXPECT_FALSE(record.IsScoreWritten());
  EXPECT_EQ(record.WriteScore(other), 1);
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(optionsSeen.FtpAddress, "ftp://elsewhere/");
  CScoreRecord::SetScoreWriter(nullptr);
}

// Nothing recorded: the earned points keep what they held before the answer.
constexpr int32_t kKept = INT32_MIN;
// The value put into the earned points before each answer. It appears nowhere in the table, so
// finding it afterwards proves that scoring left the field alone.
constexpr int32_t kBefore = 77;

// One retry mode and point value with the points expected when the answer comes on try 1 to 6.
// Under mode m from 2 up, try t gives points * (m - t + 1) / m, rounded towards the larger number.
// With mode 3 and 10 points that is 10, then 20/3 up to 7, then 10/3 up to 4. Negative points
// round the same way: -3 under mode 2 gives -1.5 and so -1.
struct TryRow {
  int32_t mode;
  int32_t points;
  int32_t earned[6];  // tries 1 to 6
};

// Each retry takes 1/m of the points away, rounded up; past try m nothing is left. Mode 0 gives
// the first try only, mode 1 every try the full points.
const TryRow kTryRows[] = {
    {0, 10, {10, kKept, kKept, kKept, kKept, kKept}},
    {0, 9, {9, kKept, kKept, kKept, kKept, kKept}},
    {0, 5, {5, kKept, kKept, kKept, kKept, kKept}},
    {0, -3, {-3, kKept, kKept, kKept, kKept, kKept}},
    {1, 10, {10, 10, 10, 10, 10, 10}},
    {1, 9, {9, 9, 9, 9, 9, 9}},
    {1, 5, {5, 5, 5, 5, 5, 5}},
    {1, -3, {-3, -3, -3, -3, -3, -3}},
    {2, 10, {10, 5, kKept, kKept, kKept, kKept}},
    {2, 9, {9, 5, kKept, kKept, kKept, kKept}},
    {2, 5, {5, 3, kKept, kKept, kKept, kKept}},
    {2, -3, {-3, -1, kKept, kKept, kKept, kKept}},
    {3, 10, {10, 7, 4, kKept, kKept, kKept}},
    {3, 9, {9, 6, 3, kKept, kKept, kKept}},
    {3, 5, {5, 4, 2, kKept, kKept, kKept}},
    {3, -3, {-3, -2, -1, kKept, kKept, kKept}},
    {4, 10, {10, 8, 5, 3, kKept, kKept}},
    {4, 9, {9, 7, 5, 3, kKept, kKept}},
    {4, 5, {5, 4, 3, 2, kKept, kKept}},
    {4, -3, {-3, -2, -1, 0, kKept, kKept}},
    {5, 10, {10, 8, 6, 4, 2, kKept}},
    {5, 9, {9, 8, 6, 4, 2, kKept}},
    {5, 5, {5, 4, 3, 2, 1, kKept}},
    {5, -3, {-3, -2, -1, -1, 0, kKept}},
    {6, 10, {10, 9, 7, 5, 4, 2}},
    {6, 9, {9, 8, 6, 5, 3, 2}},
    {6, 5, {5, 5, 4, 3, 2, 1}},
    {6, -3, {-3, -2, -2, -1, -1, 0}},
};

// Six tries are allowed in every case, so only the retry mode decides the points. For try t the
// loop uses up t - 1 wrong tries and ScoreAnswer uses the last one itself, hence t tries used. The
// result is done even where nothing is recorded: mode 2, 10 points, try 3 keeps 77 but is
// finished.
TEST(ScoreRecord, ScoreAnswerTakesAShareOfThePointsPerRetry) {
  for (const TryRow& row : kTryRows) {
    for (int32_t t = 1; t <= 6; ++t) {
      SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", points " << row.points << ", try " << t);
      CQuestionResult result;
      result.m_nMaxTries = 6;
      result.SetRetryType(row.mode);
      result.m_nEarned = kBefore;
      for (int32_t wrong = 1; wrong < t; ++wrong) result.UseTry();
      result.ScoreAnswer(row.points);
      const int32_t want = row.earned[t - 1];
      EXPECT_EQ(result.m_nEarned, want == kKept ? kBefore : want);
      EXPECT_EQ(result.m_nTriesUsed, t);
      EXPECT_EQ(result.m_nDone, 1);
    }
  }
}

TEST(ScoreRecord, ScoreAnswerCountsNothingOnceNoTryIsLeft) {
  CQuestionResult one;
  one.m_nMaxTries = 1;
  one.ScoreAnswer(5);
  EXPECT_EQ(one.m_nEarned, 5);
  EXPECT_TRUE(one.IsDone());
  // The only try is gone, so a second answer changes neither the points nor the number of tries
  // used.
  one.ScoreAnswer(9);
  EXPECT_EQ(one.m_nEarned, 5);
  EXPECT_EQ(one.m_nTriesUsed, 1);

  // Two wrong tries out of three under mode 2: the third earns nothing and ends the question.
  CQuestionResult third;
  third.m_nMaxTries = 3;
  third.SetRetryType(2);
  // UseTry returns the tries left after the one it takes: 2, then 1 out of 3.
  EXPECT_EQ(third.UseTry(), 2);
  EXPECT_EQ(third.UseTry(), 1);
  EXPECT_FALSE(third.IsDone());
  third.ScoreAnswer(10);
  EXPECT_EQ(third.m_nEarned, 0);
  EXPECT_TRUE(third.IsDone());

  // A damaged retry count (max tries below 0) leaves no try at all.
  CQuestionResult damaged;
  damaged.m_nMaxTries = -4;
  // The number of tries left never drops below 0, so -4 gives 0 and ScoreAnswer returns without
  // counting a try.
  EXPECT_EQ(damaged.GetTriesLeft(), 0);
  damaged.ScoreAnswer(10);
  EXPECT_EQ(damaged.m_nEarned, 0);
  EXPECT_EQ(damaged.m_nTriesUsed, 0);
}

// Wrong tries alone finish a question: UseTry sets m_nDone when it takes the last try, without any
// call to ScoreAnswer.
TEST(ScoreRecord, TheLastTryMarksTheResultDone) {
  CQuestionResult result;
  result.m_nMaxTries = 2;
  EXPECT_EQ(result.GetTriesLeft(), 2);
  EXPECT_EQ(result.UseTry(), 1);
  EXPECT_EQ(result.m_nDone, 0);
  EXPECT_EQ(result.UseTry(), 0);
  EXPECT_EQ(result.m_nDone, 1);
  EXPECT_EQ(result.GetTriesLeft(), 0);
}

// The review query is a plain function without captured state, so the switch it reports sits at
// namespace scope where the test can flip it.
BOOL g_reviewForTest = 0;
BOOL ReviewForTest() { return g_reviewForTest; }

TEST(ScoreRecord, InReviewEveryQuestionOffersOneTryScoredAsTheLast) {
  CQuestionResult result;
  result.m_nMaxTries = 3;
  result.SetRetryType(3);
  // Answered on the first of three tries, which earns the full 9 points and closes the question.
  result.ScoreAnswer(9);
  ASSERT_EQ(result.m_nEarned, 9);
  ASSERT_TRUE(result.IsDone());

  CQuestionResult::SetReviewQuery(&ReviewForTest);
  g_reviewForTest = 1;
  // Review overrides the stored state: the finished question is open again with exactly one try.
  EXPECT_EQ(result.GetTriesLeft(), 1);
  EXPECT_FALSE(result.IsDone());
  result.ScoreAnswer(9);  // try 3 of 3 under mode 3: a third
  // The answer is scored as the last try, 9 * 1/3 = 3, and replaces the earlier 9, although the
  // count of tries used only moves from 1 to 2.
  EXPECT_EQ(result.m_nEarned, 3);
  EXPECT_EQ(result.m_nTriesUsed, 2);
  g_reviewForTest = 0;
  // With review off the stored done mark counts again. It also decides the tries left: 2 of 3 are
  // used, yet a finished result offers 0.
  EXPECT_TRUE(result.IsDone());
  EXPECT_EQ(result.GetTriesLeft(), 0);
  CQuestionResult::SetReviewQuery(nullptr);
}

// Builds a probe with only the identifying values set, for comparing against the results in a
// record.
CQuestionResult ResultOf(int32_t bookId, int32_t page, int32_t questionId, int32_t question) {
  CQuestionResult r;
  r.SetObjectTag(bookId);
  r.CopyObjectId(G(page));
  r.SetQuestionIdValue(questionId);
  r.CopyQuestionId(G(question));
  return r;
}

// A result is found by page GUID, question id and question GUID together; the book tag takes no
// part. The cases change one of these at a time. IsSameObject is looser and compares the page
// alone, so two different questions on one page count as the same object.
TEST(ScoreRecord, FindAndRemoveMatchPageQuestionAndKindButNotTheBook) {
  CScoreRecord record;
  record.AddResult(1, G(100), 1000, G(1), "a", 1, 0);
  record.AddResult(1, G(100), 1001, G(2), "b", 1, 0);
  record.AddResult(1, G(200), 1001, G(2), "c", 1, 0);
  struct Case {
    CQuestionResult probe;
    int32_t found;
  };
  const Case cases[] = {
      {ResultOf(1, 100, 1000, 1), 0},
      {ResultOf(9, 100, 1000, 1), 0},   // another book
      {ResultOf(1, 100, 1001, 2), 1},
      {ResultOf(1, 200, 1001, 2), 2},
      {ResultOf(1, 100, 1003, 1), -1},  // another kind
      {ResultOf(1, 300, 1000, 1), -1},  // another page
      {ResultOf(1, 100, 1000, 3), -1},  // another question
  };
  for (const Case& c : cases) EXPECT_EQ(record.FindResult(c.probe), c.found) << c.probe.GetObjectTag();
  EXPECT_TRUE(ResultOf(1, 100, 1000, 1).IsSameObject(ResultOf(2, 100, 1003, 7)));
  EXPECT_FALSE(ResultOf(1, 100, 1000, 1).IsSameObject(ResultOf(1, 101, 1000, 1)));

  // Book 5 was never added, but the tag is ignored and "b" goes. "c" moves down to index 1. It has
  // the same question on page 200, so the second removal finds no match.
  EXPECT_TRUE(record.RemoveResult(ResultOf(5, 100, 1001, 2)));
  ASSERT_EQ(record.GetSize(), 2);
  EXPECT_EQ(record.GetAt(1).GetReportName(), "c");
  EXPECT_FALSE(record.RemoveResult(ResultOf(5, 100, 1001, 2)));

  record.SetObjectTagAll(42);
  EXPECT_EQ(record.GetAt(0).GetObjectTag(), 42);
  EXPECT_EQ(record.GetAt(1).GetObjectTag(), 42);
}

TEST(ScoreRecord, AddingAKnownQuestionAppendsASecondResult) {
  CScoreRecord record;
  EXPECT_FALSE(record.AddResult(1, G(100), 1000, G(1), "first", 1, 0));
  EXPECT_TRUE(record.AddResult(1, G(100), 1000, G(1), "second", 1, 0));
  ASSERT_EQ(record.GetSize(), 2);
  EXPECT_EQ(record.GetAt(0).GetReportName(), "first");
  EXPECT_EQ(record.GetAt(1).GetReportName(), "second");
  // Both results have the same key, so even a probe taken from index 1 leads to index 0.
  EXPECT_EQ(record.FindResult(record.GetAt(1)), 0) << "the first of the two is the one found";
}

// The clock reading in seconds, moved by hand so that elapsed and remaining times can be compared
// exactly.
int64_t g_nowForTest = 0;
int64_t NowForTest() { return g_nowForTest; }

TEST(ScoreRecord, ARunCountsItsQuestionsAndTimesFromTheClock) {
  CScoreRecord::SetClock(&NowForTest);
  g_nowForTest = 1000;
  CScoreRecord empty;
  empty.m_nTotalQuestions = 5;
  empty.StartTest();
  // StartTest counts the results held, replacing the 5. ComputeTotals must then give 0 percent
  // without dividing by the zero questions.
  EXPECT_EQ(empty.m_nTotalQuestions, 0u);
  empty.ComputeTotals();
  EXPECT_EQ(empty.m_dPercentCorrect, 0.0);

  CScoreRecord record;
  for (int32_t i = 0; i < 4; ++i) record.AddResult(1, G(100 + i), 1000, G(i), "q", 1, 0);
  // Stale counts and a limit of 60 from before the run. StartTest clears them all, so a time limit
  // has to be set after it, as is done further down.
  record.m_nQuestionsSeen = 9;
  record.m_nAnsweredCorrectly = 9;
  record.m_tTimeLimit = 60;
  record.StartTest();
  EXPECT_EQ(record.m_nTotalQuestions, 4u);
  EXPECT_EQ(record.m_nQuestionsSeen, 0u);
  EXPECT_EQ(record.m_nAnsweredCorrectly, 0u);
  EXPECT_EQ(record.m_tStartTime, 1000);
  EXPECT_EQ(record.GetRemaining(), -1) << "no run has a time limit";

  g_nowForTest = 1075;
  // Asking for the elapsed time also stores it in m_tElapsed: 1075 - 1000 = 75.
  EXPECT_EQ(record.GetElapsed(), 75);
  EXPECT_EQ(record.m_tElapsed, 75);
  record.m_tTimeLimit = 100;
  g_nowForTest = 1090;
  // GetRemaining refreshes m_tElapsed as well: 90 seconds have passed, 100 - 90 = 10 are left. At
  // 1200 the limit is overrun by 100 seconds and the answer stays at 0, which keeps it apart from
  // the -1 that means no limit.
  EXPECT_EQ(record.GetRemaining(), 10);
  EXPECT_EQ(record.m_tElapsed, 90);
  g_nowForTest = 1200;
  EXPECT_EQ(record.GetRemaining(), 0);

  // Earned 3, -2, 0 and 5 (the last one added after the run started, so not counted).
  const int32_t earned[] = {3, -2, 0, 5};
  for (int32_t i = 0; i < 4; ++i) {
    CQuestionResult r = record.GetAt(i);
    r.m_nEarned = earned[i];
    r.m_nSeen = i < 2 ? 1 : 0;
    record.SetAt(i, r);
  }
  // Four results are held but the run has three questions, so the totals stop after the third: 3 -
  // 2 + 0 = 1, where all four would give 6. Only the 3 is above zero and counts as correct; the
  // first two were seen.
  record.m_nTotalQuestions = 3;
  record.ComputeTotals();
  EXPECT_EQ(record.m_nTotalEarned, 1);
  EXPECT_EQ(record.m_nAnsweredCorrectly, 1u);
  EXPECT_EQ(record.m_nQuestionsSeen, 2u);
  EXPECT_DOUBLE_EQ(record.m_dPercentCorrect, 100.0 / 3.0);
  CScoreRecord::SetClock(nullptr);
}

// The GUID is made when a record is constructed, so two fresh records already differ from each
// other and from a default CGuid.
TEST(ScoreRecord, EachRecordHasAScoreGuidOfItsOwn) {
  CScoreRecord a, b;
  EXPECT_NE(a.m_scoreGuid, CGuid());
  EXPECT_NE(a.m_scoreGuid, b.m_scoreGuid);
}

}  // namespace
