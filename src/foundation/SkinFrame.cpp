/*
 * Turns piece sizes into a flat list of copies whose order is the paint order. FrameBlits derives
 * one inner rectangle from the upper-left corner, tiles the middle over it, steps the edges along
 * its sides and adds the corners last. Copies start inside their range but may run past its end,
 * since nothing is clipped here.
 */
#include "foundation/SkinFrame.h"

namespace skin {

std::vector<Blit> TileBlits(Piece piece, CSize size, int left, int top, int right, int bottom) {
  std::vector<Blit> out;
  // A zero step would keep the loops below from ever ending.
  if (size.cx <= 0 || size.cy <= 0) return out;
  for (int x = left; x < right; x += size.cx)
    for (int y = top; y < bottom; y += size.cy) out.push_back({piece, x, y});
  return out;
}

std::vector<Blit> FrameBlits(int width, int height, const PieceSizes& sizes) {
  const CSize corner = sizes[kUpperLeft];
  // One pixel less than the corner, so edges begin under its last pixel: 41 gives 40.
  const int innerLeft = corner.cx - 1, innerTop = corner.cy - 1;
  const int innerRight = width - innerLeft, innerBottom = height - innerTop;

  std::vector<Blit> out = TileBlits(kMiddle, sizes[kMiddle], innerLeft, innerTop, innerRight, innerBottom);
  auto along = [&](Piece piece, bool horizontal, int fixed) {
    const CSize s = sizes[piece];
    const int step = horizontal ? s.cx : s.cy;
    if (s.cx <= 0 || s.cy <= 0) return;
    if (horizontal)
      for (int x = innerLeft; x < innerRight; x += step) out.push_back({piece, x, fixed});
    else
      for (int y = innerTop; y < innerBottom; y += step) out.push_back({piece, fixed, y});
  };
  along(kTop, true, 0);
  along(kBottom, true, height - sizes[kBottom].cy);
  along(kLeft, false, 0);
  along(kRight, false, width - sizes[kRight].cx);

  auto once = [&](Piece piece, int x, int y) {
    if (sizes[piece].cx > 0 && sizes[piece].cy > 0) out.push_back({piece, x, y});
  };
  once(kUpperLeft, 0, 0);
  once(kUpperRight, width - sizes[kUpperRight].cx, 0);
  once(kLowerLeft, 0, height - sizes[kLowerLeft].cy);
  once(kLowerRight, width - sizes[kLowerRight].cx, height - sizes[kLowerRight].cy);
  return out;
}

}  // namespace skin
