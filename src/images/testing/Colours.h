#pragma once
// Plain colours as 0x00RRGGBB pixels, for the picture tests' expected pixels.
#include <cstdint>

namespace colourtest {

inline constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;

}  // namespace colourtest
