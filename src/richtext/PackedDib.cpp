#include "richtext/PackedDib.h"

#include "foundation/BitmapHeaders.h"

namespace richtext {

size_t PackedDibInfoSize(std::string_view dib) {
  corvane::ByteReader r(dib);
  uint32_t headerSize = r.u32le();
  if (!r || headerSize < kBitmapCoreHeaderSize || headerSize > dib.size()) return 0;
  r.seek(0);
  size_t colours = 0;
  size_t entry = 4;
  size_t n = headerSize;
  if (headerSize == kBitmapCoreHeaderSize) {
    BITMAPCOREHEADER h;
    if (!ReadHeader(r, h)) return 0;
    colours = h.bcBitCount <= 8 ? size_t{1} << h.bcBitCount : 0;
    entry = 3;
  } else {
    BITMAPINFOHEADER h;
    if (!ReadHeader(r, h)) return 0;
    colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? size_t{1} << h.biBitCount : 0);
    // Three colour masks follow a 40-byte header of a bit-field bitmap.
    if (h.biCompression == 3 && headerSize == kBitmapInfoHeaderSize) n += 12;
  }
  size_t table;
  if (!corvane::CheckedMul(colours, entry, table) || !corvane::CheckedAdd(n, table, n) || n > dib.size()) return 0;
  return n;
}

}  // namespace richtext
