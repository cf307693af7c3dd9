#pragma once
// Meeting and joining rectangles, as the transition canvases cut their operations to the rows,
// the picture and the clip.
#include <algorithm>

#include "foundation/Rect.h"

namespace media {

// The pixels both rectangles hold; the empty rectangle (all zero) when they share none.
inline CRect IntersectRects(const CRect& a, const CRect& b) {
  const CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  return r.IsRectEmpty() ? CRect() : r;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline CRect UniteRects(const CRect& a, const CRect& b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

}  // namespace media
