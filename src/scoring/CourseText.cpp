/*
 * Moves text between a course's sub-files and memory, reading line by line and writing in one
 * piece. Reading appends to the caller's list, so a caller that wants a fresh list empties it
 * first.
 */
#include "scoring/CourseText.h"

#include "storage/AppFile.h"
#include "storage/PmtFile.h"

void ReadRemainingLines(CAppFile& file, std::vector<std::string>& lines) {
  std::string line;
  while (file.ReadLine(line)) {
    lines.push_back(line);
    line.clear();
  }
  file.Close();
}

BOOL ReadCourseLines(CPmtFile* pmt, const std::string& name, std::vector<std::string>& lines) {
  CAppFile file;
  file.SetMode(CAppFile::kSubfile);
  if (!pmt || !file.OpenInCourse(pmt, name, CFile::modeRead)) return 0;
  ReadRemainingLines(file, lines);
  return 1;
}

BOOL WriteCourseText(CPmtFile* pmt, const std::string& name, const std::string& text) {
  if (!pmt) return 0;
  CPmtSubfile file(pmt);
  if (!file.Create(name)) return 0;
  // A short write counts as failure, and the sub-file is closed either way.
  const bool written = file.Write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
  file.Close();
  return written ? 1 : 0;
}
