// Sound on a real sound server: a private PulseAudio with a null sink, started and stopped here,
// the player's own output playing into it from a child process, and the sink's monitor recorded
// with parec. A device that runs dry shows as runs of exact zeros inside a tune; samples that
// arrive changed differ from the file's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "media/MidiSequencer.h"
#include "media/Wave.h"
#include "media/qt/AudioInstall.h"
#include "platform/qt/testing/EventLoop.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

constexpr const char* kSoundChildVariable = "CORVANE_SOUND_CHILD";

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file of PCM samples (format tag 1), written from the format's layout.
std::string PcmWaveFile(uint16_t bits, const std::vector<int32_t>& stereo) {
  const uint32_t align = 2 * bits / 8, data = static_cast<uint32_t>(stereo.size() / 2) * align;
  std::string f = "RIFF";
  PutLe(f, 36 + data, 4);
  f += "WAVEfmt ";
  PutLe(f, 16, 4);
  PutLe(f, 1, 2);
  PutLe(f, 2, 2);
  PutLe(f, 44100, 4);
  PutLe(f, 44100 * align, 4);
  PutLe(f, align, 2);
  PutLe(f, bits, 2);
  f += "data";
  PutLe(f, data, 4);
  for (int32_t s : stereo) PutLe(f, static_cast<uint32_t>(s), bits / 8);
  return f;
}

// One second of noise from a fixed generator, in the range of the sample size.
std::vector<int32_t> NoiseSamples(uint16_t bits) {
  std::vector<int32_t> samples(2 * 44100);
  uint32_t state = 12345;
  const int32_t range = 1 << (bits - 1);
  for (int32_t& s : samples) {
    state = state * 1664525u + 1013904223u;
    s = static_cast<int32_t>((state >> 7) % (2u * static_cast<uint32_t>(range))) - range;
    if (s == 0) s = 1;
  }
  return samples;
}

void PutVarLen(std::string& out, uint32_t value) {
  char bytes[4];
  int n = 0;
  bytes[n++] = static_cast<char>(value & 0x7F);
  while (value >>= 7) bytes[n++] = static_cast<char>((value & 0x7F) | 0x80);
  while (n) out.push_back(bytes[--n]);
}

// A standard MIDI file: an organ playing 24 notes of an eighth each without a rest between them
// (three seconds at 120 beats a minute), so that the tune never falls silent until it ends.
std::string LegatoTune() {
  std::string track;
  PutVarLen(track, 0);
  track += std::string("\xC0\x13", 2);  // church organ
  const int notes[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 24; ++i) {
    const char key = static_cast<char>(notes[i % 8]);
    PutVarLen(track, 0);
    track += std::string("\x90", 1) + key + '\x60';
    PutVarLen(track, 240);
    track += std::string("\x80", 1) + key + '\x40';
  }
  PutVarLen(track, 0);
  track += std::string("\xFF\x2F\x00", 3);
  std::string f = "MThd";
  f += std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 10);  // format 0, one track, 480 a beat
  f += "MTrk";
  for (int i = 3; i >= 0; --i) f.push_back(static_cast<char>((track.size() >> (8 * i)) & 0xFF));
  return f + track;
}

// The child's side: plays the file through the real output and waits for its end.
void PlayForRecording(const std::string& request) {
  const std::string kind = request.substr(0, request.find(':'));
  const std::string file = request.substr(request.find(':') + 1);
  InstallAudio();
  if (kind == "midi") {
    CMciSequencer sequencer;
    bool ended = false;
    sequencer.SetCallbackWindow([&ended](uint32_t) { ended = true; });
    ASSERT_EQ(sequencer.Open(file.c_str(), 0), 0u);
    ASSERT_EQ(sequencer.Play(1), 0u);
    EXPECT_TRUE(testing_support::RunUntil([&] { return ended; }, 20000));
    sequencer.Close();
  } else {
    CWave wave;
    ASSERT_EQ(wave.Create([] {}), 1);
    ASSERT_EQ(wave.OpenFile(file), 0);
    ASSERT_EQ(wave.Play(), 0);
    EXPECT_TRUE(testing_support::RunUntil([] { return !CWave::IsOpen(); }, 20000));
  }
}

// A private sound server with a null sink of 32-bit samples, so that 16- and 24-bit samples
// arrive in it unchanged (shifted up).
class PrivateSoundServer {
 public:
  PrivateSoundServer() : m_folder(testenv::MakeTempDir("pulse")) {
    m_socket = m_folder + "/native";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder));
    env.insert("HOME", QString::fromStdString(m_folder));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start("pulseaudio",
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                    QString("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(QString::fromStdString(m_socket)),
                    "--load=module-null-sink sink_name=capture format=s32le rate=44100 channels=2"});
    m_started = m_server.waitForStarted(5000) &&
                testing_support::RunUntil([&] { return QFileInfo::exists(QString::fromStdString(m_socket)) || m_server.state() != QProcess::Running; }, 10000) &&
                m_server.state() == QProcess::Running;
  }
  ~PrivateSoundServer() {
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) m_server.kill();
    m_server.waitForFinished(2000);
  }
  bool Started() const { return m_started; }
  std::string Log() { return m_server.readAll().toStdString(); }
  QString Address() const { return QString("unix:%1").arg(QString::fromStdString(m_socket)); }
  const std::string& Folder() const { return m_folder; }

 private:
  std::string m_folder, m_socket;
  QProcess m_server;
  bool m_started = false;
};

// Plays the file in a child process while parec records the sink; the recorded frames (32-bit
// stereo) or an empty list.
std::vector<int32_t> RecordPlaying(PrivateSoundServer& server, const std::string& kind, const std::string& file, std::string& error) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_SERVER", server.Address());
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(server.Folder()));
  env.remove("CORVANE_AUDIO_OUTPUT");
  const std::string raw = file + ".rec";
  QProcess recorder;
  recorder.setProcessEnvironment(env);
  recorder.setStandardOutputFile(QString::fromStdString(raw));
  recorder.start("parec", {"--device=capture.monitor", "--format=s32le", "--rate=44100", "--channels=2", "--raw"});
  if (!recorder.waitForStarted(5000)) {
    error = "parec did not start";
    return {};
  }
  // The recorder is connected once the sink's monitor (silence until the child plays) reaches
  // its file; what played before then would be missing from the recording.
  if (!testing_support::RunUntil([&] { return QFileInfo(QString::fromStdString(raw)).size() >= 4 * 2 * 4410; }, 20000)) {
    error = "parec recorded nothing";
    return {};
  }
  QProcess child;
  env.insert(kSoundChildVariable, QString::fromStdString(kind + ":" + file));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=" + QString(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()});
  const bool finished = child.waitForFinished(40000);
  const std::string output = child.readAll().toStdString();
  QThread::msleep(300);
  recorder.terminate();
  recorder.waitForFinished(5000);
  if (!finished || child.exitCode() != 0) {
    error = "the player failed:\n" + output;
    return {};
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<int32_t> frames;
  char b[4];
  while (in.read(b, 4))
    frames.push_back(static_cast<int32_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8 |
                                          static_cast<uint8_t>(b[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24));
  return frames;
}

TEST(RealSoundDevice, MusicAndWavesReachTheSoundServerWithoutGapsAndUnchanged) {
  if (const char* request = std::getenv(kSoundChildVariable)) {
    PlayForRecording(request);
    return;
  }
  if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
    CORVANE_SKIP_UNLESS_CI("pulseaudio or parec is not installed (scripts/setup.sh installs them)");
  PrivateSoundServer server;
  if (!server.Started()) CORVANE_SKIP_UNLESS_CI("PulseAudio could not start here: " << server.Log());
  const std::string dir = testenv::MakeTempDir("real-sound");

  {
    SCOPED_TRACE("MIDI");
    const std::string tune = dir + "/tune.mid";
    ASSERT_TRUE(testenv::WriteFileBytes(tune, LegatoTune()));
    std::string error;
    const std::vector<int32_t> rec = RecordPlaying(server, "midi", tune, error);
    ASSERT_FALSE(rec.empty()) << error;
    size_t first = 0, last = rec.size();
    while (first < rec.size() && rec[first] == 0) ++first;
    while (last > first && rec[last - 1] == 0) --last;
    // Three seconds of music reached the sink.
    ASSERT_GT(last - first, size_t{2 * 44100 * 2}) << "frames with sound: " << (last - first) / 2;
    // Inside the tune no 20 ms of digital silence: a held organ note is never exactly zero for
    // that long; a device that ran dry is.
    int runs = 0;
    size_t longest = 0;
    for (size_t i = first; i < last;) {
      if (rec[i] != 0 || rec[i + 1] != 0) {
        i += 2;
        continue;
      }
      size_t j = i;
      while (j < last && rec[j] == 0 && rec[j + 1] == 0) j += 2;
      const size_t frames = (j - i) / 2;
      if (frames >= 44100 / 50) ++runs;
      longest = std::max(longest, frames);
      i = j;
    }
    EXPECT_EQ(runs, 0) << "runs of silence inside the tune; the longest " << longest << " frames";
  }

  {
    // A plain 24-bit file plays on the real output (it used to be refused there as a format the
    // device does not take); what reaches the device is compared sample by sample
    // in Wave_test.
    SCOPED_TRACE("24-bit wave");
    const std::string file = dir + "/noise24.wav";
    ASSERT_TRUE(testenv::WriteFileBytes(file, PcmWaveFile(24, NoiseSamples(24))));
    std::string error;
    const std::vector<int32_t> rec = RecordPlaying(server, "wave", file, error);
    ASSERT_FALSE(rec.empty()) << error;
    size_t sound = 0;
    for (int32_t v : rec) sound += v != 0 ? 1 : 0;
    EXPECT_GT(sound, size_t{2 * 44100 * 9 / 10}) << "samples with sound";
  }

  for (uint16_t bits : {uint16_t{16}}) {
    SCOPED_TRACE(std::to_string(bits) + "-bit wave");
    const std::vector<int32_t> samples = NoiseSamples(bits);
    const std::string file = dir + "/noise" + std::to_string(bits) + ".wav";
    ASSERT_TRUE(testenv::WriteFileBytes(file, PcmWaveFile(bits, samples)));
    std::string error;
    const std::vector<int32_t> rec = RecordPlaying(server, "wave", file, error);
    ASSERT_FALSE(rec.empty()) << error;
    // The sink keeps 32 bits: each sample arrives shifted up to the top. The recording is lined
    // up on a frame from the middle of the file, then every frame of the file is compared.
    const int shift = 32 - bits;
    const auto want = [&](size_t i) { return samples[i] * (1 << shift); };
    const size_t mark = 2 * 1000;
    size_t found = 0;
    while (found + 1 < rec.size() && !(rec[found] == want(mark) && rec[found + 1] == want(mark + 1))) found += 2;
    ASSERT_LT(found + 1, rec.size()) << "the file's frame 1000 is not in the recording";
    ASSERT_GE(found, mark);
    const size_t at = found - mark;
    size_t differ = 0, firstDiffer = samples.size(), lastDiffer = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (at + i >= rec.size() || rec[at + i] != want(i)) {
        ++differ;
        firstDiffer = std::min(firstDiffer, i);
        lastDiffer = i;
      }
    }
    EXPECT_EQ(differ, 0u) << "samples " << firstDiffer << " to " << lastDiffer << " of " << samples.size() << " differ";
  }
}

}  // namespace
}  // namespace media
