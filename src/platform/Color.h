#pragma once
// Colours as the course files and settings store them: 0x00BBGGRR, red in the lowest byte. Pixels
// and Qt use 0xAARRGGBB. These are the only place the two meet (QColor: platform/qt/Convert.h).
// The top byte of a stored colour carries palette flags on the original system; colours here are
// always plain RGB, so it is ignored when reading and written as zero.
#include <cstdint>

namespace platform {

using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) | (static_cast<ColorRef>(blue) << 16);
}
constexpr uint8_t RedOf(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// Opaque 0xAARRGGBB pixel of a stored colour.
constexpr uint32_t ColorRefToArgb(ColorRef c) {
  return 0xFF000000u | (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}
// Stored colour of a pixel; alpha is dropped.
constexpr ColorRef ArgbToColorRef(uint32_t argb) {
  return MakeColorRef(static_cast<uint8_t>((argb >> 16) & 0xFF), static_cast<uint8_t>((argb >> 8) & 0xFF),
                      static_cast<uint8_t>(argb & 0xFF));
}

}  // namespace platform
