#pragma once
// The system's wave output as the wave player sees it: devices that take whole buffers of
// samples and report each one played. A device may report from any thread; the player refills
// the buffer there at once and has only what concerns its owner (the end of the sound, a failure)
// posted to the interface thread (PostToInterface).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace media {

// Results of the wave output, numbered as the platform's wave functions number them.
enum : int {
  kMmNoError = 0,
  kMmBadDeviceId = 2,
  kMmAllocated = 4,
  kMmInvalidHandle = 5,
  kMmNoDriver = 6,
  kMmNoMemory = 7,
  kMmInvalidFlag = 10,
  kMmInvalidParam = 11,
  kWaveBadFormat = 32,
  kWaveStillPlaying = 33,
  kWaveSync = 35,
};

// PCM layout of samples a device plays.
struct PcmFormat {
  uint16_t channels = 1;
  uint32_t rate = 11025;
  uint16_t bits = 8;
  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * ((bits + 7) / 8)); }
  uint32_t ByteRate() const { return rate * BlockAlign(); }
};

// What the sound devices play: 1,000 to 192,000 samples a second (a rate of a few samples a
// second ends the platform's sink), one to eight channels.
inline constexpr uint32_t kLowestRate = 1000;
inline constexpr uint32_t kHighestRate = 192000;
inline constexpr uint16_t kMostChannels = 8;

// What of the rate or channel count no sound device plays, as a builder's message words it;
// empty when they play.
std::string UnplayableRateOrChannels(uint32_t rate, uint16_t channels);
// The same for samples handed to a device, whose size must be 8, 16 or 32 bits too.
std::string UnplayablePcm(const PcmFormat& format);

// One open output. Buffers are numbered by the caller (0 or 1 for the wave player).
class CWaveOutDevice {
 public:
  virtual ~CWaveOutDevice() = default;
  virtual int Prepare(int buffer) { (void)buffer; return kMmNoError; }
  virtual int Unprepare(int buffer) { (void)buffer; return kMmNoError; }
  // Queues a copy of the bytes; the done callback later reports this buffer number.
  virtual int Write(int buffer, const uint8_t* data, size_t size) = 0;
  virtual int Pause() = 0;
  virtual int Restart() = 0;
  // Drops everything queued; no done reports follow for it.
  virtual int Reset() = 0;
  // Bytes played since the open.
  virtual uint32_t GetPosition() = 0;
  // Left channel in the low 16 bits, right in the high 16 bits.
  virtual uint32_t GetVolume() = 0;
  virtual int SetVolume(uint32_t volume) = 0;
  virtual int Close() = 0;
};

// Called with the number of a buffer that has been played; from any thread.
using BufferDone = std::function<void(int buffer)>;

// A sound the device asks for as it needs it: fills out with up to size bytes of whole frames and
// returns how many; fewer than asked once the sound is over. Called on the device's own thread
// while the device is open (Close waits for the call under way), never after Close.
using SampleSource = std::function<size_t(uint8_t* out, size_t size)>;
// Called once, from any thread, when the last sample of a source has been played.
using SourceEnded = std::function<void()>;

class CWaveOut {
 public:
  virtual ~CWaveOut() = default;
  virtual int DeviceCount() = 0;
  virtual std::string DeviceName(int device) = 0;
  // The format bits (0x001 ... 0x800) the device plays.
  virtual uint32_t FormatBits(int device) = 0;
  // Opens the first device for the format; kMmNoError and the device, or one of the results.
  virtual int Open(const PcmFormat& format, BufferDone done, std::unique_ptr<CWaveOutDevice>& device) = 0;
  // Opens the first device for a sound rendered while it plays (music), so that a device that
  // holds much sound ahead never waits for the interface thread. This one queues two blocks on a
  // device of Open and refills each block from the source, on the device's thread, as it comes
  // back; outputs that pull their samples ask the source directly.
  virtual int OpenSource(const PcmFormat& format, SampleSource source, SourceEnded ended,
                         std::unique_ptr<CWaveOutDevice>& device);
};

// The installed wave output (not owned); none: no devices.
void SetWaveOut(CWaveOut* output);
CWaveOut* GetWaveOut();

// Runs a task on the interface thread after the current message: the queued-message road of
// every device report. The window layer installs it; without one tasks run at once.
using InterfacePoster = std::function<void(std::function<void()> task)>;
void SetInterfacePoster(InterfacePoster poster);
void PostToInterface(std::function<void()> task);

// Scales 8-bit (unsigned) or 16-bit (signed little-endian) interleaved samples in place by the
// channel volumes (0 to 0xFFFF; channels past the second follow the right one).
void ScaleSamples(uint8_t* data, size_t size, const PcmFormat& format, uint32_t volume);

}  // namespace media
