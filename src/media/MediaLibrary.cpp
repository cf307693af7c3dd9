/*
 * Holds the settings of the four library pages and turns a page's configured path into listings of
 * its folder. CBrowseFolder splits a path into a root and a folder below it, and PathOf puts the
 * two back in front of a tree path. ScanFolder reads one level through PathOf and returns tree
 * paths that can be handed back to it for the next level down. Reading the configured path does
 * not move the folder: the caller passes the result to SetRootPath.
 */
#include "media/MediaLibrary.h"

#include <array>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/Ascii.h"
#include "platform/ProfileStore.h"
#include "resources/MediaDialogIds.h"

namespace media {

namespace {

// The position in this table is the page number, so sounds must stay at 2 and videos at 3 to agree
// with kSoundsPage and kVideosPage. Extensions must be upper case, because IsWantedExtension
// raises only the extension it is asked about.
constexpr std::array<BrowsePageInfo, 4> kPages = {{
    {res::IDD_BROWSE_ANIMATION, "Animation", ".GIF", "AnimationPath", "C:\\MEDIA\\ANIMATION", "F:\\GIFS\\",
     "IDI_ANIMATION", "Select file to view below:", "View selection:", 5000, res::IDC_ML_ANIMATION_PREVIEW},
    {res::IDD_BROWSE_PICTURES, "Pictures", ".JPG .BMP .RLE .PCX .GIF .PNG .WMF .PLT .EMF", "PicturePath",
     "C:\\MEDIA\\PICT", "F:\\tesis\\", "IDI_PICTURES", "Select file to view below:", "View selection:", 5001,
     res::IDC_ML_PICTURE_PREVIEW},
    {res::IDD_BROWSE_SOUNDS, "Sounds", ".WAV .MID", "SoundPath", "C:\\MEDIA\\SOUND",
     "C:\\program files\\Windows NT\\pinball\\", "IDI_SOUNDS", "Select file to play below:", "Play Selection:", 0, 0},
    {res::IDD_BROWSE_VIDEOS, "Videos", ".AVI .MPG .FLC .FLI .MOV", "VideoPath", "C:\\MEDIA\\VIDEO", "F:\\AVIS\\",
     "IDI_VIDEOS", "Select file to view below:", "View selection:", 5003, res::IDC_ML_VIDEO_PREVIEW},
}};

bool EndsInSeparator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

// Drive paths keep their backslashes; the folders of this system's disks take slashes.
char SeparatorOf(const std::string& root) { return root == "/" ? '/' : '\\'; }

}  // namespace

std::span<const BrowsePageInfo> BrowsePages() { return kPages; }

// Keeps a reference to info, which must therefore outlive the object; the entries of kPages do.
// The construction folder is just a start until SetRootPath is called again.
CBrowseFolder::CBrowseFolder(const BrowsePageInfo& info) : m_info(info) {
  std::istringstream in(info.extensions);
  for (std::string ext; in >> ext;) m_extensions.push_back(ext);
  SetRootPath(info.constructionFolder);
}

void CBrowseFolder::SetRootPath(const std::string& path) {
  // The minimum keeps the second substr within the path, which would throw if it began past the
  // end. "C:\\MEDIA" splits into "C:\\" and "MEDIA", and an empty path leaves both parts empty.
  const size_t rootLength = !path.empty() && path[0] == '/' ? 1 : std::min<size_t>(3, path.size());
  m_root = path.substr(0, rootLength);
  m_folder = path.substr(rootLength);
  // An empty folder gets no separator, since a root such as "/" already ends in one and GetFolder
  // simply joins the two.
  if (!m_folder.empty() && !EndsInSeparator(m_folder)) m_folder += SeparatorOf(m_root);
}

bool CBrowseFolder::IsWantedExtension(const std::string& extension) const {
  const std::string upper = ascii::Upper(extension);
  for (const std::string& ext : m_extensions)
    if (upper == ext) return true;
  return false;
}

std::string CBrowseFolder::PathOf(const std::string& treePath) const {
  std::string path = treePath;
  const char sep = SeparatorOf(m_root);
  for (char& c : path)
    if (c == '\\') c = sep;
  return GetFolder() + path;
}

std::vector<BrowseEntry> CBrowseFolder::ScanFolder(const std::string& relative) const {
  std::vector<BrowseEntry> out;
  std::error_code ec;
  // With an error code a folder that cannot be opened yields the end iterator, not an exception,
  // so the loop is skipped.
  std::filesystem::directory_iterator it(PathOf(relative), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name == "." || name == ".." || name[0] == '.') continue;
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    std::error_code kindError;
    // Uses its own error code so that one entry whose type cannot be read is treated as a file and
    // does not end the scan.
    if (it->is_directory(kindError)) {
      out.push_back({path, true});
    } else {
      const size_t dot = name.find_last_of('.');
      if (dot != std::string::npos && IsWantedExtension(name.substr(dot))) out.push_back({path, false});
    }
  }
  return out;
}

std::string CBrowseFolder::ConfiguredPath() const {
  return platform::GetProfileString(kMediaDirsSection, m_info.profileKey, m_info.defaultPath);
}

void CBrowseFolder::StoreConfiguredPath() const {
  platform::WriteProfileString(kMediaDirsSection, m_info.profileKey, GetFolder());
}

TransportEnables LibraryTransportEnables(int activePage) {
  TransportEnables e;
  e.play = e.stop = activePage == kSoundsPage || activePage == kVideosPage;
  e.pause = e.seekForward = e.seekBack = activePage == kVideosPage;
  return e;
}

}  // namespace media
