// Sound on a real sound server: a private PulseAudio with a null sink, started and stopped here,
// the player's own output playing into it from a child process, and the sink's monitor recorded
// with parec. A device that runs dry shows as runs of exact silence inside a tune; samples that
// arrive changed differ from the file's. Waves play while a transition holds the child's
// interface thread, as a page's picture effect does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "media/MidiSequencer.h"
#include "media/TransitionEffects.h"
#include "media/Wave.h"
#include "media/qt/AudioInstall.h"
#include "media/qt/WaveOutQt.h"
#include "media/testing/SoxStats.h"
#include "media/testing/TransitionTestSupport.h"
#include "platform/qt/testing/EventLoop.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

constexpr const char* kSoundChildVariable = "CORVANE_SOUND_CHILD";

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file of PCM samples (format tag 1), written from the format's layout: 8-bit
// samples are stored unsigned, 128 for silence, wider ones signed.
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
  for (int32_t s : stereo) PutLe(f, static_cast<uint32_t>(bits == 8 ? s + 128 : s), bits / 8);
  return f;
}

// Noise from a fixed generator, in the range of the sample size and never silent; one second
// unless asked.
std::vector<int32_t> NoiseSamples(uint16_t bits, size_t frames = 44100) {
  std::vector<int32_t> samples(2 * frames);
  uint32_t state = 12345;
  const int32_t range = 1 << (bits - 1);
  for (int32_t& s : samples) {
    state = state * 1664525u + 1013904223u;
    // The generator's top bits: its low ones repeat within a few thousand steps.
    s = static_cast<int32_t>(state >> (32 - bits)) - range;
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

// The child's side: plays the file through the real output and waits for its end; a wave plays
// under a transition.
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
    // A two-second transition on the steady clock, as a page plays it: it holds this thread
    // (nothing posted to it is delivered) from the first buffers of the sound almost to its end.
    const corvane::Surface picture = transitiontest::DistinctPicture(64, 48);
    transitiontest::MirrorScreen screen(64, 48, 0xFF000000u);
    EXPECT_EQ(PlayTransition(screen, picture, CRect(0, 0, 64, 48), 2.0, 1, 0, SteadyTransitionTime()), 1);
    EXPECT_TRUE(testing_support::RunUntil([] { return !CWave::IsOpen(); }, 20000));
  }
  // For the parent's account of a gap: how often the player's own queue ran dry.
  const CQtWaveOut::DryRuns dry = CQtWaveOut::DryRunsSoFar();
  std::printf("the player's queue ran dry %llu times (%llu bytes of silence)\n", static_cast<unsigned long long>(dry.runs),
              static_cast<unsigned long long>(dry.bytes));
}

// A private sound server with a null sink of the given sample format at 44.1 kHz, stereo: a
// stream of that same format and rate reaches it unchanged, with no conversion on the way. The sink
// never rewinds: to start a stream at once PulseAudio would render its start again over silence
// that the sink's monitor, on a busy machine, has already handed to the recorder, and the
// recording would lack that start.
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const std::string& sampleFormat) : m_folder(testenv::MakeTempDir("pulse")), m_format(sampleFormat) {
    m_socket = m_folder + "/native";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder));
    env.insert("HOME", QString::fromStdString(m_folder));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start("pulseaudio",
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                    QString("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(QString::fromStdString(m_socket)),
                    QString("--load=module-null-sink sink_name=capture format=%1 rate=44100 channels=2 norewinds=1").arg(QString::fromStdString(m_format)),
                    // Its debug log says when a stream ran dry and sound came again.
                    "--log-level=debug", "--log-target=stderr"});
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
  std::string Log() {
    m_log += m_server.readAll().toStdString();
    return m_log;
  }
  // The times a playing stream ran dry and sound came again, as the server counts them.
  int StreamUnderruns() {
    const std::string log = Log();
    int n = 0;
    for (size_t at = log.find("end of underrun"); at != std::string::npos; at = log.find("end of underrun", at + 1)) ++n;
    return n;
  }
  QString Address() const { return QString("unix:%1").arg(QString::fromStdString(m_socket)); }
  const std::string& Folder() const { return m_folder; }
  const std::string& Format() const { return m_format; }

 private:
  std::string m_folder, m_format, m_socket, m_log;
  QProcess m_server;
  bool m_started = false;
};

// Plays the file in a child process while parec records the sink in its own format; the recorded
// samples (both channels, interleaved; u8 as stored, 0 to 255, the others signed) or an empty
// list.
std::vector<int32_t> RecordPlaying(PrivateSoundServer& server, const std::string& kind, const std::string& file, std::string& error,
                                   std::string* played = nullptr) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_SERVER", server.Address());
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(server.Folder()));
  env.remove("CORVANE_AUDIO_OUTPUT");
  const std::string raw = file + ".rec";
  QProcess recorder;
  recorder.setProcessEnvironment(env);
  recorder.setStandardOutputFile(QString::fromStdString(raw));
  const int width = server.Format() == "u8" ? 1 : server.Format() == "s16le" ? 2 : 4;
  recorder.start("parec", {"--device=capture.monitor", "--format=" + QString::fromStdString(server.Format()), "--rate=44100",
                           "--channels=2", "--raw"});
  if (!recorder.waitForStarted(5000)) {
    error = "parec did not start";
    return {};
  }
  // The recorder is connected once the sink's monitor (silence until the child plays) reaches
  // its file; what played before then would be missing from the recording.
  if (!testing_support::RunUntil([&] { return QFileInfo(QString::fromStdString(raw)).size() >= width * 2 * 4410; }, 20000)) {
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
  if (played) *played = output;
  QThread::msleep(300);
  recorder.terminate();
  recorder.waitForFinished(5000);
  if (!finished || child.exitCode() != 0) {
    error = "the player failed:\n" + output;
    return {};
  }
  std::ifstream in(raw, std::ios::binary);
  std::vector<int32_t> samples;
  char b[4];
  while (in.read(b, width)) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << (8 * i);
    if (width == 1)
      samples.push_back(static_cast<int32_t>(v));
    else if (width == 2)
      samples.push_back(static_cast<int16_t>(v));
    else
      samples.push_back(static_cast<int32_t>(v));
  }
  return samples;
}

bool RunSox(const QStringList& args) {
  QProcess p;
  p.start("sox", args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What `sox <input> -n stats` says of the input; empty when sox fails.
std::string SoxStats(QStringList input) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("sox", input << "-n" << "stats");
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return p.readAll().toStdString();
}

// The sample frames a compressed file holds by its "fact" chunk (read here from the RIFF layout);
// 0 without one.
uint32_t FactFrames(const std::string& file) {
  size_t at = 12;
  const auto le32 = [&](size_t i) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(file[i + k])) << (8 * k);
    return v;
  };
  while (at + 8 <= file.size()) {
    const uint32_t size = le32(at + 4);
    if (file.compare(at, 4, "fact") == 0 && at + 12 <= file.size()) return le32(at + 8);
    at += 8 + size + (size & 1);
  }
  return 0;
}

// Who lost the sound when the recording has a gap: the player's own queue, its stream at the
// server, or neither (then the recording lost it).
std::string WhoLostTheSound(PrivateSoundServer& server, const std::string& played) {
  std::string line;
  const size_t at = played.find("the player's queue ran dry");
  if (at != std::string::npos) line = played.substr(at, played.find('\n', at) - at);
  return "; " + (line.empty() ? std::string("the player said nothing of its queue") : line) + "; the sound server saw the stream run dry " +
         std::to_string(server.StreamUnderruns()) + " times";
}

// Where the recording holds `run` frames of the expected samples from `mark` on; npos if nowhere.
size_t FindRun(const std::vector<int32_t>& rec, const std::vector<int32_t>& want, size_t mark, size_t run) {
  for (size_t at = 0; at + 2 * run <= rec.size(); at += 2) {
    size_t i = 0;
    while (i < 2 * run && rec[at + i] == want[2 * mark + i]) ++i;
    if (i == 2 * run) return at;
  }
  return std::string::npos;
}

TEST(RealSoundDevice, MusicAndWavesReachTheSoundServerWithoutGapsAndUnchanged) {
  if (const char* request = std::getenv(kSoundChildVariable)) {
    PlayForRecording(request);
    return;
  }
  if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty() ||
      QStandardPaths::findExecutable("sox").isEmpty())
    CORVANE_SKIP_UNLESS_CI("pulseaudio, parec or sox is not installed (scripts/setup.sh installs them)");
  const std::string dir = testenv::MakeTempDir("real-sound");

  {
    SCOPED_TRACE("MIDI");
    PrivateSoundServer server("s32le");
    if (!server.Started()) CORVANE_SKIP_UNLESS_CI("PulseAudio could not start here: " << server.Log());
    const std::string tune = dir + "/tune.mid";
    ASSERT_TRUE(testenv::WriteFileBytes(tune, LegatoTune()));
    std::string error, played;
    const std::vector<int32_t> rec = RecordPlaying(server, "midi", tune, error, &played);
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
    EXPECT_EQ(runs, 0) << "runs of silence inside the tune; the longest " << longest << " frames" << WhoLostTheSound(server, played);
  }

  // Two and a half seconds of stereo noise at 44.1 kHz in each kind of file, played while a
  // two-second transition holds the player's interface thread. The sink takes the format the
  // player hands over, so each sample arrives as it left the player: 8- and 16-bit samples as
  // stored, 24-bit ones widened to 32 bits (the player's doing: the value times 256), compressed
  // ones as sox decodes the file (its own ADPCM decoders, not the library the player uses).
  // Floating-point files, mono or at another rate than the sink's, reach it mixed and resampled by
  // the server: they are two and a half seconds of a sine sox makes, and what arrives must have
  // the level sox measures in the file.
  struct WaveKind {
    const char* name;
    uint16_t bits;
    const char* sink;
    const char* encoding;                   // sox's name for the compression; null for PCM
    std::vector<std::string> sine = {};     // sox's options for a sine file instead of noise
  };
  const WaveKind kinds[] = {
      {"8-bit", 8, "u8", nullptr},
      {"16-bit", 16, "s16le", nullptr},
      {"24-bit", 24, "s32le", nullptr},
      {"MS ADPCM", 16, "s16le", "ms-adpcm"},
      {"IMA ADPCM", 16, "s16le", "ima-adpcm"},
      {"32-bit float, mono 44.1 kHz", 32, "s32le", nullptr, {"-r", "44100", "-c", "1", "-b", "32", "-e", "floating-point"}},
      {"64-bit float, mono 44.1 kHz", 64, "s32le", nullptr, {"-r", "44100", "-c", "1", "-b", "64", "-e", "floating-point"}},
      {"32-bit float, stereo 48 kHz", 32, "s32le", nullptr, {"-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point"}},
      {"64-bit float, stereo 48 kHz", 64, "s32le", nullptr, {"-r", "48000", "-c", "2", "-b", "64", "-e", "floating-point"}},
  };
  constexpr size_t kFrames = 44100 * 5 / 2;
  for (const WaveKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string stem = dir + "/noise" + std::to_string(&kind - kinds);
    std::string file = stem + ".wav";
    std::vector<int32_t> want;
    std::string sourceStats;
    if (!kind.sine.empty()) {
      // A sine at half of full scale, and sox's measure of the file.
      QStringList make = {"-n"};
      for (const std::string& option : kind.sine) make << QString::fromStdString(option);
      make << QString::fromStdString(file) << "synth" << "2.5" << "sine" << "440" << "vol" << "0.5";
      ASSERT_TRUE(RunSox(make));
      sourceStats = SoxStats({QString::fromStdString(file)});
      ASSERT_FALSE(sourceStats.empty());
    } else if (kind.encoding) {
      const std::vector<int32_t> noise = NoiseSamples(kind.bits, kFrames);
      ASSERT_TRUE(testenv::WriteFileBytes(file, PcmWaveFile(kind.bits, noise)));
      const std::string packed = stem + "-packed.wav", decoded = stem + "-decoded.raw";
      ASSERT_TRUE(RunSox({"-D", QString::fromStdString(file), "-e", kind.encoding, QString::fromStdString(packed)}));
      ASSERT_TRUE(RunSox({QString::fromStdString(packed), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
                          QString::fromStdString(decoded)}));
      file = packed;
      const std::string bytes = testenv::ReadFileBytes(packed), pcm = testenv::ReadFileBytes(decoded);
      // The decoder gives whole blocks; the file's frame count says where the sound ends.
      const uint32_t frames = FactFrames(bytes);
      ASSERT_EQ(frames, kFrames);
      ASSERT_GE(pcm.size(), size_t{frames} * 4);
      for (size_t i = 0; i < size_t{frames} * 2; ++i)
        want.push_back(static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * i]) | static_cast<uint8_t>(pcm[2 * i + 1]) << 8));
    } else {
      const std::vector<int32_t> noise = NoiseSamples(kind.bits, kFrames);
      ASSERT_TRUE(testenv::WriteFileBytes(file, PcmWaveFile(kind.bits, noise)));
      for (int32_t v : noise) want.push_back(kind.bits == 8 ? v + 128 : kind.bits == 24 ? v * 256 : v);
    }
    PrivateSoundServer server(kind.sink);
    ASSERT_TRUE(server.Started()) << server.Log();
    std::string error, played;
    const std::vector<int32_t> rec = RecordPlaying(server, "wave", file, error, &played);
    ASSERT_FALSE(rec.empty()) << error;

    // No 20 ms of silence between the first sound and the last.
    const int32_t silence = kind.bits == 8 && !kind.encoding ? 128 : 0;
    const auto silent = [&](size_t i) { return rec[i] == silence && rec[i + 1] == silence; };
    size_t first = 0, last = rec.size();
    while (first + 1 < rec.size() && silent(first)) first += 2;
    while (last >= first + 2 && silent(last - 2)) last -= 2;
    size_t runs = 0, longest = 0;
    for (size_t i = first; i + 1 < last;) {
      size_t j = i;
      while (j + 1 < last && silent(j)) j += 2;
      const size_t frames = (j - i) / 2;
      if (frames >= 44100 / 50) ++runs;
      longest = std::max(longest, frames);
      i = j == i ? i + 2 : j;
    }
    EXPECT_EQ(runs, 0u) << "runs of silence inside the sound; the longest " << longest << " frames" << WhoLostTheSound(server, played);

    if (!kind.sine.empty()) {
      // The level of what arrived, from its first sound to its last, as sox measures it: within
      // 1 dB of the file's, at its peaks and on average.
      ASSERT_GT(last - first, size_t{2 * 44100 * 2}) << "frames with sound: " << (last - first) / 2;
      std::string raw;
      for (size_t i = first; i < last; ++i) PutLe(raw, static_cast<uint32_t>(rec[i]), 4);
      const std::string sound = stem + "-arrived.raw";
      ASSERT_TRUE(testenv::WriteFileBytes(sound, raw));
      const std::string arrived =
          SoxStats({"-t", "raw", "-r", "44100", "-c", "2", "-e", "signed-integer", "-b", "32", "-L", QString::fromStdString(sound)});
      ASSERT_FALSE(arrived.empty());
      for (const char* label : {"Pk lev dB", "RMS lev dB"}) {
        const double want = audiotest::SoxStat(sourceStats, label), got = audiotest::SoxStat(arrived, label);
        ASSERT_FALSE(std::isnan(want)) << sourceStats;
        EXPECT_NEAR(got, want, 1.0) << label << "\nthe file:\n" << sourceStats << "what arrived:\n" << arrived;
      }
      continue;
    }

    // Lined up on 16 frames from the middle of the file (one frame of 8-bit noise could turn up
    // by chance), then every sample of the file is compared.
    const size_t mark = kFrames / 2;
    const size_t found = FindRun(rec, want, mark, 16);
    ASSERT_NE(found, std::string::npos) << "the file's frames from " << mark << " are not in the recording";
    ASSERT_GE(found, 2 * mark);
    const size_t at = found - 2 * mark;
    size_t differ = 0, firstDiffer = want.size(), lastDiffer = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      if (at + i >= rec.size() || rec[at + i] != want[i]) {
        ++differ;
        firstDiffer = std::min(firstDiffer, i);
        lastDiffer = i;
      }
    }
    EXPECT_EQ(differ, 0u) << "samples " << firstDiffer << " to " << lastDiffer << " of " << want.size() << " differ";
  }
}

}  // namespace
}  // namespace media
