#include "questions/QuestionEditorRules.h"

#include <algorithm>

#include "foundation/Settings.h"

ScoringPageStates ScoringControlStates(int32_t questionKind, BOOL restrictAnswerType, BOOL showRetryOptions) {
  ScoringPageStates s;
  switch (questionKind) {
    case kScoringKindOrdered:
      s.incorrect = s.correct = s.link = false;
      break;
    case kScoringKindMultiple:
      s.retryFormulas = false;
      break;
    case kScoringKindMatching:
      s.incorrect = s.correct = false;
      break;
    case kScoringKindNone:
      if (restrictAnswerType == 1) s.incorrect = s.correct = s.link = s.randomize = false;
      break;
    default:
      break;
  }
  s.retryShown = showRetryOptions != 0;
  return s;
}

int32_t DefaultPointsForAnswerType(int32_t type) {
  if (type == kAnswerIncorrect) return g_ScoringDefaultIncorrectScore.GetValue();
  if (type == kAnswerCorrect) return g_ScoringDefaultCorrectScore.GetValue();
  return 0;
}

WindowPageStates WindowControlStates(BOOL allowPassword, BOOL allowHidden, BOOL useCustomFont) {
  WindowPageStates s;
  // Masked entry and a hidden window exclude each other: a question that may mask its entry
  // is never hidden.
  if (allowPassword == 0)
    s.password = false;
  else
    s.hidden = false;
  if (allowHidden == 0) s.hidden = false;
  s.fontControls = useCustomFont != 0;
  return s;
}

const char* ChoiceEditorCaption(int32_t type) {
  switch (type) {
    case kChoiceTrueFalse:
      return "T/F";
    case kChoiceOrdered:
      return "Ordered";
    case kChoiceMultiple:
      return "MMC";
    default:
      return "MC";
  }
}

bool ChoiceEditorCanAddAndDelete(int32_t type) { return type != kChoiceTrueFalse; }

std::string ChoiceAnswerTypeName(const CMCQuestionData& data, int32_t i) {
  std::string name;
  if (data.m_nType == kChoiceOrdered)
    GetAnswerTypeName(kAnswerCorrect, &name);
  else if (i >= 0 && i < CMCQuestionData::kMaxAnswers)
    GetAnswerTypeName(data.m_answers[static_cast<size_t>(i)].m_nType, &name);
  return name;
}

int32_t AddChoiceAnswer(CMCQuestionData& data) {
  const int32_t used = data.UsedAnswers();
  if (used >= CMCQuestionData::kMaxAnswers) return -1;
  CQuestionAnswer& answer = data.m_answers[static_cast<size_t>(used)];
  answer.SetText("[New]");
  if (data.m_nType == kChoiceOrdered) {
    answer.m_nType = kAnswerCorrect;
    answer.m_nPoints = 1;
  }
  data.m_nAnswerCount = used + 1;
  return used;
}

bool DeleteChoiceAnswer(CMCQuestionData& data, int32_t i) {
  const int32_t used = data.UsedAnswers();
  if (i < 0 || i >= used || used <= 1) return false;
  for (int32_t k = i; k + 1 < used; ++k) data.m_answers[static_cast<size_t>(k)] = data.m_answers[static_cast<size_t>(k + 1)];
  data.m_answers[static_cast<size_t>(used - 1)] = CQuestionAnswer();
  data.m_nAnswerCount = used - 1;
  return true;
}

int32_t ClampChoiceColumns(int32_t chosen, int32_t answerCount) { return std::min(chosen, answerCount); }
