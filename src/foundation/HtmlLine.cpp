#include "foundation/HtmlLine.h"

#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/AppMessageBox.h"
#include "foundation/FilePaths.h"
#include "foundation/Files.h"
#include "foundation/TextUtil.h"

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Characters after which a blank or tab outside quotes is dropped, and the operators that take
// the place of a blank written just before them.
constexpr const char kNoBlankAfter[] = "\t \"()+,-:;<=>{}";
constexpr const char kOperators[] = "!+-<=>";

// Names that come from a course keep their backslashes; they split like host paths.
constexpr const char kSeparators[] = "/\\";

bool In(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

// The quote state both the comment cut and the squeeze keep, as a script reads its strings: a
// quote outside a string opens one (unless a backslash stands directly before it); inside, only
// the same kind of quote closes it, and a backslash takes the next character as it is. So
// 'it\'s' and "it's" are one string each, and the text after them is outside again.
struct QuoteState {
  char open = '\0';
  bool escaped = false;
  char prev = '\0';
  // Feeds one character; true when it opened or closed a string.
  bool Feed(char c) {
    bool toggled = false;
    if (open != '\0') {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == open) {
        open = '\0';
        toggled = true;
      }
    } else if ((c == '\'' || c == '"') && prev != '\\') {
      open = c;
      toggled = true;
    }
    prev = c;
    return toggled;
  }
  bool Inside() const { return open != '\0'; }
};

}  // namespace

void CHtmlLine::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  assign(VFormatText(format, args));
  va_end(args);
}

void CHtmlLine::SetAllFilters(int on) {
  m_bStripComments = m_bSkipBlank = m_bTrimLeading = m_bTrimTrailing = m_bSqueeze = on;
}

void CHtmlLine::SetBlankFilters(int on) {
  m_bStripComments = 0;
  m_bSkipBlank = on;
  m_bTrimLeading = on;
  m_bTrimTrailing = 0;
  m_bSqueeze = 0;
}

void CHtmlLine::AddReplacement(const std::string& search, const std::string& replacement) {
  m_searchTexts.push_back(search);
  m_replacementTexts.push_back(replacement);
  ++m_nPairs;
}

int CHtmlLine::ReplaceFirst(const std::string& search, const std::string& replacement) {
  if (search.empty()) return 0;
  size_t pos = find(search);
  if (pos == npos) return 0;
  replace(pos, search.size(), replacement);
  return 1;
}

void CHtmlLine::StripLineComment() {
  QuoteState q;
  bool slash = false;
  for (size_t i = 0; i < size(); ++i) {
    const char c = (*this)[i];
    const bool wasInside = q.Inside();
    q.Feed(c);
    if (c == '/' && !wasInside) {
      if (slash) {
        resize(i - 1);
        return;
      }
      slash = true;
    }
    if (c != '/' && c != '\'' && c != '"' && c != '\\') slash = false;
  }
}

void CHtmlLine::TrimLeadingBlanks() {
  size_t i = 0;
  while (i < size() && IsWhite((*this)[i])) ++i;
  if (i < size()) erase(0, i);
}

void CHtmlLine::TrimTrailingBlanks() {
  while (!empty() && IsWhite(back())) pop_back();
}

void CHtmlLine::SqueezeOperators() {
  QuoteState q;
  std::string out;
  out.reserve(size());
  for (char c : *this) {
    const bool wasInside = q.Inside();
    if (q.Feed(c) || wasInside) {
      out += c;
    } else if ((c == ' ' || c == '\t') && !out.empty() && In(kNoBlankAfter, out.back())) {
      // dropped
    } else if (In(kOperators, c) && out.size() >= 2 && IsWhite(out.back())) {
      out.back() = c;
    } else {
      out += c;
    }
  }
  assign(out);
}

int CHtmlLine::IsBlank() const {
  for (char c : *this)
    if (!IsWhite(c)) return 0;
  return 1;
}

bool CHtmlLine::ApplyFilters() {
  if (m_bStripComments) StripLineComment();
  if (m_bTrimLeading) TrimLeadingBlanks();
  if (m_bTrimTrailing) TrimTrailingBlanks();
  if (m_bSqueeze) SqueezeOperators();
  return !(m_bSkipBlank && IsBlank());
}

void CHtmlLine::ApplyReplacements() {
  for (int i = 0; i < m_nPairs; ++i) {
    const std::string& search = m_searchTexts[static_cast<size_t>(i)];
    const std::string& replacement = m_replacementTexts[static_cast<size_t>(i)];
    if (search.empty()) continue;
    if (replacement.find(search) == npos && ReplaceRepeatedly(search, replacement)) continue;
    // A replacement that holds its own search text would be found again at once and never
    // end; one that keeps forming new occurrences with its neighbours may not end either. Such
    // a pair replaces each occurrence of the line as it stood once, left to right, and the text
    // it brings in is not searched again.
    for (size_t pos = find(search); pos != npos; pos = find(search, pos + replacement.size()))
      replace(pos, search.size(), replacement);
  }
}

bool CHtmlLine::ReplaceRepeatedly(const std::string& search, const std::string& replacement) {
  if (replacement.size() < search.size()) {
    // The text shrinks with every replacement, so this ends.
    while (ReplaceFirst(search, replacement)) {
    }
    return true;
  }
  // Each search starts at the start again, so an occurrence that a replacement forms with its
  // neighbours is replaced too. A replacement as long as its search text or longer may do that
  // without end ("ab" to "bbaa" in "aab"): past a budget far beyond what a finite rewrite of a
  // line needs, the line goes back to how it stood and the caller replaces once each.
  const std::string before = *this;
  const size_t maxSteps = 4 * (before.size() + 64);
  const size_t maxLength = 4 * before.size() + 1024;
  for (size_t steps = 0; steps <= maxSteps && size() <= maxLength; ++steps)
    if (!ReplaceFirst(search, replacement)) return true;
  assign(before);
  return false;
}

int CHtmlLine::ShowAsMessage(uint32_t type, uint32_t helpId) const {
  return AppMessageBoxHelp(111101, c_str(), type, helpId);
}

int CHtmlLine::Exists() const { return FileExists(*this) ? 1 : 0; }

int CHtmlLine::Delete() const {
  struct stat st {};
  if (empty() || ::lstat(c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return ::unlink(c_str()) == 0 ? 1 : 0;
}

int CHtmlLine::MakeDir() const { return !empty() && ::mkdir(c_str(), 0777) == 0 ? 1 : 0; }

int CHtmlLine::RemoveDir() const { return !empty() && ::rmdir(c_str()) == 0 ? 1 : 0; }

int CHtmlLine::MakePath(int confirm) {
  if (empty()) return 0;
  struct stat st {};
  if (::stat(c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;
  if (confirm == 1 && AppMessageBoxF(111102, platform::kMbYesNoCancel, "Confirm make this:%s", c_str()) != platform::kIdYes)
    return 0;
  if (front() != '/') insert(begin(), '/');
  return MakeDirectoryLevels(*this);
}

std::string CHtmlLine::GetDrive() const {
  size_t colon = find(':');
  return colon == npos ? std::string() : substr(0, colon + 1);
}

std::string CHtmlLine::GetDirectory() const {
  size_t last = find_last_of(kSeparators);
  if (last == npos) return std::string();
  if (last == 0) return std::string();
  size_t before = find_last_of(kSeparators, last - 1);
  return before == npos ? substr(0, last) : substr(before, last - before);
}

std::string CHtmlLine::GetTitle() const {
  size_t last = find_last_of(kSeparators);
  if (last == npos) return std::string();
  std::string name = substr(last + 1);
  return name.substr(0, name.find('.'));
}

std::string CHtmlLine::GetExtension() const {
  size_t dot = rfind('.');
  return dot == npos ? std::string() : substr(dot + 1);
}

std::string CHtmlLine::FindFirst() {
  m_bFindActive = 1;
  std::unique_ptr<std::vector<std::string>> found = ListFiles(*this);
  m_found = found ? std::move(*found) : std::vector<std::string>();
  m_nextFound = 0;
  return FindNext();
}

std::string CHtmlLine::FindNext() {
  if (!m_bFindActive) return *this;
  if (m_nextFound >= m_found.size()) return std::string();
  return m_found[m_nextFound++];
}

void CHtmlLine::CloseFind() {
  m_bFindActive = 0;
  m_found.clear();
  m_nextFound = 0;
}
