#pragma once
// Lists of the learner login: lines of eight double-quoted fields joined by a comma and a blank,
// kept as text sub-files of the course ("login.txt": the users a restricted test admits;
// "login_config.txt": the field names and their Required, Show and Password flags). Courses
// rely on this plain format, so it is read and written exactly as it always was.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Bool.h"

class CPmtFile;

inline constexpr int32_t kLoginFieldCount = 8;
inline constexpr char kLoginUsersName[] = "login.txt";
inline constexpr char kLoginConfigName[] = "login_config.txt";

class CLoginList {
 public:
  int32_t GetSize() const { return static_cast<int32_t>(m_lines.size()); }
  const std::string& GetAt(int32_t i) const { return m_lines.at(static_cast<size_t>(i)); }
  void SetAt(int32_t i, const std::string& line) { m_lines.at(static_cast<size_t>(i)) = line; }
  int32_t Add(const std::string& line) {
    m_lines.push_back(line);
    return GetSize() - 1;
  }
  void RemoveAt(int32_t i) { m_lines.erase(m_lines.begin() + i); }
  void RemoveAll() { m_lines.clear(); }
  const std::vector<std::string>& Lines() const { return m_lines; }

  // Empties the list and takes every line of the course's sub-file (line ends removed; a last
  // line without a line feed counts). False when the sub-file cannot be opened.
  BOOL ReadFromCourse(CPmtFile* pmt, const std::string& subfileName);
  // Creates (or empties) the sub-file and writes each line and CR LF. False when it cannot be
  // created or written.
  BOOL WriteToCourse(CPmtFile* pmt, const std::string& subfileName) const;
  // The bytes WriteToCourse stores: each line and CR LF.
  std::string GetText() const;
  // The same with a text file on disk.
  BOOL ImportFile(const std::string& path);
  BOOL ExportFile(const std::string& path) const;

  // Field 0 to 7 of a line: the line's comma-separated part of that number (a line with fewer
  // parts gives its last one), then the text between its first two double quotes, or the part
  // itself when it holds none. Empty for a field or line that is not there.
  std::string GetField(int32_t line, int32_t field) const;
  // Appends the line of eight texts (missing ones empty, more than eight left out).
  void AddLine(const std::vector<std::string>& texts);
  static std::string BuildLoginLine(const std::vector<std::string>& texts);

 private:
  std::vector<std::string> m_lines;
};
