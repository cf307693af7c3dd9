/*
 * Turns the facts an editor holds about a question into control states, captions and list rows,
 * and edits the answer and pair lists inside the caller's record. The edits work on fixed arrays:
 * an insertion or deletion shifts whole elements, then resets or retexts the slot that was opened
 * or freed. Multiple-choice and matching records carry a count that must change with the array,
 * while a fill-in-the-blank list ends at its first empty text. Refused edits return -1 or false
 * and leave the record as it was.
 */
#include "questions/QuestionEditorRules.h"

#include <algorithm>

#include "foundation/Settings.h"
#include "storage/PageObjects.h"

// Starts with everything enabled and lets the kind switch controls off, so kinds 0 and 1 and
// unknown kinds keep all of them.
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
      // The restriction counts only here, and only as exactly 1; with kind 0 it has no effect.
      if (restrictAnswerType == 1) s.incorrect = s.correct = s.link = s.randomize = false;
      break;
    default:
      break;
  }
  s.retryShown = showRetryOptions != 0;
  return s;
}

// Reads the settings on each call, so a changed default applies from the next call on.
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
  // The record's type is tested before the index, so an ordered question gives "Correct" even for
  // an index out of range; otherwise such an index gives an empty name.
  if (data.m_nType == kChoiceOrdered)
    GetAnswerTypeName(kAnswerCorrect, &name);
  else if (i >= 0 && i < CMCQuestionData::kMaxAnswers)
    GetAnswerTypeName(data.m_answers[static_cast<size_t>(i)].m_nType, &name);
  return name;
}

int32_t AddChoiceAnswer(CMCQuestionData& data) {
  const int32_t used = data.UsedAnswers();
  if (used >= CMCQuestionData::kMaxAnswers) return -1;
  // The old count is also the index of the first free slot. Unless the question is ordered, that
  // slot's type and points stay as they are.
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
  // Deleting 2 of 5 copies slot 3 to 2 and slot 4 to 3; slot 4 then still holds the moved answer
  // until it is replaced below.
  for (int32_t k = i; k + 1 < used; ++k) data.m_answers[static_cast<size_t>(k)] = data.m_answers[static_cast<size_t>(k + 1)];
  data.m_answers[static_cast<size_t>(used - 1)] = CQuestionAnswer();
  data.m_nAnswerCount = used - 1;
  return true;
}

int32_t ClampChoiceColumns(int32_t chosen, int32_t answerCount) { return std::min(chosen, answerCount); }

namespace questions {

int32_t FibAnswerRowCount(const CFibQuestionData& data) {
  int32_t count = 0;
  // The bound is tested first, so a full record stops at 32 without reading past the array.
  while (count < CFibQuestionData::kMaxAnswers && !data.m_answers[static_cast<size_t>(count)].GetText().empty())
    ++count;
  return count;
}

const char* FibAnswerTypeLabel(int32_t row) { return row == 0 ? kFibDefaultAnswerType : kFibCorrectAnswerType; }

int32_t FibAddAnswer(CFibQuestionData& data, int32_t count) {
  if (count < 0 || count >= CFibQuestionData::kMaxAnswers) return -1;
  data.m_answers[static_cast<size_t>(count)].SetText(kFibNewAnswerText);
  return count;
}

bool FibDeleteAnswer(CFibQuestionData& data, int32_t row) {
  if (row <= 0 || row >= CFibQuestionData::kMaxAnswers) return false;
  auto& answers = data.m_answers;
  // Shifts the whole array, not only the rows shown. For row 31 the range is empty and only the
  // clearing below takes effect.
  std::move(answers.begin() + row + 1, answers.end(), answers.begin() + row);
  answers.back().SetText("");
  return true;
}

int32_t MatchInsertPosition(int32_t count, int32_t selectedRow) {
  if (count <= 0) return 0;
  if (selectedRow < 0 || selectedRow >= count) return count;
  return selectedRow + 1;
}

bool MatchInsertPair(CMatchQuestionData& data, int32_t position, const std::string& left, const std::string& right,
                     int32_t maxPairs) {
  const int32_t limit = std::min(maxPairs, CMatchQuestionData::kMaxPairs);
  // Clamping the stored count keeps the indexes below inside the arrays, even for a negative or
  // oversized count.
  const int32_t count = std::clamp(data.m_nPairCount, 0, CMatchQuestionData::kMaxPairs);
  if (count >= limit || position < 0 || position > count) return false;
  // Runs from the end so that each pair is copied before its slot is overwritten. With position
  // equal to count nothing moves and the pair is appended.
  for (int32_t i = count; i > position; --i) {
    const auto to = static_cast<size_t>(i), from = static_cast<size_t>(i - 1);
    data.m_left[to] = data.m_left[from];
    data.m_right[to] = data.m_right[from];
    data.m_pairState[to] = data.m_pairState[from];
  }
  const auto at = static_cast<size_t>(position);
  data.m_left[at].SetText(left);
  data.m_right[at].SetText(right);
  data.m_pairState[at] = 0;
  data.m_nPairCount = count + 1;
  return true;
}

bool MatchDeletePair(CMatchQuestionData& data, int32_t row) {
  const int32_t count = std::clamp(data.m_nPairCount, 0, CMatchQuestionData::kMaxPairs);
  if (row < 0 || row >= count) return false;
  // Runs upward, the reverse of insertion, because here each slot is filled from the one after it.
  for (int32_t i = row; i + 1 < count; ++i) {
    const auto to = static_cast<size_t>(i), from = static_cast<size_t>(i + 1);
    data.m_left[to] = data.m_left[from];
    data.m_right[to] = data.m_right[from];
    data.m_pairState[to] = data.m_pairState[from];
  }
  const auto last = static_cast<size_t>(count - 1);
  data.m_left[last].SetText("?");
  data.m_right[last].SetText("?");
  data.m_pairState[last] = 0;
  data.m_nPairCount = count - 1;
  return true;
}

std::string GetCachedName(const CQuestionBase& host) {
  // Answered before the child is looked at, so a list needs no child object to have a name.
  if (host.m_nKind == kQuestionList) return "ListQuestion";
  const QuestionKindInfo* info = GetQuestionKindInfo(host.m_nKind);
  if (!info || !info->isQuestion || !host.GetChild()) return {};
  return host.GetChild()->GetDataChunk().GetString(CQuestionBase::kQuestionNameVariable);
}

std::string GetTypeName(const CQuestionBase& host) {
  const QuestionKindInfo* info = GetQuestionKindInfo(host.m_nKind);
  return info ? info->displayName : "";
}

std::vector<QuestionSelectionRow> QuestionSelectionRows(std::span<CQuestionBase* const> hosts) {
  std::vector<QuestionSelectionRow> rows;
  for (size_t i = 0; i < hosts.size(); ++i) {
    const CQuestionBase* host = hosts[i];
    if (!host) continue;
    // Stores the index in hosts, not the row number: with slot 1 empty, the second row carries
    // slot 2.
    rows.push_back({GetTypeName(*host) + "\t" + GetCachedName(*host), static_cast<int32_t>(i)});
  }
  return rows;
}

std::string QuestionKeyOfSlot(std::span<CQuestionBase* const> hosts, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= hosts.size() || !hosts[static_cast<size_t>(slot)]) return {};
  return hosts[static_cast<size_t>(slot)]->GetQuestionName();
}

}  // namespace questions
