#pragma once
// The packed bitmap: one contiguous block holding a bitmap header (the 40-byte information header
// or a longer or shorter variant, or the 12-byte core header), the three colour masks of a
// bit-field bitmap, the colour table and the pixel rows (bottom row first, each padded to 4 bytes;
// RLE bitmaps hold their code stream instead). Every raster decoder produces one, the image object
// paints it, and captures write one out.
//
// The helpers take the whole block and never read past it: a header, table or row area that does
// not fit the block answers as a missing bitmap would (0 or null).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

// Larger bitmaps are refused by every decoder rather than allocated.
inline constexpr size_t kMaxBitmapBytes = size_t{256} << 20;
// Widths and heights are kept to 16 bits by the helpers below, so decoders refuse larger ones.
inline constexpr int32_t kMaxBitmapSide = 0x7FFF;

inline constexpr uint32_t kDibRgb = 0;
inline constexpr uint32_t kDibRle8 = 1;
inline constexpr uint32_t kDibRle4 = 2;
inline constexpr uint32_t kDibBitFields = 3;

using DibBytes = std::span<const uint8_t>;

// The header's size (its first 32-bit field); 0 without one.
uint32_t GetDibHeaderSize(DibBytes dib);
bool IsCoreDib(DibBytes dib);
// The low 16 bits of the width and of the height, for both header kinds; 0 without a header.
uint16_t GetDibWidth(DibBytes dib);
uint16_t GetDibHeight(DibBytes dib);
// The height with its sign (negative: rows stored top-down); core headers are always bottom-up.
int32_t GetDibSignedHeight(DibBytes dib);
// How many rows the bitmap has, whichever way they are stored: what every size limit and every
// picture rectangle counts (the low 16 bits of a top-down height are a huge number).
uint32_t GetDibRowCount(DibBytes dib);
uint16_t GetDibBitCount(DibBytes dib);
// 0 for a core header or an information header too short to hold the field.
uint32_t GetDibCompression(DibBytes dib);
// 3 after a core header, 4 otherwise.
uint32_t GetDibColorEntrySize(DibBytes dib);
// Entries for palette building: colours used when not 0, else 2, 16 or 256 for 1, 4 or 8 bits,
// else 0.
uint32_t GetDibNumColors(DibBytes dib);
// Entries the colour table really takes before the pixel rows (the rule the pixel offset
// follows: colours used within 1..16 / 1..256 for 4 and 8 bits, 2 for 1 bit, 0 or 2^bits after
// a core header).
uint32_t GetDibTableEntries(DibBytes dib);
// Offset of the colour table (after the header and, for bit fields, the masks) and of the pixel
// rows; 0 when the block is too short for what comes before them.
size_t GetDibColorTableOffset(DibBytes dib);
size_t GetDibBitsOffset(DibBytes dib);
// The pixel rows, or null when the block ends before them.
const uint8_t* GetDibBits(DibBytes dib);
// width x height x 4 + 40: the size of the 32-bit copy of the bitmap; 0 without a header.
uint64_t GetRGB32DibSize(DibBytes dib);
// Bytes of one stored row: ((bits x width + 31) / 32) x 4.
uint64_t DibRowBytes(uint32_t bitCount, uint32_t width);

// Owns one packed bitmap block.
class CPackedBitmap {
 public:
  CPackedBitmap() = default;

  // A zero-filled block of the given size; false (and empty) above kMaxBitmapBytes.
  bool Allocate(size_t bytes);
  // A bitmap with a 40-byte information header (planes 1, no compression, the image size filled
  // in, colours used = colours), a zeroed table of `colours` entries and zeroed bottom-up rows.
  // False, and empty, for sides outside 1..kMaxBitmapSide, a bit count other than 1, 4, 8, 16,
  // 24 or 32, more colours than the bit count allows, or a block above kMaxBitmapBytes.
  bool CreateInfo(int32_t width, int32_t height, uint16_t bitCount, uint32_t colours);
  // Takes over a block made elsewhere (a BMP file's bitmap part, a capture); false above the
  // size limit.
  bool Assign(std::vector<uint8_t> bytes);
  // A block of the given size for a writer that fills all of it again and again at sizes that
  // change (an animation's frames, some in a table's indices, some in true colour): the storage is
  // kept while it holds that many bytes, so that the memory is not given back and asked for again
  // at each frame. What it holds is unspecified. False (and empty) above kMaxBitmapBytes.
  bool Reshape(size_t bytes);
  // The bytes the block keeps, its unused storage included.
  size_t Capacity() const { return m_bytes.capacity(); }
  void Free() { m_bytes.clear(); m_bytes.shrink_to_fit(); }

  bool Empty() const { return m_bytes.empty(); }
  size_t Size() const { return m_bytes.size(); }
  uint8_t* Data() { return m_bytes.data(); }
  const uint8_t* Data() const { return m_bytes.data(); }
  DibBytes Bytes() const { return {m_bytes.data(), m_bytes.size()}; }

  // The colour table and the pixel rows, null when the block has none.
  uint8_t* ColorTable();
  uint8_t* Bits();
  // Sets one 4-byte table entry (blue, green, red, 0); false outside the table.
  bool SetColor(uint32_t index, uint8_t red, uint8_t green, uint8_t blue);
  // Row y counted from the top of the picture, whichever way the rows are stored; null outside
  // the rows or for a compressed bitmap.
  uint8_t* Row(int32_t yFromTop);
  const uint8_t* Row(int32_t yFromTop) const;

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace corvane
