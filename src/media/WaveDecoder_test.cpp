// Compressed wave files made by sox at test time play decoded to the length of their samples.
#include "media/WaveDecoder.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "media/Wave.h"
#include "media/testing/AudioTestSupport.h"

namespace {

TEST(WaveDecoder, SoxMadeAdpcmAndMuLawFilesDecodeToTheirLength) {
  audiotest::SoundCourse disk{audiotest::SoundCourse::Files()};
  // 0.1 s of 8 kHz mono: 800 frames.
  const std::string source = disk.OnDisk("source.wav", coursebuilder::ToneWave(8000, 1, 16, 100));
  struct Case {
    const char* encoding;
    uint16_t tag;
  };
  const std::vector<Case> cases = {{"ima-adpcm", media::kFormatImaAdpcm}, {"u-law", media::kFormatMuLaw}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : cases) {
    const std::string made = disk.dir + "/" + c.encoding + ".wav";
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", {source, "-e", c.encoding, made}, disk.dir + "/sox.log"), 0)
        << testenv::ReadFileBytes(disk.dir + "/sox.log");
    files.emplace_back(c.encoding, testenv::ReadFileBytes(made));
  }
  audiotest::SoundCourse course(files);
  ASSERT_TRUE(course.opened);
  audiotest::FakeWaveOut out;
  testing_support::CapturedMessages boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    media::CWaveDecoder decoder;
    ASSERT_TRUE(decoder.Open(&course.pmt, c.encoding));
    EXPECT_EQ(decoder.Output().bits, 16);
    EXPECT_EQ(decoder.Output().rate, 8000u);

    out.writes.clear();
    media::CWave wave;
    wave.SetCourse(&course.pmt);
    ASSERT_EQ(wave.OpenFile(c.encoding), 0);
    EXPECT_EQ(wave.GetFormat().tag, c.tag);
    ASSERT_EQ(wave.Play(), 0);
    for (int played = 0; media::CWave::IsOpen() && played < 10; ++played) out.Played(played % 2);
    // The 800 samples the fact chunk counts, not the padding of the last ADPCM block.
    EXPECT_EQ(out.BytesWritten(), 800u * 2);
    EXPECT_EQ(wave.GetLength(), 800u * 2);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(WaveDecoder, BytesThatAreNoSoundFileDoNotOpen) {
  audiotest::SoundCourse course({{"junk.wav", "RIFF....WAVEjunk"}});
  media::CWaveDecoder decoder;
  EXPECT_FALSE(decoder.Open(&course.pmt, "junk.wav"));
  EXPECT_FALSE(decoder.Open(&course.pmt, "missing.wav"));
  EXPECT_FALSE(decoder.IsOpen());
}

}  // namespace
