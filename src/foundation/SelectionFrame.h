#pragma once
// The marching dashes along the inside of a window's client area: where each of the four edges
// is painted and from which brush origin, for a phase of 0 to 7. Each draw moves the phase on by
// one, so the dashes shift by a pixel, in opposite directions on opposite edges.
#include <array>
#include <cstdint>

#include "foundation/Rect.h"

struct SelectionFrameEdge {
  CPoint brushOrigin;
  CRect area;     // left, top, right, bottom
  bool vertical;  // painted with the pattern of the left and right edges
};

// The edges in the order top, bottom, left, right.
std::array<SelectionFrameEdge, 4> SelectionFrameEdges(const CRect& client, int phase);
// The phase after a draw: one on, back to 0 after 7.
inline int NextSelectionPhase(int phase) { return phase >= 7 ? 0 : phase + 1; }

// 8 x 8 one-bit patterns, two bytes a row, as a pattern brush reads them: a clear bit takes the
// text colour, a set bit the background colour. Horizontal edges repeat four text-coloured and
// four background pixels along x; vertical edges four background and four text-coloured rows.
inline constexpr std::array<uint8_t, 16> kSelectionPatternHorizontal = {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0,
                                                                        0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
inline constexpr std::array<uint8_t, 16> kSelectionPatternVertical = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                                                      0x00, 0, 0x00, 0, 0x00, 0, 0x00, 0};
