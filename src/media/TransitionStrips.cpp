#include "media/TransitionStrips.h"

#include <algorithm>
#include <cstdint>

namespace media {

namespace {

// A slice of a band slide holds a column of its bands a frame; more joined blocks than this are
// no longer such columns, and looking them all over would cost more than copying.
constexpr size_t kMostStrips = 32;

// Blocks this much taller than wide are strips; a dissolve's squares never are.
constexpr int32_t kStripTallness = 4;

}  // namespace

bool JoinSideBySideStrips(const TransitionBlock* blocks, size_t count, std::vector<TransitionBlock>& joined) {
  if (count < 2) return false;
  const CRect& first = blocks[0].area;
  if (first.Height() < kStripTallness * first.Width()) return false;
  // Where the source's (0, 0) lands: the same for every block, so any block may be copied first.
  const int32_t originX = first.left - blocks[0].sx, originY = first.top - blocks[0].sy;
  joined.clear();
  for (size_t i = 0; i < count; ++i) {
    const TransitionBlock& b = blocks[i];
    if (b.area.left - b.sx != originX || b.area.top - b.sy != originY) return false;
    if (b.area.IsRectEmpty()) continue;
    // The latest strip of the same rows first: a band's column of the frame before.
    bool met = false;
    for (size_t j = joined.size(); j-- > 0;) {
      CRect& a = joined[j].area;
      if (a.top != b.area.top || a.bottom != b.area.bottom || b.area.left > a.right || a.left > b.area.right) continue;
      a.left = std::min(a.left, b.area.left);
      a.right = std::max(a.right, b.area.right);
      joined[j].sx = a.left - originX;
      met = true;
      break;
    }
    if (met) continue;
    if (joined.size() == kMostStrips) return false;
    joined.push_back(b);
  }
  return true;
}

}  // namespace media
