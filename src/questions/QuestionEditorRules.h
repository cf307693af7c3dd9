#pragma once
// What the question editors decide without a window: which controls of the shared pages stay
// usable for a kind of question, and the edits of a multiple-choice record's answer list. The
// editors and their pages only move these into and out of their controls.
#include <cstdint>
#include <string>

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
