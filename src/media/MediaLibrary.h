#pragma once
// The Multimedia Library's pages without their windows: the four pages' settings, a page's folder
// (a root and a folder below it, set from a configured path), the extensions it lists, the
// entries a scan of one of its folders gives, and which transport buttons a page allows.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace media {

struct BrowsePageInfo {
  int templateId;
  const char* caption;
  const char* extensions;  // upper case, with the dot, separated by blanks
  const char* profileKey;  // section "CDBrowser"
  const char* defaultPath;
  const char* constructionFolder;
  const char* icon;
  const char* listLabel;
  const char* previewLabel;
  int previewId;           // the preview window's id; 0 for none
  int placeholderId;       // the template control the preview replaces; 0 for none
};
// Animation, pictures, sounds, videos: the order of the tabs.
std::span<const BrowsePageInfo> BrowsePages();
inline constexpr const char* kMediaDirsSection = "CDBrowser";
inline constexpr int kSoundsPage = 2;
inline constexpr int kVideosPage = 3;

// One entry of a page's tree: its path below the page folder with backslashes between levels.
struct BrowseEntry {
  std::string path;
  bool folder = false;
  bool operator==(const BrowseEntry&) const = default;
  bool operator<(const BrowseEntry& o) const { return path < o.path; }
};

class CBrowseFolder {
 public:
  explicit CBrowseFolder(const BrowsePageInfo& info);

  // The root is the drive ("C:\") of a drive path or "/" of an absolute one; the folder is the
  // rest, always ending in a separator.
  void SetRootPath(const std::string& path);
  std::string GetFolder() const { return m_root + m_folder; }
  const std::string& Root() const { return m_root; }
  const std::string& Folder() const { return m_folder; }
  bool IsWantedExtension(const std::string& extension) const;
  // The entries of the page folder's relative subfolder (backslash-separated, "" for the page
  // folder itself), in the order the file system gives them: no hidden ones, every folder, and
  // the files of the wanted extensions. A folder that cannot be read gives none.
  std::vector<BrowseEntry> ScanFolder(const std::string& relative) const;
  // The disk path of a tree path.
  std::string PathOf(const std::string& treePath) const;
  // The page's folder from the profile ("CDBrowser"), or the default path.
  std::string ConfiguredPath() const;
  void StoreConfiguredPath() const;

 private:
  const BrowsePageInfo& m_info;
  std::vector<std::string> m_extensions;
  std::string m_root;
  std::string m_folder;
};

struct TransportEnables {
  bool play = false, stop = false, pause = false, seekForward = false, seekBack = false;
  bool operator==(const TransportEnables&) const = default;
};
// Play and Stop on the sounds and videos pages, the others on the videos page only.
TransportEnables LibraryTransportEnables(int activePage);

}  // namespace media
