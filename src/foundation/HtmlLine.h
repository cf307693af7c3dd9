#pragma once
// One line of a generated text file (HTML, JavaScript, the text template). A writer fills the
// line (it is a string: assign, Format, append), and WriteLine passes it through the switched-on
// filters and the table of long-to-short name replacements and writes it with "\r\n".
//
// The file is any object with Write(const void* bytes, count); the line does not own it and
// lets the file's own errors pass to the caller.
//
// The same class carries a few helpers that treat the text as a host path.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CHtmlLine : public std::string {
 public:
  CHtmlLine() = default;
  virtual ~CHtmlLine() = default;
  CHtmlLine(const CHtmlLine&) = default;
  CHtmlLine& operator=(const CHtmlLine&) = default;
  using std::string::operator=;
  using std::string::operator+=;

  // The text becomes a copy of the argument.
  void Set(const std::string& text) { assign(text); }
  void Set(const char* text) { assign(text ? text : ""); }
  // The text followed by the argument.
  void Append(const std::string& text) { append(text); }
  // printf-style formatting into the text, never cut.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void SetStripComments(int on) { m_bStripComments = on; }
  void SetSkipBlank(int on) { m_bSkipBlank = on; }
  void SetTrimLeading(int on) { m_bTrimLeading = on; }
  void SetTrimTrailing(int on) { m_bTrimTrailing = on; }
  void SetSqueeze(int on) { m_bSqueeze = on; }
  // All five switches (the script writers turn them all on).
  void SetAllFilters(int on);
  // Skip blank and trim leading on, the other three off.
  void SetBlankFilters(int on);

  // Appends a (search, replacement) pair; Write replaces every occurrence of each search text,
  // pair by pair in the order added. A replacement shorter than its search text is searched
  // from the start again after each replacement; a longer one (which could otherwise grow the
  // line without end) replaces the occurrences there once each.
  void AddReplacement(const std::string& search, const std::string& replacement);
  // Replaces the first occurrence of search; 0 (text unchanged) when there is none.
  int ReplaceFirst(const std::string& search, const std::string& replacement);

  // Applies the filters and replacements to the text and writes it without a line end;
  // returns 1. A line that the skip-blank filter drops writes nothing.
  template <class File>
  int Write(File* file) {
    if (!ApplyFilters()) return 1;
    ApplyReplacements();
    if (!empty()) file->Write(data(), static_cast<uint32_t>(size()));
    return 1;
  }
  // Write, then counts the text's length as it then stands and writes "\r\n"; returns 1.
  template <class File>
  int WriteLine(File* file) {
    Write(file);
    m_nCharsWritten += static_cast<int>(size());
    file->Write("\r\n", 2u);
    return 1;
  }
  // Characters written by WriteLine so far, line ends not counted.
  int GetCharsWritten() const { return m_nCharsWritten; }

  // The single filters, applied to the text in place.
  void StripLineComment();
  void TrimLeadingBlanks();
  void TrimTrailingBlanks();
  void SqueezeOperators();
  // 1 when every character is white space (also for an empty text).
  int IsBlank() const;

  // The text in a message box of the given type.
  int ShowAsMessage(uint32_t type, uint32_t helpId) const;

  // Path side: the text is a host path; the last part may hold the wildcards * and ?. The path
  // parts split at "/" and, for names that come from a course, at "\" too.
  int Exists() const;
  int Delete() const;
  int MakeDir() const;
  int RemoveDir() const;
  // Makes every directory of the path (asking "Confirm make this:%s" first when confirm is 1);
  // a path that does not begin with "/" becomes one taken from the root.
  int MakePath(int confirm);
  std::string GetDrive() const;
  std::string GetDirectory() const;
  std::string GetTitle() const;
  std::string GetExtension() const;
  // Enumeration of the paths matching the text.
  std::string FindFirst();
  std::string FindNext();
  void CloseFind();

 private:
  // Steps 1 to 5 of writing: false when the skip-blank filter drops the line.
  bool ApplyFilters();
  void ApplyReplacements();
  // Replaces from the start again until the search text no longer occurs; false (the text as it
  // was) when that does not come to an end within a bound.
  bool ReplaceRepeatedly(const std::string& search, const std::string& replacement);

  std::vector<std::string> m_searchTexts;
  std::vector<std::string> m_replacementTexts;
  int m_nPairs = 0;
  int m_nCharsWritten = 0;
  int m_bFindActive = 0;
  std::vector<std::string> m_found;  // the matches of an active enumeration
  size_t m_nextFound = 0;
  int m_bStripComments = 0;
  int m_bSkipBlank = 0;
  int m_bTrimLeading = 0;
  int m_bTrimTrailing = 0;
  int m_bSqueeze = 0;
};

// The brackets of a script block in generated HTML: "<SCRIPT Language="JAVASCRIPT">" and the
// comment that hides the script from old browsers; then "//-->", "</SCRIPT>" and an empty line.
// Each line goes through a fresh writer with every filter off.
template <class File>
void HtmlScriptOpen(File* file) {
  for (const char* text : {"<SCRIPT Language=\"JAVASCRIPT\">", "<!--// Hide from old browsers"}) {
    CHtmlLine line;
    line.Set(text);
    line.WriteLine(file);
  }
}
template <class File>
void HtmlScriptClose(File* file) {
  for (const char* text : {"//-->", "</SCRIPT>", ""}) {
    CHtmlLine line;
    line.Set(text);
    line.WriteLine(file);
  }
}
