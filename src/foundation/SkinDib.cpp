/*
 * Turns the bytes of a .BMP file into a DibSection, and reads a palette from bitmap information
 * alone. CreateDibFromFileImage checks the headers itself, leaves the parsing to the shared
 * reader, then copies the format, colours and pixel rows into a section of its own. PixelRgb later
 * reads those rows through the stored format. Both Create functions write their output only on
 * success.
 */
#include "foundation/SkinDib.h"

#include <algorithm>
#include <cstring>

#include "foundation/BitmapHeaders.h"
#include "foundation/BmpFile.h"
#include "foundation/ByteReader.h"
#include "foundation/DibSurface.h"

namespace skin {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Entries take four bytes: blue, green, red and one that is skipped. The size is checked before
// reserving, so a table running past the data allocates nothing.
bool ReadColourTable(corvane::ByteReader& r, size_t count, std::vector<Rgb>* out) {
  size_t bytes = 0;
  if (!corvane::CheckedMul(count, 4, bytes) || !r.has(bytes)) return false;
  out->clear();
  out->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    Rgb c;
    c.blue = r.u8();
    c.green = r.u8();
    c.red = r.u8();
    r.u8();
    out->push_back(c);
  }
  return r.ok();
}

}  // namespace

size_t DibSection::RowBytes() const {
  // Rows are padded to 32 bits: 2 pixels of 24 bits are 48 bits, which gives 8 bytes. The product
  // is taken in 64 bits so that a large width cannot overflow it.
  const uint64_t bitsPerRow = static_cast<uint64_t>(width) * bitCount;
  return static_cast<size_t>(((bitsPerRow + 31) / 32) * 4);
}

uint32_t DibSection::PixelRgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= Rows()) return 0;
  // With a positive height the top row is stored last: for 2 rows, y 0 reads stored row 1.
  const int storedRow = height > 0 ? Rows() - 1 - y : y;
  return corvane::DibPixelRgb(format, bits.data() + static_cast<size_t>(storedRow) * RowBytes(), x);
}

bool CreatePaletteFromDib(std::span<const uint8_t> info, std::vector<Rgb>* palette) {
  corvane::ByteReader r(info.data(), info.size());
  BITMAPINFOHEADER header;
  if (!ReadHeader(r, header)) return false;
  const uint16_t bitCount = header.biBitCount;
  if (bitCount == 0 || bitCount > 8) return false;
  std::vector<Rgb> entries;
  // The count comes from the bit depth alone, so 4 bits always need 16 entries.
  if (!ReadColourTable(r, size_t{1} << bitCount, &entries)) return false;
  *palette = std::move(entries);
  return true;
}

bool CreateDibFromFileImage(std::span<const uint8_t> image, DibSection* out) {
  corvane::ByteReader file(image.data(), image.size());
  BITMAPFILEHEADER fileHeader;
  if (!ReadHeader(file, fileHeader)) return false;
  // Also keeps image.first(bfSize) below within the image.
  if (fileHeader.bfSize > image.size()) return false;
  // Skins are plain or bit-field bitmaps with an information header; the pixels end where the
  // file's size field says.
  corvane::ByteReader info(image.data() + kBitmapFileHeaderSize, image.size() - kBitmapFileHeaderSize);
  BITMAPINFOHEADER header;
  if (!ReadHeader(info, header)) return false;
  if (header.biSize < kBitmapInfoHeaderSize || header.biPlanes != 1) return false;
  if (header.biCompression != kBiRgb && header.biCompression != kBiBitfields) return false;
  corvane::CPackedBitmap packed;
  if (corvane::ParseBmpFileImage(image.first(fileHeader.bfSize), &packed) != corvane::BmpParse::kOk) return false;
  DibSection dib;
  if (corvane::ReadDibFormat(packed.Bytes(), &dib.format) != corvane::DibError::kNone) return false;
  const corvane::DibFormat& f = dib.format;
  dib.width = f.width;
  dib.height = f.height;
  dib.bitCount = f.bitCount;
  dib.compression = f.compression;
  std::copy(std::begin(f.masks), std::end(f.masks), std::begin(dib.masks));
  // Table colours are packed as 0xRRGGBB, so red is in bits 16 to 23.
  for (uint32_t c : f.table)
    dib.colours.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  size_t bufferSize = 0;
  // The size is checked for overflow and against the limit before the buffer is allocated.
  if (!corvane::CheckedMul(dib.RowBytes(), static_cast<size_t>(dib.Rows()), bufferSize) || bufferSize > kMaxDibBytes)
    return false;
  dib.bits.assign(bufferSize, 0);
  // Without this test the unsigned subtraction would wrap when the offset lies past the data.
  if (f.bitsOffset < packed.Size())
    std::memcpy(dib.bits.data(), packed.Data() + f.bitsOffset, std::min(bufferSize, packed.Size() - f.bitsOffset));
  *out = std::move(dib);
  return true;
}

}  // namespace skin
