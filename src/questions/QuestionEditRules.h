#pragma once
// The authoring rules of the fill-in-the-blank and matching editors and of the question selection
// that are plain data: how many answers a list shows, what deleting or inserting does to the
// record, and which rows a page's questions make. The dialogs only show what these decide.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "questions/QuestionData.h"

class CQuestionBase;

namespace questions {

// ---- Fill in the blank ----

inline constexpr const char* kFibDefaultAnswerType = "Default Incorrect Answer";
inline constexpr const char* kFibCorrectAnswerType = "Correct Answer";
inline constexpr const char* kFibNewAnswerText = "[New]";

// The rows the list shows: the answers from 0 up to the first one with an empty text.
int32_t FibAnswerRowCount(const CFibQuestionData& data);
// The "Type" column of a row: row 0 is the default incorrect answer, every other row is shown as
// correct whatever its stored type.
const char* FibAnswerTypeLabel(int32_t row);
// Answer `count` becomes "[New]" (keeping its points); its index, or -1 when all 32 are in use
// or count is out of range.
int32_t FibAddAnswer(CFibQuestionData& data, int32_t count);
// Every answer after row moves down one place and the freed last answer's text is cleared, which
// ends the list there. Row 0, the default incorrect answer, and rows outside the record stay:
// false.
bool FibDeleteAnswer(CFibQuestionData& data, int32_t row);

// ---- Matching ----

// Where "Add..." puts a new pair: 0 in an empty list, else after the selected row, else at the
// end (selectedRow -1 for no selection).
int32_t MatchInsertPosition(int32_t count, int32_t selectedRow);
// Opens a place at position (0..count) by moving every later pair down, left and right items
// alike, and gives the pair there the two texts with a cleared run-time state; its points, type
// and actions stay those of the item that was in that slot. False, changing nothing, when the
// record already holds maxPairs (at most 24) or position is outside the list.
bool MatchInsertPair(CMatchQuestionData& data, int32_t position, const std::string& left, const std::string& right,
                     int32_t maxPairs);
// Removes pair row: every later pair moves up, the freed last slot's texts become "?" and its
// run-time state is cleared. False for a row outside the list.
bool MatchDeletePair(CMatchQuestionData& data, int32_t row);

// ---- Question selection ----

// The name shown for a page's question object: a question's name (variable 13008), "ListQuestion"
// for kind 3, empty for the kinds that are no questions.
std::string GetCachedName(const CQuestionBase& host);
// The kind's display name; empty for a kind outside 0 to 10.
std::string GetTypeName(const CQuestionBase& host);

struct QuestionSelectionRow {
  std::string text;  // "kind\tname"
  int32_t slot;      // the host's place on the page
};
// One row for each host that is there, in slot order; empty slots make no row.
std::vector<QuestionSelectionRow> QuestionSelectionRows(std::span<CQuestionBase* const> hosts);
// The key answer links name the question of that slot by; empty for an empty or unknown slot.
std::string QuestionKeyOfSlot(std::span<CQuestionBase* const> hosts, int32_t slot);

}  // namespace questions
