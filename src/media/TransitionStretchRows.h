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
    kBest,      // the vector one when the processor has it, else the plain one
    kPlain,     // runs of copies and fills where they are long, a lookup per pixel where not
    kLookup,    // a lookup per pixel, nothing else
  };
  // Destination columns `first` to `first + count - 1` of a stretch of source columns
  // (sx, sw) over destination columns (x, w): source column sx + (col - x) * sw / w, truncated.
  // Each of them must lie within [0, sourceWidth).
  void Build(int32_t first, int32_t count, int32_t x, int32_t w, int32_t sx, int32_t sw, int32_t sourceWidth,
             Method method = Method::kBest);
  // Writes the `Count()` pixels one source row makes.
  void Row(uint32_t* out, const uint32_t* from) const;
  int32_t Count() const { return static_cast<int32_t>(m_columns.size()); }
  // The source column of the i-th destination column.
  int32_t Column(int32_t i) const { return m_columns[static_cast<size_t>(i)]; }
  // True when the processor can draw rows with the vector instructions.
  static bool VectorsAvailable();

 private:
  enum class Way { kLookup, kRuns, kNear8, kNear16 };
  // A piece of a row: `length` pixels that copy the source from `from` on, or repeat it.
  struct Piece {
    int32_t at, from, length;
    bool fill;
  };
  void BuildRuns();
  bool BuildBlocks(int32_t sourceWidth);

  Way m_way = Way::kLookup;
  std::vector<int32_t> m_columns;
  std::vector<Piece> m_pieces;
  // Vector rows: for each block of eight destination pixels, the source column its load starts
  // at and the eight places within the loaded pixels.
  std::vector<int32_t> m_blockFrom;
  std::vector<int32_t> m_blockPlaces;
};

}  // namespace media
