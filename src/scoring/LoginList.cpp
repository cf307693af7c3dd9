/*
 * Keeps login lines as raw text and takes them apart only when a field is asked for, so a line
 * goes back out exactly as it came in. Course and disk share the line reader and GetText, which
 * gives both the same format.
 */
#include "scoring/LoginList.h"

#include "storage/AppFile.h"
#include "scoring/CourseText.h"

BOOL CLoginList::ReadFromCourse(CPmtFile* pmt, const std::string& subfileName) {
  // Emptied before the open, so a failed read leaves no lines of an earlier list.
  m_lines.clear();
  return ReadCourseLines(pmt, subfileName, m_lines);
}

BOOL CLoginList::WriteToCourse(CPmtFile* pmt, const std::string& subfileName) const {
  return WriteCourseText(pmt, subfileName, GetText());
}

BOOL CLoginList::ImportFile(const std::string& path) {
  m_lines.clear();
  CAppFile file;
  file.SetMode(CAppFile::kDisk);
  if (!file.Open(path, CFile::modeRead)) return 0;
  ReadRemainingLines(file, m_lines);
  return 1;
}

BOOL CLoginList::ExportFile(const std::string& path) const {
  CAppFile file;
  file.SetMode(CAppFile::kDisk);
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
  const std::string text = GetText();
  const bool written = file.Write(text.data(), text.size()) == text.size();
  file.Close();
  return written ? 1 : 0;
}

std::string CLoginList::GetText() const {
  std::string text;
  for (const std::string& l : m_lines) text += l + "\r\n";
  return text;
}

// Commas are cut before quotes are looked at: "Smi,th", "B" splits into three parts, fields 0 and
// 1 hold one quote each and come back empty, and field 2 gives B.
std::string CLoginList::GetField(int32_t line, int32_t field) const {
  if (field < 0 || field >= kLoginFieldCount || line < 0 || line >= GetSize()) return {};
  const std::string& text = m_lines[static_cast<size_t>(line)];
  size_t start = 0;
  for (int32_t part = 0; part < field; ++part) {
    const size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;  // fewer parts: the last one serves
    start = comma + 1;
  }
  const size_t end = text.find(',', start);
  const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t open = part.find('"');
  if (open == std::string::npos) return part;
  const size_t close = part.find('"', open + 1);
  if (close == std::string::npos) return {};
  return part.substr(open + 1, close - open - 1);
}

std::string CLoginList::BuildLoginLine(const std::vector<std::string>& texts) {
  std::string line;
  // Runs to eight whatever the size of texts, so one text gives one filled pair of quotes and
  // seven empty ones.
  for (int32_t i = 0; i < kLoginFieldCount; ++i) {
    if (i) line += ", ";
    line += '"';
    if (static_cast<size_t>(i) < texts.size()) line += texts[static_cast<size_t>(i)];
    line += '"';
  }
  return line;
}

void CLoginList::AddLine(const std::vector<std::string>& texts) { Add(BuildLoginLine(texts)); }
