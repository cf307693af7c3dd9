/*
 * Carries out the list edits on blank and matching records and builds the rows of the question
 * selection. A blank list has no count of its own: it ends at the first empty text, so adding and
 * deleting work by setting and clearing texts. A matching list is counted by m_nPairCount, and
 * left items, right items and run-time states move together so that one index stays one pair.
 */
#include "questions/QuestionEditRules.h"

#include <algorithm>

#include "storage/PageObjects.h"

namespace questions {

int32_t FibAnswerRowCount(const CFibQuestionData& data) {
  int32_t count = 0;
  // The bound is tested first, so a full list ends at 32 without reading past the array.
  while (count < CFibQuestionData::kMaxAnswers && !data.m_answers[static_cast<size_t>(count)].GetText().empty())
    ++count;
  return count;
}

const char* FibAnswerTypeLabel(int32_t row) { return row == 0 ? kFibDefaultAnswerType : kFibCorrectAnswerType; }

int32_t FibAddAnswer(CFibQuestionData& data, int32_t count) {
  // A count beyond FibAnswerRowCount would put the text behind an empty one, where the list does
  // not show it.
  if (count < 0 || count >= CFibQuestionData::kMaxAnswers) return -1;
  data.m_answers[static_cast<size_t>(count)].SetText(kFibNewAnswerText);
  return count;
}

bool FibDeleteAnswer(CFibQuestionData& data, int32_t row) {
  if (row <= 0 || row >= CFibQuestionData::kMaxAnswers) return false;
  auto& answers = data.m_answers;
  // Whole answers move, with points, type, identity and actions. For row 31 the range is empty and
  // clearing the last text does the deletion.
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
  // The count is clamped before use, so the loop below cannot index outside the arrays.
  const int32_t count = std::clamp(data.m_nPairCount, 0, CMatchQuestionData::kMaxPairs);
  if (count >= limit || position < 0 || position > count) return false;
  // Copying runs from the end so no pair is overwritten before it has moved: with 4 pairs and
  // position 1 it goes 3 to 4, 2 to 3, 1 to 2.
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
  // Answered before the child is asked for, because a list host may have none.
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
    // The slot is i and not the row number, since skipped hosts make the two differ.
    rows.push_back({GetTypeName(*host) + "\t" + GetCachedName(*host), static_cast<int32_t>(i)});
  }
  return rows;
}

std::string QuestionKeyOfSlot(std::span<CQuestionBase* const> hosts, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= hosts.size() || !hosts[static_cast<size_t>(slot)]) return {};
  return hosts[static_cast<size_t>(slot)]->GetQuestionName();
}

}  // namespace questions
