#pragma once
// What the question editors decide without a window: which controls of the shared pages stay
// usable for a kind of question; the edits of a multiple-choice record's answer list; how many
// answers the fill-in-the-blank and matching lists show and what deleting or inserting does to
// their records; which rows a page's questions make in the question selection. The editors and
// their pages only move these into and out of their controls.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "questions/QuestionData.h"

// Kinds the scoring page is told about (-1 when the editor names none).
enum : int32_t {
  kScoringKindNone = -1,
  kScoringKindChoice = 0,
  kScoringKindTrueFalse = 1,
  kScoringKindOrdered = 2,
  kScoringKindMultiple = 3,
  kScoringKindMatching = 4,
};

// The scoring page's controls: enabled, except where said; the retry controls shown or not.
struct ScoringPageStates {
  bool incorrect = true;  // "This answer is incorrect"
  bool correct = true;    // "This answer is a correct answer"
  bool link = true;       // "No Score, this is a link" (its template keeps it disabled anyway)
  bool randomize = true;
  bool retryFormulas = true;
  bool retryShown = true;  // the formula and retries groups with their controls
  bool operator==(const ScoringPageStates&) const = default;
};
// The states once the page has started: they are set then and stay, whichever answer is loaded
// later.
ScoringPageStates ScoringControlStates(int32_t questionKind, BOOL restrictAnswerType, BOOL showRetryOptions);

// The points an answer-type radio writes into the points field: the profile's default for an
// incorrect (type 0) and a correct answer (1), 0 for a link (2) and anything else.
int32_t DefaultPointsForAnswerType(int32_t type);

// The window page's controls.
struct WindowPageStates {
  bool password = true;
  bool hidden = true;
  bool fontControls = true;  // "Browse" and the sample
  bool operator==(const WindowPageStates&) const = default;
};
WindowPageStates WindowControlStates(BOOL allowPassword, BOOL allowHidden, BOOL useCustomFont);

// The multiple-choice editor's caption for the record's type: "T/F", "Ordered", "MMC", else
// "MC"; a true/false question has its two answers fixed (no Add, no Delete).
const char* ChoiceEditorCaption(int32_t type);
bool ChoiceEditorCanAddAndDelete(int32_t type);

// The "Type" column of answer i: an ordered question's answers all read "Correct".
std::string ChoiceAnswerTypeName(const CMCQuestionData& data, int32_t i);

// Appends "[New]" (an ordered question's new answer is Correct with 1 point) and returns its
// index; -1 when all 24 answers are in use.
int32_t AddChoiceAnswer(CMCQuestionData& data);

// Removes answer i: every later answer moves down one place and the freed last slot becomes a
// new answer with an empty text and an identity of its own (an answer added there later is
// told apart from the one that moved down). False when i is not an answer in use or when it is
// the only one.
bool DeleteChoiceAnswer(CMCQuestionData& data, int32_t i);

// The columns stored for a choice: never more than there are answers.
int32_t ClampChoiceColumns(int32_t chosen, int32_t answerCount);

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
