// The authoring media dialogs as a person would see them: every caption whole and every control
// inside its window, and one screenshot of each (written to $CORVANE_DEMO_DIR when it is set).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "images/Image.h"
#include "media/MediaChooser.h"
#include "media/qt/AudioFileDialog.h"
#include "media/qt/MediaLibraryDlg.h"
#include "media/qt/SlideShowDlg.h"
#include "media/qt/SlideTracker.h"
#include "media/qt/TransitionDlg.h"
#include "platform/ProfileStore.h"
#include "resources/Bitmaps.h"
#include "resources/MediaDialogIds.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// A folder of sample media: the two built-in pictures as files, and a sound, a video and a text
// file that only need their names.
struct SampleMedia {
  SampleMedia() : dir(testenv::MakeTempDir("media-look")) {
    // TRANSIT1 becomes day.bmp and TRANSIT2 dusk.bmp. The name is compared as a std::string, so
    // characters are compared and not pointers.
    for (const char* name : {"TRANSIT1", "TRANSIT2"}) {
      const std::span<const uint8_t> bmp = res::FindBitmapResource(name);
      // The stream is a temporary: it is closed, and the file complete, at the end of the
      // statement.
      std::ofstream(dir + "/" + (name == std::string("TRANSIT1") ? "day.bmp" : "dusk.bmp"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    }
    std::filesystem::create_directories(dir + "/more");
    for (const char* name : {"chime.wav", "clip.avi", "notes.txt"}) std::ofstream(dir + "/" + name) << "x";
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  std::string dir;
};

void ExpectWholeAndInside(QWidget& dlg, const std::string& name) {
  // Shown first, so that the layout is in force when texts and positions are measured.
  dlg.show();
  // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
  // offending controls.
  EXPECT_EQ(dialog_testing::ClippedTexts(&dlg), std::vector<std::string>{}) << name;
  EXPECT_EQ(dialog_testing::ControlsOutside(&dlg), std::vector<std::string>{}) << name;
}

void SaveShot(QWidget& w, const std::string& name) {
  // Lets pending layout and paint events run before the picture is taken.
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  // An ASSERT in a helper leaves only the helper; the calling test goes on. The grab is checked
  // even when no folder is set for the pictures.
  ASSERT_FALSE(shot.isNull()) << name;
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(demo) + "/" + name + ".png"))) << name;
  }
}

std::vector<std::string> VisibleTexts(const QWidget& w) {
  std::vector<std::string> out;
  // isVisibleTo asks whether a control would show if the dialog did, so controls hidden on purpose
  // are left out whatever the state of the dialog itself. Buttons are listed even without text,
  // groups and labels only with one.
  for (const QAbstractButton* b : w.findChildren<QAbstractButton*>())
    if (b->isVisibleTo(&w)) out.push_back(b->text().toStdString());
  for (const QGroupBox* g : w.findChildren<QGroupBox*>())
    if (g->isVisibleTo(&w) && !g->title().isEmpty()) out.push_back(g->title().toStdString());
  for (const QLabel* l : w.findChildren<QLabel*>())
    if (l->isVisibleTo(&w) && !l->text().isEmpty()) out.push_back(l->text().toStdString());
  return out;
}

// The match is exact, mnemonic included: "&Play" is found, "Play" is not.
bool Has(const std::vector<std::string>& texts, const char* text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(MediaEditorsLook, TheMediaChooserWithItsOptions) {
  dialog_testing::SkinLoaded skin(true);
  SampleMedia media;
  // Written before the chooser exists, so that its list of recent directories, checked below, can
  // start with this folder.
  platform::WriteProfileString("AudioDirs", "Dir0", media.dir);
  CAudioFileDialog chooser(kMediaAudio | kMediaImages | kMediaVideo, 1, "", "", 0, nullptr);
  // Set before EnsureInitialized, which has to carry the members into the check boxes tested
  // below.
  chooser.m_bMaintainAspect = 1;
  chooser.m_bLineArt2 = 1;
  chooser.EnsureInitialized();
  chooser.FileDialog()->setDirectory(QString::fromStdString(media.dir));
  ExpectWholeAndInside(chooser, "media chooser");
  EXPECT_EQ(chooser.GetWindowText(), "Select Media File");
  const std::vector<std::string> texts = VisibleTexts(chooser);
  for (const char* t : {"&Play", "&Stop", "&Edit", "&Record", "&Zoom", "O&K", "&Cancel", "&Help", "Play Continuously",
                        "Audition", "Stretch To Fit", "Maintain Aspect Ratio", "Center", "Line Art", "Tile",
                        "Auto Display", "Process Animation", "Run Externally", "Audio, Video and Animation Options",
                        "Image Options", "Media Storage", "Recent Directories:", "Progress:"})
    EXPECT_TRUE(Has(texts, t)) << t;
  EXPECT_TRUE(chooser.Item<QAbstractButton>(res::IDC_MC_ASPECT)->isChecked());
  EXPECT_TRUE(chooser.Item<QAbstractButton>(res::IDC_MC_LINE_ART)->isChecked()) << "the second copy sets it last";
  EXPECT_EQ(chooser.Item<QComboBox>(res::IDC_MC_RECENT)->itemText(0).toStdString(), media.dir);
  // The first filter stands for sounds: only they can be recorded; the images' options wait.
  EXPECT_EQ(chooser.CurrentKind(), kMediaAudio);
  EXPECT_TRUE(chooser.GetDlgItem(res::IDC_MC_RECORD)->isEnabled());
  EXPECT_FALSE(chooser.GetDlgItem(res::IDC_MC_TILE)->isEnabled());
  EXPECT_EQ(chooser.FileDialog()->nameFilters().size(), 4);
  // A picture chosen and played shows in the preview.
  chooser.FileDialog()->selectNameFilter(chooser.FileDialog()->nameFilters().at(2));
  chooser.OnTypeChange(3);
  EXPECT_EQ(chooser.CurrentKind(), kMediaVideo) << "the third filter stands for the third kind";
  // The type is changed before the file is named and played, in the order a user would go.
  chooser.OnTypeChange(2);
  chooser.OnFileNameChange(media.Path("day.bmp"));
  chooser.OnPlay();
  // An ASSERT, because the next line dereferences the preview.
  ASSERT_NE(chooser.Preview(), nullptr);
  EXPECT_TRUE(chooser.Preview()->HasImage());
  SaveShot(chooser, "media-chooser");
}

TEST(MediaEditorsLook, EditTransitionWithItsTwoLists) {
  dialog_testing::SkinLoaded skin(true);
  CTransitionDlg dlg;
  // Both values are set before initialization, so the dialog opens with them.
  dlg.m_type = 1;
  dlg.m_direction = 4;
  dlg.EnsureInitialized();
  ExpectWholeAndInside(dlg, "edit transition");
  dlg.Preview();
  EXPECT_TRUE(Has(VisibleTexts(dlg), "Randomize in books"));
  EXPECT_TRUE(Has(VisibleTexts(dlg), "&Test"));
  SaveShot(dlg, "edit-transition");
}

TEST(MediaEditorsLook, TheMultimediaLibraryWithItsFourPages) {
  dialog_testing::SkinLoaded skin(true);
  SampleMedia media;
  // The library's constructor reads the configured folder of each page, so these entries must be
  // stored before it is built.
  for (const char* key : {"AnimationPath", "PicturePath", "SoundPath", "VideoPath"})
    platform::WriteProfileString(kMediaDirsSection, key, media.dir);
  CMediaLibraryDlg library;
  library.EnsureInitialized();
  ASSERT_NE(library.Sheet(), nullptr);
  ASSERT_EQ(library.Sheet()->GetPageCount(), 4);
  const char* names[4] = {"library-animation", "library-pictures", "library-sounds", "library-videos"};
  // The four pages look at the same folder, yet each lists only its own kind of file: notes.txt
  // appears on none, while the subfolder appears on all. With no animation in the sample, the
  // first page has the folder alone. The names stand in sorted order, since the items are sorted
  // before they are compared.
  const std::vector<std::string> expected[4] = {
      {"more"}, {"day.bmp", "dusk.bmp", "more"}, {"chime.wav", "more"}, {"clip.avi", "more"}};
  for (int i = 0; i < 4; ++i) {
    // Activating the page also updates the transport buttons, which the checks below rely on.
    library.Sheet()->SetActivePage(i);
    ExpectWholeAndInside(library, names[i]);
    CBrowsePageBase* page = library.Sheet()->GetActivePage();
    ASSERT_NE(page->Tree(), nullptr);
    std::vector<std::string> items;
    for (int r = 0; r < page->Tree()->topLevelItemCount(); ++r)
      items.push_back(page->Tree()->topLevelItem(r)->text(0).toStdString());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, expected[i]) << names[i];
    // Play and Stop for sounds and videos, the rest for videos alone.
    EXPECT_EQ(library.GetDlgItem(res::IDC_ML_PLAY)->isEnabled(), i >= 2) << names[i];
    EXPECT_EQ(library.GetDlgItem(res::IDC_ML_PAUSE)->isEnabled(), i == 3) << names[i];
    if (i == 1) {
      // Making the item current raises the tree's signal at once, and with it the preview, so the
      // image can be checked without running the event loop.
      for (int r = 0; r < page->Tree()->topLevelItemCount(); ++r)
        if (page->Tree()->topLevelItem(r)->text(0) == "day.bmp") page->Tree()->setCurrentItem(page->Tree()->topLevelItem(r));
      // HasImage is reached through the shared base of the animation and picture pages.
      auto* pictures = dynamic_cast<CImagePreviewPage*>(page);
      ASSERT_NE(pictures, nullptr);
      EXPECT_TRUE(pictures->PreviewImage()->HasImage());
      EXPECT_EQ(page->GetSelectedPath(), media.Path("day.bmp"));
    }
    SaveShot(library, names[i]);
  }
  CMediaDirsDlg dirs;
  // Index 1 is the pictures folder. The member is set before initialization, which copies it to
  // the edit field.
  dirs.m_strFolders[1] = media.dir;
  dirs.EnsureInitialized();
  ExpectWholeAndInside(dirs, "media directories");
  SaveShot(dirs, "media-directories");
  CChooseDirectoryDlg folders;
  // Set first, because initialization uses it to pick the drive and the folder to show.
  folders.m_strFolder = media.dir;
  folders.EnsureInitialized();
  ExpectWholeAndInside(folders, "choose directory");
  SaveShot(folders, "choose-directory");
}

TEST(MediaEditorsLook, ComposeSlideShowWithItsCompanions) {
  dialog_testing::SkinLoaded skin(true);
  SampleMedia media;
  CSlideShowDlg composer;
  composer.EnsureInitialized();
  ExpectWholeAndInside(composer, "compose slide show");
  ASSERT_NE(composer.SlideWindow(), nullptr);
  CSlideSeries& series = composer.SlideWindow()->Series();
  // Only the first slide carries the group name, so choosing that group has to lead to slide 0.
  series.AddSlide(-1, media.Path("day.bmp"), "Morning", "Outdoors", 1000, true);
  series.AddSlide(-1, media.Path("dusk.bmp"), "Evening", "", 1000, true);
  // The series was filled directly and not through the composer's controls, so the group's name is
  // put in the list by hand.
  composer.GroupList()->addItem(QStringLiteral("Outdoors"));
  composer.GroupList()->setCurrentRow(0);
  EXPECT_EQ(composer.SlideList()->count(), 2);
  EXPECT_EQ(series.Current(), 0) << "choosing the group shows its first slide";
  // Changing the row raises its signal synchronously, so the series can be checked on the next
  // line.
  composer.SlideList()->setCurrentRow(1);
  EXPECT_EQ(series.Current(), 1);
  EXPECT_NE(composer.SlideWindow()->CurrentImage(), nullptr);
  SaveShot(composer, "compose-slide-show");

  // Holds a recipe instead of a dialog: each companion is built at its turn in the loop and
  // destroyed before the next one is made.
  struct Companion {
    const char* shot;
    std::function<std::unique_ptr<CAppDialog>()> make;
  };
  // A plain pointer copied into the factories; the composer it came from lives until the end of
  // the test, after the last companion has gone.
  CSlideTracker* slides = composer.SlideWindow();
  const Companion companions[] = {
      {"group-properties", [] { return std::make_unique<CSlideGroupDlg>(nullptr); }},
      {"configure-slide", [] { return std::make_unique<CConfigureSlideDlg>(nullptr); }},
      {"remove-slides", [slides] { return std::make_unique<CSlideRemoveDlg>(nullptr, slides); }},
      {"test-dialog", [slides] { return std::make_unique<CSlideTestDlg>(nullptr, slides); }},
      {"choose-slide", [slides] { return std::make_unique<CChooseSlideDlg>(nullptr, slides); }},
  };
  for (const Companion& c : companions) {
    std::unique_ptr<CAppDialog> dlg = c.make();
    // Initialized without DoModal, so no nested event loop holds up the test.
    dlg->EnsureInitialized();
    ExpectWholeAndInside(*dlg, c.shot);
    SaveShot(*dlg, c.shot);
  }
}

}  // namespace
}  // namespace media
