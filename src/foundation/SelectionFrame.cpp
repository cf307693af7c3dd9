#include "foundation/SelectionFrame.h"

std::array<SelectionFrameEdge, 4> SelectionFrameEdges(const CRect& r, int phase) {
  // The remainders keep the sign of the coordinate, so the pattern stays fixed to the window.
  const int32_t ol = r.left % 4, orr = r.right % 4, ot = r.top % 4, ob = r.bottom % 4;
  const int32_t w = r.Width(), h = r.Height();
  return {{
      {{phase, ot}, {r.left, r.top, r.left + w, r.top + 2}, false},
      {{4 - phase, ob}, {r.left, r.bottom - 2, r.left + w, r.bottom}, false},
      {{ol, 4 - phase}, {r.left, r.top + 2, r.left + 2, r.top + 2 + (h - 4)}, true},
      {{orr, phase}, {r.right - 2, r.top + 2, r.right, r.top + 2 + (h - 4)}, true},
  }};
}
