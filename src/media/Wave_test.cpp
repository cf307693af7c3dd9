// The wave player over a fake output whose buffers are played by hand.
#include "media/Wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "foundation/ByteReader.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "media/testing/AudioTestSupport.h"

using namespace std::string_literals;

namespace {

using audiotest::FakeWaveOut;
using coursebuilder::PcmFormatChunk;
using coursebuilder::RiffChunk;
using coursebuilder::ToneWave;
using coursebuilder::WaveFile;

// Gives the texts in the order they were shown, so comparing with a whole list checks the number
// and order of the boxes as well as their wording.
std::vector<std::string> Texts(const testing_support::CapturedMessages& boxes) {
  std::vector<std::string> texts;
  for (const auto& b : boxes.boxes) texts.push_back(b.text);
  return texts;
}

// The bytes of the data chunk of a file made by WaveFile (format chunk of 16 bytes).
std::string DataOf(const std::string& wave) { return wave.substr(44); }

// A wave player together with its owner, which counts how often it is told that the sound stopped.
// The callback holds this object's address, so a Player has to stay where it was made. It also
// points into the course, which is why the tests declare the course first and so destroy it last.
struct Player {
  explicit Player(audiotest::SoundCourse& course) { wave.SetCourse(&course.pmt); }
  media::CWave wave;
  int notified = 0;
  BOOL Create() {
    return wave.Create([this] { ++notified; });
  }
  // Created, the file read and playing.
  bool Start(const std::string& name) { return Create() && wave.OpenFile(name) == 0 && wave.Play() == 0; }
};

// The framework makes a new fixture for each test, so the output's log and the captured boxes
// start empty. Tests that loop over cases have to clear them between passes themselves.
class WaveTest : public ::testing::Test {
 protected:
  FakeWaveOut out;
  testing_support::CapturedMessages boxes;
};

// A damaged format chunk keeps the player's own message, and the trace names the offset where
// the test planted the damage.
TEST_F(WaveTest, ReadingAFileReportsEachFaultWithItsText) {
  const std::string path = testenv::MakeTempDir("wave-trace") + "/monitor";
  testing_support::TestMonitor monitor(path);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&path);
  const std::string pcm = PcmFormatChunk(1, 8000, 8);
  // Written field by field: "RIFF", its size, "WAVE", "fmt " and the format size put the
  // format's first byte at 20.
  auto fields = [](uint32_t formatSize, uint16_t channels, uint16_t blockAlign, size_t formatBytes) {
    corvane::ByteWriter format;
    format.u16le(1);
    format.u16le(channels);
    format.u32le(8000);
    format.u32le(8000);
    format.u16le(blockAlign);
    format.u16le(8);
    const std::string stored = format.str().substr(0, formatBytes);
    corvane::ByteWriter w;
    w.bytes("RIFF");
    w.u32le(static_cast<uint32_t>(4 + 8 + stored.size()));
    w.bytes("WAVE");
    w.bytes("fmt ");
    w.u32le(formatSize);
    w.bytes(stored);
    return w.str();
  };
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    const char* text;
    // Left empty for cases where no damaged offset is expected in the trace.
    std::optional<size_t> damageAt = std::nullopt;  // where the test planted the damage
  };
  // Offsets are counted from the start of the file: the format begins at 20, so the channel count
  // is at 22, the byte rate at 28 and the block alignment at 32. A damaged chunk header is
  // reported at its own place instead, such as 12 for a header cut after 5 of its 8 bytes, or 16
  // for the LIST size of 1000 with 10 bytes behind it. The oversize format has 16 + kMaxFormatSize
  // - 15 bytes, one more than the limit.
  const std::vector<Case> cases = {
      {"format stated 16, 4 there", fields(16, 1, 1, 4), -4, "Error reading format chunk.", 20},
      {"format of 10 bytes", fields(10, 1, 1, 10), -4, "Error reading format chunk.", 20 + 8},  // byte rate at 8
      {"channel count 0", fields(16, 0, 1, 16), -4, "Error reading format chunk.", 20 + 2},
      {"block alignment 0 at 32", fields(16, 1, 0, 16), -4, "Error reading format chunk.", 20 + 12},
      {"good", WaveFile(pcm, std::string(800, '\x80')), 0, ""},
      // "hell" is taken for a chunk whose size ("o, t") runs past the end.
      {"not RIFF", "hello, this is text", -2, "WAVE format not found in file.", 4},
      {"RIFF of another form", RiffChunk("RIFF", "AVI " + RiffChunk("data", "x")), -2, "WAVE format not found in file."},
      {"no format chunk", RiffChunk("RIFF", "WAVE" + RiffChunk("data", "xy")), -3, "Format chunk not found."},
      {"format chunk's header cut", fields(16, 1, 1, 16).substr(0, 12 + 5), -3, "Format chunk not found.", 12},
      {"chunk size past the end", "RIFF\x16\0\0\0WAVELIST\xE8\x03\0\0"s + std::string(10, 'x'), -3,
       "Format chunk not found.", 16},
      {"oversize format chunk", WaveFile(pcm + std::string(media::kMaxFormatSize - 15, '\0'), "xy"), -4,
       "Format size in file doesn't match ACM's."},
      {"format chunk cut short", "RIFF\x20\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0"s, -4, "Error reading format chunk.", 20},
      {"block alignment 0", WaveFile(PcmFormatChunk(1, 8000, 8, 0), "xy"), -4, "Error reading format chunk.", 20 + 12},
      {"no data chunk", RiffChunk("RIFF", "WAVE" + RiffChunk("fmt ", pcm)), -5, "Data chunk not found."},
      {"empty data chunk", WaveFile(pcm, ""), -6, "The data chunk contains no data."},
  };
  std::vector<std::pair<std::string, std::string>> files;
  // The description of a case is also its file name in the course, which is why the trace is
  // expected to contain it.
  for (const Case& c : cases) files.emplace_back(c.what, c.bytes);
  audiotest::SoundCourse course(files);
  ASSERT_TRUE(course.opened);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    // A new player for each case carries nothing over from the last file, and its end within the
    // pass keeps the number of living players below the limit of two.
    media::CWave wave;
    wave.SetCourse(&course.pmt);
    EXPECT_EQ(wave.OpenFile(c.what), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(wave.GetLength(), 800u);
    } else {
      // Comparing with a list of one text also fails when a fault shows a second box.
      EXPECT_EQ(Texts(boxes), std::vector<std::string>{c.text});
    }
    // Other parts of the player may trace too; the damage is the one the wave player sends.
    monitor.ExpectNextFrom("CWave: ", c.damageAt ? "CWave: " + std::string(c.what) + " damaged at offset " +
                                                       std::to_string(*c.damageAt) + " ("
                                                 : "");
  }
  boxes.boxes.clear();
  media::CWave wave;
  EXPECT_EQ(wave.OpenFile(course.dir + "/missing.wav"), -1);
  EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Open for read failed."});
}

TEST_F(WaveTest, ADataSizeBeyondTheFileIsCutToTheBytesThere) {
  std::string wave = WaveFile(PcmFormatChunk(1, 8000, 8), std::string(100, '\x80'));
  // The data chunk's size field is at 40, after the 12-byte RIFF header, the 24-byte format chunk
  // and the "data" identifier. Little-endian 10 27 is 0x2710, or 10,000; the upper two bytes are
  // already zero because the true size is 100.
  wave[40] = '\x10';
  wave[41] = '\x27';  // claims 10,000 bytes
  audiotest::SoundCourse course({{"long.wav", wave}});
  media::CWave player;
  player.SetCourse(&course.pmt);
  ASSERT_EQ(player.OpenFile("long.wav"), 0);
  EXPECT_EQ(player.GetLength(), 100u);
}

TEST_F(WaveTest, DataThatFitsOneBufferStopsAndNotifiesAfterIt) {
  // 100 ms at 8000 one-byte samples a second is 800 bytes, well under one buffer of 32,768, so a
  // single write is expected.
  const std::string wave = ToneWave(8000, 1, 8, 100);
  audiotest::SoundCourse course({{"beep.wav", wave}});
  Player p(course);
  ASSERT_TRUE(p.Start("beep.wav"));
  EXPECT_EQ(out.opened.rate, 8000u);
  ASSERT_EQ(out.writes.size(), 1u);
  EXPECT_EQ(out.writes[0].bytes, DataOf(wave));
  EXPECT_TRUE(media::CWave::IsOpen());
  EXPECT_EQ(p.notified, 0);

  // No PostedQueue holds tasks back in this test, so the end and the owner's notice have both
  // happened by the time Played returns.
  out.Played(0);
  EXPECT_FALSE(media::CWave::IsOpen());
  EXPECT_EQ(p.notified, 1);
  EXPECT_EQ(out.log, (std::vector<std::string>{"open", "write 800", "reset", "close"}));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WaveTest, EachPlayedBufferIsRefilledUntilTheDataEnds) {
  // One second of 44.1 kHz 16-bit stereo: 176,400 bytes, five full buffers and a part.
  const std::string wave = ToneWave(44100, 2, 16, 1000);
  audiotest::SoundCourse course({{"tone.wav", wave}});
  Player p(course);
  ASSERT_TRUE(p.Start("tone.wav"));
  ASSERT_EQ(out.writes.size(), 2u);
  // Buffers are reported in the order they were queued: 0, 1, 0, 1. The limit of 20 ends the loop
  // even if the player never closes.
  for (int played = 0; media::CWave::IsOpen() && played < 20; ++played) out.Played(played % 2);
  EXPECT_FALSE(media::CWave::IsOpen());
  std::string all;
  for (const auto& w : out.writes) all += w.bytes;
  // Joining all writes and comparing them with the data chunk shows that no byte was lost,
  // repeated or put out of order at a buffer boundary.
  EXPECT_EQ(all, DataOf(wave));
  // 176,400 = 5 × 32,768 + 12,560, so the sixth write is the short one.
  ASSERT_EQ(out.writes.size(), 6u);
  EXPECT_EQ(out.writes[0].bytes.size(), 32768u);
  EXPECT_EQ(out.writes[1].buffer, 1);
  EXPECT_EQ(out.writes[2].buffer, 0);
  EXPECT_EQ(p.notified, 1);
}

TEST_F(WaveTest, AFileOfSixByteFramesWritesWholeFramesOf32766Bytes) {
  audiotest::SoundCourse course({{"three.wav", ToneWave(44100, 3, 16, 500)}});
  Player p(course);
  ASSERT_EQ(p.wave.OpenFile("three.wav"), 0);
  ASSERT_EQ(p.wave.Play(), 0);
  // A frame is 3 channels × 2 bytes = 6 bytes, and 32,768 / 6 leaves a remainder. The block is
  // rounded down to 5461 frames, or 32,766 bytes, so that no frame is split between two buffers.
  EXPECT_EQ(p.wave.GetBlockSize(), 32766u);
  ASSERT_FALSE(out.writes.empty());
  EXPECT_EQ(out.writes[0].bytes.size(), 32766u);
}

TEST_F(WaveTest, A24BitFileReachesTheDeviceAs32BitSamplesOfTheSameValues) {
  // Sound devices take no 24-bit samples; each one arrives as the same value in 32 bits.
  const std::string wave = ToneWave(44100, 2, 24, 500);
  audiotest::SoundCourse course({{"deep.wav", wave}});
  Player p(course);
  ASSERT_EQ(p.wave.OpenFile("deep.wav"), 0);
  ASSERT_EQ(p.wave.Play(), 0);
  EXPECT_EQ(out.opened.bits, 32);
  EXPECT_EQ(out.opened.channels, 2);
  // The block is measured in the device's format, not the file's: stereo frames of 32 bits take 8
  // bytes, and 4096 of them fill 32,768 exactly.
  EXPECT_EQ(p.wave.GetBlockSize(), 32768u);
  for (int played = 0; media::CWave::IsOpen() && played < 40; ++played) out.Played(played % 2);
  std::string all;
  for (const auto& w : out.writes) all += w.bytes;
  const std::string data = DataOf(wave);
  std::string wide;
  // Samples are little-endian, so the zero byte goes in front as the new lowest one: 0x123456
  // becomes 0x12345600, the same fraction of full scale. The 132,300 bytes of the file grow to
  // 176,400.
  for (size_t i = 0; i + 3 <= data.size(); i += 3) wide += std::string(1, '\0') + data.substr(i, 3);
  EXPECT_EQ(all.size(), wide.size());
  // Compared as a truth value so that a failure doesn't print both long binary strings; the size
  // check above gives the first hint instead.
  EXPECT_TRUE(all == wide);
}

TEST_F(WaveTest, PauseTogglesAndPlayWhilePausedStartsAgainFromTheBeginning) {
  // Two seconds are 88,200 bytes, which is two full buffers and a part, so the sound is still
  // going after one report.
  const std::string wave = ToneWave(22050, 1, 16, 2000);
  audiotest::SoundCourse course({{"long.wav", wave}});
  Player p(course);
  ASSERT_TRUE(p.Create());
  EXPECT_EQ(p.wave.Pause(), -1) << "no device yet";
  ASSERT_EQ(p.wave.OpenFile("long.wav"), 0);
  ASSERT_EQ(p.wave.Play(), 0);
  // Moves the player past its first two buffers, so that the later check for the file's first
  // bytes proves a real return to the beginning.
  out.Played(0);
  EXPECT_EQ(p.wave.Pause(), 0);
  EXPECT_TRUE(p.wave.IsPaused());
  EXPECT_EQ(p.wave.Pause(), 0);
  EXPECT_FALSE(p.wave.IsPaused());
  // This third call leaves the player paused, the state in which Play is tried next.
  EXPECT_EQ(p.wave.Pause(), 0);
  // Cleared so that the log and the writes below belong to the restart alone.
  out.log.clear();
  out.writes.clear();
  ASSERT_EQ(p.wave.Play(), 0);
  // The old device is reset and closed before the new one opens, and no restart call appears
  // between them.
  EXPECT_EQ(out.log, (std::vector<std::string>{"reset", "close", "open", "write 32768", "write 32768"}));
  EXPECT_EQ(out.writes[0].bytes, DataOf(wave).substr(0, 32768));
  EXPECT_FALSE(p.wave.IsPaused());
  EXPECT_EQ(p.notified, 1) << "the stop before the new start told the owner";
}

TEST_F(WaveTest, AFailedWriteStopsThePlayerWithItsMessage) {
  audiotest::SoundCourse course({{"beep.wav", ToneWave(8000, 1, 8, 100)}});
  Player p(course);
  ASSERT_TRUE(p.Create());
  ASSERT_EQ(p.wave.OpenFile("beep.wav"), 0);
  // Set after the file is read, so reading succeeds and the first write made by Play is the one
  // that fails.
  out.writeResult = media::kMmNoMemory;
  EXPECT_EQ(p.wave.Play(), -4);
  EXPECT_FALSE(media::CWave::IsOpen());
  EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Error Writing Wave Buffer"});
  // The owner is told even though no sample was played, because the failure goes through a stop.
  EXPECT_EQ(p.notified, 1);
}

TEST_F(WaveTest, DeviceOpenFailuresShowTheirTexts) {
  audiotest::SoundCourse course({{"beep.wav", ToneWave(8000, 1, 8, 100)}});
  const std::vector<std::pair<int, std::string>> cases = {
      {media::kMmAllocated, "Device is busy."},
      {media::kMmNoDriver, "No device driver is present."},
      {media::kWaveBadFormat, "Attempted to open unsupported wav-audio format."},
      {99, "waveOutOpen Failed."},
  };
  for (const auto& [result, text] : cases) {
    SCOPED_TRACE(text);
    boxes.boxes.clear();
    out.openResult = result;
    media::CWave wave;
    wave.SetCourse(&course.pmt);
    // Reading succeeds in each case, since the device is opened by Play and not by OpenFile.
    ASSERT_EQ(wave.OpenFile("beep.wav"), 0);
    EXPECT_EQ(wave.Play(), -1);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{text});
    EXPECT_FALSE(media::CWave::IsOpen());
  }
}

TEST_F(WaveTest, WithoutAnOutputDeviceNothingIsPrepared) {
  // Has to come before the player is made, because the first check looks at a player that has done
  // nothing yet.
  out.devices = 0;
  audiotest::SoundCourse course({{"beep.wav", ToneWave(8000, 1, 8, 100)}});
  media::CWave wave;
  wave.SetCourse(&course.pmt);
  EXPECT_FALSE(wave.HasBuffers());
  ASSERT_EQ(wave.OpenFile("beep.wav"), 0);
  EXPECT_EQ(wave.Play(), -1);
  EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"No wave audio output devices found.", "Device ID is out of range."}));
}

TEST_F(WaveTest, OnlyTwoPlayersMayLiveAndASecondCreateIsRefused) {
  media::CWave first;
  EXPECT_EQ(first.Create(nullptr), 1);
  {
    media::CWave second;
    EXPECT_EQ(media::CWave::LivingCount(), 2);
    EXPECT_EQ(second.Create(nullptr), 0);
  }
  EXPECT_EQ(media::CWave::LivingCount(), 1);
  media::CWave third;
  // The first player is still alive, so the third makes two and is refused, although the second
  // has gone by then.
  EXPECT_EQ(third.Create(nullptr), 0) << "the count is of living players, created or not";
}

// A player that opened nothing (a second sound button's, refused at its Create; Audio Playback's
// after "Device is Busy.") leaves the sound another player plays alone, stopped or gone.
TEST_F(WaveTest, APlayerThatOpenedNothingLeavesAnotherPlayersSoundPlaying) {
  audiotest::SoundCourse course({{"tone.wav", ToneWave(44100, 2, 16, 1000)}});
  Player first(course);
  ASSERT_TRUE(first.Start("tone.wav"));
  {
    Player second(course);
    EXPECT_EQ(second.Create(), 0);
    second.wave.Stop();
  }
  EXPECT_TRUE(media::CWave::IsOpen());
  // No "reset" or "close" in the log shows that the second player never touched the first one's
  // device.
  EXPECT_EQ(out.log, (std::vector<std::string>{"open", "write 32768", "write 32768"}));
  // The first plays on to its end.
  for (int played = 0; media::CWave::IsOpen() && played < 20; ++played) out.Played(played % 2);
  EXPECT_EQ(out.writes.size(), 6u);
  EXPECT_EQ(first.notified, 1);
}

TEST_F(WaveTest, FullVolumeIsStoredAsFFFEAndSentOnlyWhenAsked) {
  audiotest::SoundCourse course({{"beep.wav", ToneWave(8000, 1, 8, 100)}});
  Player p(course);
  p.wave.SetVolume(0xFFFF, 0xFFFF, 1);
  // Each channel at 0xFFFF is stored as 0xFFFE. The value is packed with the right channel in the
  // high half, as 0x1000 left and 0x2000 right give 0x20001000 below.
  EXPECT_EQ(p.wave.GetVolume(), 0xFFFEFFFEu);
  ASSERT_EQ(p.wave.OpenFile("beep.wav"), 0);
  ASSERT_EQ(p.wave.Play(), 0);
  // The volume was set before any device was open, so Play has to send the stored value to the
  // device it opens.
  EXPECT_EQ(out.volume, 0xFFFEFFFEu);
  // A last argument of 0 stores the volume without sending it, so the device keeps the old one
  // until the call with 1.
  p.wave.SetVolume(0x1000, 0x2000, 0);
  EXPECT_EQ(p.wave.GetVolume(), 0x20001000u);
  EXPECT_EQ(out.volume, 0xFFFEFFFEu) << "not applied";
  p.wave.SetVolume(0x1000, 0x2000, 1);
  EXPECT_EQ(out.volume, 0x20001000u);
}

// Nothing posted to the interface thread is delivered here (an effect holds that thread): the
// device's reports alone keep the sound going to the last byte of the file, and only its end
// waits for the interface thread.
TEST_F(WaveTest, PlayedBuffersAreRefilledOnTheDevicesThreadWhileTheInterfaceThreadIsHeld) {
  // Holds posted tasks until Run is called, which stands in for an interface thread that is busy.
  audiotest::PostedQueue queue;
  // 176,400 bytes: five full buffers and a part, each reported once, then the report that finds
  // the end.
  const std::string wave = ToneWave(44100, 2, 16, 1000);
  audiotest::SoundCourse course({{"tone.wav", wave}});
  Player p(course);
  ASSERT_TRUE(p.Start("tone.wav"));
  ASSERT_EQ(out.writes.size(), 2u);
  // Of these six reports, the first four bring the third to sixth writes; the last two find no
  // data left to queue.
  std::thread device([this] {
    for (int played = 0; played < 6; ++played) out.Played(played % 2);
  });
  // Joined before the writes are read, so the two threads never use the fake output at the same
  // time.
  device.join();
  std::string all;
  for (const auto& w : out.writes) all += w.bytes;
  EXPECT_EQ(out.writes.size(), 6u);
  EXPECT_TRUE(all == DataOf(wave)) << all.size() << " of " << DataOf(wave).size() << " bytes queued";
  // All reports are in, yet the device stays open, because closing it is left to the posted task.
  EXPECT_TRUE(media::CWave::IsOpen());
  EXPECT_EQ(p.notified, 0);
  EXPECT_EQ(queue.Run(), 2u) << "the end, then the owner's notice";
  EXPECT_FALSE(media::CWave::IsOpen());
  EXPECT_EQ(p.notified, 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The end of the sound is handled on the interface thread.
TEST_F(WaveTest, TheEndIsHandledOnlyWhenThePostedReportIsDelivered) {
  audiotest::PostedQueue queue;
  audiotest::SoundCourse course({{"beep.wav", ToneWave(8000, 1, 8, 100)}});
  Player p(course);
  ASSERT_TRUE(p.Start("beep.wav"));
  std::thread device([this] { out.Played(0); });
  // Once the thread has ended, an open device can only mean that the end is waiting in the queue,
  // not that the report is still on its way.
  device.join();
  EXPECT_TRUE(media::CWave::IsOpen()) << "nothing happens on the device's thread";
  EXPECT_EQ(queue.Run(), 2u) << "the report, then the owner's notice";
  EXPECT_FALSE(media::CWave::IsOpen());
  EXPECT_EQ(p.notified, 1);
}

TEST_F(WaveTest, AReportOfAClosedDeviceIsIgnored) {
  audiotest::PostedQueue queue;
  audiotest::SoundCourse course({{"tone.wav", ToneWave(44100, 2, 16, 1000)}});
  Player p(course);
  ASSERT_TRUE(p.Start("tone.wav"));
  // Copied before the stop, because the next Play opens a device with a callback of its own.
  media::BufferDone stale = out.done;
  p.wave.Stop();
  ASSERT_EQ(p.wave.Play(), 0);
  // Counted after the new start, whose own two writes are therefore not taken for a refill.
  const size_t writes = out.writes.size();
  // Buffer 0 is a valid number on the new device too, so the player has to tell the report's
  // origin by something other than the number.
  stale(0);
  // Delivers whatever was posted, so a refill or an end caused by the old report would show in the
  // checks below.
  queue.Run();
  EXPECT_EQ(out.writes.size(), writes) << "the old device's report refilled nothing";
  EXPECT_TRUE(media::CWave::IsOpen());
}

TEST_F(WaveTest, AnUnknownCompressedFormatWarnsAndFailsAtDeviceOpen) {
  std::string format = PcmFormatChunk(1, 8000, 4);
  // The first two bytes of the format chunk are its tag, little-endian, so these make it 0x1234.
  // The rest stays a well-formed chunk, and the data isn't empty, so reading has nothing else to
  // refuse.
  format[0] = '\x34';
  format[1] = '\x12';
  audiotest::SoundCourse course({{"odd.wav", WaveFile(format, "abcd")}});
  media::CWave wave;
  wave.SetCourse(&course.pmt);
  // An unknown tag only warns while the file is read; the refusal comes from Play, which is why
  // the two boxes appear in this order.
  EXPECT_EQ(wave.OpenFile("odd.wav"), 0);
  EXPECT_EQ(wave.Play(), -1);
  EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Warning, FormatTagDetails function failed",
                                                    "Attempted to open unsupported wav-audio format."}));
}

// Format records whose fields no sound device plays, or that contradict themselves, each written
// field by field: every one is refused with one box and never reaches the device; a rate of a few
// samples a second would end the platform's sink.
TEST_F(WaveTest, AFormatNoDeviceTakesIsRefusedOnceBeforeTheDevice) {
  // The defaults form a consistent 16-bit mono format: 2 bytes a frame, and 8000 × 2 = 16,000
  // bytes a second. A case therefore changes only what it is about.
  struct Fields {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 8000, byteRate = 16000;
    uint16_t blockAlign = 2, bits = 16;
  };
  const auto file = [](const Fields& f) {
    corvane::ByteWriter w;
    w.bytes("RIFF");
    // The RIFF size is the form type (4), the format chunk with its header (24), the data header
    // (8) and 400 bytes of samples.
    w.u32le(4 + 24 + 8 + 400);
    w.bytes("WAVE");
    w.bytes("fmt ");
    w.u32le(16);
    w.u16le(f.tag);
    w.u16le(f.channels);
    w.u32le(f.rate);
    w.u32le(f.byteRate);
    w.u16le(f.blockAlign);
    w.u16le(f.bits);
    w.bytes("data");
    w.u32le(400);
    for (int i = 0; i < 200; ++i) w.u16le(static_cast<uint16_t>(i % 2 ? 3000 : -3000));
    return w.str();
  };
  // Applies a change to a copy of the defaults, so a row in the table shows only the fields that
  // differ.
  const auto with = [](auto change) {
    Fields f;
    change(f);
    return f;
  };
  constexpr const char* kUnsupported = "Attempted to open unsupported wav-audio format.";
  constexpr const char* kDamaged = "Error reading format chunk.";
  struct Case {
    const char* what;
    Fields fields;
    const char* box;  // null when it plays
    bool atRead = false;  // refused when the file is read, not when it plays
  };
  // Rates 1000 and 192000 are the ends of the playable range, and 999 is just outside it. Most
  // rate cases adjust the byte rate to match, 999 × 2 = 1998, so the rate alone is at fault; 300
  // channels likewise get matching frames of 600 bytes and 8000 × 600 = 4,800,000 bytes a second.
  // The block alignment cases do the opposite and contradict a frame of 2 bytes.
  const std::vector<Case> cases = {
      {"16-bit mono at 8000", Fields{}, nullptr},
      {"rate 1000", with([](Fields& f) { f.rate = 1000, f.byteRate = 2000; }), nullptr},
      {"rate 192000", with([](Fields& f) { f.rate = 192000, f.byteRate = 384000; }), nullptr},
      {"rate 0", with([](Fields& f) { f.rate = 0, f.byteRate = 0; }), kUnsupported},
      {"rate 1", with([](Fields& f) { f.rate = 1, f.byteRate = 2; }), kUnsupported},
      {"rate 2", with([](Fields& f) { f.rate = 2, f.byteRate = 4; }), kUnsupported},
      {"rate 999", with([](Fields& f) { f.rate = 999, f.byteRate = 1998; }), kUnsupported},
      {"rate 400000", with([](Fields& f) { f.rate = 400000, f.byteRate = 800000; }), kUnsupported},
      {"channels 0", with([](Fields& f) { f.channels = 0; }), kDamaged, true},
      {"channels 300", with([](Fields& f) { f.channels = 300, f.blockAlign = 600, f.byteRate = 4800000; }), kUnsupported},
      {"bits 0", with([](Fields& f) { f.bits = 0; }), kUnsupported},
      {"bits 7", with([](Fields& f) { f.bits = 7, f.blockAlign = 1, f.byteRate = 8000; }), kUnsupported},
      {"bits 64", with([](Fields& f) { f.bits = 64, f.blockAlign = 8, f.byteRate = 64000; }), kUnsupported},
      {"block align 0", with([](Fields& f) { f.blockAlign = 0; }), kDamaged, true},
      {"block align 3 for 16-bit mono", with([](Fields& f) { f.blockAlign = 3; }), kUnsupported},
      {"block align 1 for 16-bit mono", with([](Fields& f) { f.blockAlign = 1; }), kUnsupported},
      {"byte rate 0", with([](Fields& f) { f.byteRate = 0; }), kUnsupported},
      {"float of 16 bits", with([](Fields& f) { f.tag = 3; }), kUnsupported},
      {"IMA ADPCM at rate 2", with([](Fields& f) { f.tag = 0x11, f.rate = 2, f.bits = 4, f.blockAlign = 256, f.byteRate = 1; }),
       kUnsupported},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : cases) files.emplace_back(c.what, file(c.fields));
  audiotest::SoundCourse course(files);
  ASSERT_TRUE(course.opened);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    // Cleared for each case, since the playable ones leave an "open" that would spoil the count at
    // the end of the loop.
    out.log.clear();
    media::CWave wave;
    wave.SetCourse(&course.pmt);
    const int read = wave.OpenFile(c.what);
    if (c.atRead) {
      EXPECT_NE(read, 0);
      EXPECT_EQ(Texts(boxes), std::vector<std::string>{c.box});
      // A file refused at reading is never played, so the checks on Play don't apply to it.
      continue;
    }
    ASSERT_EQ(read, 0);
    if (!c.box) {
      EXPECT_EQ(wave.Play(), 0);
      EXPECT_TRUE(boxes.boxes.empty());
      // Ends the sound here so that the next case starts with no device open.
      wave.Stop();
      continue;
    }
    EXPECT_NE(wave.Play(), 0);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{c.box});
    // Looks for the open call itself: a device that refused the format would show the same box, so
    // the text alone couldn't prove that the player refused it first.
    EXPECT_EQ(std::count(out.log.begin(), out.log.end(), "open"), 0) << "the format reached the device";
    EXPECT_FALSE(media::CWave::IsOpen());
  }
}

}  // namespace
