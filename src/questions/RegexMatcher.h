#pragma once
// The regular expressions of fill-in-the-blank answers: a small bounded engine over 8-bit course
// text. An expression compiles, in two passes, into a node program of exactly the size it needs;
// a search walks that program by greedy, leftmost-first backtracking. The dialect is the
// answers' own: no escape letters (a backslash only quotes the next character), braces are
// ordinary characters, classes compare exactly even when letters fold, `^` and `$` are
// recognised anywhere, and groups 1 to 9 report their last iteration.
//
// A learner's answer must never freeze the window: the choice points of backtracking live on a
// heap stack, so nothing recurses with the subject's length, and every search runs under a step
// budget. A search that spends its budget answers -1 (no match) and traces one line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CTraceChannel;

namespace questions {

class CRegexMatcher {
 public:
  enum Opcode : uint8_t {
    NODE_END = 0,
    NODE_LINE_START = 1,
    NODE_LINE_END = 2,
    NODE_ANY = 3,
    NODE_ANY_OF = 4,
    NODE_ANY_BUT = 5,
    NODE_BRANCH = 6,
    NODE_BACK = 7,
    NODE_LITERAL = 8,
    NODE_EMPTY = 9,
    NODE_STAR = 10,
    NODE_PLUS = 11,
    NODE_OPEN = 20,   // 21 to 29: start of group 1 to 9
    NODE_CLOSE = 30,  // 31 to 39: end of group 1 to 9
  };
  static constexpr int kGroupSlots = 10;  // slot 0 the whole match, 1 to 9 the groups
  static constexpr int kNodeSize = 3;     // opcode and a 16-bit next link
  // Next links are signed 16-bit distances.
  static constexpr int kMaxLink = 32767;
  // A step is one node run, one choice taken up again or one character examined. Typed answers
  // need a few thousand at most; a hostile expression stops here after a few tens of
  // milliseconds.
  static constexpr int64_t kDefaultStepBudget = 10'000'000;
  // A compile step is one link followed while joining nodes or one node's worth of program
  // moved to make room. An expression costs a few per character; the budget stops an author's
  // expression from holding the window for more than a few milliseconds.
  static constexpr int64_t kDefaultCompileBudget = 1'000'000;

  CRegexMatcher();
  ~CRegexMatcher();
  CRegexMatcher(const CRegexMatcher&) = delete;
  CRegexMatcher& operator=(const CRegexMatcher&) = delete;

  // The matcher itself, or nullptr for a null expression, a syntax error or a program whose
  // links would reach 32 KB or more. A failed compilation leaves no usable expression.
  CRegexMatcher* Compile(const char* expression);
  // 0-based position of the leftmost match, or -1 (also for a null subject, without a compiled
  // expression, and when the step budget runs out). Keeps the group positions and a copy of the
  // matched text.
  int Find(const char* subject);
  // End minus start of the last match; 0 when either is unset.
  int GetFoundLength() const;
  // The template with "&" replaced by the whole match and "\0" to "\9" by a group's text ("\\"
  // and "\&" give the character itself); nullopt without a template or a found text.
  std::optional<std::string> Substitute(const char* templateText) const;
  // 0 (the default): literal characters compare ignoring the case of ASCII letters.
  void SetCaseSensitive(int flag) { m_caseSensitive = flag != 0 ? 1 : 0; }

  // The step budget of each Find; values below 1 count as 1.
  void SetStepBudget(int64_t steps) { m_stepBudget = steps < 1 ? 1 : steps; }
  int64_t GetStepBudget() const { return m_stepBudget; }
  // The compile budget of each Compile (values below 1 count as 1); an expression that needs
  // more fails to compile. The steps the last Compile spent.
  void SetCompileBudget(int64_t steps) { m_compileBudget = steps < 1 ? 1 : steps; }
  int64_t GetCompileBudget() const { return m_compileBudget; }
  int64_t GetCompileSteps() const { return m_compileSteps; }
  // Steps the last Find spent, and whether it gave up for lack of them.
  int64_t GetStepsTaken() const { return m_stepsTaken; }
  bool RanOutOfSteps() const { return m_ranOut; }
  // Where the line of a search that gave up goes (the global channel unless set).
  void SetTraceChannel(CTraceChannel* channel) { m_trace = channel; }

  // The copy of the last match, or nullptr when there is none.
  const char* GetFoundText() const { return m_foundText ? m_foundText->c_str() : nullptr; }
  // Positions in the subject of slot 0 (the match) and groups 1 to 9; -1 when unset.
  int GetGroupStart(int slot) const;
  int GetGroupEnd(int slot) const;

  // What the compilation derived: the program and its search shortcuts.
  const std::vector<uint8_t>& GetProgram() const { return m_program; }
  char GetStartChar() const { return m_startChar; }
  bool IsAnchored() const { return m_anchored != 0; }
  std::string GetMustAppear() const;

 private:
  enum class Outcome { kMatch, kNoMatch, kOutOfSteps };
  struct Choice {
    int32_t kind;
    int32_t node;   // the alternative or the repeat to take up again; the slot of an undo
    int32_t input;  // where the choice was made; the slot's old value for an undo
    int32_t count;  // the repeat count tried last
  };

  // Compilation, in the two passes.
  uint8_t* ParseAlternation(bool paren, int* flags);
  uint8_t* ParseBranch(int* flags);
  uint8_t* ParsePiece(int* flags);
  uint8_t* ParseAtom(int* flags);
  uint8_t* ParseClass(int* flags);
  uint8_t* EmitNode(uint8_t op);
  void EmitByte(uint8_t byte);
  void InsertNode(uint8_t op, uint8_t* operand);
  void SetTail(uint8_t* node, const uint8_t* target);
  void SetOperandTail(uint8_t* node, const uint8_t* target);
  uint8_t* NextNode(uint8_t* node) const;
  bool Fail();
  void DeriveShortcuts(int flags);

  // Searching.
  Outcome TryAt(int position);
  Outcome Run(int node);
  bool TakeUpChoice(int& node);
  int NextOffset(int node) const;
  int CountRepeat(int operand, int input) const;
  bool SameChar(char a, char b) const;

  // The state that the two passes and the search share.
  int m_caseSensitive = 0;
  int m_emitting = 0;
  int m_compiled = 0;
  std::optional<std::string> m_foundText;
  int m_groupStart[kGroupSlots];
  int m_groupEnd[kGroupSlots];
  char m_startChar = 0;
  uint8_t m_anchored = 0;
  int m_mustAppear = -1;  // offset of the operand in the program
  int m_mustLength = 0;
  std::vector<uint8_t> m_program;
  const char* m_parse = nullptr;
  int m_groupCounter = 1;
  uint8_t m_dummy[kNodeSize] = {NODE_EMPTY, 0, 0};
  uint8_t* m_emit = nullptr;
  int64_t m_programSize = 0;
  bool m_error = false;
  int m_input = 0;
  const char* m_subject = nullptr;

  int64_t m_compileBudget = kDefaultCompileBudget;
  int64_t m_compileSteps = 0;
  bool CountCompileSteps(int64_t steps);
  int64_t m_stepBudget = kDefaultStepBudget;
  int64_t m_stepsTaken = 0;
  bool m_ranOut = false;
  CTraceChannel* m_trace = nullptr;
  std::vector<Choice> m_choices;
};

// Position of the first occurrence of pattern in text ignoring ASCII case; -1 when absent or
// when either is missing. An empty pattern is found at the start.
int FindSubstringNoCase(const char* text, const char* pattern);

}  // namespace questions
