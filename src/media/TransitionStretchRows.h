#pragma once
// The rows of a nearest-pixel stretch. Every destination row of a stretch takes the same source
// columns, so the columns are worked out once a stretch and each distinct source row is then
// drawn at about the speed of a block copy.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

class StretchColumns {
 public:
  enum class Method {
    kBest,       // the widest vectors the processor has, else the plain way
    kVectors8,   // vectors of eight pixels, when the processor has them, else the plain way
    kPlain,      // runs of copies and fills where they are long, a lookup per pixel where not
    kLookup,     // a lookup per pixel, nothing else
  };
  // Destination columns `first` to `first + count - 1` of a stretch of source columns
  // (sx, sw) over destination columns (x, w), both extents at least 1: source column
  // sx + (col - x) * sw / w, truncated. Each of them must lie within [0, sourceWidth). `rowStart` is where the first row will be
  // written: rows written at the same place within a cache line are written fastest.
  void Build(int32_t first, int32_t count, int32_t x, int32_t w, int32_t sx, int32_t sw, int32_t sourceWidth,
             const uint32_t* rowStart, Method method = Method::kBest);
  // Writes the `Count()` pixels one source row makes, anywhere. `next`, when not null, is the
  // source row to be drawn next (same columns), read ahead while this one is drawn.
  void Row(uint32_t* out, const uint32_t* from, const uint32_t* next = nullptr) const;
  // Writes the `Count()` pixels of a row already drawn (`row`, apart from `out`) again.
  void Repeat(uint32_t* out, const uint32_t* row) const { Repeat(out, 0, 1, row); }
  // The same to `rows` rows, `stride` pixels apart from `out` on.
  void Repeat(uint32_t* out, ptrdiff_t stride, int32_t rows, const uint32_t* row) const;
  int32_t Count() const { return static_cast<int32_t>(m_columns.size()); }
  // The source column of the i-th destination column.
  int32_t Column(int32_t i) const { return m_columns[static_cast<size_t>(i)]; }

 private:
  enum class Way { kLookup, kRuns, kVectors };
  // A piece of a row: `length` pixels that copy the source from `from` on, or repeat it.
  struct Piece {
    int32_t at, from, length;
    bool fill;
  };
  void BuildRuns();
  bool BuildBlocks(int32_t sourceWidth, const uint32_t* rowStart, int32_t width, int32_t maxLoads);

  Way m_way = Way::kLookup;
  std::vector<int32_t> m_columns;
  std::vector<Piece> m_pieces;
  // Vector rows: from `m_head` pixels on, `m_blocks` blocks of `m_blockWidth` destination pixels,
  // each taken from `m_loads` vectors loaded from source column `m_blockFrom[b]` on, at the places
  // `m_blockPlaces` within them; two more blocks after them draw the row's first and last
  // `m_blockWidth` pixels where the `m_head` pixels before the blocks or the `m_tail` after them
  // need it.
  int32_t m_blockWidth = 0;
  int32_t m_loads = 0;
  int32_t m_head = 0;
  int32_t m_tail = 0;
  size_t m_blocks = 0;
  std::vector<int32_t> m_blockFrom;
  std::vector<uint8_t> m_blockPlaces;
};

}  // namespace media
