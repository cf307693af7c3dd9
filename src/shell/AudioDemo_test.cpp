// The audio demo course in a real view, its output a fake whose buffers the test plays: the tone
// and the melody play to their end and their actions end, then Audio Playback opens; without an
// output device nothing plays and nothing shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "coursebuilder/CourseDescription.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "media/MidiWnd.h"
#include "media/Wave.h"
#include "media/testing/AudioTestSupport.h"
#include "richtext/qt/FunctionButton.h"
#include "shell/ViewTestSupport.h"
#include "storage/Page.h"
#include "storage/PageObjects.h"

namespace {

std::string BuildDemo() {
  coursebuilder::CourseBuilder builder;
  std::string error;
  if (!coursebuilder::LoadCourseDescription(CORVANE_AUDIO_DEMO, builder, error)) return error;
  const std::string path = testenv::MakeTempDir("audio-demo") + "/audio-demo.vcc";
  return builder.Write(path, error) ? path : error;
}

struct Demo {
  explicit Demo(const std::string& path) : course(path) {}
  // The first page, its buttons counting the test's ticks only: their own one-second timers are
  // stopped, so that the wall clock of a busy machine adds none.
  void ShowFirst() {
    course.ShowFirst();
    for (int i = 0; i < 3; ++i)
      if (richtext::CFunctionButtonWindow* window = course.ButtonWindow(i)) window->KillTimer(CFunctionButton::kTimerId);
  }
  // One second: every button's timer ticks once, then what they posted runs.
  void Tick() {
    CPage* page = course.view.GetCurrentPage();
    for (int i = 0; page && i < 3; ++i)
      if (CFunctionButton* b = page->GetButton(i)) b->OnTimer();
    course.Drain();
  }
  viewtest::OpenCourse course;
};

// Reads the trace monitor on a thread of its own while the test runs: the monitor's queue holds
// only a few records, and the player's traces would otherwise wait for room.
class AudioTraces {
 public:
  explicit AudioTraces(const std::string& path) : m_monitor(path) {
    m_reader = std::thread([this] {
      while (!m_stop) {
        std::optional<std::string> text = m_monitor.ReceiveText();
        if (!text) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (text->rfind("Audio action", 0) == 0) m_texts.push_back(*text);
      }
    });
  }
  ~AudioTraces() {
    m_stop = true;
    m_reader.join();
  }
  bool bound() const { return m_monitor.bound(); }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_texts;
  }

 private:
  testing_support::TestMonitor m_monitor;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::vector<std::string> m_texts;
  std::thread m_reader;
};

TEST(AudioDemo, BothSoundsPlayToTheirEndThenAudioPlaybackOpens) {
  const std::string tracePath = testenv::MakeTempDir("audio-trace") + "/monitor";
  AudioTraces monitor(tracePath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&tracePath);
  const std::string path = BuildDemo();
  ASSERT_NE(path.find(".vcc"), std::string::npos) << path;
  Demo demo(path);
  ASSERT_TRUE(demo.course.opened);
  audiotest::FakeWaveOut out;
  demo.ShowFirst();

  for (int t = 0; t < 5 && !media::CWave::IsOpen(); ++t) demo.Tick();
  ASSERT_TRUE(media::CWave::IsOpen()) << "the tone plays";
  EXPECT_EQ(out.opened.rate, 22050u);
  EXPECT_EQ(CAction::GetActiveCount(), 1);
  for (int played = 0; media::CWave::IsOpen() && played < 20; ++played) {
    out.Played(played % 2);
    demo.course.Drain();
  }
  EXPECT_EQ(out.BytesWritten(), 44100u) << "one second of 8-bit stereo";
  ASSERT_FALSE(media::CWave::IsOpen());
  demo.Tick();
  EXPECT_EQ(CAction::GetActiveCount(), 0) << "the tone's action ended";

  for (int t = 0; t < 5 && !media::CMidiWnd::IsOpen(); ++t) demo.Tick();
  ASSERT_TRUE(media::CMidiWnd::IsOpen()) << "the melody plays";
  EXPECT_EQ(CAction::GetActiveCount(), 1);
  const size_t toneBytes = out.BytesWritten();
  for (int played = 0; media::CMidiWnd::IsOpen() && played < 200; ++played) {
    out.Played(played % 2);
    demo.course.Drain();
  }
  ASSERT_FALSE(media::CMidiWnd::IsOpen()) << "the melody's end closed the sequencer";
  EXPECT_GT(out.BytesWritten() - toneBytes, 2u * 44100 * 4) << "more than two seconds of music";
  demo.Tick();
  EXPECT_EQ(CAction::GetActiveCount(), 0) << "the melody's action ended";
  // More than a second of the wall clock between two ticks, as a busy machine has it: the buttons
  // count ticks, not seconds.
  testing_support::RunUntil([] { return false; }, 1500);

  testing::internal::CaptureStderr();
  for (int t = 0; t < 5; ++t) demo.Tick();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("dialog: Audio Playback -> ok"), std::string::npos) << log;

  // The last record may still be on its way to the reader.
  std::vector<std::string> traces = monitor.Texts();
  for (int wait = 0; traces.size() < 4 && wait < 1000; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    traces = monitor.Texts();
  }
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(traces[0], "Audio action plays: wave tone.wav");
  EXPECT_EQ(traces[1], "Audio action ended: wave tone.wav");
  EXPECT_EQ(traces[2].rfind("Audio action plays: MIDI ", 0), 0u);
  EXPECT_EQ(traces[3].rfind("Audio action ended: MIDI ", 0), 0u);
}

TEST(AudioDemo, WithoutAnOutputDeviceNothingPlaysOrShows) {
  const std::string path = BuildDemo();
  Demo demo(path);
  ASSERT_TRUE(demo.course.opened);
  audiotest::FakeWaveOut out;
  out.devices = 0;
  testing_support::CapturedMessages boxes;
  demo.ShowFirst();
  testing::internal::CaptureStderr();
  for (int t = 0; t < 8; ++t) demo.Tick();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("dialog:"), std::string::npos) << log;
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(out.log.empty());
  EXPECT_FALSE(media::CMidiWnd::IsOpen());
  EXPECT_EQ(CAction::GetActiveCount(), 0);
}

}  // namespace
