#pragma once
// The tab icons of the function-button editor (bitmap 271), drawn in code: two icons of 15 x 15
// pixels side by side, 4 bits per pixel, on black (the colour that shows the tab through).
// Icon 0 is a gray ring (the page does not serve the chosen action), icon 1 a gold disc with a
// white tick (it does).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace res {

inline constexpr char kTabIconsBitmap[] = "271";
inline constexpr int kTabIconSize = 15;
inline constexpr int kTabIconCount = 2;

// The bitmap's name and .BMP file image.
std::pair<std::string, std::vector<uint8_t>> DrawTabIcons();

}  // namespace res
