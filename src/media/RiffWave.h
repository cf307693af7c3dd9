#pragma once
// The RIFF WAVE reader of the wave player: finds the format and data chunks through the file
// stream's chunk walker and keeps the format record, so the same code reads a course sub-file,
// a disk file or a resource.
#include <cstdint>
#include <string>
#include <vector>

#include "media/WaveOut.h"

class CAppFile;

namespace media {

// The largest format record the player describes; a larger format chunk is refused.
inline constexpr uint32_t kMaxFormatSize = 256;
// The size of the basic format record (with its extra-size field).
inline constexpr uint32_t kBasicFormatSize = 18;

enum : uint16_t {
  kFormatPcm = 0x0001,
  kFormatMsAdpcm = 0x0002,
  kFormatFloat = 0x0003,
  kFormatALaw = 0x0006,
  kFormatMuLaw = 0x0007,
  kFormatImaAdpcm = 0x0011,
  kFormatGsm610 = 0x0031,
  kFormatMpegLayer3 = 0x0055,
  kFormatExtensible = 0xFFFE,
};

struct WaveFormat {
  uint16_t tag = kFormatPcm;
  uint16_t channels = 1;
  uint32_t rate = 11025;
  uint32_t bytesPerSecond = 11025;
  uint16_t blockAlign = 1;
  uint16_t bits = 8;
  uint16_t extraSize = 0;
  // The format chunk as stored (at least the basic record, zero-filled).
  std::vector<uint8_t> record;
};

// The default format of a new player: PCM, mono, 11,025 samples a second, 8 bits.
WaveFormat DefaultWaveFormat();

struct WaveFileInfo {
  WaveFormat format;
  uint32_t dataOffset = 0;
  uint32_t dataSize = 0;
  // Compressed files name their length in samples in a "fact" chunk; their last block is padded.
  bool hasFact = false;
  uint32_t factSamples = 0;
};

struct RiffError {
  int result = 0;         // 0, or -2 to -6
  const char* text = "";  // what the player shows
  std::string where;      // for the trace: where a damaged file goes wrong (empty when it is not damaged)
};

// Reads the open stream from its start. On success (result 0) info holds the format and where
// the samples are; the stored data size is cut to the bytes the file holds.
RiffError ReadWaveFile(CAppFile& file, WaveFileInfo& info);

// Reads a whole wave file held in memory as ReadWaveFile reads a stream.
RiffError ReadWaveBytes(const std::string& bytes, WaveFileInfo& info);

// What of a format record no sound device plays, or where its fields disagree with each other
// (the frame size of PCM and float samples follows from their channels and size), as a builder's
// message words it; empty when it plays. The player refuses such a file before the device sees
// it, and the course builder refuses it at the description's line.
std::string UnplayableWaveFormat(const WaveFormat& format);

// Sample formats a sound device takes as they are; 24-bit samples are not among them (a device
// refuses them), so they go through the decoder as compressed samples do.
bool PlaysDirectly(const WaveFormat& format);

// The name of a format tag, or null for a tag this system does not know.
const char* FormatTagName(uint16_t tag);

}  // namespace media
