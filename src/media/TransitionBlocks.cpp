// Many small copies at once: a dissolve's squares, a slice's worth in one call.
#include <algorithm>
#include <cstring>

#include "media/TransitionCanvas.h"
#include "media/TransitionStrips.h"

namespace media {

void TransitionCanvas::CopyBlocks(const TransitionBlock* blocks, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TransitionBlock& b = blocks[i];
    Copy(b.area.left, b.area.top, b.area.Width(), b.area.Height(), b.sx, b.sy);
  }
}

namespace {

// One row of a block; the squares of 2 and 4 pixels a dissolve copies take fixed-size moves.
inline void CopyBlockRow(uint32_t* to, const uint32_t* from, int32_t width) {
  switch (width) {
    case 2: std::memcpy(to, from, 2 * sizeof(uint32_t)); break;
    case 4: std::memcpy(to, from, 4 * sizeof(uint32_t)); break;
    default: std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint32_t)); break;
  }
}

}  // namespace

void SurfaceTransitionCanvas::CopyBlocks(const TransitionBlock* blocks, size_t count) {
  if (m_hasClip) {
    TransitionCanvas::CopyBlocks(blocks, count);
    return;
  }
  if (count == 0 || m_bounds.IsRectEmpty() || m_source.Empty()) return;  // nothing can be written
  // A band slide's columns, a pixel wide a frame, would each cost a call a row.
  if (JoinSideBySideStrips(blocks, count, m_strips)) {
    if (CopyColumnsByRows()) return;
    blocks = m_strips.data();
    count = m_strips.size();
  }
  ForgetKnown();
  int32_t left = m_bounds.right, top = m_bounds.bottom, right = m_bounds.left, bottom = m_bounds.top;
  // Scattered blocks miss the cache one after another: the first two rows of a block some way
  // ahead (on both sides, when it lies inside them) are asked for while this one is copied. A
  // large picture's rows come from memory, which needs that many blocks to cover its wait.
  // Written out in the loop: a helper would look free of effects and be dropped.
  constexpr size_t kAhead = 24;
  for (size_t i = 0; i < count; ++i) {
    const TransitionBlock& ahead = blocks[std::min(i + kAhead, count - 1)];
    if (ahead.area.top >= m_bounds.top && ahead.area.top + 1 < m_bounds.bottom && ahead.area.left >= m_bounds.left &&
        ahead.area.left < m_bounds.right && ahead.sy >= 0 && ahead.sy + 1 < m_source.height && ahead.sx >= 0 &&
        ahead.sx < m_source.width) {
      const uint32_t* to = Line(ahead.area.top) + ahead.area.left;
      const uint32_t* from = m_source.Line(ahead.sy) + ahead.sx;
      __builtin_prefetch(to, 1);
      __builtin_prefetch(to + m_stride, 1);
      __builtin_prefetch(from);
      __builtin_prefetch(from + m_source.width);
    }
    const TransitionBlock& b = blocks[i];
    int32_t x0 = b.area.left, x1 = b.area.right, y0 = b.area.top, y1 = b.area.bottom;
    const int32_t originX = x0 - b.sx, originY = y0 - b.sy;  // where the source's (0, 0) lands
    const bool whole = x0 >= m_bounds.left && x1 <= m_bounds.right && y0 >= m_bounds.top && y1 <= m_bounds.bottom &&
                       b.sx >= 0 && b.sy >= 0 && x1 - originX <= m_source.width && y1 - originY <= m_source.height;
    if (whole && x1 - x0 == 2 && y1 - y0 == 2) {
      // A dissolve's smallest square: two moves of two pixels.
      uint32_t* to = Line(y0) + x0;
      const uint32_t* from = m_source.Line(b.sy) + b.sx;
      std::memcpy(to, from, 2 * sizeof(uint32_t));
      std::memcpy(to + m_stride, from + m_source.width, 2 * sizeof(uint32_t));
    } else {
      if (!whole) {
        // The rows and the source both cut it.
        x0 = std::max({x0, m_bounds.left, originX});
        x1 = std::min({x1, m_bounds.right, originX + m_source.width});
        y0 = std::max({y0, m_bounds.top, originY});
        y1 = std::min({y1, m_bounds.bottom, originY + m_source.height});
        if (x0 >= x1 || y0 >= y1) continue;
      }
      for (int32_t row = y0; row < y1; ++row) CopyBlockRow(Line(row) + x0, m_source.Line(row - originY) + (x0 - originX), x1 - x0);
    }
    left = std::min(left, x0);
    top = std::min(top, y0);
    right = std::max(right, x1);
    bottom = std::max(bottom, y1);
  }
  if (left < right) TouchedBlocks(blocks, count, CRect(left, top, right, bottom));
}

bool SurfaceTransitionCanvas::OpenRows(Rows& rows) {
  if (m_hasClip) return false;
  // What the rows are known to hold is about to change behind the canvas's back.
  ForgetKnown();
  rows = Rows{m_pixels, m_stride, m_source.argb.data(), m_source.width, m_source.width, m_source.height, m_bounds};
  return true;
}

bool DeferredTransitionCanvas::OpenDirectRows(SurfaceTransitionCanvas::Rows& rows) {
  auto* surface = dynamic_cast<SurfaceTransitionCanvas*>(&m_inner);
  if (!surface || m_clipped) return false;
  // What is held comes first; showing it earlier than its flush changes no present.
  Flush();
  if (!surface->OpenRows(rows)) return false;
  rows.bounds = IntersectRects(rows.bounds, m_bounds);
  // The rows a peel's flap left white will not be white any more.
  m_whiteRows.clear();
  m_direct = surface;
  m_directArea = CRect();
  m_directBand = CRect();
  return true;
}

void DeferredTransitionCanvas::CloseDirectRows() {
  if (!m_direct) return;
  m_direct->Wrote(m_directArea);
  m_direct = nullptr;
  m_directArea = CRect();
  m_directBand = CRect();
}

}  // namespace media
