/*
 * Builds RIFF wave files in memory, from single chunks up to complete sine tones. PcmToneWave
 * renders the samples, and WaveFile nests the format and data chunks in the outer RIFF chunk.
 */
#include "media/WaveSounds.h"

#include <cmath>

#include "foundation/ByteReader.h"
#include "platform/Ascii.h"

namespace media {

std::string RiffChunk(const std::string& id, const std::string& body) {
  corvane::ByteWriter w;
  w.bytes(id.substr(0, 4));
  w.u32le(static_cast<uint32_t>(body.size()));
  w.bytes(body);
  // The pad byte keeps the next chunk on an even offset and isn't counted in the size field.
  if (body.size() & 1) w.u8(0);
  return w.str();
}

std::string PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits, int32_t blockAlign) {
  // Zero is taken as given and not computed, so a caller can write a block alignment of 0.
  const auto align = static_cast<uint16_t>(blockAlign >= 0 ? blockAlign : channels * ((bits + 7) / 8));
  corvane::ByteWriter w;
  w.u16le(1);
  w.u16le(channels);
  w.u32le(rate);
  w.u32le(rate * align);
  w.u16le(align);
  w.u16le(bits);
  return w.str();
}

std::string WaveFile(const std::string& format, const std::string& data) {
  return RiffChunk("RIFF", "WAVE" + RiffChunk("fmt ", format) + RiffChunk("data", data));
}

std::string PcmToneWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t milliseconds, double hertz) {
  const int bytes = (bits + 7) / 8;
  const uint64_t frames = static_cast<uint64_t>(rate) * milliseconds / 1000;
  // The added 1 keeps the divisor above zero. For 800 frames the fade is 81, so the envelope falls
  // from 80/81 at frame 720 to 1/81 at frame 799.
  const uint64_t fade = frames / 10 + 1;
  corvane::ByteWriter data;
  for (uint64_t i = 0; i < frames; ++i) {
    const double envelope = i + fade > frames ? static_cast<double>(frames - i) / static_cast<double>(fade) : 1.0;
    const double v = 0.5 * envelope * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / rate);
    for (uint16_t c = 0; c < channels; ++c) {
      if (bytes == 1) {
        data.u8(static_cast<uint8_t>(std::lround(128 + v * 127)));
      } else {
        const int64_t full = (int64_t{1} << (8 * bytes - 1)) - 1;
        // Converting to unsigned keeps the two's complement bits, so the low bytes of a negative
        // sample come out right.
        const auto s = static_cast<uint64_t>(std::llround(v * static_cast<double>(full)));
        for (int b = 0; b < bytes; ++b) data.u8(static_cast<uint8_t>((s >> (8 * b)) & 0xFF));
      }
    }
  }
  return WaveFile(PcmFormatChunk(channels, rate, bits), data.str());
}

std::string ProgramSound(const std::string& name) {
  const std::string n = ascii::Upper(name);
  if (n == "BEEP") return PcmToneWave(22050, 1, 16, 150, 880.0);
  if (n == "CLICK") return PcmToneWave(22050, 1, 16, 15, 2000.0);
  return std::string();
}

}  // namespace media
