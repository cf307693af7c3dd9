#pragma once
// Where the skin's pieces go. A skinned window shows a textured middle inside a frame of edge and
// corner pieces; the upper-left corner's size sets how far the middle keeps from the window's
// edges, and every piece is measured by its own size, so pieces of other sizes work too. The
// window layer copies each piece at its own size to the places given here, in this order.
#include <array>
#include <vector>

#include "foundation/Size.h"

namespace skin {

// In the order the frame painter takes its pieces.
enum Piece { kTop, kUpperRight, kRight, kLowerRight, kBottom, kLowerLeft, kLeft, kUpperLeft, kMiddle, kPieceCount };

using PieceSizes = std::array<CSize, kPieceCount>;

struct Blit {
  Piece piece;
  int x;
  int y;
  bool operator==(const Blit&) const = default;
};

// The copies that paint a width x height client area: middle tiles, top and bottom edges, left
// and right edges, then the four corners last so that they stay on top where a small window
// makes pieces overlap. A piece without size is left out.
std::vector<Blit> FrameBlits(int width, int height, const PieceSizes& sizes);

// Copies of one piece tiled over [left, right) x [top, bottom), column by column: the
// background of property pages and tab controls.
std::vector<Blit> TileBlits(Piece piece, CSize size, int left, int top, int right, int bottom);

}  // namespace skin
