#include "questions/RegexMatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/TraceChannel.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "testsupport/TestEnv.h"

namespace questions {
namespace {

struct RegexFindCase {
  const char* expression;
  std::string subject;
  int position;
  int length;  // of the match; checked when position is not -1
};

void ExpectRegexFind(const RegexFindCase& c, CRegexMatcher& m) {
  SCOPED_TRACE(std::string("expression '") + c.expression + "' on '" + c.subject + "'");
  ASSERT_EQ(m.Compile(c.expression), &m);
  EXPECT_EQ(m.Find(c.subject.c_str()), c.position);
  EXPECT_FALSE(m.RanOutOfSteps());
  if (c.position < 0) {
    EXPECT_EQ(m.GetFoundLength(), 0);
    EXPECT_EQ(m.GetFoundText(), nullptr);
    return;
  }
  EXPECT_EQ(m.GetFoundLength(), c.length);
  ASSERT_NE(m.GetFoundText(), nullptr);
  EXPECT_EQ(std::string(m.GetFoundText()), c.subject.substr(static_cast<size_t>(c.position), static_cast<size_t>(c.length)));
}

}  // namespace

TEST(RegexMatcher, AnswerExpressionsFindTheLeftmostMatch) {
  const RegexFindCase cases[] = {
      {"a|b", "xb", 1, 1},
      {"^abc", "xabc", -1, 0},
      {"abc$", "abcx", -1, 0},
      {"colou?r", "The COLOR", 4, 5},  // literals ignore letter case
      {"[a-z]+", "ABC", -1, 0},        // classes do not
      {".*dog", "hotdog", 0, 6},
      {".*dog", "hot cat", -1, 0},
      {"", "anything", 0, 0},
      {"", "", 0, 0},
      {"a{2}", "xa{2}", 1, 4},  // braces are ordinary characters
      {"\\d", "3d", 1, 1},      // the backslash only quotes the letter
      {"x*", "abc", 0, 0},
      {"(a)*", "aa", 0, 2},
      // Alternatives are tried left to right; the first that lets the rest succeed wins.
      {"a|ab", "ab", 0, 1},
      {"(a|ab)c", "abc", 0, 3},
      // Repeats are greedy and give back what the rest needs.
      {"a*ab", "aaab", 0, 4},
      {"(ab)+b", "ababb", 0, 5},
      {"ab*", "abbbc", 0, 4},  // the star takes only the b
      {"ab*", "ac", 0, 1},
      // ^ and $ anywhere, matching only at the ends of the subject.
      {"c|^b", "cb", 0, 1},
      {"x|^b", "ab", -1, 0},
      {"a$|b", "ab", 1, 1},
      {"(^a|b)+", "aab", 0, 1},
      // Classes: a leading ] or -, a trailing -, ranges, negation, no special characters inside.
      {"[]a]", "x]", 1, 1},
      {"[^-z]", "-zq", 2, 1},
      {"[a-]+", "x-a-", 1, 3},
      {"[0-9][0-9]*", "ab1234c", 2, 4},
      {"[.\\]+", "ab\\.", 2, 2},
      {"[A-C]", "abcB", 3, 1},
      {"\\.", "ab.", 2, 1},
      {"\\(a\\)", "(a)", 0, 3},
      {"\xE9t\xE9", "\xC9T\xC9 \xE9T\xE9", 4, 3},  // only the ASCII letters fold
      // A range across the zero byte keeps the members behind it.
      {"[\xFF-\x05]", "a\x03", 1, 1},
      {"[\xFF-\x05]", "a\xFF", 1, 1},
  };
  CRegexMatcher m;
  for (const RegexFindCase& c : cases) ExpectRegexFind(c, m);
}

TEST(RegexMatcher, GroupsReportTheirLastIteration) {
  struct GroupCase {
    const char* expression;
    const char* subject;
    int group;
    int start;
    int end;
  };
  const GroupCase cases[] = {
      {"(a)*", "aa", 1, 1, 2},
      {"(a|b)*", "ab", 1, 1, 2},
      {"((a)|b)*", "ab", 2, 0, 1},  // the last pass through group 2 was in the first iteration
      {"((a)|b)*", "ab", 1, 1, 2},
      {"x(a*)(b?)", "xaac", 1, 1, 3},
      {"x(a*)(b?)", "xaac", 2, 3, 3},
      {"(a)|b", "b", 1, -1, -1},
      {"(((((((((a)))))))))", "a", 9, 0, 1},
  };
  CRegexMatcher m;
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " on " + c.subject);
    ASSERT_EQ(m.Compile(c.expression), &m);
    ASSERT_GE(m.Find(c.subject), 0);
    EXPECT_EQ(m.GetGroupStart(c.group), c.start);
    EXPECT_EQ(m.GetGroupEnd(c.group), c.end);
  }
}

TEST(RegexMatcher, SyntaxErrorsFailToCompileAndMatchNothing) {
  const char* const errors[] = {
      "((((((((((a))))))))))",  // ten groups
      "(ab",        "ab)",  "*a", "(+a)", "a|*b",
      "(a*)*",  // a loop over something that can be empty
      "(^)+",       "(a|)*", "(a?)+",
      "a**",        "a+?",  // two repeat operators in a row
      "[abc",       "[z-a]",
      "[a-\xE9]",  // ranges run over signed bytes: above 127 comes before a
      "ab\\",
  };
  CRegexMatcher m;
  for (const char* e : errors) {
    SCOPED_TRACE(e);
    ASSERT_EQ(m.Compile("ab"), &m);  // a good expression first: the failure must forget it
    EXPECT_EQ(m.Compile(e), nullptr);
    EXPECT_EQ(m.Find("ab"), -1);
    EXPECT_EQ(m.Find(""), -1);
  }
  EXPECT_EQ(m.Compile(nullptr), nullptr);
  // Optional empty things are fine.
  EXPECT_EQ(m.Compile("(a*)?b"), &m);
  EXPECT_EQ(m.Compile("(^)?b"), &m);
  EXPECT_EQ(m.Compile("[\x80-\xFF]+"), &m);
  EXPECT_EQ(m.Find("ab\xE9\xFF"), 2);
  EXPECT_EQ(m.GetFoundLength(), 2);
}

TEST(RegexMatcher, NullSubjectAndNoExpressionFindNothing) {
  CRegexMatcher m;
  EXPECT_EQ(m.Find("abc"), -1);
  ASSERT_EQ(m.Compile("b"), &m);
  EXPECT_EQ(m.Find(nullptr), -1);
  EXPECT_EQ(m.GetFoundLength(), 0);
  EXPECT_EQ(m.Find("abc"), 1);
  EXPECT_EQ(m.Find("xyz"), -1);
  EXPECT_EQ(m.GetFoundLength(), 0);  // a failed search forgets the earlier match
  EXPECT_EQ(m.GetFoundText(), nullptr);
}

TEST(RegexMatcher, ProgramHasExactlyTheCountedSizeAndItsShortcuts) {
  CRegexMatcher m;
  // A branch, a literal of three characters and its zero, the end node.
  ASSERT_EQ(m.Compile("abc"), &m);
  const std::vector<uint8_t>& p = m.GetProgram();
  ASSERT_EQ(p.size(), 13u);
  EXPECT_EQ(p[0], CRegexMatcher::NODE_BRANCH);
  EXPECT_EQ(p[3], CRegexMatcher::NODE_LITERAL);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[6])), "abc");
  EXPECT_EQ(p[10], CRegexMatcher::NODE_END);
  EXPECT_EQ(m.GetStartChar(), 'a');
  EXPECT_FALSE(m.IsAnchored());
  EXPECT_EQ(m.GetMustAppear(), "");

  ASSERT_EQ(m.Compile("^ab"), &m);
  EXPECT_TRUE(m.IsAnchored());
  EXPECT_EQ(m.GetStartChar(), 0);

  // After a leading repeat, the longest literal of the top level (the later one on a tie).
  ASSERT_EQ(m.Compile("x*ab.*cd"), &m);
  EXPECT_EQ(m.GetMustAppear(), "cd");
  ASSERT_EQ(m.Compile(".*dog"), &m);
  EXPECT_EQ(m.GetMustAppear(), "dog");
  EXPECT_EQ(m.Find("HOT DOG"), 0);  // the must-appear text is looked for ignoring case too
  // Several alternatives give no shortcut.
  ASSERT_EQ(m.Compile("ab|.*cd"), &m);
  EXPECT_EQ(m.GetStartChar(), 0);
  EXPECT_EQ(m.GetMustAppear(), "");
  EXPECT_EQ(m.Find("xab"), 1);
}

TEST(RegexMatcher, CaseSensitiveModeComparesLiteralsExactly) {
  struct CaseModeCase {
    const char* expression;
    const char* subject;
    int insensitive;
    int sensitive;
  };
  const CaseModeCase cases[] = {
      {"bc", "aBc", 1, -1},       {".*DOG", "hotdog", 0, -1}, {".*DOG", "hot DOG", 0, 0},
      {"\\B", "ab", 1, -1},       {"x*", "XXa", 0, 0},         {"a+", "AAa", 0, 2},
  };
  for (const CaseModeCase& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " on " + c.subject);
    CRegexMatcher m;
    ASSERT_EQ(m.Compile(c.expression), &m);
    EXPECT_EQ(m.Find(c.subject), c.insensitive);
    m.SetCaseSensitive(1);
    EXPECT_EQ(m.Find(c.subject), c.sensitive);
  }
  CRegexMatcher m;
  m.SetCaseSensitive(1);
  ASSERT_EQ(m.Compile("a+"), &m);
  EXPECT_EQ(m.Find("AAaa"), 2);
  EXPECT_EQ(m.GetFoundLength(), 2);
}

TEST(RegexMatcher, SubstituteFillsInTheMatchAndItsGroups) {
  CRegexMatcher m;
  ASSERT_EQ(m.Compile("(a+)-(b+)"), &m);
  EXPECT_FALSE(m.Substitute("&").has_value());  // nothing found yet
  ASSERT_EQ(m.Find("xaa-bbby"), 1);
  EXPECT_EQ(m.Substitute("<&>[\\2\\1]\\\\\\&\\9\\x"), "<aa-bbb>[bbbaa]\\&\\x");
  EXPECT_FALSE(m.Substitute(nullptr).has_value());
  EXPECT_EQ(m.Substitute(""), "");
  ASSERT_EQ(m.Compile("a(x*)b"), &m);
  ASSERT_EQ(m.Find("ab"), 0);
  EXPECT_EQ(m.Substitute("[\\1]"), "[]");  // an empty group adds nothing
}

TEST(RegexMatcher, FindSubstringNoCaseIgnoresAsciiCaseOnly) {
  EXPECT_EQ(FindSubstringNoCase("Hot DOG", "dog"), 4);
  EXPECT_EQ(FindSubstringNoCase("abc", ""), 0);
  EXPECT_EQ(FindSubstringNoCase("abc", "abd"), -1);
  EXPECT_EQ(FindSubstringNoCase("\xC9T\xC9", "\xE9t\xE9"), -1);
  EXPECT_EQ(FindSubstringNoCase(nullptr, "a"), -1);
  EXPECT_EQ(FindSubstringNoCase("a", nullptr), -1);
}

// Links are 16-bit distances: the first branch links past a run of n characters to the end node
// n + 7 bytes on, so 32760 characters is the longest run a program can hold.
TEST(RegexMatcher, ProgramsWithLinksOf32KBOrMoreFailToCompile) {
  CRegexMatcher m;
  const std::string longest(32760, 'q');
  ASSERT_EQ(m.Compile(longest.c_str()), &m);
  EXPECT_EQ(m.GetProgram().size(), longest.size() + 10);
  EXPECT_EQ(m.Find(("x" + longest).c_str()), 1);
  const std::string tooLong(32761, 'q');
  EXPECT_EQ(m.Compile(tooLong.c_str()), nullptr);
  EXPECT_EQ(m.Find(("x" + tooLong).c_str()), -1);
  // Far more than any link can span: refused during the sizing pass.
  const std::string huge = "(" + std::string(200000, 'q') + ")*";
  EXPECT_EQ(m.Compile(huge.c_str()), nullptr);
  // A class of all high bytes, repeated: the operands count as well.
  std::string classes;
  for (int i = 0; i < 260; ++i) classes += "[\x80-\xFF]";
  EXPECT_EQ(m.Compile(classes.c_str()), nullptr);
}

TEST(RegexMatcher, LongSubjectsLoopWithoutRecursion) {
  // Each iteration of the group loop leaves choice points behind; they live on the heap.
  const std::string subject = std::string(100000, 'a') + "bc";
  CRegexMatcher m;
  ASSERT_EQ(m.Compile("^(a|b)*c$"), &m);
  EXPECT_EQ(m.Find(subject.c_str()), 0);
  EXPECT_EQ(m.GetFoundLength(), static_cast<int>(subject.size()));
  EXPECT_EQ(m.GetGroupStart(1), static_cast<int>(subject.size()) - 2);
  EXPECT_FALSE(m.RanOutOfSteps());
}

TEST(RegexMatcher, HostileSearchesGiveUpWithinTheBudgetAndTraceOnce) {
  const std::string path = testenv::MakeTempDir("regex-trace") + "/monitor";
  testing_support::TestMonitor monitor(path);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&path);
  CTraceChannel channel;

  for (const std::string& subject : {std::string(40, 'A') + "B", std::string(10000, 'A')}) {
    SCOPED_TRACE(subject.size());
    CRegexMatcher m;
    m.SetTraceChannel(&channel);
    EXPECT_EQ(m.GetStepBudget(), CRegexMatcher::kDefaultStepBudget);
    ASSERT_EQ(m.Compile("^(A|AA)*C"), &m);
    EXPECT_EQ(m.Find(subject.c_str()), -1);
    EXPECT_TRUE(m.RanOutOfSteps());
    // It stops within one node of the budget (the longest literal here has two characters).
    EXPECT_LE(m.GetStepsTaken(), m.GetStepBudget() + 2);
    EXPECT_EQ(m.GetFoundLength(), 0);
    const std::optional<std::string> line = monitor.ReceiveText();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->rfind("CRegexMatcher::Find: no match", 0), 0u) << *line;
    EXPECT_FALSE(monitor.Receive().has_value());
  }

  // The budget is a setting: a small one stops a search that a larger one completes.
  CRegexMatcher m;
  m.SetTraceChannel(&channel);
  ASSERT_EQ(m.Compile("^(A|AA)*C"), &m);
  const std::string twenty = std::string(20, 'A') + "B";
  EXPECT_EQ(m.Find(twenty.c_str()), -1);
  EXPECT_FALSE(m.RanOutOfSteps());
  const int64_t needed = m.GetStepsTaken();
  EXPECT_FALSE(monitor.Receive().has_value());
  m.SetStepBudget(needed - 1);
  EXPECT_EQ(m.Find(twenty.c_str()), -1);
  EXPECT_TRUE(m.RanOutOfSteps());
  EXPECT_TRUE(monitor.ReceiveText().has_value());
  // Given the budget it needs, the same search ends on its own again, and a match still counts.
  m.SetStepBudget(needed);
  EXPECT_EQ(m.Find(twenty.c_str()), -1);
  EXPECT_FALSE(m.RanOutOfSteps());
  EXPECT_EQ(m.Find((std::string(20, 'A') + "C").c_str()), 0);
  EXPECT_EQ(m.GetFoundLength(), 21);
}

TEST(RegexMatcher, CompilingCostsStepsInLineWithTheExpression) {
  // An author may write thousands of alternatives, alone or inside a group; the work of
  // compiling them must grow with the expression, not with the square of its alternatives.
  auto alternatives = [](size_t n) {
    std::string e;
    for (size_t i = 0; i < n; ++i) e += "A|";
    return e + "B";
  };
  const std::string cases[] = {alternatives(3800), "(" + alternatives(3000) + ")*C", "X(" + alternatives(1200) + ")+Y",
                               "(" + alternatives(400) + ")(" + alternatives(400) + ")?" + std::string(2000, 'Z')};
  for (const std::string& e : cases) {
    SCOPED_TRACE(e.substr(0, 20));
    CRegexMatcher m;
    ASSERT_EQ(m.Compile(e.c_str()), &m);
    EXPECT_LE(m.GetCompileSteps(), static_cast<int64_t>(8 * e.size()));
  }
  CRegexMatcher m;
  ASSERT_EQ(m.Compile(cases[0].c_str()), &m);
  EXPECT_EQ(m.Find("xB"), 1);

  // The compile budget is a setting: an expression that needs more fails to compile and
  // matches nothing.
  EXPECT_EQ(m.GetCompileBudget(), CRegexMatcher::kDefaultCompileBudget);
  const int64_t needed = m.GetCompileSteps();
  m.SetCompileBudget(needed - 1);
  EXPECT_EQ(m.Compile(cases[0].c_str()), nullptr);
  EXPECT_EQ(m.Find("xB"), -1);
  m.SetCompileBudget(needed);
  EXPECT_EQ(m.Compile(cases[0].c_str()), &m);
  EXPECT_EQ(m.Find("xB"), 1);
}

}  // namespace questions
