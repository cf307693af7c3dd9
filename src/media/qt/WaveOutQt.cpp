#include "media/qt/WaveOutQt.h"

#include "media/AudioFormats.h"
#include "platform/ThreadPriority.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace media {


namespace {

constexpr int kTickMs = 10;
// What the sink holds ahead: enough that a device thread kept waiting by a loaded machine finds
// sound still queued.
constexpr uint32_t kAheadMs = 500;

bool ToQtFormat(const PcmFormat& f, QAudioFormat& out) {
  out.setSampleRate(static_cast<int>(f.rate));
  out.setChannelCount(f.channels);
  switch (f.bits) {
    case 8: out.setSampleFormat(QAudioFormat::UInt8); return true;
    case 16: out.setSampleFormat(QAudioFormat::Int16); return true;
    case 32: out.setSampleFormat(QAudioFormat::Int32); return true;
    default: return false;
  }
}

std::atomic<uint64_t> g_dryRuns{0};
std::atomic<uint64_t> g_dryBytes{0};

// The samples queued on one device, the bytes handed on so far, and where each buffer ends in
// that count. Written on the interface thread, read on the device's thread.
class SampleQueue {
 public:
  explicit SampleQueue(const PcmFormat& format) : m_format(format) {}

  void Push(int buffer, const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.push_back({buffer, std::vector<uint8_t>(data, data + size), 0});
  }

  // Samples asked from a source as the device needs them instead of queued buffers.
  void SetSource(SampleSource source) { m_source = std::move(source); }

  // Fills out with queued samples (or the source's), then silence; returns the bytes of samples.
  // `taken` is told, with the queue unlocked, when blocks have been wholly taken while another
  // is still queued: their owner may queue more at once, and the rest of the pull takes it.
  size_t Pull(uint8_t* out, size_t size, uint32_t volume, const std::function<void()>& taken = nullptr) {
    if (m_source) return PullSource(out, size, volume);
    std::unique_lock<std::mutex> lock(m_lock);
    size_t filled = 0;
    for (;;) {
      while (filled < size && !m_pending.empty()) {
        Block& b = m_pending.front();
        const size_t n = std::min(size - filled, b.bytes.size() - b.read);
        std::memcpy(out + filled, b.bytes.data() + b.read, n);
        b.read += n;
        filled += n;
        if (b.read == b.bytes.size()) {
          m_ends.push_back({b.buffer, m_handed + filled});
          m_pending.pop_front();
        }
      }
      if (!taken || m_ends.empty() || (m_ends.size() == 1 && m_pending.empty())) break;
      lock.unlock();
      taken();
      lock.lock();
      if (filled == size) break;
    }
    ScaleSamples(out, filled, m_format, volume);
    const uint8_t silence = m_format.bits == 8 ? 0x80 : 0x00;
    std::memset(out + filled, silence, size - filled);
    NoteFilled(filled, size);
    m_handed += size;
    m_data += filled;
    return filled;
  }

  // The buffers wholly taken by the sink, except the last one queued: that one counts only once
  // played (Finished), so that the end of a sound is told when it has been heard.
  std::vector<int> Taken() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<int> done;
    while (!m_ends.empty() && !(m_ends.size() == 1 && m_pending.empty())) {
      done.push_back(m_ends.front().buffer);
      m_ends.pop_front();
    }
    return done;
  }

  // The buffers whose last byte has been played once `played` bytes have. The last one queued
  // counts only once `heard` (what the sink has played of all it was handed) passes its end, so
  // that an owner that closes the device then cuts nothing.
  std::vector<int> Finished(uint64_t played, uint64_t heard) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<int> done;
    while (!m_ends.empty()) {
      const bool last = m_ends.size() == 1 && m_pending.empty();
      if (m_ends.front().end > (last ? heard : played)) break;
      done.push_back(m_ends.front().buffer);
      m_ends.pop_front();
    }
    return done;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.clear();
    m_ends.clear();
    m_dryBytes = 0;
    // A cleared source is over without an end to report.
    m_sourceOver = true;
    m_sourceEnd = UINT64_MAX;
  }

  // True once, when the source has given its last sample and `heard` bytes have been played.
  bool SourceFinished(uint64_t heard) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_source || !m_sourceOver || m_endReported || heard < m_sourceEnd) return false;
    m_endReported = true;
    return true;
  }

  uint64_t Handed() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handed;
  }
  uint64_t DataHanded() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_data;
  }

 private:
  // Only the device's thread pulls, so the source renders outside the lock.
  size_t PullSource(uint8_t* out, size_t size, uint32_t volume) {
    bool over;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      over = m_sourceOver;
    }
    const size_t align = std::max<size_t>(m_format.BlockAlign(), 1);
    size_t filled = over ? 0 : std::min(m_source(out, size), size);
    filled -= filled % align;
    ScaleSamples(out, filled, m_format, volume);
    std::memset(out + filled, m_format.bits == 8 ? 0x80 : 0x00, size - filled);
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_sourceOver && filled < size) {
      m_sourceOver = true;
      m_sourceEnd = m_handed + filled;
    }
    NoteFilled(filled, size);
    m_handed += size;
    m_data += filled;
    return filled;
  }

  // Silence handed after the sound began is a dry run once sound follows it; at the sound's end
  // none follows. Called with the lock held.
  void NoteFilled(size_t filled, size_t size) {
    if (filled > 0 && m_dryBytes > 0) {
      g_dryRuns.fetch_add(1);
      g_dryBytes.fetch_add(m_dryBytes);
      m_dryBytes = 0;
    }
    if (filled < size && (m_data > 0 || filled > 0)) m_dryBytes += size - filled;
  }

  struct Block {
    int buffer;
    std::vector<uint8_t> bytes;
    size_t read;
  };
  struct End {
    int buffer;
    uint64_t end;
  };
  PcmFormat m_format;
  mutable std::mutex m_lock;
  std::deque<Block> m_pending;
  std::deque<End> m_ends;
  uint64_t m_handed = 0;
  uint64_t m_data = 0;
  uint64_t m_dryBytes = 0;
  SampleSource m_source;
  bool m_sourceOver = false;
  bool m_endReported = false;
  uint64_t m_sourceEnd = 0;
};

// What the sink pulls from: the queue, never running dry (silence when it is empty).
class PullSource : public QIODevice {
 public:
  // available: what the sink may take at once (a sink that takes no more than that at each of
  // its ticks catches up slowly after a late one); taken: the queue's report of buffers taken.
  PullSource(SampleQueue& queue, std::atomic<uint32_t>& volume, qint64 available, std::function<void()> taken)
      : m_queue(queue), m_volume(volume), m_available(available), m_taken(std::move(taken)) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return m_available + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (max <= 0) return 0;
    m_queue.Pull(reinterpret_cast<uint8_t*>(data), static_cast<size_t>(max), m_volume.load(), m_taken);
    return max;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  SampleQueue& m_queue;
  std::atomic<uint32_t>& m_volume;
  qint64 m_available;
  std::function<void()> m_taken;
};

// Lives on the device's thread: the sink (or the null output's clock) and the tick that reports
// played buffers.
class Worker : public QObject {
 public:
  Worker(const PcmFormat& format, bool null, BufferDone done, SampleSource source, SourceEnded ended)
      : m_format(format), m_null(null), m_done(std::move(done)), m_ended(std::move(ended)), m_queue(format) {
    if (source) m_queue.SetSource(std::move(source));
  }

  int Start() {
    // The device's thread feeds the sink (and renders music) as it plays: on a loaded machine a
    // thread of ordinary priority gets too little of the processor to keep up, and the device
    // runs dry. So it runs at the highest priority the system gives it (time-critical where the
    // program may; otherwise it stays where it is). It never comes back: it ends with the device.
    platform::SetThreadPriority(platform::kThreadPriorityTimeCritical);
    m_timer = new QTimer(this);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
    if (m_null) {
      m_clock.start();
    } else {
      const QAudioDevice device = QMediaDevices::defaultAudioOutput();
      QAudioFormat qf;
      if (device.isNull()) return kMmNoDriver;
      if (!ToQtFormat(m_format, qf) || !device.isFormatSupported(qf)) return kWaveBadFormat;
      // A source, and an owner that refills each buffer as the sink takes it, can always give as
      // much as the sink holds.
      const uint16_t align = std::max<uint16_t>(m_format.BlockAlign(), 1);
      const auto ahead = static_cast<qsizetype>(uint64_t{m_format.ByteRate()} * kAheadMs / 1000 / align * align);
      // Buffers are reported as soon as the sink has taken them whole, from inside its pull: the
      // owner refills them there and then, so that a sink that takes more at once than a buffer
      // holds still finds sound queued.
      m_source = new PullSource(m_queue, m_volume, ahead, [this] {
        for (int buffer : m_queue.Taken())
          if (m_done) m_done(buffer);
      });
      m_source->setParent(this);
      m_source->open(QIODevice::ReadOnly);
      m_sink = new QAudioSink(device, qf, this);
      m_sink->setBufferSize(ahead);
      m_sink->start(m_source);
      if (m_sink->error() != QAudio::NoError) return kMmNoDriver;
    }
    m_timer->start(kTickMs);
    return kMmNoError;
  }

  void Stop() {
    if (m_timer) m_timer->stop();
    if (m_sink) m_sink->stop();
    m_queue.Clear();
  }

  void Pause() {
    if (m_paused) return;
    m_paused = true;
    if (m_sink) m_sink->suspend();
    m_pausedAt = m_clock.isValid() ? m_clock.nsecsElapsed() : 0;
  }

  void Resume() {
    if (!m_paused) return;
    m_paused = false;
    if (m_sink) m_sink->resume();
    if (m_clock.isValid()) m_idleNs += m_clock.nsecsElapsed() - m_pausedAt;
  }

  uint64_t Played() {
    if (m_null) return m_queue.Handed();
    const uint64_t bytes = static_cast<uint64_t>(m_sink->processedUSecs()) * m_format.ByteRate() / 1000000;
    return std::min(bytes, m_queue.Handed());
  }

  uint64_t DataPlayed() { return std::min(Played(), m_queue.DataHanded()); }

  SampleQueue& Queue() { return m_queue; }
  std::atomic<uint32_t>& Volume() { return m_volume; }

 private:
  void Tick() {
    if (m_paused) return;
    if (m_null) {
      // The clock says how many bytes a real device would have taken by now.
      const uint64_t ns = static_cast<uint64_t>(m_clock.nsecsElapsed() - m_idleNs);
      const uint64_t due = ns * m_format.ByteRate() / 1000000000ull / std::max<uint16_t>(m_format.BlockAlign(), 1) *
                           m_format.BlockAlign();
      const uint64_t handed = m_queue.Handed();
      if (due > handed) {
        m_scratch.resize(static_cast<size_t>(due - handed));
        m_queue.Pull(m_scratch.data(), m_scratch.size(), m_volume.load());
      }
    }
    for (int buffer : m_queue.Finished(Played(), Heard())) {
      if (m_done) m_done(buffer);
    }
    // A source's end counts once the sink has played what it still held, so that closing the
    // device then cuts nothing.
    if (m_ended && m_queue.SourceFinished(Heard())) m_ended();
  }

  uint64_t Heard() {
    const uint64_t played = Played();
    if (m_null) return played;
    const auto waiting = static_cast<uint64_t>(std::max<qsizetype>(m_sink->bufferSize() - m_sink->bytesFree(), 0));
    return played > waiting ? played - waiting : 0;
  }

  PcmFormat m_format;
  bool m_null;
  BufferDone m_done;
  SourceEnded m_ended;
  SampleQueue m_queue;
  std::atomic<uint32_t> m_volume{0xFFFFFFFF};
  QTimer* m_timer = nullptr;
  QAudioSink* m_sink = nullptr;
  PullSource* m_source = nullptr;
  QElapsedTimer m_clock;
  qint64 m_idleNs = 0;
  qint64 m_pausedAt = 0;
  bool m_paused = false;
  std::vector<uint8_t> m_scratch;
};

class QtWaveDevice : public CWaveOutDevice {
 public:
  QtWaveDevice(const PcmFormat& format, bool null, BufferDone done, SampleSource source = nullptr,
               SourceEnded ended = nullptr) {
    m_worker = new Worker(format, null, std::move(done), std::move(source), std::move(ended));
    m_source = static_cast<bool>(ended);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
  }
  ~QtWaveDevice() override { Close(); }

  int Start() {
    int result = kMmNoDriver;
    Run([&] { result = m_worker->Start(); });
    return result;
  }
  int Write(int buffer, const uint8_t* data, size_t size) override {
    if (!m_worker) return kMmInvalidHandle;
    if (m_source) return kMmInvalidParam;
    m_worker->Queue().Push(buffer, data, size);
    return kMmNoError;
  }
  int Pause() override { return Run([this] { m_worker->Pause(); }); }
  int Restart() override { return Run([this] { m_worker->Resume(); }); }
  int Reset() override {
    if (m_worker) m_worker->Queue().Clear();
    return m_worker ? kMmNoError : kMmInvalidHandle;
  }
  uint32_t GetPosition() override {
    uint64_t played = 0;
    Run([&] { played = m_worker->DataPlayed(); });
    return static_cast<uint32_t>(std::min<uint64_t>(played, UINT32_MAX));
  }
  uint32_t GetVolume() override { return m_worker ? m_worker->Volume().load() : 0; }
  int SetVolume(uint32_t volume) override {
    if (!m_worker) return kMmInvalidHandle;
    m_worker->Volume().store(volume);
    return kMmNoError;
  }
  int Close() override {
    if (!m_worker) return kMmNoError;
    Run([this] {
      m_worker->Stop();
      delete m_worker;
    });
    m_worker = nullptr;
    m_thread.quit();
    m_thread.wait();
    return kMmNoError;
  }

 private:
  template <class F>
  int Run(F task) {
    if (!m_worker) return kMmInvalidHandle;
    QMetaObject::invokeMethod(m_worker, task, Qt::BlockingQueuedConnection);
    return kMmNoError;
  }

  QThread m_thread;
  Worker* m_worker = nullptr;
  bool m_source = false;
};

}  // namespace

CQtWaveOut::CQtWaveOut(bool null) : m_null(null) {}

CQtWaveOut::DryRuns CQtWaveOut::DryRunsSoFar() { return {g_dryRuns.load(), g_dryBytes.load()}; }

bool CQtWaveOut::NullRequested() {
  const char* v = std::getenv("CORVANE_AUDIO_OUTPUT");
  return v && std::strcmp(v, "null") == 0;
}

int CQtWaveOut::DeviceCount() { return m_null ? 1 : static_cast<int>(QMediaDevices::audioOutputs().size()); }

std::string CQtWaveOut::DeviceName(int device) {
  if (m_null) return device == 0 ? "Null Output" : std::string();
  const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
  if (device < 0 || device >= devices.size()) return std::string();
  return devices[device].description().toStdString();
}

uint32_t CQtWaveOut::FormatBits(int device) {
  if (m_null) return device == 0 ? 0xFFF : 0;
  const QList<QAudioDevice> devices = QMediaDevices::audioOutputs();
  if (device < 0 || device >= devices.size()) return 0;
  uint32_t bits = 0;
  for (const FormatBit& f : kFormatBits) {
    QAudioFormat qf;
    if (ToQtFormat(PcmFormat{f.channels, f.rate, f.bits}, qf) && devices[device].isFormatSupported(qf)) bits |= f.bit;
  }
  return bits;
}

namespace {

int StartDevice(std::unique_ptr<QtWaveDevice> d, std::unique_ptr<CWaveOutDevice>& device) {
  const int result = d->Start();
  if (result != kMmNoError) return result;
  device = std::move(d);
  return kMmNoError;
}

bool Playable(const PcmFormat& format) { return UnplayablePcm(format).empty(); }

}  // namespace

int CQtWaveOut::Open(const PcmFormat& format, BufferDone done, std::unique_ptr<CWaveOutDevice>& device) {
  if (DeviceCount() <= 0) return kMmBadDeviceId;
  if (!Playable(format)) return kWaveBadFormat;
  return StartDevice(std::make_unique<QtWaveDevice>(format, m_null, std::move(done)), device);
}

int CQtWaveOut::OpenSource(const PcmFormat& format, SampleSource source, SourceEnded ended,
                           std::unique_ptr<CWaveOutDevice>& device) {
  if (DeviceCount() <= 0) return kMmBadDeviceId;
  if (!Playable(format) || !source || !ended) return kWaveBadFormat;
  return StartDevice(std::make_unique<QtWaveDevice>(format, m_null, nullptr, std::move(source), std::move(ended)), device);
}

}  // namespace media
