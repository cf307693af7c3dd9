// The Audio Playback and Audio Settings dialogs over a fake output, and the actions that open
// them or play sounds when there is no output device.
#include "media/qt/AudioDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>

#include "foundation/Sounds.h"
#include "foundation/testing/ScopedAnswers.h"
#include "media/AudioFormats.h"
#include "media/AudioPlayers.h"
#include "media/testing/AudioTestSupport.h"
#include "media/qt/AudioInstall.h"
#include "resources/Resource.h"
#include "storage/ActionTestSupport.h"

namespace {

using coursebuilder::ToneWave;

// An action of a page object that plays or shows "long.wav" of the course.
struct SoundAction {
  // The action keeps pointers to the view and owner of this same object, so a SoundAction has to
  // stay where it was built; a copy would point into the original.
  SoundAction(CPmtFile& course, int32_t id) {
    action.m_pView = &view;
    action.m_pParentWnd = &owner;
    action.m_pCourseFile = &course;
    action.m_nActionId = id;
    action.m_strMedia = "long.wav";
  }
  // Members are destroyed in reverse order, so the action goes first, while its view and owner
  // still exist.
  actiontest::RecordingView view;
  CImage owner{&view};
  CAction action;
};

// Gives each test its own fake output and a small course. The output is set for the whole program,
// so SetUp has to point it at the new fixture's fake before a dialog or action looks for a device.
class AudioDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media::InstallAudio();
    media::SetWaveOut(&out);
    // Reports are handled as they come; the tests deliver them by hand.
    media::SetInterfacePoster(nullptr);
  }
  audiotest::FakeWaveOut out;
  // Each file serves one case: stereo8.wav has a format bit, rate48.wav has none, long.wav holds
  // two seconds (22050 bytes at 11025 a second), and empty.wav has a format but no data.
  audiotest::SoundCourse course{{"stereo8.wav", ToneWave(22050, 2, 8, 100)},
                                {"rate48.wav", ToneWave(48000, 1, 16, 100)},
                                {"long.wav", ToneWave(11025, 1, 8, 2000)},
                                {"empty.wav", coursebuilder::WaveFile(coursebuilder::PcmFormatChunk(1, 8000, 8), "")}};
};

TEST_F(AudioDialogTest, TheFormatListShowsTheFilesFormatWhenItHasABit) {
  // The format of stereo8.wav is 0x020, bit number 5, and it is expected at index 5 of the list;
  // 48 kHz has no bit, so nothing is selected.
  const std::vector<std::pair<std::string, int>> cases = {{"stereo8.wav", 5}, {"rate48.wav", -1}};
  for (const auto& [file, selected] : cases) {
    SCOPED_TRACE(file);
    media::CAudioPlaybackDlg dlg(nullptr, file);
    dlg.SetCourse(&course.pmt);
    // Runs the dialog's initialization without a modal loop, so the test can look at the controls
    // directly.
    dlg.EnsureInitialized();
    auto* formats = dlg.Item<QComboBox>(res::IDC_AUDIO_FORMATS);
    ASSERT_NE(formats, nullptr);
    ASSERT_EQ(formats->count(), 12);
    EXPECT_EQ(formats->itemText(0).toStdString(), "11.025 kHz, Mono,   8-bit ");
    EXPECT_EQ(formats->currentIndex(), selected);
    if (selected >= 0) {
      EXPECT_EQ(formats->currentText().toStdString(), "22.05  kHz, Stereo, 8-bit ");
    }
    EXPECT_FALSE(formats->isEnabled());
    EXPECT_TRUE(media::CWave::IsOpen()) << "the dialog opens the device";
    EXPECT_FALSE(dlg.GetDlgItem(res::IDC_AUDIO_STOP)->isEnabled());
  }
  // Each pass destroys its dialog, whose destructor stops the player. Without that the second file
  // would find the device busy.
  EXPECT_FALSE(media::CWave::IsOpen()) << "closed with the dialog";
}

// Follows one playback from Play to the end of the data. No timer is waited for: each call of
// Update stands for a tick.
TEST_F(AudioDialogTest, TheLeftSliderAtItsMiddleGivesHalfVolume) {
  media::CAudioPlaybackDlg dlg(nullptr, "long.wav");
  dlg.SetCourse(&course.pmt);
  dlg.EnsureInitialized();
  auto* left = dlg.Item<QSlider>(res::IDC_AUDIO_LEFT);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->value(), left->maximum()) << "full volume shows at the top";
  // A real click, so that the way through OnCommand is tested along with OnPlay.
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(res::IDC_AUDIO_PLAY))->click();
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_AUDIO_PLAY)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_AUDIO_PAUSE)->isEnabled());
  left->setValue(50);
  // 11025 of the file's 22050 bytes is a fraction of 0.5, which puts the bar at 50.
  out.position = 11025;  // half of the two seconds
  dlg.Update();
  EXPECT_EQ(dlg.Player().GetVolume() & 0xFFFF, 32767u);
  EXPECT_EQ(out.volume & 0xFFFF, 32767u) << "applied to the device at once";
  EXPECT_EQ(out.volume >> 16, 0xFFFEu);
  EXPECT_EQ(dlg.Item<QProgressBar>(res::IDC_AUDIO_POSITION)->value(), 50);
  // The picture is written only when the variable names a folder; otherwise the test leaves no
  // file.
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString(std::string(demo) + "/audio-playback.png")));
  }
  // The end of the data stops the player; the next update enables Play again.
  for (int played = 0; media::CWave::IsOpen() && played < 10; ++played) out.Played(played % 2);
  EXPECT_FALSE(media::CWave::IsOpen());
  dlg.Update();
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_AUDIO_PLAY)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_AUDIO_STOP)->isEnabled());
  // With the device closed, Update keeps its fraction of 0, so the bar goes back to the start.
  EXPECT_EQ(dlg.Item<QProgressBar>(res::IDC_AUDIO_POSITION)->value(), 0);
}

// A file without data is reported, yet the device opens, so Update takes its playing branch with a
// length of 0.
TEST_F(AudioDialogTest, AnEmptyFileShowsNothingPlayed) {
  media::CAudioPlaybackDlg dlg(nullptr, "empty.wav");
  dlg.SetCourse(&course.pmt);
  {
    testing_support::CapturedMessages boxes;
    dlg.EnsureInitialized();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The data chunk contains no data.");
  }
  EXPECT_EQ(dlg.Player().GetLength(), 0u);
  ASSERT_TRUE(media::CWave::IsOpen());
  // A position above 0 over a length of 0 would give infinity, which has no int value; the dialog
  // has to show 0 instead.
  out.position = 100;
  dlg.Update();
  EXPECT_EQ(dlg.Item<QProgressBar>(res::IDC_AUDIO_POSITION)->value(), 0);
}

// A file that is not there (a file on disk named by its full path, gone since the course was
// built) gets its boxes, and then nothing to play from: the dialog ends with them, unseen, and no
// Play brings the box again.
TEST_F(AudioDialogTest, AFileThatCannotBeReadEndsTheDialogWithItsBoxes) {
  media::CAudioPlaybackDlg dlg(nullptr, "missing.wav");
  dlg.SetCourse(&course.pmt);
  std::vector<std::string> texts;
  {
    testing_support::CapturedMessages boxes;
    dlg.EnsureInitialized();
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Open for read failed.", "Error opening temporary wave file for read."}));
  // Were it run, it would be answered, and the answer written down.
  testing_support::ScopedAnswers answers("ok");
  testing::internal::CaptureStderr();
  // The initialization has already ended the dialog, so DoModal has to return that result without
  // showing it. The log proves it: a dialog that ran would have left a line with its title.
  const int result = dlg.DoModal();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, platform::kIdCancel);
  EXPECT_EQ(log.find("dialog: Audio Playback"), std::string::npos) << log;
  EXPECT_FALSE(media::CWave::IsOpen());
  EXPECT_TRUE(out.writes.empty());
}

// An action holds the device first, and the dialog opened over it has to show its alert, end with
// Cancel and leave the sound running.
TEST_F(AudioDialogTest, DeviceIsBusyWhileASoundActionPlays) {
  // The players are a table shared by the whole program. It is put back after the inner block,
  // when the action and the dialog that used it are gone.
  const ActionPlayers saved = GetActionPlayers();
  media::InstallAudioActionPlayers();
  {
    SoundAction sound(course.pmt, 4);
    CAction& action = sound.action;
    ASSERT_EQ(action.Execute(), 1);
    ASSERT_TRUE(action.IsRunning());
    ASSERT_TRUE(media::CWave::IsOpen());
    // The action has already written some buffers, so the count is compared with this one and not
    // with zero.
    const size_t writes = out.writes.size();

    media::CAudioPlaybackDlg dlg(nullptr, "stereo8.wav");
    dlg.SetCourse(&course.pmt);
    testing::internal::CaptureStderr();
    dlg.EnsureInitialized();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("dialog: Alert -> ok"), std::string::npos) << log;
    EXPECT_EQ(dlg.result(), platform::kIdCancel);
    EXPECT_EQ(out.writes.size(), writes) << "the dialog played nothing";
    EXPECT_TRUE(action.IsRunning());
  }
  GetActionPlayers() = saved;
}

TEST_F(AudioDialogTest, TheSettingsShowWhatTheChosenDeviceSupports) {
  using Checks = std::vector<bool>;  // 11, 22, 44 kHz, mono, stereo, 8 bit, 16 bit
  struct Case {
    int devices;
    uint32_t formatBits;
    const char* listed;
    int data;
    Checks checks;
  };
  // The bit 0x001 alone is 11 kHz, mono, 8 bit. The second case sets all twelve bits but no
  // device, so a box checked there would show that the bits were asked for anyway.
  const std::vector<Case> cases = {
      {1, 0x001, "Fake output 0", 0, {true, false, false, true, false, true, false}},
      {0, 0xFFF, "No Devices", -1, Checks(7, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    out.devices = c.devices;
    out.formatBits = c.formatBits;
    media::CAudioSettingsDlg dlg(nullptr);
    dlg.EnsureInitialized();
    auto* devices = dlg.Item<QComboBox>(res::IDC_AUDIO_DEVICES);
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->itemText(0).toStdString(), c.listed);
    EXPECT_EQ(devices->itemData(0).toInt(), c.data);
    Checks shown;
    // The loop needs the ids of the seven boxes to follow one another in the order of Checks.
    for (int id = res::IDC_AUDIO_11KHZ; id <= res::IDC_AUDIO_16BIT; ++id) shown.push_back(dlg.Item<QCheckBox>(id)->isChecked());
    EXPECT_EQ(shown, c.checks);
    EXPECT_FALSE(dlg.GetDlgItem(res::IDCANCEL)->isVisible());
  }
}

// Checks the conversions without a dialog. 0x880 holds two formats, 22 and 44 kHz, both stereo and
// 16 bit, so two rates are checked but one channel count and one size.
TEST(AudioFormats, EachBitChecksItsRateChannelsAndSize) {
  EXPECT_EQ(media::ChecksOf(0x001), (media::FormatChecks{true, false, false, true, false, true, false}));
  EXPECT_EQ(media::ChecksOf(0x880), (media::FormatChecks{false, true, true, false, true, false, true}));
  EXPECT_EQ(media::ChecksOf(0), media::FormatChecks{});
  EXPECT_EQ(media::FormatBitOf(2, 8, 22050), 0x020u);
  EXPECT_EQ(media::FormatBitOf(1, 16, 48000), 0u);
  // Half of 0xFFFF is 32767.5, and the fraction is dropped. Position 0 is the loud end of the
  // scale.
  EXPECT_EQ(media::VolumeFromSlider(50), 32767u);
  EXPECT_EQ(media::VolumeFromSlider(0), 0xFFFFu);
  // One step below full volume is already at 1, not rounded back to 0.
  EXPECT_EQ(media::SliderFromVolume(0xFFFE), 1);
}

// Without a device both sound actions have to return 1 at once and not be left running. Message
// boxes and logged dialogs are checked apart, since a report could come either way, and the empty
// log shows that the output was not touched.
TEST_F(AudioDialogTest, WithoutAnOutputDeviceSoundActionsDoNothingAndShowNothing) {
  out.devices = 0;
  // Makes sure that the fake's count is what the program sees; otherwise the checks below would
  // prove nothing.
  ASSERT_EQ(HasWaveOutDevice(), 0);
  for (int32_t id : {3, 4}) {
    SCOPED_TRACE(id);
    SoundAction sound(course.pmt, id);
    CAction& action = sound.action;
    testing_support::CapturedMessages boxes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(action.Execute(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("dialog:"), std::string::npos) << log;
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(action.IsRunning());
    EXPECT_TRUE(out.log.empty());
  }
}

}  // namespace
