/*
 * Turns a pair count and a client size into rectangles for the matching window, and pairings into
 * coloured lines. MatchRowCells yields the plain two-column cells, LayoutMatchRows takes those
 * cells and makes room between the columns, and MatchLines works from button rectangles that the
 * caller passes in. The functions share no state and touch no window; they return plain values.
 */
#include "questions/MatchLayout.h"

#include <algorithm>

#include "questions/ButtonGrid.h"

namespace questions {

namespace {

constexpr int32_t kMatchRowCapacity = 24;

// The height at which a line meets a button: its middle, less half the line's width.
int32_t LineHeight(const CRect& button, int32_t width) { return button.top + (button.Height() / 2 - width / 2) + 1; }

}  // namespace

MatchCells MatchRowCells(int32_t pairs, int32_t width, int32_t height) {
  MatchCells cells;
  pairs = std::min(pairs, kMatchRowCapacity);
  if (pairs <= 0) return cells;
  // The answer grid keeps 24 buttons, twelve rows of pairs; the rows past them are laid out on
  // the same grid of 2 x pairs cells.
  const std::vector<CRect> grid = GridCells(2 * pairs, 2, 2 * pairs, width, height, 2 * kMatchRowCapacity);
  // Cells come row by row, left before right. Testing i + 1 also keeps an empty grid out of the
  // loop, where size() - 1 would wrap round.
  for (size_t i = 0; i + 1 < grid.size(); i += 2) {
    cells.left.push_back(grid[i]);
    cells.right.push_back(grid[i + 1]);
  }
  return cells;
}

MatchRowsLayout LayoutMatchRows(const MatchCells& cells, int32_t panelWidth, int32_t lightWidth,
                                int32_t lightHeight) {
  MatchRowsLayout layout;
  const size_t rows = std::min(cells.left.size(), cells.right.size());
  if (rows == 0) return layout;
  // Together the two buttons give up 2 * shift pixels. For panel 40 and light 12 that is 54: the
  // light, the panel and one pixel before each, so the original gap between the columns reappears
  // right of the panel.
  const int32_t shift = (panelWidth + lightWidth) / 2 + 1;
  for (size_t r = 0; r < rows; ++r) {
    MatchRowPlace place{cells.left[r], CRect(), cells.right[r]};
    place.left.right -= shift;
    const int32_t lightLeft = place.left.right + 1;
    const int32_t lightTop = place.left.top + (place.left.Height() - lightHeight) / 2;
    place.light = CRect(lightLeft, lightTop, lightLeft + lightWidth, lightTop + lightHeight);
    place.right.left += shift;
    layout.rows.push_back(place);
  }
  const int32_t panelLeft = layout.rows.front().light.right + 1;
  layout.panel = CRect(panelLeft, layout.rows.front().left.top, panelLeft + panelWidth, layout.rows.back().right.bottom);
  layout.panelShown = true;
  return layout;
}

std::vector<MatchLine> MatchLines(const std::vector<MatchRowInfo>& rows, const std::vector<CRect>& left,
                                  const std::vector<CRect>& right, int32_t clientWidth, bool neutral, int32_t width) {
  std::vector<MatchLine> lines;
  for (size_t i = 0; i < rows.size() && i < left.size(); ++i) {
    const MatchRowInfo& info = rows[i];
    // partnerRow indexes the right column and is -1 without a partner, so it must be checked
    // before the lookup below.
    if (info.partnerRow < 0 || static_cast<size_t>(info.partnerRow) >= right.size()) continue;
    const int32_t y1 = LineHeight(left[i], width);
    const int32_t y2 = LineHeight(right[static_cast<size_t>(info.partnerRow)], width);
    const int32_t colour = neutral ? kLineNeutralColour : info.correct ? kLineCorrectColour : kLineWrongColour;
    lines.push_back({CPoint{width, y1}, CPoint{clientWidth - width, y2}, colour});
  }
  return lines;
}

}  // namespace questions
