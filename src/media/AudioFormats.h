#pragma once
// The wave output's format bits as the audio dialogs show them, and the volume sliders' scale
// (the top of a slider, 0, is full volume).
#include <cstdint>

namespace media {

struct FormatBit {
  uint32_t bit;
  uint32_t rate;
  uint16_t channels;
  uint16_t bits;
  const char* text;  // as the Audio Playback list shows it
};
inline constexpr int kFormatBitCount = 12;
extern const FormatBit kFormatBits[kFormatBitCount];

// The bit of that format; 0 for one without a bit.
uint32_t FormatBitOf(uint16_t channels, uint16_t bits, uint32_t rate);

// The Audio Settings check boxes a device's bits check, in their order: 11 kHz, 22 kHz, 44 kHz,
// mono, stereo, 8 bit, 16 bit.
struct FormatChecks {
  bool khz11 = false, khz22 = false, khz44 = false, mono = false, stereo = false, bit8 = false, bit16 = false;
  bool operator==(const FormatChecks&) const = default;
};
FormatChecks ChecksOf(uint32_t formatBits);

// A channel volume (0 to 0xFFFF) as a slider position of 0 to 100, and back.
int SliderFromVolume(uint32_t channelVolume);
uint32_t VolumeFromSlider(int position);

}  // namespace media
