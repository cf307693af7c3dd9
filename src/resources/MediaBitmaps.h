#pragma once
// The pictures of the authoring media dialogs, drawn in code in the skin's 16 colours: the two
// sample pictures of Edit Transition ("TRANSIT1", "TRANSIT2", 290 x 285), the tree images of the
// library pages and the slide chooser ("#226" and "#166": closed folder, open folder, file, 16
// pixels each side by side) and the library's four tab icons (24 x 24). The tree images' and
// icons' first pixel is their background, which the windows leave transparent.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace res {

inline constexpr int kTransitPictureWidth = 290;
inline constexpr int kTransitPictureHeight = 285;
inline constexpr int kTreeImageSize = 16;
inline constexpr int kLibraryTabIconSize = 24;

std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawMediaBitmaps();

}  // namespace res
