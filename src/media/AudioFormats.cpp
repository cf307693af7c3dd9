/*
 * Looks wave formats up in one table, kFormatBits, in both directions, and converts a channel
 * volume to a slider position and back. The functions share no changing state.
 */
#include "media/AudioFormats.h"

namespace media {

const FormatBit kFormatBits[kFormatBitCount] = {
    {0x001, 11025, 1, 8, "11.025 kHz, Mono,   8-bit "},  {0x002, 11025, 2, 8, "11.025 kHz, Stereo, 8-bit "},
    {0x004, 11025, 1, 16, "11.025 kHz, Mono,   16-bit"}, {0x008, 11025, 2, 16, "11.025 kHz, Stereo, 16-bit"},
    {0x010, 22050, 1, 8, "22.05  kHz, Mono,   8-bit "},  {0x020, 22050, 2, 8, "22.05  kHz, Stereo, 8-bit "},
    {0x040, 22050, 1, 16, "22.05  kHz, Mono,   16-bit"}, {0x080, 22050, 2, 16, "22.05  kHz, Stereo, 16-bit"},
    {0x100, 44100, 1, 8, "44.1   kHz, Mono,   8-bit "},  {0x200, 44100, 2, 8, "44.1   kHz, Stereo, 8-bit "},
    {0x400, 44100, 1, 16, "44.1   kHz, Mono,   16-bit"}, {0x800, 44100, 2, 16, "44.1   kHz, Stereo, 16-bit"},
};

uint32_t FormatBitOf(uint16_t channels, uint16_t bits, uint32_t rate) {
  for (const FormatBit& f : kFormatBits)
    if (f.channels == channels && f.bits == bits && f.rate == rate) return f.bit;
  return 0;
}

// The result is a union of properties, not a list of formats: 0x008 alone sets khz11, stereo and
// bit16, and adding 0x010 also sets khz22, mono and bit8.
FormatChecks ChecksOf(uint32_t formatBits) {
  FormatChecks c;
  for (const FormatBit& f : kFormatBits) {
    if (!(formatBits & f.bit)) continue;
    (f.rate == 11025 ? c.khz11 : f.rate == 22050 ? c.khz22 : c.khz44) = true;
    (f.channels == 1 ? c.mono : c.stereo) = true;
    (f.bits == 8 ? c.bit8 : c.bit16) = true;
  }
  return c;
}

// Just the low 16 bits count, and the scale runs downwards: 0xFFFF gives 0, 0x8000 gives 50, 0
// gives 100.
int SliderFromVolume(uint32_t channelVolume) { return 100 - static_cast<int>((channelVolume & 0xFFFF) * 100 / 0xFFFF); }

uint32_t VolumeFromSlider(int position) {
  // Clamped before the unsigned cast, which a position above 100 would turn into a huge volume.
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  return static_cast<uint32_t>(100 - position) * 0xFFFF / 100;
}

}  // namespace media
