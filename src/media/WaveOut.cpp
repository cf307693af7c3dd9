/*
 * Checks whether sound devices can play a format, plays a rendered source over a device of whole
 * buffers, hands tasks to the interface thread and scales samples by volume. OpenSource opens the
 * device, queues up to two blocks and gives the caller a wrapper that owns the device. From then
 * on each report of a played block reaches Done, which refills that buffer through Fill, until
 * nothing is queued and the end is announced. The wrapper and the device's callback share one
 * State, whose device pointer, once null, stops all refills.
 */
#include "media/WaveOut.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace media {

// The rate is checked first, so when both values are out of range only the rate is named.
std::string UnplayableRateOrChannels(uint32_t rate, uint16_t channels) {
  if (rate < kLowestRate || rate > kHighestRate)
    return "a rate of " + std::to_string(rate) + " samples a second (the sound devices play " + std::to_string(kLowestRate) +
           " to " + std::to_string(kHighestRate) + ")";
  if (channels < 1 || channels > kMostChannels)
    return std::to_string(channels) + " channels (the sound devices play 1 to " + std::to_string(kMostChannels) + ")";
  return {};
}

std::string UnplayablePcm(const PcmFormat& format) {
  std::string why = UnplayableRateOrChannels(format.rate, format.channels);
  if (why.empty() && format.bits != 8 && format.bits != 16 && format.bits != 32)
    why = std::to_string(format.bits) + "-bit samples (the sound devices play 8, 16 and 32 bits)";
  return why;
}
namespace {
CWaveOut* g_output = nullptr;
std::mutex g_posterLock;
InterfacePoster g_poster;

// A source played on a device of whole buffers: two blocks queued, each block refilled from the
// source when the device reports it played, on the device's thread.
class SourceOnBuffers : public CWaveOutDevice {
 public:
  // Two blocks are 8192 frames, about 0.19 s at 44,100 samples a second; a refill has to arrive
  // within one block's time.
  static constexpr size_t kBlockFrames = 4096;

  // Shared with the device's done callback, which may outlive this object by a report.
  struct State {
    SampleSource source;
    SourceEnded ended;
    size_t align = 1;
    CWaveOutDevice* device = nullptr;  // null once closed or reset: no more refills
    std::vector<uint8_t> block;
    // Blocks written to the device and not yet reported; the sound ends when this falls to zero.
    int queued = 0;
    bool over = false;

    // Renders the next block into the buffer; false when nothing more was queued. The first
    // block is queued even when empty, so that its report ends the sound.
    bool Fill(int buffer, bool always) {
      if (over || !device) return false;
      const size_t want = kBlockFrames * align;
      block.resize(want);
      size_t got = std::min(source(block.data(), want), want);
      // Only whole frames go out: with 4-byte frames, 10,001 bytes become 10,000. Less than a full
      // block also marks the source as over, so it isn't asked again.
      got -= got % align;
      if (got < want) over = true;
      if (got == 0 && !always) return false;
      // A refused write ends the refills, but a block still queued plays on and its report ends
      // the sound.
      if (device->Write(buffer, block.data(), got) != kMmNoError) {
        over = true;
        return false;
      }
      ++queued;
      return true;
    }
    void Done(int buffer) {
      if (!device) return;
      if (queued > 0) --queued;
      Fill(buffer, false);
      if (queued > 0) return;
      // Cleared before the owner is told, so a later report returns at the top and the end is told
      // once.
      device = nullptr;
      if (ended) ended();
    }
  };

  SourceOnBuffers(std::unique_ptr<CWaveOutDevice> device, std::shared_ptr<State> state)
      : m_device(std::move(device)), m_state(std::move(state)) {}
  ~SourceOnBuffers() override { Close(); }

  // Its samples come from the source only.
  int Write(int, const uint8_t*, size_t) override { return kMmInvalidParam; }
  int Pause() override { return m_device ? m_device->Pause() : kMmInvalidHandle; }
  int Restart() override { return m_device ? m_device->Restart() : kMmInvalidHandle; }
  int Reset() override {
    if (!m_device) return kMmInvalidHandle;
    const int result = m_device->Reset();
    // With the device pointer gone, a reset sound neither refills nor calls its ended function.
    m_state->device = nullptr;
    return result;
  }
  uint32_t GetPosition() override { return m_device ? m_device->GetPosition() : 0; }
  uint32_t GetVolume() override { return m_device ? m_device->GetVolume() : 0; }
  int SetVolume(uint32_t volume) override { return m_device ? m_device->SetVolume(volume) : kMmInvalidHandle; }
  int Close() override {
    if (!m_device) return kMmNoError;
    // The device's reports stop with its close; only then is the state left alone.
    const int result = m_device->Close();
    m_state->device = nullptr;
    m_device.reset();
    return result;
  }

 private:
  std::unique_ptr<CWaveOutDevice> m_device;
  std::shared_ptr<State> m_state;
};

}  // namespace

int CWaveOut::OpenSource(const PcmFormat& format, SampleSource source, SourceEnded ended,
                         std::unique_ptr<CWaveOutDevice>& device) {
  auto state = std::make_shared<SourceOnBuffers::State>();
  state->source = std::move(source);
  state->ended = std::move(ended);
  state->align = std::max<size_t>(format.BlockAlign(), 1);
  std::unique_ptr<CWaveOutDevice> out;
  const int result = Open(format, [state](int buffer) { state->Done(buffer); }, out);
  if (result != kMmNoError) return result;
  if (!out) return kMmNoDriver;
  // Known only after Open returns; Done ignores reports while this is still null.
  state->device = out.get();
  auto d = std::make_unique<SourceOnBuffers>(std::move(out), state);
  if (state->Fill(0, true)) state->Fill(1, false);
  // Nothing is queued only if the first write failed, since an empty first block is still written.
  // Returning here destroys the wrapper, which closes the device.
  if (state->queued == 0) return kMmNoDriver;
  device = std::move(d);
  return kMmNoError;
}

void SetWaveOut(CWaveOut* output) { g_output = output; }
CWaveOut* GetWaveOut() { return g_output; }

void SetInterfacePoster(InterfacePoster poster) {
  std::lock_guard<std::mutex> lock(g_posterLock);
  g_poster = std::move(poster);
}

void PostToInterface(std::function<void()> task) {
  InterfacePoster poster;
  {
    std::lock_guard<std::mutex> lock(g_posterLock);
    // Copied under the lock but called outside it, so a task run at once may itself post or
    // install a poster without deadlock.
    poster = g_poster;
  }
  if (poster)
    poster(std::move(task));
  else
    task();
}

void ScaleSamples(uint8_t* data, size_t size, const PcmFormat& format, uint32_t volume) {
  const uint32_t left = volume & 0xFFFF;
  const uint32_t right = volume >> 16;
  if (left == 0xFFFF && right == 0xFFFF) return;
  const size_t bytes = (format.bits + 7) / 8;
  // Samples of other sizes, such as 32-bit ones, are left as they are.
  if ((bytes != 1 && bytes != 2) || format.channels == 0) return;
  const size_t frame = bytes * format.channels;
  for (size_t at = 0; at + frame <= size; at += frame) {
    for (size_t c = 0; c < format.channels; ++c) {
      const int64_t gain = c == 0 ? left : right;
      uint8_t* s = data + at + c * bytes;
      if (bytes == 1) {
        // Unsigned samples rest at 128, so the distance from it is scaled: 192 at gain 0x8000
        // gives 64, then 32, and is stored as 160.
        const int64_t centred = static_cast<int64_t>(s[0]) - 128;
        s[0] = static_cast<uint8_t>(centred * gain / 0xFFFF + 128);
      } else {
        const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(s[0] | s[1] << 8));
        const auto scaled = static_cast<uint16_t>(static_cast<int16_t>(v * gain / 0xFFFF));
        s[0] = static_cast<uint8_t>(scaled & 0xFF);
        s[1] = static_cast<uint8_t>(scaled >> 8);
      }
    }
  }
}

}  // namespace media
