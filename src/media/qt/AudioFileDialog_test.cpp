// The media chooser's sounds over a fake output: a sound leaves only "&Stop" usable, a second
// sound finds the device busy, a sound that ends plays again when asked to, and the recent
// folders keep the folder of a chosen file.
#include "media/qt/AudioFileDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <fstream>

#include "foundation/Settings.h"
#include "foundation/testing/ScopedAnswers.h"
#include "media/MediaChooser.h"
#include "media/Wave.h"
#include "media/qt/AudioInstall.h"
#include "media/testing/AudioTestSupport.h"
#include "platform/ProfileStore.h"
#include "resources/MediaDialogIds.h"

namespace media {
namespace {

// Each test gets its own fake output and its own temporary folder holding one wave file, so
// nothing here waits on a real sound device.
class ChooserSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to come first: its first call installs its own output and poster, which the next
    // two lines replace. Later calls return at once, so the fake of each new fixture must be set
    // again here.
    InstallAudio();
    SetWaveOut(&out);
    SetInterfacePoster(nullptr);
    dir = testenv::MakeTempDir("chooser-sound");
    wav = dir + "/tone.wav";
    const std::string bytes = coursebuilder::ToneWave(11025, 1, 8, 2000);
    std::ofstream(wav, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  audiotest::FakeWaveOut out;
  std::string dir, wav;
};

TEST_F(ChooserSoundTest, APlayingSoundLeavesOnlyStop) {
  CAudioFileDialog chooser(kMediaAudio, 1, "", "", 0, nullptr);
  chooser.EnsureInitialized();
  EXPECT_EQ(chooser.GetWindowText(), "Select Audio File");
  chooser.OnFileNameChange(wav);
  // The click goes through the enabled button. Further down OnPlay is called directly, because Qt
  // ignores click() on a disabled button and the busy check would not be reached.
  chooser.Item<QAbstractButton>(res::IDC_MC_PLAY)->click();
  ASSERT_TRUE(chooser.IsPlaying());
  EXPECT_TRUE(CWave::IsOpen());
  EXPECT_GT(chooser.SoundLength(), 0);
  EXPECT_TRUE(chooser.GetDlgItem(res::IDC_MC_STOP)->isEnabled());
  // OK and Cancel are in the list too: while a sound plays, these buttons cannot end the chooser.
  for (int id : {res::IDC_MC_PLAY, res::IDC_MC_EDIT, res::IDC_MC_RECORD, res::IDC_MC_OK, res::IDC_MC_CANCEL})
    EXPECT_FALSE(chooser.GetDlgItem(id)->isEnabled()) << id;
  // A second sound while the device is open.
  testing_support::ScopedAnswers answers("ok");
  // The busy message is looked for on standard error, so the capture covers just the second
  // OnPlay.
  testing::internal::CaptureStderr();
  chooser.OnPlay();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Device is Busy."), std::string::npos) << err;
  chooser.Item<QAbstractButton>(res::IDC_MC_STOP)->click();
  EXPECT_FALSE(chooser.IsPlaying());
  EXPECT_FALSE(CWave::IsOpen());
  EXPECT_TRUE(chooser.GetDlgItem(res::IDC_MC_PLAY)->isEnabled());
  EXPECT_FALSE(chooser.GetDlgItem(res::IDC_MC_STOP)->isEnabled());
}

TEST_F(ChooserSoundTest, AnEndedSoundPlaysAgainWhenContinuous) {
  for (bool continuous : {false, true}) {
    CAudioFileDialog chooser(kMediaAudio, 1, "", "", 0, nullptr);
    chooser.m_bPlayContinuously = continuous ? 1 : 0;
    chooser.EnsureInitialized();
    chooser.OnFileNameChange(wav);
    chooser.OnPlay();
    ASSERT_TRUE(chooser.IsPlaying());
    // Calling the handler directly stands in for the device's report. With the option off the
    // chooser falls silent; with it on, IsPlaying is true again on return.
    chooser.OnSoundEnded();
    EXPECT_EQ(chooser.IsPlaying(), continuous) << continuous;
    // In the continuous pass a sound is still playing here and has to stop before the chooser goes
    // out of scope.
    chooser.OnStop();
  }
}

TEST_F(ChooserSoundTest, AuditionPlaysEachNewSelection) {
  // Set before the chooser initializes, since the check box is expected to show it from the start.
  g_TechSupportAutomaticallyPlay = 1;
  CAudioFileDialog chooser(kMediaAudio, 1, "", "", 0, nullptr);
  chooser.EnsureInitialized();
  EXPECT_TRUE(chooser.Item<QCheckBox>(res::IDC_MC_AUDITION)->isChecked());
  chooser.OnFileNameChange(wav);
  EXPECT_TRUE(chooser.IsPlaying());
  chooser.OnStop();
  // The global outlives this test; left at 1, it would reach the choosers of later tests.
  g_TechSupportAutomaticallyPlay = 0;
}

TEST_F(ChooserSoundTest, AcceptingAFileRemembersItsFolderFirst) {
  // Empties Dir0 to Dir9, so that folders left by other tests cannot enter the expected list.
  for (int n = 0; n < 10; ++n) platform::WriteProfileString("AudioDirs", "Dir" + std::to_string(n), "");
  platform::WriteProfileString("AudioDirs", "Dir0", "/elsewhere");
  CAudioFileDialog chooser(kMediaAudio, 1, "", "", 0, nullptr);
  chooser.EnsureInitialized();
  chooser.OnFileNameOK(wav);
  EXPECT_EQ(chooser.GetPathName(), wav);
  // The file's folder, without "/tone.wav", takes first place and "/elsewhere" moves from first to
  // second; the emptied entries are left out.
  EXPECT_EQ(ReadRecentFolders(), (std::vector<std::string>{dir, "/elsewhere"}));
}

TEST_F(ChooserSoundTest, ARecentFolderChosenOpensInTheFileView) {
  for (int n = 0; n < 10; ++n) platform::WriteProfileString("AudioDirs", "Dir" + std::to_string(n), "");
  platform::WriteProfileString("AudioDirs", "Dir0", "/");
  platform::WriteProfileString("AudioDirs", "Dir1", dir);
  CAudioFileDialog chooser(kMediaAudio, 1, "", "", 0, nullptr);
  chooser.EnsureInitialized();
  auto* recent = chooser.Item<QComboBox>(res::IDC_MC_RECENT);
  ASSERT_EQ(recent->count(), 2);
  // QComboBox signals a change only when the index really changes, so the test picks the second
  // entry and not the one a filled box may already show.
  recent->setCurrentIndex(1);
  EXPECT_EQ(chooser.FileDialog()->directory().absolutePath().toStdString(), dir);
  // "fileNameEdit" is the object name Qt gives the name box of its own, non-native file dialog.
  auto* name = chooser.FileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->text().isEmpty()) << "the name box is emptied again";
}

}  // namespace
}  // namespace media
