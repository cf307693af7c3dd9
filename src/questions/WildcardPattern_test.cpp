#include "questions/WildcardPattern.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace questions {

TEST(WildcardPattern, TokensSplitAtEachWildcard) {
  struct TokenCase {
    const char* pattern;
    std::vector<std::tuple<int, std::string, int>> tokens;  // kind, text, next
  };
  constexpr int kNone = CWildcardToken::kNone;
  const TokenCase cases[] = {
      {"AB*CD", {{kNone, "AB", '*'}, {'*', "CD", kNone}}},
      {"*AB", {{kNone, "", '*'}, {'*', "AB", kNone}}},
      {"~RED~BLUE", {{kNone, "", '~'}, {'~', "RED", '~'}, {'~', "BLUE", kNone}}},
      {"A?", {{kNone, "A", '?'}, {'?', "", kNone}}},
      {"", {{kNone, "", kNone}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    CWildcardTokenArray tokens;
    TokenizeWildcard(tokens, c.pattern);
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].kind, std::get<0>(c.tokens[i])) << i;
      EXPECT_EQ(tokens[i].text, std::get<1>(c.tokens[i])) << i;
      EXPECT_EQ(tokens[i].next, std::get<2>(c.tokens[i])) << i;
    }
  }
}

TEST(WildcardPattern, AnswersMatchAsTyped) {
  struct MatchCase {
    const char* pattern;
    const char* input;
    BOOL match;
  };
  const MatchCase cases[] = {
      {"AB*CD", "ABXYCD", 1},
      {"AB*CD", "ABCDX", 0},  // input left over
      {"*AB", "XAB", 1},
      {"*AB", "XA", 0},   // the input ends inside AB
      {"*AB", "AAB", 1},  // the star may take the first A: a correct answer is accepted
      {"*A*", "BAC", 1},
      {"A?C", "ABC", 1},
      {"A?C", "AC", 0},
      {"AB?", "AB", 0},  // the ? needs a character of its own
      {"AB*", "AB", 1},
      // A star followed by another wildcard no longer accepts everything.
      {"*?B", "XYZ", 0},
      {"*?B", "XB", 1},
      {"*?B", "B", 0},
      {"A*?", "A", 0},
      {"A**B", "AXXB", 1},
      // Letter case does not count; blanks do.
      {"ab*", "ABX", 1},
      {"RED", "RED ", 0},
      {"", "", 1},
      {"", "X", 0},
      {"*", "", 1},
      // Words in any order, each blank between them optional.
      {"~RED~BLUE", "BLUE RED", 1},
      {"~RED~BLUE", "BLUE  RED", 0},
      {"~RED~BLUE", "REDBLUE", 1},
      {"~RED~BLUE", "BLUE RED X", 0},
      {"~~RED", "RED", 0},  // an empty word
      {"~RED~BLUE", "RED BLUE", 1},
      {"~RED~BLUE~GREEN", "GREEN BLUE RED", 1},
      {"~RED~BLUE", "RED", 0},
      {"~RED~RED", "RED RED", 1},  // a character used once is not used again
      {"~RED~RED", "RED", 0},
      {"~RED", "XRED", 0},
      {"~RED", "", 0},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchWildcardPattern(c.pattern, c.input), c.match) << c.pattern << " on '" << c.input << "'";
  }
}

TEST(WildcardPattern, ManyStarsOnALongInputStayLinear) {
  // Tried by backtracking into every star, this would take longer than the universe has.
  const std::string many = "*A*A*A*A*A*A*A*A*A*A*A*A*B";
  EXPECT_EQ(MatchWildcardPattern(many, std::string(10000, 'A')), 0);
  EXPECT_EQ(MatchWildcardPattern(many, std::string(10000, 'A') + "B"), 1);
  EXPECT_EQ(MatchWildcardPattern("*A?A*", std::string(5000, 'B') + "AXA" + std::string(5000, 'B')), 1);
  EXPECT_EQ(MatchWildcardPattern("*A?A*", std::string(5000, 'B') + "AXB" + std::string(5000, 'B')), 0);
}

// Patterns of *, ? and letters against fnmatch(3), which folds case with FNM_CASEFOLD as we do.
TEST(WildcardPattern, StarsAndQuestionMarksMatchAsFnmatchDoes) {
  std::mt19937 random(42);
  const auto pick = [&](const char* from, int length) {
    std::string s;
    const size_t n = std::char_traits<char>::length(from);
    for (int i = 0; i < length; ++i) s += from[random() % n];
    return s;
  };
  int matches = 0;
  const int kRounds = 30000;
  for (int i = 0; i < kRounds; ++i) {
    const std::string pattern = pick("AaB *??**", static_cast<int>(random() % 8));
    const std::string input = pick("AaBb ", static_cast<int>(random() % 9));
    const BOOL expected = fnmatch(pattern.c_str(), input.c_str(), FNM_CASEFOLD) == 0 ? 1 : 0;
    ASSERT_EQ(MatchWildcardPattern(pattern, input), expected) << "'" << pattern << "' on '" << input << "'";
    CWildcardTokenArray tokens;
    TokenizeWildcard(tokens, pattern);
    ASSERT_EQ(MatchWildcard(tokens, input), expected) << "'" << pattern << "' on '" << input << "'";
    matches += expected;
  }
  EXPECT_GT(matches, kRounds / 20);
  EXPECT_LT(matches, kRounds / 2);
}

TEST(WildcardPattern, AuthoringRule) {
  struct RuleCase {
    const char* pattern;
    BOOL valid;
  };
  const RuleCase cases[] = {
      {"*AB", 1}, {"AB*", 1},  {"*A*", 1}, {"A*B", 0},   {"~RED~BLUE", 1},
      {"~A*", 0}, {" AB", 0},  {"AB ", 0}, {"A B?", 1},  {"", 1},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(IsValidWildcardPattern(c.pattern), c.valid) << c.pattern;
}

}  // namespace questions
