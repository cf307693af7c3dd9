// Reads arbitrary bytes as the bitmap a capture or the clipboard hands over (a .BMP file, else a
// packed bitmap of its own) and runs the palette and reduction helpers on it: the information
// header, the reduced and the octree palettes, and the 8-bit RLE8 copy, read back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/BmpFile.h"
#include "foundation/DibSurface.h"
#include "images/DibUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  corvane::CPackedBitmap file;
  const corvane::DibBytes dib = corvane::ParseBmpFileImage(input, &file) == corvane::BmpParse::kOk ? file.Bytes() : input;
  BITMAPINFOHEADER header;
  images::GetDibInfoHeader(dib, &header);
  images::CreateReducedPalette(dib);
  images::CreatePaletteOfDib(dib);
  // Large pictures only make the run slow; the readers' own limits are fuzzed elsewhere.
  if (uint64_t{corvane::GetDibWidth(dib)} * corvane::GetDibHeight(dib) > (uint64_t{1} << 20)) return 0;
  images::CreateOctreePalette(dib, 236, 8);
  corvane::CPackedBitmap eight;
  if (images::ConvertDibTo8Bit(dib, &eight)) {
    corvane::DibPixels back;
    if (corvane::DecodeDibPixels(eight.Bytes(), 0, &back) != corvane::DibError::kNone) __builtin_trap();
  }
  return 0;
}
