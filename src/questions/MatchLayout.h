#pragma once
// Where the matching window's rows, lights and line panel go, and which lines the panel draws,
// as plain values: the window measures its controls, these say where they go and what to draw.
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

namespace questions {

// The pair-count rows of the matching window: left and right button cells, row by row, in two
// equal columns over the client area (the answer grid's cells, 5 pixels apart). Every row gets
// its cells, the 13th to the 24th too.
struct MatchCells {
  std::vector<CRect> left, right;
};
MatchCells MatchRowCells(int32_t pairs, int32_t width, int32_t height);

struct MatchRowPlace {
  CRect left, light, right;
};
struct MatchRowsLayout {
  std::vector<MatchRowPlace> rows;
  CRect panel;
  bool panelShown = false;
};
// Narrows each row's buttons to leave room between the columns for the row's light and the line
// panel: both buttons give up (panel + light width) / 2 + 1 pixels on the inner side, the light
// sits 1 pixel right of the left button, centred on it, and the panel right of the first light,
// from the first row's top to the last row's bottom. No rows: no panel.
MatchRowsLayout LayoutMatchRows(const MatchCells& cells, int32_t panelWidth, int32_t lightWidth,
                                int32_t lightHeight);

// What the line panel needs of one row.
struct MatchRowInfo {
  int32_t correctRow = -1;  // the row showing the correct partner of the row's left item
  int32_t partnerRow = -1;  // the row showing its chosen partner; -1 without one
  int32_t answered = 0;
  int32_t correct = 0;
};

// Line colours (0x00BBGGRR) and width of the panel.
inline constexpr int32_t kLineCorrectColour = 0x0000FF00;
inline constexpr int32_t kLineWrongColour = 0x000000FF;
inline constexpr int32_t kLineNeutralColour = 0x00000000;
inline constexpr int32_t kLineWidth = 3;

struct MatchLine {
  CPoint from, to;
  int32_t colour;
};
// The panel's lines: one for each row with a partner, from the height of the row's left button
// to that of the partner row's right button (both in the panel's coordinates, indexed by row),
// across a panel clientWidth wide. Neutral: all black; else green for a correct pair and red for
// any other.
std::vector<MatchLine> MatchLines(const std::vector<MatchRowInfo>& rows, const std::vector<CRect>& left,
                                  const std::vector<CRect>& right, int32_t clientWidth, bool neutral,
                                  int32_t width = kLineWidth);

}  // namespace questions
