#include "shell/RecentFileList.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/ProfileStore.h"

namespace {

using Values = platform::ProfileStore::Values;

std::string KeyOf(int index) { return "File" + std::to_string(index + 1); }

std::vector<std::string> PathsIn(const Values& values) {
  std::vector<std::string> paths;
  for (int i = 0; i < CRecentFileList::kSize; ++i) {
    // A slot emptied by another program or by hand leaves a gap; the entries after it still count.
    auto at = values.find(KeyOf(i));
    if (at != values.end() && at->second.type == platform::RegType::Sz && !at->second.data.empty())
      paths.push_back(at->second.data);
  }
  return paths;
}

// Changes the list as the profile holds it now, under the profile's lock; true when written.
bool ChangeStoredList(std::function<void(std::vector<std::string>&)> change) {
  return platform::ProfileStore::Instance().UpdateValues(
      platform::AppProfileKey(CRecentFileList::kSection), [change](Values& values) {
        const std::vector<std::string> before = PathsIn(values);
        std::vector<std::string> paths = before;
        change(paths);
        if (paths.size() > static_cast<size_t>(CRecentFileList::kSize)) paths.resize(CRecentFileList::kSize);
        if (paths == before) return false;
        for (int i = 0; i < CRecentFileList::kSize; ++i) {
          const std::string data = i < static_cast<int>(paths.size()) ? paths[static_cast<size_t>(i)] : std::string();
          values[KeyOf(i)] = platform::RegValue{platform::RegType::Sz, data};
        }
        return true;
      });
}

}  // namespace

void CRecentFileList::ReadList() {
  const auto& store = platform::ProfileStore::Instance();
  m_paths.clear();
  for (int i = 0; i < kSize; ++i) {
    std::string path = store.GetString(platform::AppProfileKey(kSection), KeyOf(i), "");
    if (!path.empty()) m_paths.push_back(std::move(path));
  }
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // A path as typed on the command line names the course only from the folder it was typed in.
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec || full.empty()) full = path;
  ChangeStoredList([full](std::vector<std::string>& paths) {
    // File names are the file system's bytes: only the very same path is the same entry.
    paths.erase(std::remove(paths.begin(), paths.end(), full), paths.end());
    paths.insert(paths.begin(), full);
  });
  ReadList();
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= GetSize()) return;
  const std::string gone = m_paths[static_cast<size_t>(index)];
  ChangeStoredList([gone](std::vector<std::string>& paths) {
    paths.erase(std::remove(paths.begin(), paths.end(), gone), paths.end());
  });
  ReadList();
}

std::string CRecentFileList::MenuText(int index) const {
  if (index < 0 || index >= GetSize()) return {};
  // An "&" of the path is the path's own, not a shortcut mark.
  std::string text(1, '&');
  text += std::to_string(index + 1);
  text += ' ';
  for (char c : m_paths[static_cast<size_t>(index)]) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}
