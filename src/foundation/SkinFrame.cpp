#include "foundation/SkinFrame.h"

namespace skin {

std::vector<Blit> TileBlits(Piece piece, PieceSize size, int left, int top, int right, int bottom) {
  std::vector<Blit> out;
  if (size.width <= 0 || size.height <= 0) return out;
  for (int x = left; x < right; x += size.width)
    for (int y = top; y < bottom; y += size.height) out.push_back({piece, x, y});
  return out;
}

std::vector<Blit> FrameBlits(int width, int height, const PieceSizes& sizes) {
  const PieceSize corner = sizes[kUpperLeft];
  const int innerLeft = corner.width - 1, innerTop = corner.height - 1;
  const int innerRight = width - innerLeft, innerBottom = height - innerTop;

  std::vector<Blit> out = TileBlits(kMiddle, sizes[kMiddle], innerLeft, innerTop, innerRight, innerBottom);
  auto along = [&](Piece piece, bool horizontal, int fixed) {
    const PieceSize s = sizes[piece];
    const int step = horizontal ? s.width : s.height;
    if (s.width <= 0 || s.height <= 0) return;
    if (horizontal)
      for (int x = innerLeft; x < innerRight; x += step) out.push_back({piece, x, fixed});
    else
      for (int y = innerTop; y < innerBottom; y += step) out.push_back({piece, fixed, y});
  };
  along(kTop, true, 0);
  along(kBottom, true, height - sizes[kBottom].height);
  along(kLeft, false, 0);
  along(kRight, false, width - sizes[kRight].width);

  auto once = [&](Piece piece, int x, int y) {
    if (sizes[piece].width > 0 && sizes[piece].height > 0) out.push_back({piece, x, y});
  };
  once(kUpperLeft, 0, 0);
  once(kUpperRight, width - sizes[kUpperRight].width, 0);
  once(kLowerLeft, 0, height - sizes[kLowerLeft].height);
  once(kLowerRight, width - sizes[kLowerRight].width, height - sizes[kLowerRight].height);
  return out;
}

}  // namespace skin
