#include "media/TransitionSquares.h"

#include <algorithm>
#include <limits>

namespace media {

namespace {

// Offsets of every pixel of `area` on rows `stride` apart lie in 0 up to the int range, and so
// do their differences.
bool OffsetsFit(const CRect& area, ptrdiff_t stride) {
  return stride > 0 && area.left >= 0 && area.top >= 0 &&
         (int64_t{area.bottom} - 1) * stride + area.right <= std::numeric_limits<int32_t>::max();
}

// The rectangle (left, top, right, bottom) within `within`, worked out wide enough not to wrap.
CRect WithinReach(int64_t left, int64_t top, int64_t right, int64_t bottom, const CRect& within) {
  left = std::max<int64_t>(left, within.left);
  top = std::max<int64_t>(top, within.top);
  right = std::min<int64_t>(right, within.right);
  bottom = std::min<int64_t>(bottom, within.bottom);
  if (left >= right || top >= bottom) return CRect();
  return CRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right), static_cast<int32_t>(bottom));
}

// The cells [first, end) along one axis whose squares all lie within [low, high): cell i's squares
// lie within origin + (16 i << s) and origin + (16 (i + 1) << s).
void WholeCells(int64_t origin, int32_t s, uint32_t cells, int32_t low, int32_t high, uint32_t (&range)[2]) {
  range[0] = range[1] = 0;
  bool found = false;
  for (uint32_t i = 0; i < cells; ++i) {
    const int64_t from = origin + (int64_t{16} * i << s), to = origin + (int64_t{16} * (i + 1) << s);
    if (from < low || to > high) continue;
    if (!found) range[0] = i;
    found = true;
    range[1] = i + 1;
  }
}

}  // namespace

bool DissolvePlan::Open(const SurfaceTransitionCanvas::Rows& rows, const CRect& rect, int32_t s, uint32_t columns, uint32_t cellRows) {
  if (s < 0 || s > 4 || columns == 0 || cellRows == 0 || rows.sourceWidth <= 0 || rows.sourceHeight <= 0) return false;
  const uint64_t cells = uint64_t{columns} * cellRows;
  if (cells > (uint64_t{1} << 22)) return false;
  // The picture's (0, 0) lies on the rectangle's corner.
  m_reach = WithinReach(rect.left, rect.top, int64_t{rect.left} + rows.sourceWidth, int64_t{rect.top} + rows.sourceHeight, rows.bounds);
  if (m_reach.IsRectEmpty()) return false;
  if (!OffsetsFit(m_reach, rows.stride) || !OffsetsFit(CRect(0, 0, rows.sourceWidth, rows.sourceHeight), rows.sourceStride)) return false;
  pixels = rows.pixels;
  stride = rows.stride;
  source = rows.source;
  sourceStride = rows.sourceStride;
  m_left = rect.left;
  m_top = rect.top;
  m_s = s;
  m_columns = columns;
  m_cellRows = cellRows;
  m_cells = static_cast<uint32_t>(cells);
  WholeCells(rect.left, s, columns, m_reach.left, m_reach.right, m_wholeColumns);
  WholeCells(rect.top, s, cellRows, m_reach.top, m_reach.bottom, m_wholeRows);
  uint32_t room = 64;
  while (room < 2 * m_cells) room *= 2;
  // Empty squares at the first pixels: what is asked for ahead before a pass is worked out exists.
  m_squares.assign(room, Square{0, 0, 0});
  m_slotMask = room - 1;
  m_cellTo.resize(m_cells);
  m_cellFrom.resize(m_cells);
  for (uint32_t row = m_wholeRows[0]; row < m_wholeRows[1]; ++row) {
    for (uint32_t column = m_wholeColumns[0]; column < m_wholeColumns[1]; ++column) {
      // Within the reach: the offsets fit.
      const int64_t x = int64_t{16} * column << s, y = int64_t{16} * row << s;
      m_cellTo[row * columns + column] = static_cast<int32_t>((rect.top + y) * stride + rect.left + x);
      m_cellFrom[row * columns + column] = static_cast<int32_t>(y * sourceStride + x);
    }
  }
  const bool anyWhole = m_wholeRows[0] < m_wholeRows[1] && m_wholeColumns[0] < m_wholeColumns[1];
  for (uint32_t v = 0; v < 256; ++v) {
    // Within a whole cell, so within the reach, when there is one.
    const int64_t x = int64_t{v & 15} << s, y = int64_t{v >> 4} << s;
    m_placeTo[v] = anyWhole ? static_cast<int32_t>(y * stride + x) : 0;
    m_placeFrom[v] = anyWhole ? static_cast<int32_t>(y * sourceStride + x) : 0;
  }
  m_bands.resize(cellRows);
  const int64_t right = int64_t{rect.left} + (int64_t{16} * columns << s);
  for (uint32_t row = 0; row < cellRows; ++row)
    m_bands[row] = WithinReach(rect.left, int64_t{rect.top} + (int64_t{16} * row << s), right, int64_t{rect.top} + (int64_t{16} * (row + 1) << s), m_reach);
  return true;
}

void DissolvePlan::Plan(uint32_t pass, std::vector<CDissolveRandom>& cells, uint32_t mask) {
  // Held here: the squares' stores could otherwise be thought to change the members.
  const int32_t size = int32_t{1} << m_s, s = m_s, left = m_left, top = m_top;
  const uint32_t columns = m_columns, slots = m_slotMask;
  const uint32_t firstWhole = m_wholeColumns[0], endWhole = m_wholeColumns[1];
  Square* const room = m_squares.data();
  const int32_t* const cellTo = m_cellTo.data();
  const int32_t* const cellFrom = m_cellFrom.data();
  CDissolveRandom* const generators = cells.data();
  // A square of a cell some of whose squares the reach cuts, placed as the frame loop has
  // always placed it.
  auto cutSquare = [&](uint32_t row, uint32_t column, uint32_t v, Square& square) {
    const int32_t x = static_cast<int32_t>(16 * column + (v & 15)) << s;
    const int32_t y = static_cast<int32_t>(16 * row + (v >> 4)) << s;
    const int64_t at = int64_t{left} + x, down = int64_t{top} + y;
    const CRect part = WithinReach(at, down, at + size, down + size, m_reach);
    if (part.IsRectEmpty()) {
      square = Square{0, 0, kCut};
      return;
    }
    square = Square{static_cast<int32_t>(part.top * stride + part.left),
                    static_cast<int32_t>((part.top - top) * sourceStride + (part.left - left)),
                    kCut | static_cast<uint32_t>(part.Width()) << 8 | static_cast<uint32_t>(part.Height())};
  };
  uint32_t slot = pass * m_cells;
  for (uint32_t row = 0; row < m_cellRows; ++row) {
    const uint32_t first = row * columns;
    if (row < m_wholeRows[0] || row >= m_wholeRows[1]) {
      for (uint32_t column = 0; column < columns; ++column)
        cutSquare(row, column, generators[first + column].Next(mask), room[(slot + first + column) & slots]);
      continue;
    }
    for (uint32_t column = 0; column < firstWhole; ++column)
      cutSquare(row, column, generators[first + column].Next(mask), room[(slot + first + column) & slots]);
    for (uint32_t cell = first + firstWhole; cell < first + endWhole; ++cell) {
      const uint32_t v = generators[cell].Next(mask);
      room[(slot + cell) & slots] = Square{cellTo[cell] + m_placeTo[v], cellFrom[cell] + m_placeFrom[v], 0};
    }
    for (uint32_t column = endWhole; column < columns; ++column)
      cutSquare(row, column, generators[first + column].Next(mask), room[(slot + first + column) & slots]);
  }
}

void DissolvePlan::CopyCut(const Square& square) const {
  const auto width = static_cast<size_t>((square.cut >> 8) & 0xFF);
  const auto height = static_cast<int32_t>(square.cut & 0xFF);
  for (int32_t row = 0; row < height; ++row)
    std::memcpy(pixels + square.to + row * stride, source + square.from + row * sourceStride, width * sizeof(uint32_t));
}

}  // namespace media
