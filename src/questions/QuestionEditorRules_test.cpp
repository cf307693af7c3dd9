// What the question editors decide without windows: the controls each kind of question leaves
// usable on the shared pages, and the edits of a multiple-choice answer list.
#include "questions/QuestionEditorRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/Settings.h"

namespace questions {
namespace {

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
  g_ScoringDefaultCorrectScore = 1;
  g_ScoringDefaultIncorrectScore = 0;
  UnloadAppSettings();
}

// The texts of the answers in use.
std::vector<std::string> ChoiceTexts(const CMCQuestionData& q) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < q.UsedAnswers(); ++i) out.push_back(q.m_answers[static_cast<size_t>(i)].GetText());
  return out;
}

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
  ASSERT_TRUE(DeleteChoiceAnswer(q, 2));
  EXPECT_EQ(ChoiceTexts(q), (std::vector<std::string>{"A", "B", "D", "E"}));
  EXPECT_EQ(q.m_answers[2].m_nPoints, 30) << "D moved down with its points";
  EXPECT_EQ(q.m_answers[3].m_nCreationTime, 1004) << "and E with its identity";
  EXPECT_EQ(q.m_answers[4].GetText(), "") << "the freed slot's text is cleared";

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
  const Case cases[] = {
      {"the only answer", {"A"}, 0},
      {"no selection", {"A", "B"}, -1},
      {"past the answers in use", {"A", "B"}, 2},
      {"past the record", {"A", "B"}, 24},
  };
  for (const Case& c : cases) {
    CMCQuestionData q = ChoiceWith(c.texts);
    EXPECT_FALSE(DeleteChoiceAnswer(q, c.index)) << c.what;
    EXPECT_EQ(ChoiceTexts(q), c.texts) << c.what;
  }
}

TEST(QuestionEditorRules, AnAnswerAddedAfterADeletionHasAnIdentityOfItsOwn) {
  CMCQuestionData q = ChoiceWith({"A", "B", "C"});
  for (size_t i = 0; i < 3; ++i) q.m_answers[i].m_nRandom = 7;
  ASSERT_TRUE(DeleteChoiceAnswer(q, 0));
  const int32_t added = AddChoiceAnswer(q);
  ASSERT_EQ(added, 2);
  std::set<std::string> ids;
  for (int32_t i = 0; i < q.UsedAnswers(); ++i) ids.insert(q.m_answers[static_cast<size_t>(i)].GetAnswerId());
  EXPECT_EQ(ids.size(), 3u) << "the new answer must not answer links meant for C";
  EXPECT_EQ(q.m_answers[2].m_nPoints, 0) << "nor carry C's points";
}

TEST(QuestionEditorRules, AddingAnswers) {
  CMCQuestionData plain = ChoiceWith({"A", "B"});
  plain.m_answers[2].m_nType = kAnswerIncorrect;
  EXPECT_EQ(AddChoiceAnswer(plain), 2);
  EXPECT_EQ(plain.m_nAnswerCount, 3);
  EXPECT_EQ(plain.m_answers[2].GetText(), "[New]");
  EXPECT_EQ(plain.m_answers[2].m_nType, kAnswerIncorrect);

  CMCQuestionData ordered = ChoiceWith({"A", "B"}, kChoiceOrdered);
  EXPECT_EQ(AddChoiceAnswer(ordered), 2);
  EXPECT_EQ(ordered.m_answers[2].m_nType, kAnswerCorrect);
  EXPECT_EQ(ordered.m_answers[2].m_nPoints, 1);

  CMCQuestionData full;  // 24 answers
  ASSERT_EQ(full.UsedAnswers(), 24);
  EXPECT_EQ(AddChoiceAnswer(full), -1);
  EXPECT_EQ(full.m_nAnswerCount, 24);
}

TEST(QuestionEditorRules, CaptionsColumnsAndTypeNames) {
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
  q.m_answers[2].m_nType = 3;
  EXPECT_EQ(ChoiceAnswerTypeName(q, 0), "Incorrect");
  EXPECT_EQ(ChoiceAnswerTypeName(q, 1), "Survey Choice");
  EXPECT_EQ(ChoiceAnswerTypeName(q, 2), "?: 3");
  q.m_nType = kChoiceOrdered;
  EXPECT_EQ(ChoiceAnswerTypeName(q, 0), "Correct");
}

}  // namespace
}  // namespace questions
