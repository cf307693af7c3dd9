/*
 * Each fake installs itself through a global setter when it is built and sets that global back to
 * null when it is destroyed, so two of one kind must not overlap: the first to go would unhook the
 * other. A test sets result fields beforehand, runs the player, then reads the logs and counters
 * in the same object. Nothing moves by itself: the test reports a buffer with Played, then calls
 * Run to deliver whatever the players posted. SoundCourse supplies the input, a real course file
 * in a temporary directory.
 */
#pragma once
// Test helpers of the audio code: a wave output whose buffers are played only when a test says
// so, a media-control driver that records commands and sends notifications by hand, and a course
// holding sound files made by the course builder.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coursebuilder/AudioSubfiles.h"
#include "coursebuilder/CourseBuilder.h"
#include "media/MidiSequencer.h"
#include "media/WaveOut.h"
#include "storage/PmtFile.h"
#include "testsupport/TestEnv.h"

namespace audiotest {

// The device it hands out keeps a reference back to this object and stores all its state here, so
// the object must outlive the device. There is one callback slot: a second Open replaces the
// callback of the first.
class FakeWaveOut : public media::CWaveOut {
 public:
  struct Write {
    int buffer;
    std::string bytes;
  };

  FakeWaveOut() { media::SetWaveOut(this); }
  ~FakeWaveOut() override { media::SetWaveOut(nullptr); }

  int DeviceCount() override { return devices; }
  std::string DeviceName(int device) override { return "Fake output " + std::to_string(device); }
  uint32_t FormatBits(int) override { return formatBits; }
  // The attempt is logged before any check, so refused opens show up too. Having no devices takes
  // precedence over openResult, and a refusal leaves the caller's device pointer, the format and
  // the callback untouched.
  int Open(const media::PcmFormat& format, media::BufferDone onDone, std::unique_ptr<media::CWaveOutDevice>& device) override {
    log.push_back("open");
    if (devices <= 0) return media::kMmBadDeviceId;
    if (openResult != media::kMmNoError) return openResult;
    opened = format;
    done = std::move(onDone);
    device = std::make_unique<Device>(*this);
    ++openDevices;
    return media::kMmNoError;
  }
  // The device reports a buffer played, as its thread would.
  void Played(int buffer) {
    // The callback is empty before the first Open and again after Close, so reporting a buffer
    // then does nothing.
    if (done) done(buffer);
  }
  size_t BytesWritten() const {
    size_t n = 0;
    for (const Write& w : writes) n += w.bytes.size();
    return n;
  }

  int devices = 1;
  uint32_t formatBits = 0xFFF;
  int openResult = media::kMmNoError;
  int writeResult = media::kMmNoError;
  int prepareResult = media::kMmNoError;
  uint32_t deviceVolume = 0xFFFFFFFF;
  uint32_t volume = 0;
  uint32_t position = 0;
  // Goes up on a successful Open and down only in Close; a device destroyed without Close leaves
  // it above 0.
  int openDevices = 0;
  media::PcmFormat opened;
  media::BufferDone done;
  std::vector<Write> writes;
  std::vector<std::string> log;

 private:
  class Device : public media::CWaveOutDevice {
   public:
    explicit Device(FakeWaveOut& out) : m_out(out) {}
    int Prepare(int) override { return m_out.prepareResult; }
    int Write(int buffer, const uint8_t* data, size_t size) override {
      // Logged before the result is decided: with writeResult set to an error, a write of 512
      // bytes leaves "write 512" in the log but adds nothing to writes or BytesWritten.
      m_out.log.push_back("write " + std::to_string(size));
      if (m_out.writeResult != media::kMmNoError) return m_out.writeResult;
      // The bytes are copied, so they can still be compared after the player has refilled its
      // buffer.
      m_out.writes.push_back({buffer, std::string(reinterpret_cast<const char*>(data), size)});
      return media::kMmNoError;
    }
    int Pause() override { return Log("pause"); }
    int Restart() override { return Log("restart"); }
    int Reset() override { return Log("reset"); }
    uint32_t GetPosition() override { return m_out.position; }
    uint32_t GetVolume() override { return m_out.deviceVolume; }
    int SetVolume(uint32_t volume) override {
      m_out.volume = volume;
      return media::kMmNoError;
    }
    int Close() override {
      --m_out.openDevices;
      m_out.done = nullptr;
      return Log("close");
    }

   private:
    int Log(const char* what) {
      m_out.log.push_back(what);
      return media::kMmNoError;
    }
    FakeWaveOut& m_out;
  };
};

// Collects what the players post to the interface thread; Run() delivers it.
class PostedQueue {
 public:
  PostedQueue() {
    // The poster captures this object's address, which is why the destructor has to take it away
    // again.
    media::SetInterfacePoster([this](std::function<void()> task) { tasks.push_back(std::move(task)); });
  }
  ~PostedQueue() { media::SetInterfacePoster(nullptr); }
  // Each task is taken off the queue before it runs, because it may post more and so move the
  // vector's storage. Tasks posted meanwhile run in the same call: one task that posts a second
  // gives a result of 2.
  size_t Run() {
    size_t n = 0;
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.erase(tasks.begin());
      task();
      ++n;
    }
    return n;
  }
  std::vector<std::function<void()>> tasks;
};

// A sequencer device that opens files named "*.mid" that exist, and notifies when told.
class FakeMciDriver : public media::CMciDriver {
 public:
  FakeMciDriver() { media::SetMciDriver(this); }
  ~FakeMciDriver() override { media::SetMciDriver(nullptr); }

  // Open ignores the device argument and hands out ids counting from 1; a missing file uses up no
  // id.
  uint32_t SendCommand(uint16_t device, uint32_t command, uint32_t flags, media::MciParams& params) override {
    (void)flags;
    std::string entry = Name(command) + " " + std::to_string(device);
    if (command == media::kMciOpen) {
      entry += " " + params.element;
      log.push_back(entry);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(params.element, ec)) return media::kMciErrFileNotFound;
      params.deviceId = ++lastId;
      return 0;
    }
    log.push_back(entry);
    // Every id handed out so far is accepted, also after its close command, since closing is only
    // logged.
    if (device == 0 || device > lastId) return media::kMciErrInvalidDeviceId;
    // Kept until a later play brings another callback; the test calls it to signal the end of
    // playing.
    if (command == media::kMciPlay && params.callback) notify = params.callback;
    return 0;
  }
  std::string ErrorText(uint32_t error) override {
    return error == media::kMciErrFileNotFound ? "The MIDI file cannot be found." : std::string();
  }
  static std::string Name(uint32_t command) {
    switch (command) {
      case media::kMciOpen: return "open";
      case media::kMciClose: return "close";
      case media::kMciPlay: return "play";
      case media::kMciStop: return "stop";
      case media::kMciSeek: return "seek";
      case media::kMciSet: return "set";
      case media::kMciStatus: return "status";
      default: return "command";
    }
  }

  uint16_t lastId = 0;
  media::MciNotify notify;
  std::vector<std::string> log;
};

// A course of the given sub-files, written by the course builder and opened.
class SoundCourse {
 public:
  using Files = std::vector<std::pair<std::string, std::string>>;
  SoundCourse(std::initializer_list<std::pair<std::string, std::string>> subfiles) : SoundCourse(Files(subfiles)) {}
  explicit SoundCourse(const Files& subfiles)
      : dir(testenv::MakeTempDir("sounds")) {
    coursebuilder::CourseBuilder builder;
    for (const auto& [name, bytes] : subfiles) builder.AddSubfile(name, bytes);
    std::string error;
    // The chain stops at the first step that fails and leaves opened false, so a test should check
    // it before using pmt.
    opened = builder.Write(dir + "/sounds.vcc", error) && pmt.OpenFile(dir + "/sounds.vcc", 0) && pmt.LoadTables();
  }
  // Puts a loose file beside the course, not into it, and returns its path.
  std::string OnDisk(const std::string& name, const std::string& bytes) const {
    testenv::WriteFileBytes(dir + "/" + name, bytes);
    return dir + "/" + name;
  }
  std::string dir;
  CPmtFile pmt;
  bool opened = false;
};

}  // namespace audiotest
