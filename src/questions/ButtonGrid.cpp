/*
 * Computes button cells: clamps the inputs, divides what the gaps leave into fractional cell
 * sizes, then steps a running position through the rows.
 */
#include "questions/ButtonGrid.h"

#include <algorithm>

namespace questions {

std::vector<CRect> GridCells(int32_t count, int32_t columns, int32_t available, int32_t width, int32_t height,
                             int32_t capacity) {
  capacity = std::max(capacity, 1);
  count = std::clamp(count, 1, capacity);
  columns = std::clamp(columns, 1, capacity);
  // Rounds up, so 5 buttons in 2 columns take (5 + 1) / 2 = 3 rows.
  const int32_t rows = (count + columns - 1) / columns;
  const double cellWidth = (width - (columns - 1) * kGridGap) / columns;
  const double cellHeight = (height - (rows - 1) * kGridGap) / rows;
  const int32_t w = static_cast<int32_t>(cellWidth);
  const int32_t h = static_cast<int32_t>(cellHeight);
  std::vector<CRect> cells;
  double x = 0.0, y = 0.0;
  int32_t column = 0;
  // Rows were sized from count, so missing buttons leave their space empty instead of enlarging
  // the others.
  for (int32_t i = 0; i < count && i < available; ++i) {
    const int32_t left = static_cast<int32_t>(x), top = static_cast<int32_t>(y);
    cells.emplace_back(left, top, left + w, top + h);
    x += cellWidth + kGridGap;
    if (++column == columns) {
      column = 0;
      x = 0.0;
      y += cellHeight + kGridGap;
    }
  }
  return cells;
}

}  // namespace questions
