// Compressed wave files made by sox at test time play decoded to the length of their samples, and
// every sample equals sox's own decode of the same file; every sample format sox writes decodes at
// the level sox measures in the file.
#include "media/WaveDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "foundation/testing/ScopedAnswers.h"
#include "media/Wave.h"
#include "media/testing/AudioTestSupport.h"
#include "media/testing/SoxStats.h"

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

TEST(WaveDecoder, EverySampleFormatSoxWritesDecodesAtTheLevelSoxMeasures) {
  audiotest::SoundCourse disk{audiotest::SoundCourse::Files()};
  struct Case {
    const char* name;
    std::vector<std::string> format;  // sox's options for the output file
  };
  const std::vector<Case> cases = {
      {"pcm8", {"-r", "8000", "-c", "1", "-b", "8"}},
      {"pcm16", {"-r", "8000", "-c", "1", "-b", "16"}},
      {"pcm24", {"-r", "8000", "-c", "1", "-b", "24"}},
      {"pcm32", {"-r", "8000", "-c", "1", "-b", "32"}},
      {"float32", {"-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point"}},
      {"float64", {"-r", "44100", "-c", "1", "-b", "64", "-e", "floating-point"}},
      {"float32-stereo", {"-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point"}},
      {"float64-stereo", {"-r", "48000", "-c", "2", "-b", "64", "-e", "floating-point"}},
      {"a-law", {"-r", "8000", "-c", "1", "-e", "a-law"}},
      {"u-law", {"-r", "8000", "-c", "1", "-e", "u-law"}},
      {"ima-adpcm", {"-r", "8000", "-c", "1", "-e", "ima-adpcm"}},
      {"ms-adpcm", {"-r", "8000", "-c", "1", "-e", "ms-adpcm"}},
      {"gsm", {"-r", "8000", "-c", "1", "-e", "gsm-full-rate"}},
  };
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> stats;
  std::vector<uint64_t> lengths;
  for (const Case& c : cases) {
    const std::string made = disk.dir + "/" + c.name + ".wav", log = disk.dir + "/sox.log";
    // Half a second of a 440 Hz sine at half of full scale: -6 dB at its peaks, -9 dB on average.
    std::vector<std::string> args = {"-n"};
    args.insert(args.end(), c.format.begin(), c.format.end());
    args.insert(args.end(), {made, "synth", "0.5", "sine", "440", "vol", "0.5"});
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", args, log), 0) << testenv::ReadFileBytes(log);
    // The frames the file holds, as sox counts them: a GSM file's last block is padded, and the
    // player plays the frames of its fact chunk only.
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", {"--info", "-s", made}, log), 0) << testenv::ReadFileBytes(log);
    lengths.push_back(std::strtoull(testenv::ReadFileBytes(log).c_str(), nullptr, 10));
    ASSERT_GT(lengths.back(), 0u);
    ASSERT_EQ(testenv::RunProgram("/usr/bin/sox", {made, "-n", "stats"}, log), 0) << testenv::ReadFileBytes(log);
    files.emplace_back(c.name, testenv::ReadFileBytes(made));
    stats.push_back(testenv::ReadFileBytes(log));
  }
  audiotest::SoundCourse course(files);
  ASSERT_TRUE(course.opened);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    media::CWaveDecoder decoder;
    ASSERT_TRUE(decoder.Open(&course.pmt, cases[i].name));
    const media::PcmFormat out = decoder.Output();
    ASSERT_TRUE(out.bits == 16 || out.bits == 32) << out.bits;
    const size_t width = out.bits / 8;
    const double full = std::ldexp(1.0, out.bits - 1);
    std::vector<uint8_t> buffer(4096 * out.BlockAlign());
    double squares = 0, peak = 0;
    uint64_t count = 0;
    const uint64_t samples = lengths[i] * out.channels;
    for (size_t got; count < samples && (got = decoder.Read(buffer.data(), buffer.size())) > 0;) {
      for (size_t at = 0; at + width <= got && count < samples; at += width) {
        uint32_t v = 0;
        for (size_t b = 0; b < width; ++b) v |= static_cast<uint32_t>(buffer[at + b]) << (8 * b);
        const double x = (width == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v)) / full;
        squares += x * x;
        peak = std::max(peak, std::fabs(x));
        ++count;
      }
    }
    ASSERT_EQ(count, samples);
    const double soxPeak = audiotest::SoxStat(stats[i], "Pk lev dB"), soxRms = audiotest::SoxStat(stats[i], "RMS lev dB");
    ASSERT_FALSE(std::isnan(soxPeak) || std::isnan(soxRms)) << stats[i];
    // -inf when the decoder gave silence.
    EXPECT_NEAR(20 * std::log10(peak), soxPeak, 0.1);
    EXPECT_NEAR(10 * std::log10(squares / static_cast<double>(count)), soxRms, 0.1) << count << " samples decoded; sox:\n" << stats[i];
  }
}

TEST(WaveDecoder, BytesThatAreNoSoundFileDoNotOpen) {
  audiotest::SoundCourse course({{"junk.wav", "RIFF....WAVEjunk"}});
  media::CWaveDecoder decoder;
  EXPECT_FALSE(decoder.Open(&course.pmt, "junk.wav"));
  EXPECT_FALSE(decoder.Open(&course.pmt, "missing.wav"));
  EXPECT_FALSE(decoder.IsOpen());
}

}  // namespace
