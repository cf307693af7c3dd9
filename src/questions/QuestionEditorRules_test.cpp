// What the question editors decide without windows: the controls each kind of question leaves
// usable on the shared pages, the edits of the answer lists and pairs, the selection's rows.
#include "questions/QuestionEditorRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/Settings.h"
#include "storage/ModelView.h"
#include "storage/PageObjects.h"

namespace questions {
namespace {

// The kinds are written as plain numbers matching the kScoringKind values, -1 to 4. The two last
// cases separate kind from restriction: kind -1 without a restriction and kind 0 with one both
// keep everything enabled.
TEST(QuestionEditorRules, ScoringControlsByKind) {
  struct Case {
    const char* what;
    int32_t kind;
    BOOL restrict;
    BOOL showRetry;
    ScoringPageStates expected;
  };
  // Fields: incorrect, correct, link, randomize, retry formulas, retry groups shown.
  const Case cases[] = {
      {"multiple choice", 0, 0, 1, {true, true, true, true, true, true}},
      {"true/false", 1, 0, 1, {true, true, true, true, true, true}},
      {"ordered", 2, 0, 1, {false, false, false, true, true, true}},
      {"multiple multiple choice", 3, 0, 1, {true, true, true, true, false, true}},
      {"matching without retries", 4, 1, 0, {false, false, true, true, true, false}},
      {"fill in the blank", -1, 1, 1, {false, false, false, false, true, true}},
      {"no kind, not restricted", -1, 0, 1, {true, true, true, true, true, true}},
      {"a restriction counts only without a kind", 0, 1, 1, {true, true, true, true, true, true}},
  };
  // Fields are compared one by one, so a failure names both the control and the case.
  for (const Case& c : cases) {
    const ScoringPageStates s = ScoringControlStates(c.kind, c.restrict, c.showRetry);
    EXPECT_EQ(s.incorrect, c.expected.incorrect) << c.what;
    EXPECT_EQ(s.correct, c.expected.correct) << c.what;
    EXPECT_EQ(s.link, c.expected.link) << c.what;
    EXPECT_EQ(s.randomize, c.expected.randomize) << c.what;
    EXPECT_EQ(s.retryFormulas, c.expected.retryFormulas) << c.what;
    EXPECT_EQ(s.retryShown, c.expected.retryShown) << c.what;
  }
}

// The fill-in-the-blank case allows a hidden window and still expects it off, because allowing a
// password wins. Matching allows neither, so both end up off, each through its own test.
TEST(QuestionEditorRules, WindowControlsByEditor) {
  struct Case {
    const char* what;
    BOOL allowPassword, allowHidden, useFont;
    bool password, hidden, font;
  };
  const Case cases[] = {
      {"fill in the blank", 1, 1, 0, true, false, false},
      {"multiple choice", 0, 1, 1, false, true, true},
      {"matching", 0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    const WindowPageStates s = WindowControlStates(c.allowPassword, c.allowHidden, c.useFont);
    EXPECT_EQ(s.password, c.password) << c.what;
    EXPECT_EQ(s.hidden, c.hidden) << c.what;
    EXPECT_EQ(s.fontControls, c.font) << c.what;
  }
}

// The settings are globals, so the test loads them, checks the starting defaults of 0 and 1, then
// assigns 5 and -2 to show that the values are read at call time. The survey type stays at 0
// throughout.
TEST(QuestionEditorRules, AnswerTypeRadiosWriteTheProfilesDefaults) {
  LoadAppSettings();
  EXPECT_EQ(DefaultPointsForAnswerType(kAnswerIncorrect), 0);
  EXPECT_EQ(DefaultPointsForAnswerType(kAnswerCorrect), 1);
  EXPECT_EQ(DefaultPointsForAnswerType(kAnswerSurvey), 0);
  g_ScoringDefaultCorrectScore = 5;
  g_ScoringDefaultIncorrectScore = -2;
  EXPECT_EQ(DefaultPointsForAnswerType(kAnswerCorrect), 5);
  EXPECT_EQ(DefaultPointsForAnswerType(kAnswerIncorrect), -2);
  EXPECT_EQ(DefaultPointsForAnswerType(kAnswerSurvey), 0);
  // Puts the starting values back for code that runs later in the same process. The checks above
  // are EXPECTs, which do not leave the test, so these lines run even after a mismatch.
  g_ScoringDefaultCorrectScore = 1;
  g_ScoringDefaultIncorrectScore = 0;
  UnloadAppSettings();
}

// The texts of the answers in use.
std::vector<std::string> ChoiceTexts(const CMCQuestionData& q) {
  // Walks only the answers in use, so one comparison of the result checks the count, the texts and
  // their order together.
  std::vector<std::string> out;
  for (int32_t i = 0; i < q.UsedAnswers(); ++i) out.push_back(q.m_answers[static_cast<size_t>(i)].GetText());
  return out;
}

// Gives every answer marks that follow from its starting place: points of 10 times the index and a
// creation time of 1000 plus the index. "D" at index 3 has 30 and 1003, so a test can tell whether
// a whole answer moved or only its text. Slots after the given texts keep what the record's
// constructor put there.
CMCQuestionData ChoiceWith(const std::vector<std::string>& texts, int32_t type = kChoiceSingle) {
  CMCQuestionData q;
  q.m_nType = type;
  q.m_nAnswerCount = static_cast<int32_t>(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    q.m_answers[i].SetText(texts[i]);
    q.m_answers[i].m_nPoints = static_cast<int32_t>(i) * 10;
    q.m_answers[i].m_nCreationTime = 1000 + static_cast<int32_t>(i);
  }
  return q;
}

TEST(QuestionEditorRules, DeletingAnAnswerKeepsTheOthersInOrder) {
  CMCQuestionData q = ChoiceWith({"A", "B", "C", "D", "E"});
  // Removing "C" at index 2 brings "D" to slot 2 and "E" to slot 3. Slot 4 is then outside the
  // count of 4, so it has to be checked directly.
  ASSERT_TRUE(DeleteChoiceAnswer(q, 2));
  EXPECT_EQ(ChoiceTexts(q), (std::vector<std::string>{"A", "B", "D", "E"}));
  EXPECT_EQ(q.m_answers[2].m_nPoints, 30) << "D moved down with its points";
  EXPECT_EQ(q.m_answers[3].m_nCreationTime, 1004) << "and E with its identity";
  EXPECT_EQ(q.m_answers[4].GetText(), "") << "the freed slot's text is cleared";

  // Deleting the last answer in use shifts nothing; only the reset of its slot and the lower count
  // take effect.
  CMCQuestionData last = ChoiceWith({"A", "B"});
  ASSERT_TRUE(DeleteChoiceAnswer(last, 1));
  EXPECT_EQ(ChoiceTexts(last), (std::vector<std::string>{"A"}));
}

TEST(QuestionEditorRules, DeletionsThatAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    int32_t index;
  };
  // The first case is stopped by the rule that one answer must remain, the others by the index
  // check. Index 2 is inside the array but not in use, while 24 is the first index past the array.
  const Case cases[] = {
      {"the only answer", {"A"}, 0},
      {"no selection", {"A", "B"}, -1},
      {"past the answers in use", {"A", "B"}, 2},
      {"past the record", {"A", "B"}, 24},
  };
  for (const Case& c : cases) {
    CMCQuestionData q = ChoiceWith(c.texts);
    EXPECT_FALSE(DeleteChoiceAnswer(q, c.index)) << c.what;
    // Comparing the texts again shows that a refusal changed neither the count nor the order.
    EXPECT_EQ(ChoiceTexts(q), c.texts) << c.what;
  }
}

TEST(QuestionEditorRules, AnAnswerAddedAfterADeletionHasAnIdentityOfItsOwn) {
  CMCQuestionData q = ChoiceWith({"A", "B", "C"});
  // Gives the three answers the same m_nRandom, so that field cannot be what tells them apart.
  for (size_t i = 0; i < 3; ++i) q.m_answers[i].m_nRandom = 7;
  ASSERT_TRUE(DeleteChoiceAnswer(q, 0));
  // After "A" is gone, "B" and "C" are in slots 0 and 1 and the count is 2, so the new answer goes
  // into slot 2, where "C" used to be.
  const int32_t added = AddChoiceAnswer(q);
  ASSERT_EQ(added, 2);
  std::set<std::string> ids;
  for (int32_t i = 0; i < q.UsedAnswers(); ++i) ids.insert(q.m_answers[static_cast<size_t>(i)].GetAnswerId());
  // A set drops duplicates, so a size of 3 means that all three identities differ.
  EXPECT_EQ(ids.size(), 3u) << "the new answer must not answer links meant for C";
  // "C" had 20 points in this slot. The 0 comes from the fresh answer the deletion left there,
  // because adding to a question that is not ordered sets no points.
  EXPECT_EQ(q.m_answers[2].m_nPoints, 0) << "nor carry C's points";
}

TEST(QuestionEditorRules, AddingAnswers) {
  CMCQuestionData plain = ChoiceWith({"A", "B"});
  // Sets the type of the free slot beforehand, to show that adding to a plain question leaves it
  // alone. The ordered question below has both type and points written.
  plain.m_answers[2].m_nType = kAnswerIncorrect;
  EXPECT_EQ(AddChoiceAnswer(plain), 2);
  EXPECT_EQ(plain.m_nAnswerCount, 3);
  EXPECT_EQ(plain.m_answers[2].GetText(), "[New]");
  EXPECT_EQ(plain.m_answers[2].m_nType, kAnswerIncorrect);

  CMCQuestionData ordered = ChoiceWith({"A", "B"}, kChoiceOrdered);
  EXPECT_EQ(AddChoiceAnswer(ordered), 2);
  EXPECT_EQ(ordered.m_answers[2].m_nType, kAnswerCorrect);
  EXPECT_EQ(ordered.m_answers[2].m_nPoints, 1);

  // A newly constructed record already counts 24 answers in use, which makes it the full case
  // without any filling; the ASSERT confirms this before the addition is tried.
  CMCQuestionData full;  // 24 answers
  ASSERT_EQ(full.UsedAnswers(), 24);
  EXPECT_EQ(AddChoiceAnswer(full), -1);
  EXPECT_EQ(full.m_nAnswerCount, 24);
}

TEST(QuestionEditorRules, CaptionsColumnsAndTypeNames) {
  // Type 7 is none of the known types and shows that the caption falls back to "MC".
  const std::pair<int32_t, const char*> captions[] = {{0, "MC"}, {1, "T/F"}, {2, "Ordered"}, {3, "MMC"}, {7, "MC"}};
  for (const auto& [type, caption] : captions) EXPECT_STREQ(ChoiceEditorCaption(type), caption) << type;
  EXPECT_FALSE(ChoiceEditorCanAddAndDelete(kChoiceTrueFalse));
  EXPECT_TRUE(ChoiceEditorCanAddAndDelete(kChoiceOrdered));

  EXPECT_EQ(ClampChoiceColumns(6, 4), 4);
  EXPECT_EQ(ClampChoiceColumns(2, 4), 2);
  EXPECT_EQ(ClampChoiceColumns(4, 4), 4);

  CMCQuestionData q = ChoiceWith({"A", "B", "C"});
  q.m_answers[0].m_nType = kAnswerIncorrect;
  q.m_answers[1].m_nType = kAnswerSurvey;
  // An answer type without a name of its own is shown as its number, here "?: 3".
  q.m_answers[2].m_nType = 3;
  EXPECT_EQ(ChoiceAnswerTypeName(q, 0), "Incorrect");
  EXPECT_EQ(ChoiceAnswerTypeName(q, 1), "Survey Choice");
  EXPECT_EQ(ChoiceAnswerTypeName(q, 2), "?: 3");
  // Answer 0 is still stored as incorrect, yet it now reads "Correct": the question's type
  // overrides the answer's.
  q.m_nType = kChoiceOrdered;
  EXPECT_EQ(ChoiceAnswerTypeName(q, 0), "Correct");
}

}  // namespace
}  // namespace questions

namespace questions {
namespace {

// A blank question whose answers are "*" and then the given texts, each with points 10 * place.
CFibQuestionData BlankWithAnswers(const std::vector<std::string>& texts) {
  CFibQuestionData data;
  // Place 0 is skipped so that the default incorrect answer stays. At most 31 texts fit, since i +
  // 1 has to stay below 32.
  for (size_t i = 0; i < texts.size(); ++i) {
    data.m_answers[i + 1].SetText(texts[i]);
    data.m_answers[i + 1].m_nPoints = static_cast<int32_t>(10 * (i + 1));
  }
  return data;
}

std::vector<std::string> BlankTexts(const CFibQuestionData& data) {
  // Uses FibAnswerRowCount for its length, so texts behind an empty answer do not appear in the
  // result.
  std::vector<std::string> texts;
  for (int32_t i = 0; i < FibAnswerRowCount(data); ++i) texts.push_back(data.m_answers[static_cast<size_t>(i)].GetText());
  return texts;
}

TEST(FibEditRules, NewQuestionShowsOnlyTheDefaultIncorrectAnswer) {
  // A new record has "*" in place 0 and an empty text in place 1, which ends the list after one
  // row. The labels depend on the row number alone, so row 31 can be asked for although the list
  // does not reach it.
  CFibQuestionData data;
  EXPECT_EQ(FibAnswerRowCount(data), 1);
  EXPECT_EQ(BlankTexts(data), std::vector<std::string>{"*"});
  EXPECT_STREQ(FibAnswerTypeLabel(0), "Default Incorrect Answer");
  EXPECT_STREQ(FibAnswerTypeLabel(1), "Correct Answer");
  EXPECT_STREQ(FibAnswerTypeLabel(31), "Correct Answer");
}

TEST(FibEditRules, AnEmptyTextEndsTheList) {
  // The places hold "*", "a", an empty text and "c". Counting stops at place 2, so "c" is not
  // counted although it is stored.
  CFibQuestionData data = BlankWithAnswers({"a", "", "c"});
  EXPECT_EQ(FibAnswerRowCount(data), 2);
  // With all 32 places filled there is no empty text to stop at, and the size of the record ends
  // the count.
  for (auto& answer : data.m_answers) answer.SetText("x");
  EXPECT_EQ(FibAnswerRowCount(data), 32);
}

TEST(FibEditRules, DeletingAnswerTwoOfFourShiftsTheLaterOnesUp) {
  CFibQuestionData data = BlankWithAnswers({"one", "two", "three"});
  // Marks "three" as incorrect so that the move can be seen in the type as well as in the points.
  // Deleting row 2 brings it from place 3 to place 2 with its 30 points.
  data.m_answers[3].m_nType = kAnswerIncorrect;
  ASSERT_TRUE(FibDeleteAnswer(data, 2));
  EXPECT_EQ(BlankTexts(data), (std::vector<std::string>{"*", "one", "three"}));
  EXPECT_EQ(data.m_answers[2].m_nPoints, 30) << "the answer moves with its points";
  EXPECT_EQ(data.m_answers[2].m_nType, kAnswerIncorrect);
  EXPECT_EQ(data.m_answers[31].GetText(), "");
}

TEST(FibEditRules, DeletingTheLastOfAFullListEmptiesTheLastSlot) {
  CFibQuestionData data;
  // Together with "*" in place 0 this fills all 32 places. Row 31 has nothing after it to move up,
  // so the count can drop to 31 only because the last text is cleared.
  for (size_t i = 1; i < 32; ++i) data.m_answers[i].SetText("t" + std::to_string(i));
  ASSERT_TRUE(FibDeleteAnswer(data, 31));
  EXPECT_EQ(FibAnswerRowCount(data), 31);
  EXPECT_EQ(data.m_answers[30].GetText(), "t30");
}

TEST(FibEditRules, TheDefaultAnswerAndRowsOutsideTheRecordStay) {
  CFibQuestionData data = BlankWithAnswers({"one"});
  // Row 0 is refused although it exists, because it is the default incorrect answer. Row 32 is the
  // first one past the record.
  for (int32_t row : {0, -1, 32, 1000}) {
    EXPECT_FALSE(FibDeleteAnswer(data, row)) << row;
    EXPECT_EQ(BlankTexts(data), (std::vector<std::string>{"*", "one"})) << row;
  }
}

TEST(FibEditRules, AddingFillsTheNextSlotUntilThirtyTwo) {
  CFibQuestionData data;
  // Points set in the free place beforehand show that adding writes the text only.
  data.m_answers[1].m_nPoints = 7;
  EXPECT_EQ(FibAddAnswer(data, 1), 1);
  EXPECT_EQ(data.m_answers[1].GetText(), "[New]");
  EXPECT_EQ(data.m_answers[1].m_nPoints, 7) << "a new answer keeps the slot's points";
  // Place 31 is accepted although place 2 is still empty: the function takes the caller's count as
  // it is and checks only that it lies between 0 and 31.
  EXPECT_EQ(FibAddAnswer(data, 31), 31);
  EXPECT_EQ(FibAddAnswer(data, 32), -1) << "a 33rd answer has no place";
  EXPECT_EQ(FibAddAnswer(data, -1), -1);
}

// ---- Matching ----

std::vector<std::string> PairTexts(const CMatchQuestionData& data) {
  std::vector<std::string> texts;
  // Uses the stored pair count without clamping, so a record given to this helper needs a count of
  // at most 24.
  for (int32_t i = 0; i < data.m_nPairCount; ++i)
    texts.push_back(data.m_left[static_cast<size_t>(i)].GetText() + "=" + data.m_right[static_cast<size_t>(i)].GetText());
  return texts;
}

TEST(MatchEditRules, InsertPositionFollowsTheSelection) {
  struct Case {
    int32_t count, selected, expected;
  };
  // An empty list gives 0 even with row 3 selected. In a list of four, selecting the last row and
  // selecting nothing both lead to 4, and row 9, which is not in the list, is treated like no
  // selection.
  for (const Case& c : {Case{0, -1, 0}, Case{0, 3, 0}, Case{4, 2, 3}, Case{4, 0, 1}, Case{4, 3, 4}, Case{4, -1, 4},
                        Case{4, 9, 4}})
    EXPECT_EQ(MatchInsertPosition(c.count, c.selected), c.expected) << c.count << " " << c.selected;
}

TEST(MatchEditRules, InsertingMovesTheLaterPairsDown) {
  // A new record starts with four pairs, so position 3 is the last one. It gets 9 points and state
  // 5 to make its move to slot 4 visible.
  CMatchQuestionData data;
  data.m_right[3].m_nPoints = 9;
  data.m_pairState[3] = 5;
  ASSERT_TRUE(MatchInsertPair(data, 3, "L", "R", 24));
  EXPECT_EQ(PairTexts(data), (std::vector<std::string>{"Question One=Answer One", "Question Two=Answer Two",
                                                       "Question Three=Answer Three", "L=R",
                                                       "Question Four=Answer Four"}));
  EXPECT_EQ(data.m_right[4].m_nPoints, 9);
  EXPECT_EQ(data.m_pairState[4], 5);
  EXPECT_EQ(data.m_pairState[3], 0) << "the new pair starts unanswered";
  // Slot 3 was copied, not emptied, so it still has the 9 points; only its texts and state were
  // replaced.
  EXPECT_EQ(data.m_right[3].m_nPoints, 9) << "the new pair keeps the slot's scoring";
}

TEST(MatchEditRules, InsertingStopsAtTheLimit) {
  CMatchQuestionData data;
  // Only the count is raised. The record is then full, and even position 0, valid in itself, is
  // refused.
  data.m_nPairCount = 24;
  EXPECT_FALSE(MatchInsertPair(data, 0, "L", "R", 24));
  EXPECT_EQ(data.m_nPairCount, 24);
  data.m_nPairCount = 5;
  EXPECT_FALSE(MatchInsertPair(data, 2, "L", "R", 5)) << "the caller's limit counts";
  // With five pairs, positions 0 to 5 are valid and 5 would append, so 6 is the first one refused.
  EXPECT_FALSE(MatchInsertPair(data, 6, "L", "R", 24)) << "past the end";
  EXPECT_FALSE(MatchInsertPair(data, -1, "L", "R", 24));
  // Pair 2 still has its first text, so the refused insertion at position 2 moved nothing.
  EXPECT_EQ(data.m_left[2].GetText(), "Question Three");
}

TEST(MatchEditRules, DeletingMovesTheLaterPairsUpAndMarksTheFreedSlot) {
  CMatchQuestionData data;
  data.m_right[2].m_nPoints = 4;
  // Pairs 2 and 3 move to slots 1 and 2, taking the 4 points along, and slot 3 is the freed one.
  ASSERT_TRUE(MatchDeletePair(data, 1));
  EXPECT_EQ(PairTexts(data), (std::vector<std::string>{"Question One=Answer One", "Question Three=Answer Three",
                                                       "Question Four=Answer Four"}));
  EXPECT_EQ(data.m_right[1].m_nPoints, 4);
  EXPECT_EQ(data.m_left[3].GetText(), "?");
  EXPECT_EQ(data.m_right[3].GetText(), "?");
  // The count is now 3, so row 3 is outside the list although its slot still exists in the record.
  EXPECT_FALSE(MatchDeletePair(data, 3)) << "past the last pair";
  EXPECT_FALSE(MatchDeletePair(data, -1));
  // Removing row 0 three times empties the list, since the next pair moves into row 0 each time.
  // The last pair may be deleted here, unlike the last multiple-choice answer.
  for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(MatchDeletePair(data, 0));
  EXPECT_EQ(data.m_nPairCount, 0);
  EXPECT_FALSE(MatchDeletePair(data, 0));
}

// ---- Question selection ----

TEST(QuestionSelectionRows, EmptySlotsMakeNoRowAndLaterSlotsKeepTheirKeys) {
  // Declared before the hosts that receive its address, so it is destroyed after them.
  CModelView view;
  CQuestionBase first(&view), third(&view);
  first.m_nKind = kQuestionFillInBlank;
  third.m_nKind = kQuestionMatching;
  // GetCachedName gives an empty name for a host without a child object, so the names expected
  // below need Create to have succeeded; hence ASSERT.
  ASSERT_TRUE(first.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1000));
  ASSERT_TRUE(third.Create("QuestionBase", "Base", WS_CHILD, CRect(0, 0, 200, 100), 1001));
  // The name is written through the host, while GetCachedName reads it through the child, so the
  // rows below also show that both reach the same value.
  first.GetDataChunk().SetString(CQuestionBase::kQuestionNameVariable, "Capital");
  third.GetDataChunk().SetString(CQuestionBase::kQuestionNameVariable, "Pairs");
  // The gap in the middle makes row numbers and slots differ: the third question is row 1 but slot
  // 2.
  CQuestionBase* const slots[] = {&first, nullptr, &third};
  const std::vector<QuestionSelectionRow> rows = QuestionSelectionRows(slots);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "Fill In The Blank\tCapital");
  EXPECT_EQ(rows[0].slot, 0);
  EXPECT_EQ(rows[1].text, "Matching\tPairs");
  EXPECT_EQ(rows[1].slot, 2);
  EXPECT_EQ(QuestionKeyOfSlot(slots, rows[1].slot), "Pairs") << "the third question's own key, not the second row's slot";
  // Slot 1 is inside the list but empty, 3 is the first past its end and -1 lies before it; each
  // gives an empty key.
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
  // Each host is given the name "Named", but only the fill-in-the-blank kind shows it. The list
  // kind has its fixed name, and the score display counts as no question, so its stored name is
  // ignored.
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
  // This host is never created, which shows that the type name depends on the kind alone. Kind 11
  // is just past the last known kind, 10, and changing the kind on the same host changes the
  // answer at once.
  CQuestionBase outside(&view);
  outside.m_nKind = 11;
  EXPECT_EQ(GetTypeName(outside), "");
  outside.m_nKind = kQuestionMatching;
  EXPECT_EQ(GetTypeName(outside), "Matching");
}

}  // namespace
}  // namespace questions
