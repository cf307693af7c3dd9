// Compressed wave files made by sox at test time play decoded to the length of their samples, and
// every sample equals sox's own decode of the same file.
#include "media/WaveDecoder.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "media/Wave.h"
#include "media/testing/AudioTestSupport.h"

namespace {

TEST(WaveDecoder, SoxMadeAdpcmAndLawFilesDecodeToSoxsOwnSamples) {
  audiotest::SoundCourse disk{audiotest::SoundCourse::Files()};
  // 0.1 s of 8 kHz: 800 frames, several ADPCM blocks.
  const std::string mono = disk.OnDisk("mono.wav", coursebuilder::ToneWave(8000, 1, 16, 100));
  const std::string stereo = disk.OnDisk("stereo.wav", coursebuilder::ToneWave(8000, 2, 16, 100));
  struct Case {
    const char* name;
    const std::string& source;
    const char* encoding;
    uint16_t tag;
    uint16_t channels;
  };
  const std::vector<Case> cases = {
      {"ima-adpcm", mono, "ima-adpcm", media::kFormatImaAdpcm, 1},
      {"ima-adpcm-stereo", stereo, "ima-adpcm", media::kFormatImaAdpcm, 2},
      {"ms-adpcm", mono, "ms-adpcm", media::kFormatMsAdpcm, 1},
      {"u-law", mono, "u-law", media::kFormatMuLaw, 1},
      {"a-law", stereo, "a-law", media::kFormatALaw, 2},
  };
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> references;
  for (const Case& c : cases) {
    const std::string made = disk.dir + "/" + c.name + ".wav";
    const std::string raw = disk.dir + "/" + c.name + ".raw";
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", {c.source, "-e", c.encoding, made}, disk.dir + "/sox.log"), 0)
        << testenv::ReadFileBytes(disk.dir + "/sox.log");
    // sox's decode of the compressed file is the reference: signed 16-bit little-endian samples.
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", {made, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw},
                                  disk.dir + "/sox.log"),
              0)
        << testenv::ReadFileBytes(disk.dir + "/sox.log");
    files.emplace_back(c.name, testenv::ReadFileBytes(made));
    references.push_back(testenv::ReadFileBytes(raw));
  }
  audiotest::SoundCourse course(files);
  ASSERT_TRUE(course.opened);
  audiotest::FakeWaveOut out;
  testing_support::CapturedMessages boxes;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    media::CWaveDecoder decoder;
    ASSERT_TRUE(decoder.Open(&course.pmt, c.name));
    EXPECT_EQ(decoder.Output().bits, 16);
    EXPECT_EQ(decoder.Output().rate, 8000u);
    EXPECT_EQ(decoder.Output().channels, c.channels);

    out.writes.clear();
    media::CWave wave;
    wave.SetCourse(&course.pmt);
    ASSERT_EQ(wave.OpenFile(c.name), 0);
    EXPECT_EQ(wave.GetFormat().tag, c.tag);
    ASSERT_EQ(wave.Play(), 0);
    for (int played = 0; media::CWave::IsOpen() && played < 10; ++played) out.Played(played % 2);
    // The 800 frames the fact chunk counts, not the padding of the last ADPCM block.
    const size_t bytes = 800u * 2 * c.channels;
    EXPECT_EQ(out.BytesWritten(), bytes);
    EXPECT_EQ(wave.GetLength(), bytes);
    std::string played;
    for (const audiotest::FakeWaveOut::Write& w : out.writes) played += w.bytes;
    // sox decodes an ADPCM file's last block whole, past the frames its fact chunk counts.
    ASSERT_GE(references[i].size(), bytes);
    ASSERT_EQ(played.size(), bytes);
    size_t differing = 0;
    size_t first = bytes;
    for (size_t at = 0; at + 1 < bytes; at += 2) {
      if (played.compare(at, 2, references[i], at, 2) == 0) continue;
      if (first == bytes) first = at / 2;
      ++differing;
    }
    EXPECT_EQ(differing, 0u) << "first differing sample " << first;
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
