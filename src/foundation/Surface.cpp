/*
 * Fills, copies, stretches and averages 32-bit pixels held row after row in one array. StretchRect
 * passes its rows to StretchLines, which maps each target pixel to a span of source pixels and
 * either picks one or combines them with AND or OR. ReduceAveraging feeds AveragingReducer, which
 * sums source rows and writes a target row once the last one it covers is in. Rows must arrive in
 * order from the top, and the reducer refers to the target, which must outlive it and keep its
 * size.
 */
#include "foundation/Surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvane {

void Surface::Resize(int32_t w, int32_t h, uint32_t fill) {
  // Negative sizes become 0, so the product below never sees a negative factor.
  width = std::max(w, 0);
  height = std::max(h, 0);
  argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

void FillRect(Surface& target, const CRect& rect, uint32_t argb) {
  const int32_t l = std::max(rect.left, 0), t = std::max(rect.top, 0);
  const int32_t r = std::min(rect.right, target.width), b = std::min(rect.bottom, target.height);
  // Taking max(l, r) makes a rectangle that ends before it starts an empty range.
  for (int32_t y = t; y < b; ++y) std::fill(target.Line(y) + l, target.Line(y) + std::max(l, r), argb);
}

void CopyRect(Surface& target, int32_t dx, int32_t dy, const Surface& source, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  // Clip against the source, then against the target, moving both sides together.
  auto clip = [](int32_t& s, int32_t& d, int32_t& n, int32_t sLimit, int32_t dLimit) {
    // Skipped source pixels shift the target too: s = -3, d = 5, n = 10 becomes s = 0, d = 8, n =
    // 7.
    if (s < 0) { d -= s; n += s; s = 0; }
    if (d < 0) { s -= d; n += d; d = 0; }
    // The length may end up negative here; the check after both axes catches that.
    n = std::min({n, sLimit - s, dLimit - d});
  };
  clip(sx, dx, w, source.width, target.width);
  clip(sy, dy, h, source.height, target.height);
  if (w <= 0 || h <= 0) return;
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(target.Line(dy + y) + dx, source.Line(sy + y) + sx, static_cast<size_t>(w) * 4);
}

void StretchRect(Surface& target, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const Surface& source, StretchMode mode) {
  if (source.Empty()) return;
  StretchLines(target, dx, dy, dw, dh, source.width, source.height, [&source](int32_t row) { return source.Line(row); }, mode);
}

void StretchLines(Surface& target, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sourceWidth, int32_t sourceHeight,
                  const SourceLine& line, StretchMode mode) {
  if (dw <= 0 || dh <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  const int64_t sw = sourceWidth, sh = sourceHeight;
  const int32_t x0 = std::max(dx, 0), x1 = std::min(dx + dw, target.width);
  const int32_t y0 = std::max(dy, 0), y1 = std::min(dy + dh, target.height);
  if (x0 >= x1 || y0 >= y1) return;
  // The source columns each destination column covers: [first, last).
  std::vector<int32_t> first(static_cast<size_t>(x1 - x0)), last(static_cast<size_t>(x1 - x0));
  // Reducing 10 columns to 4, target column 1 covers 10 / 4 = 2 up to 20 / 4 = 5, so source
  // columns 2 to 4. Enlarging can make both ends equal, so max keeps at least one column.
  for (int32_t x = x0; x < x1; ++x) {
    const int64_t i = x - dx;
    const int64_t a = i * sw / dw;
    first[static_cast<size_t>(x - x0)] = static_cast<int32_t>(a);
    last[static_cast<size_t>(x - x0)] = static_cast<int32_t>(std::max(a + 1, (i + 1) * sw / dw));
  }
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t j = y - dy;
    const int32_t ra = static_cast<int32_t>(j * sh / dh);
    // kColorOnColor reads a single source row for each target row and never asks for the dropped
    // ones.
    const int32_t rb = mode == StretchMode::kColorOnColor ? ra + 1 : static_cast<int32_t>(std::max<int64_t>(ra + 1, (j + 1) * sh / dh));
    uint32_t* out = target.Line(y);
    if (mode == StretchMode::kColorOnColor) {
      const uint32_t* in = line(ra);
      for (int32_t x = x0; x < x1; ++x) out[x] = in[first[static_cast<size_t>(x - x0)]];
      continue;
    }
    // The source rows one at a time (a row read may take the place of the one before), each
    // combined into every destination pixel it covers.
    const bool black = mode == StretchMode::kBlackOnWhite;
    // These start values change no colour: all ones for AND, zero colour bits for OR.
    for (int32_t x = x0; x < x1; ++x) out[x] = black ? 0xFFFFFFFFu : 0xFF000000u;
    for (int32_t r = ra; r < rb; ++r) {
      const uint32_t* in = line(r);
      for (int32_t x = x0; x < x1; ++x) {
        const size_t k = static_cast<size_t>(x - x0);
        uint32_t v = out[x];
        for (int32_t c = first[k]; c < last[k]; ++c) v = black ? (v & in[c]) : (v | in[c]);
        out[x] = v;
      }
    }
    // An AND may have cleared alpha bits, and the result has to be opaque.
    for (int32_t x = x0; x < x1; ++x) out[x] |= 0xFF000000u;
  }
}

namespace {

// The source pixels [from, to) each target column and row covers; at least one.
std::vector<std::pair<int32_t, int32_t>> Spans(int32_t sourceSize, int32_t targetSize) {
  std::vector<std::pair<int32_t, int32_t>> out(static_cast<size_t>(std::max(targetSize, 0)));
  for (int64_t i = 0; i < targetSize; ++i) {
    const auto from = static_cast<int32_t>(i * sourceSize / targetSize);
    out[static_cast<size_t>(i)] = {from, std::max(from + 1, static_cast<int32_t>((i + 1) * sourceSize / targetSize))};
  }
  return out;
}

}  // namespace

AveragingReducer::AveragingReducer(Surface& target, int32_t sourceWidth, int32_t sourceHeight)
    : m_out(target), m_width(std::max(sourceWidth, 0)) {
  // Returning here leaves m_rows empty, which is how AddRow knows to ignore what it is fed.
  if (target.Empty() || sourceWidth <= 0 || sourceHeight <= 0) return;
  m_columns = Spans(sourceWidth, target.width);
  m_rows = Spans(sourceHeight, target.height);
  m_sums.assign(static_cast<size_t>(sourceWidth) * 4, 0);
}

void AveragingReducer::AddRow(const uint32_t* line) {
  if (m_rows.empty() || !line) return;
  const int32_t r = m_row++;
  // A source row belongs to one target row when the picture is reduced, and to each of the rows
  // it repeats into when it is enlarged.
  while (m_next < static_cast<int32_t>(m_rows.size())) {
    const auto [top, bottom] = m_rows[static_cast<size_t>(m_next)];
    // When reducing, the next target row starts below r, so this ends the loop after an Emit.
    if (r < top) return;
    for (int32_t x = 0; x < m_width; ++x)
      for (int c = 0; c < 4; ++c) m_sums[static_cast<size_t>(x) * 4 + static_cast<size_t>(c)] += (line[x] >> (8 * c)) & 0xFF;
    // Past this point the target row is complete. The loop then goes on, because an enlargement
    // adds the same source row to the next target row as well.
    if (r + 1 < bottom) return;
    Emit();
  }
}

void AveragingReducer::Emit() {
  const auto [top, bottom] = m_rows[static_cast<size_t>(m_next)];
  uint32_t* out = m_out.Line(m_next);
  for (int32_t x = 0; x < m_out.width; ++x) {
    const auto [left, right] = m_columns[static_cast<size_t>(x)];
    const uint64_t count = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
    uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) {
      uint64_t total = 0;
      for (int32_t i = left; i < right; ++i) total += m_sums[static_cast<size_t>(i) * 4 + static_cast<size_t>(c)];
      // Adding half the count rounds to nearest: a total of 510 over 4 pixels gives 512 / 4 = 128.
      pixel |= static_cast<uint32_t>((total + count / 2) / count) << (8 * c);
    }
    out[x] = pixel;
  }
  // The sums must be zero before the next target row, which may begin with this same source row.
  std::fill(m_sums.begin(), m_sums.end(), 0);
  ++m_next;
}

void ReduceAveraging(Surface& target, const uint32_t* source, int32_t width, int32_t height, size_t stride) {
  if (target.Empty() || width <= 0 || height <= 0 || !source) return;
  // One target row at a time: the sums of its source rows, column by column, then the means.
  AveragingReducer reducer(target, width, height);
  for (int32_t r = 0; r < height; ++r) reducer.AddRow(source + static_cast<size_t>(r) * stride);
}

}  // namespace corvane
