#pragma once
// Pixels of a packed bitmap: the one reading of headers, masks, colour tables, rows and RLE code
// streams that every user of a bitmap shares (the image object, the skins, the captures). Every
// read stays inside the block; what the block lacks reads as zero bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/PackedBitmap.h"

namespace corvane {

class ByteReader;

// The shape of a packed bitmap as its header, masks and colour table describe it.
struct DibFormat {
  int32_t width = 0;
  int32_t height = 0;  // as stored: negative for rows stored top-down
  uint16_t bitCount = 0;
  uint32_t compression = kDibRgb;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue (16 and 32 bits)
  std::vector<uint32_t> table;    // 0x00RRGGBB per colour-table entry
  size_t bitsOffset = 0;          // where the rows (or the RLE code stream) start in the block

  int32_t Rows() const { return height < 0 ? -height : height; }
  bool TopDown() const { return height < 0; }
  uint64_t RowBytes() const { return DibRowBytes(bitCount, static_cast<uint32_t>(width)); }
};

// Why a block makes no bitmap.
enum class DibError { kNone, kHeader, kTooLarge, kBitCount, kCompression, kMasks, kTable, kShortData };
const char* DibErrorText(DibError error);

// Reads the header (core or information header of any length from 16 bytes), the colour masks
// (after a 40-byte header, inside a longer one) and the colour table. Sides outside
// 1..kMaxBitmapSide, a 32-bit copy above kMaxBitmapBytes, unknown bit counts and compressions
// (and RLE with the wrong bit count or top-down rows) are refused. On a refusal `damage` (when
// given) becomes a reader over the block failed at the field that cannot be right, for
// DamageWhere.
DibError ReadDibFormat(DibBytes dib, DibFormat* out, ByteReader* damage = nullptr);

// The colour (0x00RRGGBB) of pixel x of one stored row of an uncompressed bitmap; `row` holds
// at least RowBytes() bytes. An index outside the table is black.
uint32_t DibPixelRgb(const DibFormat& format, const uint8_t* row, int32_t x);

// A bitmap's pixels as 0xFFRRGGBB values, the top row first.
struct DibPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int32_t x, int32_t y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Decodes every kind of packed bitmap: 1 to 32 bits, core headers, bit fields, top-down rows,
// RLE8 and RLE4 with end of line, end of bitmap and delta. Pixels an RLE stream skips or never
// reaches show `eraseRgb` (0x00RRGGBB), or stay fully transparent (0) when it is
// kDibGapsTransparent, so that a drawing leaves what lies beneath them; rows a short block lacks
// are zero bytes. The pixels are
// made only when the block holds data in proportion to them (a megapixel is always allowed, more
// only at up to 256 pixels a byte of rows or code stream), so a few bytes that claim a huge
// bitmap allocate nothing large.
inline constexpr uint32_t kDibGapsTransparent = 0xFFFFFFFFu;
DibError DecodeDibPixels(DibBytes dib, uint32_t eraseRgb, DibPixels* out);

// The pixels of an uncompressed bitmap one row at a time, each as DecodeDibPixels gives it: for
// a picture reduced while its rows are read, so that no 32-bit copy of its full size is made.
class DibLines {
 public:
  // The block's format; kCompression for RLE bitmaps (they decode whole), and the refusals of
  // DecodeDibPixels. The block must outlive the reader.
  DibError Open(DibBytes dib);
  int32_t Width() const { return m_format.width; }
  int32_t Height() const { return m_format.Rows(); }
  // Row y from the top as 0xFFRRGGBB values into `line` (Width() of them).
  void Line(int32_t y, uint32_t* line);

 private:
  DibBytes m_dib;
  DibFormat m_format;
  std::vector<uint8_t> m_row;
};

// Expands an RLE8 bitmap into a 32-bit one with a 40-byte header in `target`, which must hold
// GetRGB32DibSize bytes. Each end of line moves to the start of the next row and no write leaves
// width x height pixels; a delta ends the expansion. 1, or 0 for an empty source, a target too
// small or missing pixel data.
int DecodeRLE8toRGB32(DibBytes source, std::span<uint8_t> target);

}  // namespace corvane
