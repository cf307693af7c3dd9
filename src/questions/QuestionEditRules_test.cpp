/*
 * Checks the editing rules on records built in memory and the selection rows on real question
 * hosts. The blank tests watch where the list ends after adding and deleting, the matching tests
 * watch that both columns, points and run-time states move together, and the selection tests watch
 * that rows and page slots are not confused. BlankTexts and PairTexts turn a record into the list
 * an author would see, so most expectations compare whole lists.
 */
#include "questions/QuestionEditRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/ModelView.h"
#include "storage/PageObjects.h"

namespace questions {
namespace {

// A blank question whose answers are "*" and then the given texts, each with points 10 * place.
CFibQuestionData BlankWithAnswers(const std::vector<std::string>& texts) {
  CFibQuestionData data;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Slot 0 keeps the constructor's "*", so text i goes to slot i + 1, and at most 31 texts fit.
    data.m_answers[i + 1].SetText(texts[i]);
    data.m_answers[i + 1].m_nPoints = static_cast<int32_t>(10 * (i + 1));
  }
  return data;
}

std::vector<std::string> BlankTexts(const CFibQuestionData& data) {
  std::vector<std::string> texts;
  // The end of the list comes from FibAnswerRowCount, so texts behind an empty slot do not appear.
  for (int32_t i = 0; i < FibAnswerRowCount(data); ++i) texts.push_back(data.m_answers[static_cast<size_t>(i)].GetText());
  return texts;
}

TEST(FibEditRules, NewQuestionShowsOnlyTheDefaultIncorrectAnswer) {
  CFibQuestionData data;
  EXPECT_EQ(FibAnswerRowCount(data), 1);
  EXPECT_EQ(BlankTexts(data), std::vector<std::string>{"*"});
  EXPECT_STREQ(FibAnswerTypeLabel(0), "Default Incorrect Answer");
  EXPECT_STREQ(FibAnswerTypeLabel(1), "Correct Answer");
  EXPECT_STREQ(FibAnswerTypeLabel(31), "Correct Answer");
}

TEST(FibEditRules, AnEmptyTextEndsTheList) {
  // "c" lies in slot 3 behind the empty slot 2, so only "*" and "a" count.
  CFibQuestionData data = BlankWithAnswers({"a", "", "c"});
  EXPECT_EQ(FibAnswerRowCount(data), 2);
  // With no empty text left, the size of the array ends the count.
  for (auto& answer : data.m_answers) answer.SetText("x");
  EXPECT_EQ(FibAnswerRowCount(data), 32);
}

TEST(FibEditRules, DeletingAnswerTwoOfFourShiftsTheLaterOnesUp) {
  CFibQuestionData data = BlankWithAnswers({"one", "two", "three"});
  // Unlike the type a new blank answer has, so the check below can tell that the type moved along
  // with the text.
  data.m_answers[3].m_nType = kAnswerIncorrect;
  ASSERT_TRUE(FibDeleteAnswer(data, 2));
  EXPECT_EQ(BlankTexts(data), (std::vector<std::string>{"*", "one", "three"}));
  // 30 is 10 * 3, the points given to "three" in slot 3 before it moved to slot 2.
  EXPECT_EQ(data.m_answers[2].m_nPoints, 30) << "the answer moves with its points";
  EXPECT_EQ(data.m_answers[2].m_nType, kAnswerIncorrect);
  EXPECT_EQ(data.m_answers[31].GetText(), "");
}

TEST(FibEditRules, DeletingTheLastOfAFullListEmptiesTheLastSlot) {
  CFibQuestionData data;
  // With "*" in slot 0 this fills all 32 places. Deleting row 31 then has nothing to move and only
  // clears the last text.
  for (size_t i = 1; i < 32; ++i) data.m_answers[i].SetText("t" + std::to_string(i));
  ASSERT_TRUE(FibDeleteAnswer(data, 31));
  EXPECT_EQ(FibAnswerRowCount(data), 31);
  EXPECT_EQ(data.m_answers[30].GetText(), "t30");
}

TEST(FibEditRules, TheDefaultAnswerAndRowsOutsideTheRecordStay) {
  CFibQuestionData data = BlankWithAnswers({"one"});
  // Row 0 is inside the record but protected; -1 and 32 are the nearest rows outside it.
  for (int32_t row : {0, -1, 32, 1000}) {
    EXPECT_FALSE(FibDeleteAnswer(data, row)) << row;
    EXPECT_EQ(BlankTexts(data), (std::vector<std::string>{"*", "one"})) << row;
  }
}

TEST(FibEditRules, AddingFillsTheNextSlotUntilThirtyTwo) {
  CFibQuestionData data;
  data.m_answers[1].m_nPoints = 7;
  EXPECT_EQ(FibAddAnswer(data, 1), 1);
  EXPECT_EQ(data.m_answers[1].GetText(), "[New]");
  EXPECT_EQ(data.m_answers[1].m_nPoints, 7) << "a new answer keeps the slot's points";
  // Slots 2 to 30 are still empty here: the function checks only the range of the index, not
  // whether it continues the list.
  EXPECT_EQ(FibAddAnswer(data, 31), 31);
  EXPECT_EQ(FibAddAnswer(data, 32), -1) << "a 33rd answer has no place";
  EXPECT_EQ(FibAddAnswer(data, -1), -1);
}

// ---- Matching ----

std::vector<std::string> PairTexts(const CMatchQuestionData& data) {
  std::vector<std::string> texts;
  // The count is used as it stands, so callers must keep it between 0 and 24.
  for (int32_t i = 0; i < data.m_nPairCount; ++i)
    texts.push_back(data.m_left[static_cast<size_t>(i)].GetText() + "=" + data.m_right[static_cast<size_t>(i)].GetText());
  return texts;
}

TEST(MatchEditRules, InsertPositionFollowsTheSelection) {
  struct Case {
    int32_t count, selected, expected;
  };
  // In an empty list the result is 0 even with row 3 selected, and a selection past the end, such
  // as 9 of 4, appends.
  for (const Case& c : {Case{0, -1, 0}, Case{0, 3, 0}, Case{4, 2, 3}, Case{4, 0, 1}, Case{4, 3, 4}, Case{4, -1, 4},
                        Case{4, 9, 4}})
    EXPECT_EQ(MatchInsertPosition(c.count, c.selected), c.expected) << c.count << " " << c.selected;
}

TEST(MatchEditRules, InsertingMovesTheLaterPairsDown) {
  CMatchQuestionData data;
  // Points and state mark pair 3, so its move to slot 4 can be followed.
  data.m_right[3].m_nPoints = 9;
  data.m_pairState[3] = 5;
  ASSERT_TRUE(MatchInsertPair(data, 3, "L", "R", 24));
  EXPECT_EQ(PairTexts(data), (std::vector<std::string>{"Question One=Answer One", "Question Two=Answer Two",
                                                       "Question Three=Answer Three", "L=R",
                                                       "Question Four=Answer Four"}));
  EXPECT_EQ(data.m_right[4].m_nPoints, 9);
  EXPECT_EQ(data.m_pairState[4], 5);
  EXPECT_EQ(data.m_pairState[3], 0) << "the new pair starts unanswered";
  // Moving down copies the item, so slot 3 still holds the old points 9; only its texts and state
  // are set anew.
  EXPECT_EQ(data.m_right[3].m_nPoints, 9) << "the new pair keeps the slot's scoring";
}

TEST(MatchEditRules, InsertingStopsAtTheLimit) {
  CMatchQuestionData data;
  data.m_nPairCount = 24;
  EXPECT_FALSE(MatchInsertPair(data, 0, "L", "R", 24));
  EXPECT_EQ(data.m_nPairCount, 24);
  // Five pairs meet a limit of 5, so the insertion is refused although the array has room for 24.
  data.m_nPairCount = 5;
  EXPECT_FALSE(MatchInsertPair(data, 2, "L", "R", 5)) << "the caller's limit counts";
  // With 5 pairs, position 5 would append; 6 would leave a gap.
  EXPECT_FALSE(MatchInsertPair(data, 6, "L", "R", 24)) << "past the end";
  EXPECT_FALSE(MatchInsertPair(data, -1, "L", "R", 24));
  EXPECT_EQ(data.m_left[2].GetText(), "Question Three");
}

TEST(MatchEditRules, DeletingMovesTheLaterPairsUpAndMarksTheFreedSlot) {
  CMatchQuestionData data;
  // The points mark pair 2 and must turn up in slot 1 after the deletion.
  data.m_right[2].m_nPoints = 4;
  ASSERT_TRUE(MatchDeletePair(data, 1));
  EXPECT_EQ(PairTexts(data), (std::vector<std::string>{"Question One=Answer One", "Question Three=Answer Three",
                                                       "Question Four=Answer Four"}));
  EXPECT_EQ(data.m_right[1].m_nPoints, 4);
  EXPECT_EQ(data.m_left[3].GetText(), "?");
  EXPECT_EQ(data.m_right[3].GetText(), "?");
  // Only three pairs remain, so row 3 is now the freed slot and no longer part of the list.
  EXPECT_FALSE(MatchDeletePair(data, 3)) << "past the last pair";
  EXPECT_FALSE(MatchDeletePair(data, -1));
  // Deleting row 0 three times empties the list, after which even row 0 is outside it.
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(MatchDeletePair(data, 0));
  EXPECT_EQ(data.m_nPairCount, 0);
  EXPECT_FALSE(MatchDeletePair(data, 0));
}

// ---- Question selection ----

TEST(QuestionSelectionRows, EmptySlotsMakeNoRowAndLaterSlotsKeepTheirKeys) {
  CModelView view;
  CQuestionBase first(&view), third(&view);
  first.m_nKind = kQuestionFillInBlank;
  third.m_nKind = kQuestionMatching;
  ASSERT_TRUE(first.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1000));
  ASSERT_TRUE(third.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1001));
  // The name is written through the host's chunk while GetCachedName reads it through the child's,
  // so both must lead to the same stored name.
  first.GetDataChunk().SetString(CQuestionBase::kQuestionNameVariable, "Capital");
  third.GetDataChunk().SetString(CQuestionBase::kQuestionNameVariable, "Pairs");
  // The empty slot in the middle makes row and slot numbers differ: row 1 belongs to slot 2.
  CQuestionBase* const slots[] = {&first, nullptr, &third};
  const std::vector<QuestionSelectionRow> rows = QuestionSelectionRows(slots);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "Fill In The Blank\tCapital");
  EXPECT_EQ(rows[0].slot, 0);
  EXPECT_EQ(rows[1].text, "Matching\tPairs");
  EXPECT_EQ(rows[1].slot, 2);
  EXPECT_EQ(QuestionKeyOfSlot(slots, rows[1].slot), "Pairs") << "the third question's own key, not the second row's slot";
  EXPECT_EQ(QuestionKeyOfSlot(slots, 1), "");
  EXPECT_EQ(QuestionKeyOfSlot(slots, 3), "");
  EXPECT_EQ(QuestionKeyOfSlot(slots, -1), "");
  EXPECT_TRUE(QuestionSelectionRows({}).empty());
}

TEST(QuestionSelectionRows, NamesByKind) {
  CModelView view;
  struct Case {
    int32_t kind;
    const char* expected;
  };
  // The score display is created and named like the blank question, yet its name stays empty
  // because its kind is no question.
  for (const Case& c : {Case{kQuestionList, "ListQuestion"}, Case{kQuestionScoreDisplay, ""},
                        Case{kQuestionFillInBlank, "Named"}}) {
    CQuestionBase host(&view);
    host.m_nKind = c.kind;
    // Kind 3 has no object to make; its name does not depend on one.
    if (c.kind != kQuestionList) {
      ASSERT_TRUE(host.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1000));
    }
    host.GetDataChunk().SetString(CQuestionBase::kQuestionNameVariable, "Named");
    EXPECT_EQ(GetCachedName(host), c.expected) << c.kind;
  }
  CQuestionBase outside(&view);
  // 11 is the first number past the known kinds 0 to 10. The host needs no Create here, since
  // GetTypeName looks only at the kind.
  outside.m_nKind = 11;
  EXPECT_EQ(GetTypeName(outside), "");
  outside.m_nKind = kQuestionMatching;
  EXPECT_EQ(GetTypeName(outside), "Matching");
}

}  // namespace
}  // namespace questions
