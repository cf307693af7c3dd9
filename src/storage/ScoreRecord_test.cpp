#include "storage/ScoreRecord.h"

#include <gtest/gtest.h>

#include "storage/StorageTestSupport.h"

namespace {

using storagetest::G;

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
  int32_t optionsSeen = -1;
  CScoreRecord::SetScoreWriter([&](CScoreRecord& record, int32_t options) {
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
  record.m_nTotalEarned = 4;
  record.m_dPercentCorrect = 50.0;

  record.StartTest();
  EXPECT_EQ(record.m_nTotalPossible, 7);
  EXPECT_EQ(record.m_nTotalEarned, 0);
  EXPECT_EQ(record.m_dPercentCorrect, 0.0);
  EXPECT_GT(record.m_tStartTime, 0);

  EXPECT_EQ(record.WriteScore(3), 1);
  EXPECT_EQ(record.WriteScore(3), 1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(optionsSeen, 3);
  EXPECT_TRUE(record.IsScoreWritten());
  // A new run writes again.
  record.StartTest();
  EXPECT_FALSE(record.IsScoreWritten());
  EXPECT_EQ(record.WriteScore(0), 1);
  EXPECT_EQ(writes, 2);
  CScoreRecord::SetScoreWriter(nullptr);
}

}  // namespace
