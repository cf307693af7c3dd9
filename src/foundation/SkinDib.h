#pragma once
// Bitmaps made from the image of a .BMP file through the program's one BMP reader (BmpFile.h):
// the skins keep the rows and the colour table apart so that their palettes can be read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/DibSurface.h"
#include "foundation/PackedBitmap.h"

namespace skin {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// A device-independent bitmap: the information it was made from and a pixel buffer of its own.
struct DibSection {
  int32_t width = 0;
  int32_t height = 0;       // as stored: positive for rows stored bottom-up
  uint16_t bitCount = 0;    // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0; // 0 plain, 3 with colour masks (16 and 32 bits)
  uint32_t masks[3] = {0, 0, 0};
  std::vector<Rgb> colours;  // the colour table (up to 8 bits per pixel)
  std::vector<uint8_t> bits; // RowBytes() * |height| bytes
  corvane::DibFormat format; // the same, as the shared bitmap reader describes it

  size_t RowBytes() const;
  int32_t Rows() const { return height < 0 ? -height : height; }
  // The colour of a pixel, row 0 at the top, as 0xRRGGBB.
  uint32_t PixelRgb(int x, int y) const;
};

// Larger pixel buffers are refused rather than allocated (the limit every decoder shares).
inline constexpr size_t kMaxDibBytes = corvane::kMaxBitmapBytes;

// Makes the section from a file image: false when the size field (bytes 2..5) claims more bytes
// than the image holds, when the information describes no bitmap that can be made, or when its
// colour table runs past the image. The pixel bytes from the pixel offset (bytes 10..13) up to the
// size field's end are copied, at most as many as the buffer holds; the rest stays zero.
bool CreateDibFromFileImage(std::span<const uint8_t> image, DibSection* out);

// The palette of a bitmap: info is the bitmap information (from its 40-byte header to the end of
// the data); 2^bitCount colour entries follow the header. False for more than 8 bits per pixel
// (or none) and for a table that runs past the data.
bool CreatePaletteFromDib(std::span<const uint8_t> info, std::vector<Rgb>* palette);

}  // namespace skin
