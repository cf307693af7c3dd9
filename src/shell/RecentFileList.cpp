#include "shell/RecentFileList.h"

#include <algorithm>

#include "platform/ProfileStore.h"

namespace {

std::string KeyOf(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

void CRecentFileList::ReadList() {
  m_paths.clear();
  for (int i = 0; i < kSize; ++i) {
    // A slot emptied by another program or by hand leaves a gap; the entries after it still count.
    std::string path = platform::GetProfileString(kSection, KeyOf(i), "");
    if (!path.empty()) m_paths.push_back(std::move(path));
  }
}

void CRecentFileList::WriteList() const {
  for (int i = 0; i < kSize; ++i)
    platform::WriteProfileString(kSection, KeyOf(i), i < GetSize() ? m_paths[static_cast<size_t>(i)] : std::string());
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // File names are the file system's bytes: only the very same path is the same entry.
  m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
  m_paths.insert(m_paths.begin(), path);
  if (GetSize() > kSize) m_paths.resize(kSize);
  WriteList();
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= GetSize()) return;
  m_paths.erase(m_paths.begin() + index);
  WriteList();
}

std::string CRecentFileList::MenuText(int index) const {
  if (index < 0 || index >= GetSize()) return {};
  // An "&" of the path is the path's own, not a shortcut mark.
  std::string text = "&" + std::to_string(index + 1) + " ";
  for (char c : m_paths[static_cast<size_t>(index)]) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}
