// The Multimedia Library's choices: OK returns what the active page has selected (a folder
// too), an expanded folder lists its entries, and the folders dialog's OK stores every page's
// folder.
#include "media/qt/MediaLibraryDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileSystemModel>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// Compares the whole label, case included, among the top-level rows only; null when none matches,
// so the caller asserts before using it.
QTreeWidgetItem* TopItem(CAppTreeCtrl* tree, const char* text) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
  return nullptr;
}

// The folder and the profile are ready before the library reads them.
struct LibraryFolder {
  LibraryFolder() : dir(testenv::MakeTempDir("library-dlg")) {
    std::filesystem::create_directories(dir + "/birds");
    // The files hold a single "x" and are no real images: names and extensions are what counts.
    // c.txt is there to be left out of the listing.
    for (const char* name : {"a.gif", "birds/b.gif", "birds/c.txt"}) std::ofstream(dir + "/" + name) << "x";
    for (const char* key : {"AnimationPath", "PicturePath", "SoundPath", "VideoPath"})
      platform::WriteProfileString(kMediaDirsSection, key, dir);
  }
  std::string dir;
};

// A base is constructed before any member, so the profile holds the four folders by the time dlg's
// constructor runs; a LibraryFolder member declared after dlg would come too late.
struct Library : LibraryFolder {
  Library() { dlg.EnsureInitialized(); }
  CMediaLibraryDlg dlg;
};

TEST(MediaLibraryDialog, OkReturnsTheSelectedFolderOrFile) {
  Library l;
  CBrowsePageBase* page = l.dlg.Sheet()->GetActivePage();
  ASSERT_EQ(l.dlg.Sheet()->GetActiveIndex(), 0);
  QTreeWidgetItem* birds = TopItem(page->Tree(), "birds");
  ASSERT_NE(birds, nullptr);
  EXPECT_EQ(birds->childCount(), 0) << "a folder is read when it opens";
  // The child is expected as soon as expandItem returns, with no event loop run in between.
  page->Tree()->expandItem(birds);
  ASSERT_EQ(birds->childCount(), 1) << "only the wanted file";
  EXPECT_EQ(birds->child(0)->text(0), "b.gif");
  page->Tree()->setCurrentItem(birds);
  l.dlg.Item<QAbstractButton>(platform::kIdOk)->click();
  EXPECT_EQ(l.dlg.m_strPath, l.dir + "/birds");
}

TEST(MediaLibraryDialog, TheFoldersDialogStoresEveryPagesFolder) {
  Library l;
  // Blanked only after the library was initialized, so the paths found at the end must come from
  // the dialog's OK and not from the fixture.
  for (const char* key : {"AnimationPath", "PicturePath", "SoundPath", "VideoPath"})
    platform::WriteProfileString(kMediaDirsSection, key, "");
  testing_support::ScopedAnswers answers("ok");
  l.dlg.OnDirectories();
  // The fixture wrote the folder without a final slash; the stored form has one.
  for (const char* key : {"AnimationPath", "PicturePath", "SoundPath", "VideoPath"})
    EXPECT_EQ(platform::GetProfileString(kMediaDirsSection, key, "?"), l.dir + "/") << key;
}

TEST(ChooseDirectoryDialog, OkTakesTheChosenFolder) {
  LibraryFolder f;
  CChooseDirectoryDlg chooser;
  // The start folder has to be set before EnsureInitialized for the tree to open on it.
  chooser.m_strFolder = f.dir;
  chooser.EnsureInitialized();
  ASSERT_NE(chooser.Folders(), nullptr);
  // The cast is unchecked: it holds only while the view sits directly on the file system model,
  // with no proxy between.
  auto* model = static_cast<QFileSystemModel*>(chooser.Folders()->model());
  EXPECT_EQ(model->filePath(chooser.Folders()->currentIndex()).toStdString(), f.dir) << "it starts where it was";
  chooser.Folders()->setCurrentIndex(model->index(QString::fromStdString(f.dir + "/birds")));
  chooser.Item<QAbstractButton>(platform::kIdOk)->click();
  EXPECT_EQ(chooser.m_strFolder, f.dir + "/birds");
}

}  // namespace
}  // namespace media
