// The Multimedia Library's pages without windows: folders set from configured paths, the files a
// page lists and the transport buttons each page allows.
#include "media/MediaLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// Returns a reference into the static page table, as CBrowseFolder keeps it beyond the call. An
// unknown caption throws, which fails the test.
const BrowsePageInfo& PageNamed(const char* caption) {
  for (const BrowsePageInfo& p : BrowsePages())
    if (std::string(p.caption) == caption) return p;
  throw std::runtime_error("no page");
}

TEST(MediaLibraryPages, FourPagesInTabOrder) {
  std::vector<std::string> captions;
  for (const BrowsePageInfo& p : BrowsePages()) captions.push_back(p.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Animation", "Pictures", "Sounds", "Videos"}));
}

// One object takes all the paths in turn, so each call must replace both root and folder and leave
// nothing of the path before. A bare root keeps an empty folder and gets no second separator.
TEST(MediaLibraryPages, AConfiguredPathGetsItsFinalSeparator) {
  CBrowseFolder folder(PageNamed("Pictures"));
  struct Case {
    const char* path;
    const char* root;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\MEDIA\\PICT", "C:\\", "MEDIA\\PICT\\"},
      {"C:\\MEDIA\\PICT\\", "C:\\", "MEDIA\\PICT\\"},
      {"C:\\", "C:\\", ""},
      {"/srv/media/pict", "/", "srv/media/pict/"},
      {"/", "/", ""},
  };
  for (const Case& c : cases) {
    folder.SetRootPath(c.path);
    EXPECT_EQ(folder.Root(), c.root) << c.path;
    EXPECT_EQ(folder.Folder(), c.folder) << c.path;
    EXPECT_EQ(folder.GetFolder(), std::string(c.root) + c.folder) << c.path;
  }
}

// The dot is part of the match: "mov" is refused on the page that lists ".MOV". An empty extension
// is refused too.
TEST(MediaLibraryPages, ExtensionsPerPageWhateverTheirCase) {
  struct Case {
    const char* page;
    const char* ext;
    bool wanted;
  };
  const Case cases[] = {
      {"Animation", ".gif", true},  {"Animation", ".jpg", false}, {"Pictures", ".Png", true},
      {"Pictures", ".EMF", true},   {"Sounds", ".mid", true},     {"Sounds", ".mp3", false},
      {"Videos", ".FLI", true},     {"Videos", "mov", false},     {"Pictures", "", false},
  };
  for (const Case& c : cases) {
    CBrowseFolder folder(PageNamed(c.page));
    EXPECT_EQ(folder.IsWantedExtension(c.ext), c.wanted) << c.page << " " << c.ext;
  }
}

TEST(MediaLibraryPages, AScanListsFoldersAndWantedFilesButNothingHidden) {
  const std::string dir = testenv::MakeTempDir("library");
  std::filesystem::create_directories(dir + "/birds/small");
  std::filesystem::create_directories(dir + "/.hidden");
  // The animation page wants just ".GIF", so the text, jpg and wav files must drop out by
  // extension, and ".d.gif" by its leading dot despite a wanted extension.
  for (const char* name : {"a.txt", "b.GIF", "c.jpg", ".d.gif", "birds/e.gif", "birds/f.wav"}) std::ofstream(dir + "/" + name) << "x";
  CBrowseFolder folder(PageNamed("Animation"));
  folder.SetRootPath(dir);
  std::vector<BrowseEntry> top = folder.ScanFolder("");
  // The file system gives entries in no fixed order, so they are sorted by path before the
  // comparison.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<BrowseEntry>{{"b.GIF", false}, {"birds", true}}));
  // Entries of a subfolder carry its name in front, joined by a backslash even on a slash disk;
  // PathOf below turns that back into a disk path.
  std::vector<BrowseEntry> birds = folder.ScanFolder("birds");
  std::sort(birds.begin(), birds.end());
  EXPECT_EQ(birds, (std::vector<BrowseEntry>{{"birds\\e.gif", false}, {"birds\\small", true}}));
  EXPECT_EQ(folder.PathOf("birds\\e.gif"), dir + "/birds/e.gif");
  EXPECT_TRUE(folder.ScanFolder("no such folder").empty());
}

// Storing writes the folder with the final separator that SetRootPath added. Reading returns the
// profile's text as it stands, so "/srv/other" comes back without one, and it shows a value
// written after the folder was set.
TEST(MediaLibraryPages, FoldersComeFromTheProfileAndGoBack) {
  CBrowseFolder folder(PageNamed("Sounds"));
  folder.SetRootPath("/srv/sounds");
  folder.StoreConfiguredPath();
  EXPECT_EQ(platform::GetProfileString(kMediaDirsSection, "SoundPath", "?"), "/srv/sounds/");
  platform::WriteProfileString(kMediaDirsSection, "SoundPath", "/srv/other");
  EXPECT_EQ(folder.ConfiguredPath(), "/srv/other");
}

TEST(MediaLibraryPages, TransportButtonsPerPage) {
  // The values are given by position: play, stop, pause, seekForward, seekBack. Reordering the
  // fields of TransportEnables would change what these lines expect.
  const TransportEnables none{}, sounds{true, true, false, false, false}, videos{true, true, true, true, true};
  EXPECT_EQ(LibraryTransportEnables(0), none);
  EXPECT_EQ(LibraryTransportEnables(1), none);
  EXPECT_EQ(LibraryTransportEnables(kSoundsPage), sounds);
  EXPECT_EQ(LibraryTransportEnables(kVideosPage), videos);
}

}  // namespace
}  // namespace media
