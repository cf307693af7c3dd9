#include "questions/RegexMatcher.h"

#include <climits>
#include <cstring>
#include <new>

#include "foundation/TextUtil.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"

namespace questions {
namespace {

// What the parser knows of an item.
constexpr int kHasWidth = 1;       // always consumes at least one character
constexpr int kSimple = 2;         // exactly one character: a repeat of it needs no loop
constexpr int kLeadingRepeat = 4;  // starts with a repeat: a must-appear text pays off

constexpr char kMeta[] = "^$.[()|?+*\\";
bool IsRepeatOperator(char c) { return c == '*' || c == '+' || c == '?'; }

// The kinds of entries on the choice stack.
constexpr int32_t kAlternative = 0;  // the next alternative of a chain of branches
constexpr int32_t kRepeat = 1;       // a single-character repeat to back off by one more
constexpr int32_t kUndo = 2;         // a group position to restore when backing out

// Every program of this size or more has a link of 32 KB or more (the first branch links past
// all of it to the end node); the sizing pass stops counting here, long before any overflow.
constexpr int64_t kSizeLimit = 65536;

int LinkOf(const uint8_t* node) {
  int16_t link;
  std::memcpy(&link, node + 1, sizeof link);
  return link;
}
void StoreLink(uint8_t* node, int link) {
  const int16_t value = static_cast<int16_t>(link);
  std::memcpy(node + 1, &value, sizeof value);
}

}  // namespace

CRegexMatcher::CRegexMatcher() {
  for (int i = 0; i < kGroupSlots; ++i) m_groupStart[i] = m_groupEnd[i] = -1;
}

CRegexMatcher::~CRegexMatcher() = default;

CRegexMatcher* CRegexMatcher::Compile(const char* expression) {
  m_compiled = 0;
  m_program.clear();
  m_compileSteps = 0;
  DeriveShortcuts(0);
  if (expression == nullptr) return nullptr;

  // Sizing: nodes go to the dummy, only their bytes are counted.
  m_error = false;
  m_emitting = 0;
  m_parse = expression;
  m_groupCounter = 1;
  m_programSize = 0;
  m_emit = m_dummy;
  int flags = 0;
  if (ParseAlternation(false, &flags) == nullptr || m_error) return nullptr;

  try {
    m_program.assign(static_cast<size_t>(m_programSize), 0);
  } catch (const std::bad_alloc&) {
    m_program.clear();
    return nullptr;
  }
  m_emitting = 1;
  m_parse = expression;
  m_groupCounter = 1;
  m_emit = m_program.data();
  if (ParseAlternation(false, &flags) == nullptr || m_error) {
    m_program.clear();
    return nullptr;
  }
  DeriveShortcuts(flags);
  m_compiled = 1;
  return this;
}

bool CRegexMatcher::Fail() {
  m_error = true;
  return false;
}

bool CRegexMatcher::CountCompileSteps(int64_t steps) {
  m_compileSteps += steps;
  if (m_compileSteps <= m_compileBudget) return true;
  return Fail();
}

uint8_t* CRegexMatcher::EmitNode(uint8_t op) {
  if (!m_emitting) {
    m_programSize += kNodeSize;
    if (m_programSize > kSizeLimit) Fail();
    return m_dummy;
  }
  uint8_t* const end = m_program.data() + m_program.size();
  if (m_emit == m_dummy || end - m_emit < kNodeSize) {
    Fail();
    return m_dummy;
  }
  uint8_t* node = m_emit;
  node[0] = op;
  node[1] = node[2] = 0;
  m_emit += kNodeSize;
  return node;
}

void CRegexMatcher::EmitByte(uint8_t byte) {
  if (!m_emitting) {
    if (++m_programSize > kSizeLimit) Fail();
    return;
  }
  uint8_t* const end = m_program.data() + m_program.size();
  if (m_emit == m_dummy || m_emit >= end) {
    Fail();
    return;
  }
  *m_emit++ = byte;
}

// Puts a node in front of an operand already emitted, moving the operand up.
void CRegexMatcher::InsertNode(uint8_t op, uint8_t* operand) {
  if (!m_emitting) {
    m_programSize += kNodeSize;
    if (m_programSize > kSizeLimit) Fail();
    return;
  }
  uint8_t* const end = m_program.data() + m_program.size();
  if (operand == m_dummy || m_emit == m_dummy || end - m_emit < kNodeSize) {
    Fail();
    return;
  }
  if (!CountCompileSteps((m_emit - operand) / kNodeSize + 1)) return;
  std::memmove(operand + kNodeSize, operand, static_cast<size_t>(m_emit - operand));
  m_emit += kNodeSize;
  operand[0] = op;
  operand[1] = operand[2] = 0;
}

uint8_t* CRegexMatcher::NextNode(uint8_t* node) const {
  if (node == nullptr || node == m_dummy) return nullptr;
  const int link = LinkOf(node);
  if (link == 0) return nullptr;
  const std::ptrdiff_t at = (node - m_program.data()) + (node[0] == NODE_BACK ? -link : link);
  if (at < 0 || at + kNodeSize > static_cast<std::ptrdiff_t>(m_program.size())) return nullptr;
  return const_cast<uint8_t*>(m_program.data()) + at;
}

// Links the last node of the chain that starts at node on to target.
void CRegexMatcher::SetTail(uint8_t* node, const uint8_t* target) {
  if (node == nullptr || node == m_dummy) return;
  if (target == m_dummy) {
    Fail();
    return;
  }
  uint8_t* scan = node;
  for (size_t guard = m_program.size(); guard > 0; --guard) {
    uint8_t* next = NextNode(scan);
    if (next == nullptr) break;
    if (!CountCompileSteps(1)) return;
    scan = next;
  }
  const std::ptrdiff_t distance = scan[0] == NODE_BACK ? scan - target : target - scan;
  if (distance <= 0 || distance > kMaxLink) {
    Fail();
    return;
  }
  StoreLink(scan, static_cast<int>(distance));
}

// The same for the operand of a branch; nothing for any other node.
void CRegexMatcher::SetOperandTail(uint8_t* node, const uint8_t* target) {
  if (node == nullptr || node == m_dummy || node[0] != NODE_BRANCH) return;
  SetTail(node + kNodeSize, target);
}

uint8_t* CRegexMatcher::ParseAlternation(bool paren, int* flagp) {
  *flagp = kHasWidth;
  uint8_t* ret = nullptr;
  int group = 0;
  if (paren) {
    if (m_groupCounter >= kGroupSlots) return nullptr;
    group = m_groupCounter++;
    ret = EmitNode(static_cast<uint8_t>(NODE_OPEN + group));
  }
  int flags = 0;
  uint8_t* branch = ParseBranch(&flags);
  if (branch == nullptr) return nullptr;
  if (ret != nullptr) SetTail(ret, branch);
  else ret = branch;
  if (!(flags & kHasWidth)) *flagp &= ~kHasWidth;
  *flagp |= flags & kLeadingRepeat;
  // Each alternative is joined to the one before it, whose link is still open: joining it to
  // the chain's start would walk every alternative again for each new one.
  uint8_t* last = branch;
  while (*m_parse == '|') {
    ++m_parse;
    branch = ParseBranch(&flags);
    if (branch == nullptr) return nullptr;
    SetTail(last, branch);
    last = branch;
    if (!(flags & kHasWidth)) *flagp &= ~kHasWidth;
    *flagp |= flags & kLeadingRepeat;
  }
  uint8_t* ender = EmitNode(static_cast<uint8_t>(paren ? NODE_CLOSE + group : NODE_END));
  SetTail(ret, ender);
  size_t guard = m_program.size();
  for (uint8_t* b = ret; b != nullptr && guard > 0; b = NextNode(b), --guard) SetOperandTail(b, ender);
  if (paren) {
    if (*m_parse != ')') return nullptr;
    ++m_parse;
  } else if (*m_parse != '\0') {
    return nullptr;  // a ")" without its "("
  }
  return ret;
}

uint8_t* CRegexMatcher::ParseBranch(int* flagp) {
  *flagp = 0;
  uint8_t* ret = EmitNode(NODE_BRANCH);
  uint8_t* chain = nullptr;
  while (*m_parse != '\0' && *m_parse != '|' && *m_parse != ')') {
    int flags = 0;
    uint8_t* latest = ParsePiece(&flags);
    if (latest == nullptr) return nullptr;
    *flagp |= flags & kHasWidth;
    if (chain == nullptr) *flagp |= flags & kLeadingRepeat;
    else SetTail(chain, latest);
    chain = latest;
  }
  if (chain == nullptr) EmitNode(NODE_EMPTY);
  return ret;
}

uint8_t* CRegexMatcher::ParsePiece(int* flagp) {
  int flags = 0;
  uint8_t* ret = ParseAtom(&flags);
  if (ret == nullptr) return nullptr;
  const char op = *m_parse;
  if (!IsRepeatOperator(op)) {
    *flagp = flags;
    return ret;
  }
  // A loop over something that can match nothing would never end.
  if (!(flags & kHasWidth) && op != '?') return nullptr;
  *flagp = op == '*' ? kLeadingRepeat : op == '+' ? (kLeadingRepeat | kHasWidth) : 0;
  if (op == '*' && (flags & kSimple)) {
    InsertNode(NODE_STAR, ret);
  } else if (op == '*') {
    // x* as a choice of x looping back to the choice, or nothing.
    InsertNode(NODE_BRANCH, ret);
    SetOperandTail(ret, EmitNode(NODE_BACK));
    SetOperandTail(ret, ret);
    SetTail(ret, EmitNode(NODE_BRANCH));
    SetTail(ret, EmitNode(NODE_EMPTY));
  } else if (op == '+' && (flags & kSimple)) {
    InsertNode(NODE_PLUS, ret);
  } else if (op == '+') {
    // x+ as x followed by a choice of looping back to x, or nothing.
    uint8_t* next = EmitNode(NODE_BRANCH);
    SetTail(ret, next);
    SetTail(EmitNode(NODE_BACK), ret);
    SetTail(next, EmitNode(NODE_BRANCH));
    SetTail(ret, EmitNode(NODE_EMPTY));
  } else {
    // x? as a choice of x or nothing.
    InsertNode(NODE_BRANCH, ret);
    SetTail(ret, EmitNode(NODE_BRANCH));
    uint8_t* next = EmitNode(NODE_EMPTY);
    SetTail(ret, next);
    SetOperandTail(ret, next);
  }
  ++m_parse;
  if (IsRepeatOperator(*m_parse)) return nullptr;
  return ret;
}

uint8_t* CRegexMatcher::ParseAtom(int* flagp) {
  *flagp = 0;
  const char c = *m_parse;
  switch (c) {
    case '\0':
    case '|':
    case ')':
    case '*':
    case '+':
    case '?':
      return nullptr;  // an operator with nothing before it (a branch stops at the others)
    case '^':
      ++m_parse;
      return EmitNode(NODE_LINE_START);
    case '$':
      ++m_parse;
      return EmitNode(NODE_LINE_END);
    case '.':
      ++m_parse;
      *flagp = kHasWidth | kSimple;
      return EmitNode(NODE_ANY);
    case '[':
      ++m_parse;
      return ParseClass(flagp);
    case '(': {
      ++m_parse;
      int flags = 0;
      uint8_t* ret = ParseAlternation(true, &flags);
      if (ret == nullptr) return nullptr;
      *flagp |= flags & (kHasWidth | kLeadingRepeat);
      return ret;
    }
    case '\\': {
      if (m_parse[1] == '\0') return nullptr;
      uint8_t* ret = EmitNode(NODE_LITERAL);
      EmitByte(static_cast<uint8_t>(m_parse[1]));
      EmitByte(0);
      m_parse += 2;
      *flagp = kHasWidth | kSimple;
      return ret;
    }
    default: {
      size_t length = std::strcspn(m_parse, kMeta);
      // The last character of a run belongs to a repeat operator behind it.
      if (length > 1 && IsRepeatOperator(m_parse[length])) --length;
      *flagp = kHasWidth | (length == 1 ? kSimple : 0);
      uint8_t* ret = EmitNode(NODE_LITERAL);
      for (size_t i = 0; i < length; ++i) EmitByte(static_cast<uint8_t>(*m_parse++));
      EmitByte(0);
      return ret;
    }
  }
}

uint8_t* CRegexMatcher::ParseClass(int* flagp) {
  uint8_t* ret;
  if (*m_parse == '^') {
    ret = EmitNode(NODE_ANY_BUT);
    ++m_parse;
  } else {
    ret = EmitNode(NODE_ANY_OF);
  }
  if (*m_parse == ']' || *m_parse == '-') EmitByte(static_cast<uint8_t>(*m_parse++));
  while (*m_parse != '\0' && *m_parse != ']') {
    if (*m_parse != '-') {
      EmitByte(static_cast<uint8_t>(*m_parse++));
      continue;
    }
    ++m_parse;
    if (*m_parse == ']' || *m_parse == '\0') {
      EmitByte('-');
      continue;
    }
    // Ranges run over signed bytes; the character before the "-" is already a member.
    int from = static_cast<int8_t>(m_parse[-2]) + 1;
    const int to = static_cast<int8_t>(m_parse[0]);
    if (from > to + 1) return nullptr;
    // A zero byte would end the member list early; no subject holds one anyway.
    for (; from <= to; ++from)
      if (from != 0) EmitByte(static_cast<uint8_t>(from));
    ++m_parse;
  }
  EmitByte(0);
  if (*m_parse != ']') return nullptr;
  ++m_parse;
  *flagp = kHasWidth | kSimple;
  return ret;
}

void CRegexMatcher::DeriveShortcuts(int flags) {
  m_startChar = 0;
  m_anchored = 0;
  m_mustAppear = -1;
  m_mustLength = 0;
  if (m_program.empty()) return;
  const int first = NextOffset(0);
  if (first < 0 || m_program[static_cast<size_t>(first)] != NODE_END) return;  // several alternatives
  const int start = kNodeSize;
  if (m_program[start] == NODE_LITERAL) m_startChar = static_cast<char>(m_program[start + kNodeSize]);
  else if (m_program[start] == NODE_LINE_START) m_anchored = 1;
  if (!(flags & kLeadingRepeat)) return;
  size_t guard = m_program.size();
  for (int scan = start; scan >= 0 && guard > 0; scan = NextOffset(scan), --guard) {
    if (m_program[static_cast<size_t>(scan)] != NODE_LITERAL) continue;
    const char* text = reinterpret_cast<const char*>(&m_program[static_cast<size_t>(scan + kNodeSize)]);
    const int length = static_cast<int>(std::strlen(text));
    if (length >= m_mustLength) {
      m_mustAppear = scan + kNodeSize;
      m_mustLength = length;
    }
  }
}

int CRegexMatcher::NextOffset(int node) const {
  const int size = static_cast<int>(m_program.size());
  if (node < 0 || node + kNodeSize > size) return -1;
  const int link = LinkOf(&m_program[static_cast<size_t>(node)]);
  if (link == 0) return -1;
  const int at = m_program[static_cast<size_t>(node)] == NODE_BACK ? node - link : node + link;
  return at < 0 || at + kNodeSize > size ? -1 : at;
}

bool CRegexMatcher::SameChar(char a, char b) const {
  return m_caseSensitive ? a == b : ascii::ToLower(a) == ascii::ToLower(b);
}

int CRegexMatcher::Find(const char* subject) {
  m_foundText.reset();
  m_groupStart[0] = m_groupEnd[0] = -1;
  m_stepsTaken = 0;
  m_ranOut = false;
  if (subject == nullptr || !m_compiled) return -1;
  if (m_mustLength > 0) {
    const char* must = reinterpret_cast<const char*>(&m_program[static_cast<size_t>(m_mustAppear)]);
    const bool present =
        m_caseSensitive ? std::strstr(subject, must) != nullptr : FindSubstringNoCase(subject, must) >= 0;
    if (!present) return -1;
  }
  const size_t length = std::strlen(subject);
  if (length >= static_cast<size_t>(INT_MAX)) return -1;
  m_subject = subject;

  int found = -1;
  Outcome outcome = Outcome::kNoMatch;
  const int last = m_anchored ? 0 : static_cast<int>(length);
  for (int position = 0; position <= last; ++position) {
    if (position > 0 && m_startChar != 0 && !SameChar(subject[position], m_startChar)) continue;
    outcome = TryAt(position);
    if (outcome == Outcome::kMatch) {
      found = position;
      break;
    }
    if (outcome == Outcome::kOutOfSteps) break;
  }
  m_choices.clear();
  if (outcome == Outcome::kOutOfSteps) {
    m_ranOut = true;
    m_groupStart[0] = m_groupEnd[0] = -1;
    Trace(m_trace ? *m_trace : GlobalTraceChannel(),
          "CRegexMatcher::Find: no match, the search gave up after %lld steps on a subject of %zu bytes",
          static_cast<long long>(m_stepBudget), length);
    return -1;
  }
  if (found < 0) return -1;
  m_foundText.emplace(subject + m_groupStart[0], static_cast<size_t>(GetFoundLength()));
  return found;
}

CRegexMatcher::Outcome CRegexMatcher::TryAt(int position) {
  m_input = position;
  for (int i = 0; i < kGroupSlots; ++i) m_groupStart[i] = m_groupEnd[i] = -1;
  m_choices.clear();
  const Outcome outcome = Run(0);
  if (outcome == Outcome::kMatch) {
    m_groupStart[0] = position;
    m_groupEnd[0] = m_input;
  }
  return outcome;
}

// Runs the program node by node. Where the program offers a choice, the first way is followed
// and the others are kept on the choice stack; a failure takes up the latest of them.
CRegexMatcher::Outcome CRegexMatcher::Run(int node) {
  const char* const s = m_subject;
  const int size = static_cast<int>(m_program.size());
  for (;;) {
    if (++m_stepsTaken > m_stepBudget) return Outcome::kOutOfSteps;
    bool ok = node >= 0 && node + kNodeSize <= size;
    if (ok) {
      const uint8_t op = m_program[static_cast<size_t>(node)];
      const int operand = node + kNodeSize;
      const char* text = reinterpret_cast<const char*>(m_program.data()) + operand;
      switch (op) {
        case NODE_END:
          return Outcome::kMatch;
        case NODE_LINE_START:
          ok = m_input == 0;
          break;
        case NODE_LINE_END:
          ok = s[m_input] == '\0';
          break;
        case NODE_ANY:
          ok = s[m_input] != '\0';
          if (ok) ++m_input;
          break;
        case NODE_ANY_OF:
        case NODE_ANY_BUT: {
          const char c = s[m_input];
          ok = c != '\0' && (std::strchr(text, c) != nullptr) == (op == NODE_ANY_OF);
          if (ok) ++m_input;
          break;
        }
        case NODE_LITERAL: {
          int i = 0;
          while (text[i] != '\0' && SameChar(s[m_input + i], text[i])) ++i;
          m_stepsTaken += i;
          if (m_stepsTaken > m_stepBudget) return Outcome::kOutOfSteps;
          ok = text[i] == '\0';
          if (ok) m_input += i;
          break;
        }
        case NODE_BRANCH: {
          const int next = NextOffset(node);
          if (next >= 0 && m_program[static_cast<size_t>(next)] == NODE_BRANCH)
            m_choices.push_back({kAlternative, next, m_input, 0});
          node = operand;
          continue;
        }
        case NODE_BACK:
        case NODE_EMPTY:
          break;
        case NODE_STAR:
        case NODE_PLUS: {
          // Count once, then back off from the longest run; the first try is taken from the
          // stack like every later one.
          const int count = CountRepeat(operand, m_input);
          m_stepsTaken += count;
          if (m_stepsTaken > m_stepBudget) return Outcome::kOutOfSteps;
          m_choices.push_back({kRepeat, node, m_input, count + 1});
          ok = false;
          break;
        }
        default:
          if (op > NODE_OPEN && op < NODE_OPEN + kGroupSlots) {
            const int k = op - NODE_OPEN;
            m_choices.push_back({kUndo, k, m_groupStart[k], 0});
            m_groupStart[k] = m_input;
          } else if (op > NODE_CLOSE && op < NODE_CLOSE + kGroupSlots) {
            const int k = op - NODE_CLOSE;
            m_choices.push_back({kUndo, kGroupSlots + k, m_groupEnd[k], 0});
            m_groupEnd[k] = m_input;
          } else {
            ok = false;
          }
          break;
      }
    }
    if (ok) {
      node = NextOffset(node);
      continue;
    }
    // Taking up choices costs steps too: a search only ends on its own within its budget.
    if (!TakeUpChoice(node)) return m_stepsTaken > m_stepBudget ? Outcome::kOutOfSteps : Outcome::kNoMatch;
  }
}

bool CRegexMatcher::TakeUpChoice(int& node) {
  while (!m_choices.empty()) {
    const Choice c = m_choices.back();
    m_choices.pop_back();
    if (c.kind == kUndo) {
      if (c.node < kGroupSlots) m_groupStart[c.node] = c.input;
      else m_groupEnd[c.node - kGroupSlots] = c.input;
      continue;
    }
    ++m_stepsTaken;
    if (c.kind == kAlternative) {
      m_input = c.input;
      const int next = NextOffset(c.node);
      if (next >= 0 && m_program[static_cast<size_t>(next)] == NODE_BRANCH)
        m_choices.push_back({kAlternative, next, c.input, 0});
      node = c.node + kNodeSize;
      return true;
    }
    const int least = m_program[static_cast<size_t>(c.node)] == NODE_PLUS ? 1 : 0;
    const int next = NextOffset(c.node);
    // A literal behind the repeat must start right where the repeat stops.
    const char nextChar = next >= 0 && m_program[static_cast<size_t>(next)] == NODE_LITERAL
                              ? static_cast<char>(m_program[static_cast<size_t>(next + kNodeSize)])
                              : '\0';
    for (int n = c.count - 1; n >= least; --n) {
      if (nextChar != '\0' && !SameChar(m_subject[c.input + n], nextChar)) continue;
      if (n > least) m_choices.push_back({kRepeat, c.node, c.input, n});
      m_input = c.input + n;
      node = next;
      return true;
    }
  }
  return false;
}

int CRegexMatcher::CountRepeat(int operand, int input) const {
  if (operand + kNodeSize >= static_cast<int>(m_program.size())) return 0;
  const char* p = m_subject + input;
  const char* text = reinterpret_cast<const char*>(m_program.data()) + operand + kNodeSize;
  switch (m_program[static_cast<size_t>(operand)]) {
    case NODE_ANY:
      return static_cast<int>(std::strlen(p));
    case NODE_ANY_OF:
      return static_cast<int>(std::strspn(p, text));
    case NODE_ANY_BUT:
      return static_cast<int>(std::strcspn(p, text));
    case NODE_LITERAL: {
      int n = 0;
      while (p[n] != '\0' && SameChar(p[n], text[0])) ++n;
      return n;
    }
    default:
      return 0;
  }
}

int CRegexMatcher::GetFoundLength() const {
  if (m_groupStart[0] < 0 || m_groupEnd[0] < 0) return 0;
  return m_groupEnd[0] - m_groupStart[0];
}

int CRegexMatcher::GetGroupStart(int slot) const {
  return slot >= 0 && slot < kGroupSlots ? m_groupStart[slot] : -1;
}

int CRegexMatcher::GetGroupEnd(int slot) const { return slot >= 0 && slot < kGroupSlots ? m_groupEnd[slot] : -1; }

std::string CRegexMatcher::GetMustAppear() const {
  if (m_mustLength <= 0) return {};
  return std::string(reinterpret_cast<const char*>(&m_program[static_cast<size_t>(m_mustAppear)]),
                     static_cast<size_t>(m_mustLength));
}

std::optional<std::string> CRegexMatcher::Substitute(const char* templateText) const {
  if (templateText == nullptr || !m_foundText) return std::nullopt;
  const std::string& found = *m_foundText;
  std::string out;
  for (const char* src = templateText; *src != '\0';) {
    char c = *src++;
    int slot = -1;
    if (c == '&') {
      slot = 0;
    } else if (c == '\\' && *src >= '0' && *src <= '9') {
      slot = *src++ - '0';
    }
    if (slot < 0) {
      if (c == '\\' && (*src == '\\' || *src == '&')) c = *src++;
      out += c;
      continue;
    }
    const int start = m_groupStart[slot];
    const int end = m_groupEnd[slot];
    if (start < 0 || end <= start) continue;
    // Group texts come from the copy of the match, at their distance from its start.
    const int offset = start - m_groupStart[0];
    if (offset < 0 || static_cast<size_t>(end - m_groupStart[0]) > found.size()) continue;
    out.append(found, static_cast<size_t>(offset), static_cast<size_t>(end - start));
  }
  return out;
}

int FindSubstringNoCase(const char* text, const char* pattern) { return FindNoCase(text, pattern); }

}  // namespace questions
