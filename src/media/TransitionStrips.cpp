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

bool SurfaceTransitionCanvas::CopyColumnsByRows() {
  if (m_strips.size() < 2) return false;
  const CRect& first = m_strips[0].area;
  for (const TransitionBlock& strip : m_strips) {
    if (strip.area.Width() != 1 || strip.area.top != first.top || strip.area.bottom != first.bottom) return false;
  }
  // Column after column down the rows of a wide picture, a slice's columns meet the same few cache
  // sets again and again; row after row, each row's lines are met once. One offset for all: the
  // order of the columns changes no pixel.
  const int32_t originX = first.left - m_strips[0].sx, originY = first.top - m_strips[0].sy;
  const CRect reach = IntersectRects(m_bounds, CRect(originX, originY, originX + m_source.width, originY + m_source.height));
  const int32_t top = std::max(first.top, reach.top), bottom = std::min(first.bottom, reach.bottom);
  m_columns.clear();
  for (const TransitionBlock& strip : m_strips) {
    if (strip.area.left >= reach.left && strip.area.left < reach.right) m_columns.push_back(strip.area.left);
  }
  if (top >= bottom || m_columns.empty()) return true;  // nothing within the rows and the source
  ForgetKnown();
  std::sort(m_columns.begin(), m_columns.end());
  const int32_t* columns = m_columns.data();
  const size_t count = m_columns.size();
  for (int32_t row = top; row < bottom; ++row) {
    uint32_t* to = Line(row);
    const uint32_t* from = m_source.Line(row - originY);
    for (size_t i = 0; i < count; ++i) to[columns[i]] = from[columns[i] - originX];
  }
  for (const int32_t column : m_columns) Touched(CRect(column, top, column + 1, bottom));
  return true;
}

}  // namespace media
