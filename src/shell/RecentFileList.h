#pragma once
// The recent-file list of the File menu: up to four course paths, the most recently opened first,
// kept in the profile section "Recent File List" as File1 to File4. The list is read from the
// profile at start-up; every change is made to the list as the profile holds it at that moment,
// so entries that another running copy (or a hand edit) put there meanwhile stay.
#include <string>
#include <vector>

class CRecentFileList {
 public:
  static constexpr int kSize = 4;
  static constexpr char kSection[] = "Recent File List";

  // Reads File1 to File4; empty entries are skipped.
  void ReadList();

  // Puts the path first, made absolute against the current folder so that the entry opens from
  // any folder (an equal entry moves up), drops what falls past the fourth place and writes the
  // list.
  void Add(const std::string& path);
  // Takes entry index out (a course that could not be opened from the menu) and writes the list.
  void Remove(int index);

  int GetSize() const { return static_cast<int>(m_paths.size()); }
  const std::string& operator[](int index) const { return m_paths[static_cast<size_t>(index)]; }
  // The menu text of entry index: "&1 " and the path with each "&" doubled, in the file name's
  // bytes (shown through the file-name conversion, not as course text).
  std::string MenuText(int index) const;

 private:
  std::vector<std::string> m_paths;
};
