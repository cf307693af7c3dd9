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
// search jumps between occurrences of one literal character of the segment: the next one as
// written is kept until the search passes it, and the other case is looked for only before it,
// so each stretch of input is scanned twice at most.
size_t FindSegment(std::string_view segment, std::string_view input, size_t from, size_t limit) {
  if (limit < from || limit - from < segment.size()) return std::string_view::npos;
  size_t anchor = 0;
  while (anchor < segment.size() && segment[anchor] == kAnyOne) ++anchor;
  if (anchor == segment.size()) return from;
  const char written = segment[anchor];
  const char other = ascii::IsUpper(written) ? ascii::ToLower(written) : ascii::ToUpper(written);
  const char* base = input.data();
  const char* end = base + (limit - segment.size()) + anchor + 1;  // behind the last candidate
  const char* scan = base + from + anchor;
  const char* nextWritten = FindByte(scan, end, written);
  while (scan < end) {
    if (nextWritten != nullptr && nextWritten < scan) nextWritten = FindByte(scan, end, written);
    const char* hit = nextWritten;
    if (other != written) {
      const char* earlier = FindByte(scan, hit != nullptr ? hit : end, other);
      if (earlier != nullptr) hit = earlier;
    }
    if (hit == nullptr) break;
    const size_t at = static_cast<size_t>(hit - base) - anchor;
    if (SegmentAt(segment, input, at)) return at;
    scan = hit + 1;
  }
  return std::string_view::npos;
}

// `*`, `?` and literal characters alone: the texts between the stars are segments; the first
// must start the input, the last must end it, and each one between is taken at its leftmost
// place after the one before.
bool MatchStarPattern(std::string_view pattern, std::string_view input) {
  const size_t firstStar = pattern.find('*');
  const size_t n = input.size();
  if (firstStar == std::string_view::npos) return pattern.size() == n && SegmentAt(pattern, input, 0);
  const size_t lastStar = pattern.rfind('*');
  const std::string_view head = pattern.substr(0, firstStar);
  const std::string_view tail = pattern.substr(lastStar + 1);
  if (head.size() + tail.size() > n) return false;
  if (!SegmentAt(head, input, 0) || !SegmentAt(tail, input, n - tail.size())) return false;
  size_t position = head.size();
  const size_t limit = n - tail.size();
  for (size_t from = firstStar + 1; from <= lastStar;) {
    const size_t star = pattern.find('*', from);
    const std::string_view segment = pattern.substr(from, star - from);
    const size_t at = FindSegment(segment, input, position, limit);
    if (at == std::string_view::npos) return false;
    position = at + segment.size();
    from = star + 1;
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
  if (!words) {
    std::string pattern;
    for (const CWildcardToken& token : tokens) {
      if (token.kind != CWildcardToken::kNone) pattern += static_cast<char>(token.kind);
      pattern += token.text;
    }
    return MatchStarPattern(pattern, input) ? 1 : 0;
  }
  // Every word needs a character of its own; the walk itself would stop before looking at any.
  if (input.empty()) return 0;
  return WordWalk(tokens, input).Match() ? 1 : 0;
}

BOOL MatchWildcardPattern(std::string_view pattern, std::string_view input) {
  // Without words the tokens would only be joined again.
  if (pattern.find('~') == std::string_view::npos) return MatchStarPattern(pattern, input) ? 1 : 0;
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
