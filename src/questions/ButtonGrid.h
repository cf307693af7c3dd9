#pragma once
// Where the answer buttons of a question window go: equal cells filling the client area row by
// row, 5 pixels apart, no outer margin. Positions accumulate in floating point and are truncated
// one by one, so the cells keep their fractional spacing (width 101 in 3 columns: x = 0, 35, 70,
// each 30 wide).
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

namespace questions {

inline constexpr int32_t kGridCapacity = 24;
inline constexpr double kGridGap = 5.0;
// Where a button the grid does not use waits, hidden.
inline constexpr int32_t kGridParkX = 10;
inline constexpr int32_t kGridParkY = 10;

// The cells of the first `count` of `available` buttons in a client area of width x height.
// count and columns are clamped to 1..capacity; fewer cells come back when fewer buttons exist.
std::vector<CRect> GridCells(int32_t count, int32_t columns, int32_t available, int32_t width, int32_t height,
                             int32_t capacity = kGridCapacity);

}  // namespace questions
