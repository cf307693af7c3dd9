#include "foundation/SkinDib.h"

#include <algorithm>
#include <cstring>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"

namespace skin {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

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

// The value of a colour mask's field scaled to 0..255.
uint8_t MaskedChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t m = mask >> shift;
  const uint32_t v = (value & mask) >> shift;
  return static_cast<uint8_t>(v * 255 / m);
}

}  // namespace

size_t DibSection::RowBytes() const {
  const uint64_t bitsPerRow = static_cast<uint64_t>(width) * bitCount;
  return static_cast<size_t>(((bitsPerRow + 31) / 32) * 4);
}

uint32_t DibSection::PixelRgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= Rows()) return 0;
  const int storedRow = height > 0 ? Rows() - 1 - y : y;
  const uint8_t* row = bits.data() + static_cast<size_t>(storedRow) * RowBytes();
  auto fromTable = [this](uint32_t index) -> uint32_t {
    if (index >= colours.size()) return 0;
    const Rgb& c = colours[index];
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
  };
  switch (bitCount) {
    case 1: return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromTable((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
    case 8: return fromTable(row[x]);
    case 16: {
      const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
      const uint32_t r = compression == kBiBitfields ? masks[0] : 0x7C00;
      const uint32_t g = compression == kBiBitfields ? masks[1] : 0x03E0;
      const uint32_t b = compression == kBiBitfields ? masks[2] : 0x001F;
      return (uint32_t{MaskedChannel(v, r)} << 16) | (uint32_t{MaskedChannel(v, g)} << 8) | MaskedChannel(v, b);
    }
    case 24: return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    case 32: {
      const uint8_t* p = row + 4 * x;
      const uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
      if (compression != kBiBitfields) return v & 0xFFFFFF;
      return (uint32_t{MaskedChannel(v, masks[0])} << 16) | (uint32_t{MaskedChannel(v, masks[1])} << 8) |
             MaskedChannel(v, masks[2]);
    }
    default: return 0;
  }
}

bool CreatePaletteFromDib(std::span<const uint8_t> info, std::vector<Rgb>* palette) {
  corvane::ByteReader r(info.data(), info.size());
  BITMAPINFOHEADER header;
  if (!ReadHeader(r, header)) return false;
  const uint16_t bitCount = header.biBitCount;
  if (bitCount == 0 || bitCount > 8) return false;
  std::vector<Rgb> entries;
  if (!ReadColourTable(r, size_t{1} << bitCount, &entries)) return false;
  *palette = std::move(entries);
  return true;
}

bool CreateDibFromFileImage(std::span<const uint8_t> image, DibSection* out) {
  corvane::ByteReader file(image.data(), image.size());
  BITMAPFILEHEADER fileHeader;
  if (!ReadHeader(file, fileHeader)) return false;
  const uint32_t sizeField = fileHeader.bfSize;
  const uint32_t pixelOffset = fileHeader.bfOffBits;
  if (sizeField > image.size()) return false;

  corvane::ByteReader info(image.data() + kBitmapFileHeaderSize, image.size() - kBitmapFileHeaderSize);
  BITMAPINFOHEADER header;
  if (!ReadHeader(info, header)) return false;
  DibSection dib;
  const uint32_t headerSize = header.biSize;
  dib.width = header.biWidth;
  dib.height = header.biHeight;
  dib.bitCount = header.biBitCount;
  dib.compression = header.biCompression;
  const uint32_t coloursUsed = header.biClrUsed;
  if (headerSize < kBitmapInfoHeaderSize || header.biPlanes != 1 || dib.width <= 0 || dib.height == 0 ||
      dib.height == INT32_MIN)
    return false;
  switch (dib.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (dib.compression != kBiRgb) return false;
      break;
    case 16:
    case 32:
      if (dib.compression != kBiRgb && dib.compression != kBiBitfields) return false;
      break;
    default: return false;
  }

  if (!info.seek(headerSize)) return false;
  if (dib.compression == kBiBitfields) {
    // Version 4 and later headers carry the masks inside; the plain header has them after it.
    corvane::ByteReader masks(image.data() + kBitmapFileHeaderSize, image.size() - kBitmapFileHeaderSize);
    if (!masks.seek(kBitmapInfoHeaderSize)) return false;
    for (uint32_t& m : dib.masks) m = masks.u32le();
    if (!masks.ok()) return false;
    if (headerSize == kBitmapInfoHeaderSize) info.skip(12);
  }
  if (dib.bitCount <= 8) {
    const size_t full = size_t{1} << dib.bitCount;
    const size_t count = coloursUsed != 0 && coloursUsed < full ? coloursUsed : full;
    if (!ReadColourTable(info, count, &dib.colours)) return false;
  }

  size_t bufferSize = 0;
  if (!corvane::CheckedMul(dib.RowBytes(), static_cast<size_t>(dib.Rows()), bufferSize) || bufferSize > kMaxDibBytes)
    return false;
  dib.bits.assign(bufferSize, 0);
  if (pixelOffset < sizeField) {
    const size_t count = std::min<size_t>(sizeField - pixelOffset, bufferSize);
    std::memcpy(dib.bits.data(), image.data() + pixelOffset, count);
  }
  *out = std::move(dib);
  return true;
}

}  // namespace skin
