// FluidSynth renders MIDI files written by the test, offline and into a fake output.
#include "media/MidiSynth.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "media/testing/AudioTestSupport.h"

namespace {

// Held as double so that frame counts divided by it give fractional seconds; with the integer
// constant, the 22050 release frames over 44100 would come out as 0 instead of 0.5.
constexpr double kRate = media::CMidiSynth::kRate;

class MidiSynthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundFont = media::DefaultSoundFont();
    ASSERT_FALSE(soundFont.empty()) << "the General MIDI SoundFont package is installed by scripts/setup.sh";
    melody = course.OnDisk("melody.mid", coursebuilder::MelodyMidi(4, 120));
  }
  audiotest::SoundCourse course{audiotest::SoundCourse::Files()};
  std::string soundFont;
  std::string melody;
};

// Bounds are indices of interleaved samples, not frames, and the end is clipped to the vector, so
// a range beyond it gives 0. Samples are widened to int before std::abs, which keeps -32768
// representable as 32768.
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

TEST_F(MidiSynthTest, FourQuarterNotesAt120BpmLastTwoSecondsAndTheirRelease) {
  std::vector<int16_t> stereo;
  ASSERT_EQ(media::RenderMidiFile(soundFont, melody, stereo), 0u);
  const double seconds = static_cast<double>(stereo.size() / 2) / kRate;
  const double release = media::CMidiSynth::kReleaseFrames / kRate;
  // At 120 beats per minute a quarter note lasts 0.5 s, so four take 2.0 s and the release brings
  // the total to 2.5 s. The upper bound leaves 0.05 s of slack for the end of the music to be
  // noticed.
  EXPECT_GE(seconds, 2.0 + release);
  EXPECT_LT(seconds, 2.0 + release + 0.05);
  // Every note sounds: each half second has music in it.
  for (int note = 0; note < 4; ++note) {
    // Doubling after the cast turns a whole frame number into the index of its left sample: note 1
    // starts at frame 22050, index 44100.
    const size_t from = static_cast<size_t>(note * 0.5 * kRate) * 2;
    EXPECT_GT(Peak(stereo, from, from + static_cast<size_t>(0.5 * kRate) * 2), 1000) << "note " << note;
  }
}

TEST_F(MidiSynthTest, FilesThatCannotPlayGiveTheirErrors) {
  const std::string text = course.OnDisk("text.mid", "this is not music");
  struct Case {
    const char* what;
    std::string soundFont, file;
    uint32_t error;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"missing file", soundFont, course.dir + "/missing.mid", media::kMciErrFileNotFound, "The MIDI file cannot be found."},
      {"not MIDI", soundFont, text, media::kMciErrInvalidFile, "The file is not a MIDI file the sequencer can play."},
      {"no SoundFont", course.dir + "/none.sf2", melody, media::kMciErrCannotLoadDriver,
       "No SoundFont for MIDI playback is installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The SoundFont is fixed when the driver is constructed, so each case needs a driver of its
    // own.
    media::CMidiSynthDriver driver(c.soundFont);
    media::MciParams p;
    p.element = c.file;
    // Device 0 is passed because an id exists only after a successful open, which hands it back in
    // the parameters.
    EXPECT_EQ(driver.SendCommand(0, media::kMciOpen, media::kMciOpenElement, p), c.error);
    EXPECT_EQ(driver.ErrorText(c.error), c.text);
  }
}

TEST_F(MidiSynthTest, TheDriverPlaysIntoAnOutputAndNotifiesAtTheEnd) {
  // Declared before the driver, so it is destroyed after it and is still there while the driver
  // shuts down.
  audiotest::FakeWaveOut out;
  media::CMidiSynthDriver driver(soundFont);
  media::MciParams open;
  open.element = melody;
  ASSERT_EQ(driver.SendCommand(0, media::kMciOpen, media::kMciOpenElement, open), 0u);
  std::vector<uint32_t> notices;
  media::MciParams play;
  play.callback = [&notices](uint32_t code) { notices.push_back(code); };
  ASSERT_EQ(driver.SendCommand(open.deviceId, media::kMciPlay, media::kMciNotify, play), 0u);
  EXPECT_EQ(out.opened.channels, 2);
  EXPECT_EQ(out.opened.rate, 44100u);
  EXPECT_EQ(out.opened.bits, 16);
  ASSERT_EQ(out.writes.size(), 2u);
  // Two buffers are in flight, so their completions are reported in turn, 0, 1, 0, 1. The limit of
  // 1000 makes a missing notice fail the check below instead of looping for ever.
  for (int played = 0; notices.empty() && played < 1000; ++played) out.Played(played % 2);
  EXPECT_EQ(notices, std::vector<uint32_t>{media::kMciNotifySuccessful});
  EXPECT_EQ(out.openDevices, 0) << "the output is closed at the end";
  std::vector<int16_t> offline;
  ASSERT_EQ(media::RenderMidiFile(soundFont, melody, offline), 0u);
  // The offline size counts 16-bit samples, hence two bytes for each. Equal totals show that
  // playing in buffers neither drops nor pads the music.
  EXPECT_EQ(out.BytesWritten(), offline.size() * 2);

  // Stopping a second play tells its waiter it was aborted.
  ASSERT_EQ(driver.SendCommand(open.deviceId, media::kMciSeek, media::kMciSeekToStart, play), 0u);
  // The success notice of the first play is still in the list and would break the exact comparison
  // below.
  notices.clear();
  ASSERT_EQ(driver.SendCommand(open.deviceId, media::kMciPlay, media::kMciNotify, play), 0u);
  ASSERT_EQ(driver.SendCommand(open.deviceId, media::kMciStop, 0, play), 0u);
  EXPECT_EQ(notices, std::vector<uint32_t>{media::kMciNotifyAborted});
  EXPECT_EQ(driver.SendCommand(open.deviceId, media::kMciClose, 0, play), 0u);
  EXPECT_EQ(driver.SendCommand(open.deviceId, media::kMciPlay, 0, play), media::kMciErrInvalidDeviceId);
}

}  // namespace
