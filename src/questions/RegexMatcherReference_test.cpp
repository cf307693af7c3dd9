// The matcher beside PCRE2 on the part of the dialect both share: literals without braces or
// backslashes, ".", classes without letters (ours compare exactly, PCRE2's caseless ones fold),
// groups, "|", "*", "+", "?", "^" and "$". Both search leftmost-first with greedy backtracking,
// so on every subject both must report the same position and the same length.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <memory>
#include <random>
#include <string>

#include "questions/RegexMatcher.h"

namespace questions {
namespace {

class SharedSubsetExpressions {
 public:
  explicit SharedSubsetExpressions(uint32_t seed) : m_random(seed) {}

  std::string Next() { return Alternation(0); }
  std::string Subject() {
    static const char kChars[] = "aAbBc1 -2]";
    std::string s;
    const int length = Pick(9);
    for (int i = 0; i < length; ++i) s += kChars[Pick(sizeof kChars - 1)];
    return s;
  }

 private:
  int Pick(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }

  std::string Alternation(int depth) {
    std::string out = Branch(depth);
    while (Pick(4) == 0) out += "|" + Branch(depth);
    return out;
  }
  std::string Branch(int depth) {
    std::string out;
    const int pieces = Pick(4);
    for (int i = 0; i < pieces; ++i) out += Piece(depth);
    return out;
  }
  std::string Piece(int depth) {
    static const char* const kRepeats[] = {"", "", "", "*", "+", "?"};
    const std::string atom = Atom(depth);
    // PCRE2 repeats no bare anchor (ours takes "^?"); a group around one is fine for both.
    if (atom == "^" || atom == "$") return atom;
    return atom + kRepeats[Pick(6)];
  }
  std::string Atom(int depth) {
    static const char* const kClasses[] = {"[0-9]", "[^0-9]", "[12]", "[^1 ]", "[- ]", "[]1]", "[^]-]"};
    static const char kLiterals[] = "aAbc1 -]";
    switch (Pick(depth < 3 ? 9 : 7)) {
      case 0:
        return ".";
      case 1:
        return kClasses[Pick(7)];
      case 2:
        return Pick(2) ? "^" : "$";
      case 7:
      case 8:
        return "(" + Alternation(depth + 1) + ")";
      default: {
        std::string run;
        const int length = 1 + Pick(3);
        for (int i = 0; i < length; ++i) run += kLiterals[Pick(sizeof kLiterals - 1)];
        return run;
      }
    }
  }

  std::mt19937 m_random;
};

struct Pcre2Code {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  ~Pcre2Code() {
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
};

}  // namespace

TEST(RegexMatcherReference, SamePositionAndLengthAsPcre2OnTheSharedSubset) {
  SharedSubsetExpressions generate(20261214);
  int compared = 0;
  int matched = 0;
  int expressions = 0;
  for (int e = 0; e < 4000; ++e) {
    const std::string expression = generate.Next();
    CRegexMatcher ours;
    if (ours.Compile(expression.c_str()) == nullptr) continue;  // loops over empty things, ten groups
    ++expressions;
    Pcre2Code reference;
    int error = 0;
    PCRE2_SIZE offset = 0;
    reference.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                                   PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
    ASSERT_NE(reference.code, nullptr) << expression;
    reference.data = pcre2_match_data_create_from_pattern(reference.code, nullptr);
    for (int s = 0; s < 12; ++s) {
      const std::string subject = generate.Subject();
      const int rc = pcre2_match(reference.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                                 reference.data, nullptr);
      ASSERT_TRUE(rc > 0 || rc == PCRE2_ERROR_NOMATCH) << expression << " on '" << subject << "': " << rc;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(reference.data);
      const int position = rc > 0 ? static_cast<int>(ovector[0]) : -1;
      const int length = rc > 0 ? static_cast<int>(ovector[1] - ovector[0]) : 0;
      EXPECT_EQ(ours.Find(subject.c_str()), position) << "'" << expression << "' on '" << subject << "'";
      EXPECT_EQ(ours.GetFoundLength(), length) << "'" << expression << "' on '" << subject << "'";
      EXPECT_FALSE(ours.RanOutOfSteps());
      ++compared;
      if (position >= 0) ++matched;
    }
  }
  // The generator must give a real mix: most expressions compile, and subjects both match and
  // do not.
  EXPECT_GT(expressions, 2000);
  EXPECT_GT(matched, compared / 5);
  EXPECT_LT(matched, compared * 4 / 5);
}

}  // namespace questions
