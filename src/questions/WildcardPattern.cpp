#include "questions/WildcardPattern.h"

#include <algorithm>
#include <cstring>

#include "platform/Ascii.h"

namespace questions {
namespace {

constexpr char kAnyOne = '?';  // within a segment: any one character (never a literal there)

bool SameLetter(char a, char b) { return ascii::ToLower(a) == ascii::ToLower(b); }

// Whether the segment (literal characters and `?`) matches the input at position at.
bool SegmentAt(std::string_view segment, std::string_view input, size_t at) {
  if (at > input.size() || input.size() - at < segment.size()) return false;
  for (size_t i = 0; i < segment.size(); ++i)
    if (segment[i] != kAnyOne && !SameLetter(segment[i], input[at + i])) return false;
  return true;
}

const char* FindByte(const char* from, const char* end, char c) {
  if (from >= end) return nullptr;
  return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

// The leftmost place in [from, limit) where the whole segment fits and matches, or npos. The
// search jumps between occurrences of one literal character of the segment in either case;
// each of the two scans only moves forward.
size_t FindSegment(std::string_view segment, std::string_view input, size_t from, size_t limit) {
  if (limit < from || limit - from < segment.size()) return std::string_view::npos;
  size_t anchor = 0;
  while (anchor < segment.size() && segment[anchor] == kAnyOne) ++anchor;
  if (anchor == segment.size()) return from;
  const char lower = ascii::ToLower(segment[anchor]);
  const char upper = ascii::ToUpper(segment[anchor]);
  const char* base = input.data();
  const char* end = base + (limit - segment.size()) + anchor + 1;  // behind the last candidate
  const char* nextLower = FindByte(base + from + anchor, end, lower);
  const char* nextUpper = upper == lower ? nextLower : FindByte(base + from + anchor, end, upper);
  while (nextLower != nullptr || nextUpper != nullptr) {
    const char* hit = nextLower == nullptr ? nextUpper
                      : nextUpper == nullptr ? nextLower
                                             : std::min(nextLower, nextUpper);
    const size_t at = static_cast<size_t>(hit - base) - anchor;
    if (SegmentAt(segment, input, at)) return at;
    if (hit == nextLower) nextLower = FindByte(hit + 1, end, lower);
    if (upper == lower) nextUpper = nextLower;
    else if (hit == nextUpper) nextUpper = FindByte(hit + 1, end, upper);
  }
  return std::string_view::npos;
}

// `*` and `?` alone: the literal texts with their `?` between the stars form segments; the first
// must start the input, the last must end it, and each one between is taken at its leftmost
// place after the one before.
bool MatchStars(const CWildcardTokenArray& tokens, std::string_view input) {
  std::vector<std::string> segments(1);
  for (const CWildcardToken& token : tokens) {
    if (token.kind == '*') segments.emplace_back();
    else if (token.kind == '?') segments.back() += kAnyOne;
    segments.back() += token.text;
  }
  const size_t n = input.size();
  if (segments.size() == 1) return segments[0].size() == n && SegmentAt(segments[0], input, 0);
  const std::string& head = segments.front();
  const std::string& tail = segments.back();
  if (head.size() + tail.size() > n) return false;
  if (!SegmentAt(head, input, 0) || !SegmentAt(tail, input, n - tail.size())) return false;
  size_t position = head.size();
  const size_t limit = n - tail.size();
  for (size_t i = 1; i + 1 < segments.size(); ++i) {
    const size_t at = FindSegment(segments[i], input, position, limit);
    if (at == std::string_view::npos) return false;
    position = at + segments[i].size();
  }
  return true;
}

// The walk of patterns with `~` words: every input character that a step takes is marked used,
// and no later search can take it again.
class WordWalk {
 public:
  WordWalk(const CWildcardTokenArray& tokens, std::string_view input)
      : m_tokens(tokens), m_input(input), m_used(input.size(), 0) {}

  bool Match() {
    const size_t n = m_input.size();
    size_t t = 0;
    while (m_i < n) {
      if (t >= m_tokens.size()) return false;
      const CWildcardToken& token = m_tokens[t++];
      const bool last = t == m_tokens.size();
      if (token.kind == CWildcardToken::kNone && token.text.empty()) continue;
      switch (token.kind) {
        case '?':
          Take(m_i++);
          if (!Literal(token, last)) return false;
          break;
        case '*':
          if (token.text.empty()) return true;
          if (!Star(token, last)) return false;
          break;
        case '~': {
          const int outcome = Words(t);
          if (outcome >= 0) return outcome == 1;
          break;
        }
        default:
          if (!Literal(token, last)) return false;
          break;
      }
    }
    return true;
  }

 private:
  void Take(size_t k) {
    if (k < m_used.size() && !m_used[k]) {
      m_used[k] = 1;
      ++m_usedCount;
    }
  }
  bool FreeAndSame(size_t k, char c) const { return !m_used[k] && SameLetter(m_input[k], c); }
  // The first free place where every character of the word stands, or npos.
  size_t FindFree(std::string_view word) const {
    if (word.size() > m_input.size()) return std::string_view::npos;
    for (size_t p = 0; p + word.size() <= m_input.size(); ++p) {
      size_t k = 0;
      while (k < word.size() && FreeAndSame(p + k, word[k])) ++k;
      if (k == word.size()) return p;
    }
    return std::string_view::npos;
  }

  // Each character of the text against the next input character; each one compared is used.
  bool Literal(const CWildcardToken& token, bool last) {
    for (char c : token.text) {
      if (m_i >= m_input.size()) return false;
      const bool same = SameLetter(c, m_input[m_i]);
      Take(m_i++);
      if (!same) return false;
    }
    return !(last && m_i != m_input.size());
  }

  // A star beside `~` words, which authors are told not to write: the text is looked for among
  // the free characters, everything up to its first character is used.
  bool Star(const CWildcardToken& token, bool last) {
    const std::string& text = token.text;
    while (m_i < m_input.size()) {
      const size_t at = FindFree(std::string_view(text).substr(0, 1));
      if (at == std::string_view::npos) return false;
      for (size_t k = m_i; k <= at; ++k) Take(k);
      Take(at);
      m_i = at + 1;
      size_t j = 1;
      for (; j < text.size(); ++j) {
        if (m_i >= m_input.size()) return false;
        if (!SameLetter(text[j], m_input[m_i])) break;
        Take(m_i++);
      }
      if (j == text.size()) return true;
      if (last) return false;
    }
    return true;
  }

  // The run of `~` words that starts at token t - 1: 1 for a match, 0 for none, -1 to go on.
  int Words(size_t& t) {
    std::vector<const std::string*> words{&m_tokens[t - 1].text};
    while (t < m_tokens.size() && m_tokens[t].kind == '~') words.push_back(&m_tokens[t++].text);
    // The token that ends the run is passed over.
    if (t < m_tokens.size()) ++t;
    const size_t n = m_input.size();
    size_t smallest = n;
    size_t wordChars = 0;
    for (const std::string* word : words) {
      if (word->empty()) return 0;
      const size_t at = FindFree(*word);
      if (at == std::string_view::npos) return 0;
      for (size_t k = 0; k < word->size(); ++k) Take(at + k);
      wordChars += word->size();
      smallest = std::min(smallest, at);
    }
    if (m_usedCount == n) return 1;
    // Single blanks between the words, where the words stand.
    const size_t end = std::min(smallest + wordChars + (words.size() - 1), n);
    for (size_t r = 0; r + 1 < words.size(); ++r) {
      size_t blank = 0;
      while (blank < n && (m_used[blank] || m_input[blank] != ' ')) ++blank;
      if (blank < n && blank >= smallest && blank < end) Take(blank);
    }
    if (m_usedCount == n) return 1;
    if (OnlyWords()) return 0;
    m_i = m_usedCount;
    return -1;
  }

  bool OnlyWords() const {
    for (const CWildcardToken& token : m_tokens)
      if (token.kind != '~' && !(token.kind == CWildcardToken::kNone && token.text.empty())) return false;
    return true;
  }

  const CWildcardTokenArray& m_tokens;
  std::string_view m_input;
  std::vector<uint8_t> m_used;
  size_t m_usedCount = 0;
  size_t m_i = 0;
};

}  // namespace

void TokenizeWildcard(CWildcardTokenArray& tokens, std::string_view pattern) {
  CWildcardToken current;
  for (char c : pattern) {
    if (c == '*' || c == '?' || c == '~') {
      current.next = static_cast<uint8_t>(c);
      tokens.push_back(std::move(current));
      current = CWildcardToken{};
      current.kind = static_cast<uint8_t>(c);
    } else {
      current.text += c;
    }
  }
  tokens.push_back(std::move(current));
}

BOOL MatchWildcard(const CWildcardTokenArray& tokens, std::string_view input) {
  const bool words = std::any_of(tokens.begin(), tokens.end(), [](const CWildcardToken& t) { return t.kind == '~'; });
  if (!words) return MatchStars(tokens, input) ? 1 : 0;
  // Every word needs a character of its own; the walk itself would stop before looking at any.
  if (input.empty()) return 0;
  return WordWalk(tokens, input).Match() ? 1 : 0;
}

BOOL MatchWildcardPattern(std::string_view pattern, std::string_view input) {
  CWildcardTokenArray tokens;
  TokenizeWildcard(tokens, pattern);
  return MatchWildcard(tokens, input);
}

BOOL IsValidWildcardPattern(std::string_view pattern) {
  if (pattern.find('~') != std::string_view::npos && pattern.find('*') != std::string_view::npos) return 0;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == '*' && i != 0 && i + 1 != pattern.size()) return 0;
  if (!pattern.empty() && (pattern.front() == ' ' || pattern.back() == ' ')) return 0;
  return 1;
}

}  // namespace questions
