#pragma once
// The wildcard patterns of fill-in-the-blank answers. Three wildcards exist: `*` (any run of
// characters), `?` (any one character) and `~` (a word that may stand anywhere, so that several
// `~` words accept the words in any order, with or without single blanks between them). Letters
// compare without regard to ASCII case.
//
// `*` and `?` match as a shell matches file names: a `*` may take any run, so "*AB" accepts
// "AAB", and a `?` needs a character, so "AB?" refuses "AB". The search is linear in the input
// for a given pattern: the text between two stars is found at its leftmost place, which is all
// the backtracking a `*` ever needs.
//
// A pattern with `~` words is walked token by token: each word takes the first free occurrence
// of itself, and what it took cannot be taken again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Bool.h"

namespace questions {

// One piece of a pattern: the wildcard that starts it and the literal text up to the next one.
struct CWildcardToken {
  static constexpr uint8_t kNone = 255;
  uint8_t kind = kNone;  // `*`, `?` or `~`; kNone for the text in front of the first wildcard
  uint8_t next = kNone;  // the wildcard that ended the text; kNone for the last token
  std::string text;
};
using CWildcardTokenArray = std::vector<CWildcardToken>;

// TRUE when the input matches the pattern (both as the learner and the author typed them).
BOOL MatchWildcardPattern(std::string_view pattern, std::string_view input);
// Appends the tokens of the pattern: "AB*CD" gives (none, "AB", next `*`) and (`*`, "CD", none).
void TokenizeWildcard(CWildcardTokenArray& tokens, std::string_view pattern);
// TRUE when the input matches the tokens.
BOOL MatchWildcard(const CWildcardTokenArray& tokens, std::string_view input);
// The authoring rule: TRUE when the pattern does not hold both `~` and `*`, every `*` is its
// first or last character, and it neither starts nor ends with a blank.
BOOL IsValidWildcardPattern(std::string_view pattern);

}  // namespace questions
