#pragma once
// The arrow and digit pictures of markers, drawn in code: 36 bitmaps of 32 x 32 pixels, 4 bits
// per pixel. "M" + code + "M" is the figure, white on black; "M" + code + "B" its silhouette grown
// by one pixel, white on black, so that the figure shows with a black rim over the marker. The
// codes are N, S, E, W, NE, SE, SW, NW (arrows pointing that way) and the digits 0 to 9.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace res {

inline constexpr int kMarkerBitmapSize = 32;

// Each bitmap's name and .BMP file image.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawMarkerBitmaps();

}  // namespace res
