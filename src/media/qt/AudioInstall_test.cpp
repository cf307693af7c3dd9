// The null output plays at the samples' own rate on its own thread, and the program's own
// sounds play through it.
#include "media/qt/AudioInstall.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/Sounds.h"
#include "foundation/testing/ScopedAnswers.h"
#include "media/RiffWave.h"
#include "media/WaveSounds.h"
#include "media/qt/WaveOutQt.h"
#include "storage/AppFile.h"

namespace {

TEST(NullOutput, PlaysQueuedBuffersOnItsOwnThreadAndReportsEach) {
  media::CQtWaveOut out(true);
  EXPECT_EQ(out.DeviceCount(), 1);
  EXPECT_EQ(out.FormatBits(0), 0xFFFu);
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> played;
  std::unique_ptr<media::CWaveOutDevice> device;
  ASSERT_EQ(out.Open(media::PcmFormat{1, 8000, 8},
                     [&](int buffer) {
                       std::lock_guard<std::mutex> hold(lock);
                       played.push_back(buffer);
                       changed.notify_all();
                     },
                     device),
            media::kMmNoError);
  const std::vector<uint8_t> samples(400, 0x80);  // 50 ms each
  device->Write(0, samples.data(), samples.size());
  device->Write(1, samples.data(), samples.size());
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::seconds(10), [&] { return played.size() == 2; });
  }
  EXPECT_EQ(played, (std::vector<int>{0, 1}));
  EXPECT_EQ(device->GetPosition(), 800u);
  EXPECT_EQ(device->Close(), media::kMmNoError);
}

// The output takes 1,000 to 192,000 samples a second, one to eight channels of 8, 16 or 32 bits,
// and refuses any other format before a sink sees it (a rate of a few samples a second ends the
// platform's sink); samples handed on by a source are judged the same.
TEST(NullOutput, AFormatOutsideWhatTheDevicesPlayIsRefused) {
  media::CQtWaveOut out(true);
  struct Case {
    media::PcmFormat format;
    int result;
  };
  const Case cases[] = {
      {{1, 1000, 16}, media::kMmNoError},     {{2, 192000, 32}, media::kMmNoError},   {{8, 44100, 8}, media::kMmNoError},
      {{1, 1, 16}, media::kWaveBadFormat},    {{1, 2, 16}, media::kWaveBadFormat},    {{1, 0, 16}, media::kWaveBadFormat},
      {{1, 999, 16}, media::kWaveBadFormat},  {{1, 192001, 16}, media::kWaveBadFormat}, {{1, 400000, 16}, media::kWaveBadFormat},
      {{0, 8000, 16}, media::kWaveBadFormat}, {{9, 8000, 16}, media::kWaveBadFormat}, {{300, 8000, 16}, media::kWaveBadFormat},
      {{1, 8000, 0}, media::kWaveBadFormat},  {{1, 8000, 7}, media::kWaveBadFormat},  {{1, 8000, 24}, media::kWaveBadFormat},
      {{1, 8000, 64}, media::kWaveBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format.channels) + " channels, " + std::to_string(c.format.rate) + " a second, " +
                 std::to_string(c.format.bits) + " bits");
    std::unique_ptr<media::CWaveOutDevice> device;
    EXPECT_EQ(out.Open(c.format, [](int) {}, device), c.result);
    EXPECT_EQ(device != nullptr, c.result == media::kMmNoError);
    if (device) device->Close();
    device.reset();
    EXPECT_EQ(out.OpenSource(c.format, [](uint8_t*, size_t) { return size_t{0}; }, [] {}, device), c.result);
    EXPECT_EQ(device != nullptr, c.result == media::kMmNoError);
    if (device) device->Close();
  }
}

// The device counts the times it ran dry in the middle of a sound (its owner queued the next
// buffer late, as on a busy machine), so that a gap a learner hears can be told from one the
// recording lost; buffers queued in time, and the silence after a sound's end, count nothing.
TEST(NullOutput, ADeviceCountsTheTimesItRanDryInsideASoundButNotItsEnd) {
  media::CQtWaveOut out(true);
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> played;
  std::unique_ptr<media::CWaveOutDevice> device;
  ASSERT_EQ(out.Open(media::PcmFormat{1, 8000, 8},
                     [&](int buffer) {
                       std::lock_guard<std::mutex> hold(lock);
                       played.push_back(buffer);
                       changed.notify_all();
                     },
                     device),
            media::kMmNoError);
  const auto waitFor = [&](size_t n) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(20), [&] { return played.size() >= n; });
  };
  const std::vector<uint8_t> samples(400, 0x90);  // 50 ms each
  const media::CQtWaveOut::DryRuns before = media::CQtWaveOut::DryRunsSoFar();
  // Two buffers in time, then the sound ends: nothing ran dry.
  device->Write(0, samples.data(), samples.size());
  device->Write(1, samples.data(), samples.size());
  ASSERT_TRUE(waitFor(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const media::CQtWaveOut::DryRuns inTime = media::CQtWaveOut::DryRunsSoFar();
  EXPECT_EQ(inTime.runs, before.runs);
  EXPECT_EQ(inTime.bytes, before.bytes);
  // The next buffer after the device has played silence a while: one run, its silence counted.
  device->Write(2, samples.data(), samples.size());
  ASSERT_TRUE(waitFor(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const media::CQtWaveOut::DryRuns late = media::CQtWaveOut::DryRunsSoFar();
  EXPECT_EQ(late.runs, inTime.runs + 1);
  // 200 ms at 8,000 bytes a second; half of it whatever the device thread's ticks.
  EXPECT_GE(late.bytes - inTime.bytes, 800u);
  EXPECT_EQ(device->Close(), media::kMmNoError);
}

int NiceOfThisThread() { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); }

// A device's thread feeds its sink at the highest priority the kernel lets it have, so that a
// loaded machine does not starve it: nice -20 where the kernel lets a thread raise itself (asked
// of the kernel on a thread of the test's own), else the nice value of the thread that opened it.
TEST(NullOutput, TheDevicesThreadRunsAtTheHighestPriorityTheSystemGivesIt) {
  bool permitted = false;
  std::thread probe([&] {
    const int before = NiceOfThisThread();
    const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
    permitted = ::setpriority(PRIO_PROCESS, self, -20) == 0 && ::setpriority(PRIO_PROCESS, self, before) == 0;
  });
  probe.join();
  const int opener = NiceOfThisThread();
  media::CQtWaveOut out(true);
  std::mutex lock;
  std::condition_variable changed;
  int deviceNice = 100;
  std::unique_ptr<media::CWaveOutDevice> device;
  ASSERT_EQ(out.Open(media::PcmFormat{1, 8000, 8},
                     [&](int) {
                       std::lock_guard<std::mutex> hold(lock);
                       deviceNice = NiceOfThisThread();
                       changed.notify_all();
                     },
                     device),
            media::kMmNoError);
  const std::vector<uint8_t> samples(80, 0x80);
  device->Write(0, samples.data(), samples.size());
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::seconds(10), [&] { return deviceNice != 100; });
  }
  EXPECT_EQ(deviceNice, permitted ? -20 : opener) << (permitted ? "raising is permitted" : "raising is not permitted");
  EXPECT_EQ(NiceOfThisThread(), opener);
  EXPECT_EQ(device->Close(), media::kMmNoError);
}

TEST(ProgramSounds, BeepAndClickAreWaveFilesMadeInCode) {
  for (const char* name : {"BEEP", "click"}) {
    SCOPED_TRACE(name);
    const std::string bytes = media::ProgramSound(name);
    ASSERT_FALSE(bytes.empty());
    CResourceLoader::Register(ResourceId::Name("WAVE"), ResourceId::Name("TEST"), bytes.data(), bytes.size());
    CAppFile file;
    ASSERT_TRUE(file.OpenResource(ResourceId::Name("TEST"), ResourceId::Name("WAVE"), CFile::modeRead));
    media::WaveFileInfo info;
    EXPECT_EQ(media::ReadWaveFile(file, info).result, 0);
    EXPECT_EQ(info.format.tag, media::kFormatPcm);
    EXPECT_GT(info.dataSize, 0u);
    file.Close();
    CResourceLoader::Unregister(ResourceId::Name("WAVE"), ResourceId::Name("TEST"));
  }
  EXPECT_TRUE(media::ProgramSound("CHIME").empty());
}

TEST(ProgramSounds, ClickPlaysThroughTheNullOutput) {
  media::InstallAudio();
  ::setenv("CORVANE_AUDIO_OUTPUT", "null", 1);
  media::CQtWaveOut out(media::CQtWaveOut::NullRequested());
  ::unsetenv("CORVANE_AUDIO_OUTPUT");
  media::SetWaveOut(&out);
  ASSERT_EQ(HasWaveOutDevice(), 1);
  EXPECT_EQ(PlayClickResource(), 1);
  EXPECT_EQ(PlayBeepResource(), 1);
  testing_support::CapturedMessages boxes;
  EXPECT_EQ(PlayWaveResource("CHIME"), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't Find Resource: CHIME");
  media::SetWaveOut(nullptr);
  EXPECT_EQ(HasWaveOutDevice(), 0);
  EXPECT_EQ(PlayClickResource(), 0);
}

}  // namespace
