#pragma once
// A plain 32-bit drawing surface (0xFFRRGGBB, top row first) and the few copies that pictures,
// backgrounds and transitions make on it: fills, unscaled copies and stretches with the three
// stretching modes. Everything clips to both surfaces; the window side only shows the result.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/Rect.h"

namespace corvane {

struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;

  Surface() = default;
  Surface(int32_t w, int32_t h, uint32_t fill = 0xFF000000u) { Resize(w, h, fill); }
  void Resize(int32_t w, int32_t h, uint32_t fill = 0xFF000000u);
  bool Empty() const { return width <= 0 || height <= 0; }
  uint32_t At(int32_t x, int32_t y) const { return argb[Index(x, y)]; }
  uint32_t* Line(int32_t y) { return argb.data() + Index(0, y); }
  const uint32_t* Line(int32_t y) const { return argb.data() + Index(0, y); }

 private:
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); }
};

// Stretching modes: how pixels that a shrinking stretch drops combine with those it keeps.
enum class StretchMode {
  kColorOnColor,  // dropped pixels are lost
  kBlackOnWhite,  // AND: black wins
  kWhiteOnBlack,  // OR: white wins
};

// Fills the rectangle (clipped) with one colour (0xFFRRGGBB).
void FillRect(Surface& target, const CRect& rect, uint32_t argb);
// Copies the source rectangle (sx, sy, w, h; top-based, clipped to the source) unscaled to (dx, dy).
void CopyRect(Surface& target, int32_t dx, int32_t dy, const Surface& source, int32_t sx, int32_t sy, int32_t w, int32_t h);
// Stretches the whole source onto the destination rectangle (dx, dy, dw, dh).
void StretchRect(Surface& target, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const Surface& source, StretchMode mode);
// The same stretch from a source of sourceWidth x sourceHeight pixels that is read a row at a
// time (`line(y)`, y from the top; its result need only last until the next call), so that a
// large picture can be reduced while it is read.
using SourceLine = std::function<const uint32_t*(int32_t row)>;
void StretchLines(Surface& target, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sourceWidth, int32_t sourceHeight,
                  const SourceLine& line, StretchMode mode);

// Draws a 32-bit picture (width x height pixels, rows `stride` pixels apart, top row first) at
// the whole target's size, each target pixel the mean, channel by channel, of the source pixels
// it covers: a picture drawn smaller looks smooth, as an image viewer reduces it (premultiplied
// pixels stay premultiplied). Where the target is larger, source pixels repeat.
void ReduceAveraging(Surface& target, const uint32_t* source, int32_t width, int32_t height, size_t stride);

// The same reduction fed one source row at a time, from the top, so that a large picture can be
// reduced while it decodes without ever being whole: each target row is made as soon as the last
// source row it covers arrives. Holds a row of sums of the source's width.
class AveragingReducer {
 public:
  AveragingReducer(Surface& target, int32_t sourceWidth, int32_t sourceHeight);
  void AddRow(const uint32_t* line);

 private:
  void Emit();
  Surface& m_out;
  int32_t m_width;
  std::vector<std::pair<int32_t, int32_t>> m_columns, m_rows;
  std::vector<uint64_t> m_sums;
  int32_t m_row = 0;     // the next source row
  int32_t m_next = 0;  // the target row being summed
};

}  // namespace corvane
