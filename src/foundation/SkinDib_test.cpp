/*
 * Builds small .BMP images in memory and reads them back as sections and palettes. Bmp assembles a
 * file from a BmpParams, and the tests vary its fields or patch bytes of the finished image to
 * reach one rule at a time. Expected colours are worked out by hand from the stored bytes. Palette
 * tests skip the first 14 bytes, the file header, because CreatePaletteFromDib starts at the
 * information header.
 */
#include "foundation/SkinDib.h"

#include <gtest/gtest.h>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"

using namespace skin;

namespace {

// The defaults describe a 2 by 2 image of 24 bits. The table and pixels are written just as given,
// so a test can make them too short for the format.
struct BmpParams {
  int32_t width = 2;
  int32_t height = 2;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<Rgb> table;
  std::string pixels;  // the stored rows
};

std::vector<uint8_t> Bmp(const BmpParams& s) {
  CBitmapInfoHeader header;
  BITMAPINFOHEADER& h = header.Get();
  h.biWidth = s.width;
  h.biHeight = s.height;
  h.biPlanes = 1;
  h.biBitCount = s.bitCount;
  h.biCompression = s.compression;
  h.biSizeImage = static_cast<uint32_t>(s.pixels.size());
  h.biClrUsed = s.coloursUsed;
  corvane::ByteWriter info;
  header.Write(info);
  for (const Rgb& c : s.table) {
    info.u8(c.blue);
    info.u8(c.green);
    info.u8(c.red);
    info.u8(0);
  }
  // The pixels follow the headers and the table: without a table the offset is 14 + 40 = 54.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size());
  CBitmapFileHeader fileHeader;
  fileHeader.Get().bfSize = offset + static_cast<uint32_t>(s.pixels.size());
  fileHeader.Get().bfOffBits = offset;
  corvane::ByteWriter file;
  fileHeader.Write(file);
  const std::string all = file.str() + info.str() + s.pixels;
  return std::vector<uint8_t>(all.begin(), all.end());
}

std::vector<Rgb> Sixteen() {
  std::vector<Rgb> t;
  // Each index gives a different colour, so a wrong index shows up: entry 1 is {16, 254, 7} and
  // entry 15 is {240, 240, 7}.
  for (int i = 0; i < 16; ++i) t.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 7});
  return t;
}

}  // namespace

TEST(SkinDib, TwentyFourBitImageMakesABitmapButNoPalette) {
  BmpParams s;
  // Bottom-up rows of 2 pixels (6 bytes) padded to 8: blue, green, red per pixel.
  s.pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) + std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
  const std::vector<uint8_t> image = Bmp(s);
  DibSection dib;
  ASSERT_TRUE(CreateDibFromFileImage(image, &dib));
  // The second stored row starts with 10 20 30, that is blue, green, red, hence 0x302010.
  EXPECT_EQ(dib.PixelRgb(0, 0), 0x302010u);  // top row is the last stored
  EXPECT_EQ(dib.PixelRgb(1, 0), 0x605040u);
  EXPECT_EQ(dib.PixelRgb(0, 1), 0x030201u);
  std::vector<Rgb> palette;
  EXPECT_FALSE(CreatePaletteFromDib(std::span(image).subspan(14), &palette));
  // The refused call must not touch the vector.
  EXPECT_TRUE(palette.empty());
}

TEST(SkinDib, FourBitImageGivesASixteenEntryPalette) {
  BmpParams s;
  s.width = 3;
  s.height = -1;  // top-down
  s.bitCount = 4;
  s.table = Sixteen();
  // The high half of a byte is the left pixel, so 1F 20 holds the indexes 1, 15 and 2. Three
  // pixels take 12 bits, padded to 4 bytes.
  s.pixels = std::string("\x1F\x20\0\0", 4);
  const std::vector<uint8_t> image = Bmp(s);
  std::vector<Rgb> palette;
  ASSERT_TRUE(CreatePaletteFromDib(std::span(image).subspan(14), &palette));
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[15], (Rgb{240, 240, 7}));
  DibSection dib;
  ASSERT_TRUE(CreateDibFromFileImage(image, &dib));
  EXPECT_EQ(dib.PixelRgb(0, 0), 0x10FE07u);
  EXPECT_EQ(dib.PixelRgb(1, 0), 0xF0F007u);
  EXPECT_EQ(dib.PixelRgb(2, 0), 0x20FD07u);
  EXPECT_EQ(dib.PixelRgb(3, 0), 0u);  // outside
}

TEST(SkinDib, DamagedImagesAreRefused) {
  struct Case { const char* name; std::vector<uint8_t> image; };
  BmpParams good;
  good.pixels = std::string(16, '\x11');
  const std::vector<uint8_t> base = Bmp(good);
  // Overwrites four bytes in little-endian order. The offsets used below are 2 for the file size,
  // 14 for the header size, 18 for the width and 22 for the height.
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> v = base;
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    return v;
  };
  BmpParams rle = good;
  rle.bitCount = 8;
  rle.compression = 1;
  BmpParams shortTable;
  shortTable.bitCount = 8;
  shortTable.table = Sixteen();  // 256 entries are needed
  BmpParams huge = good;
  // 2^20 rows of 3 * 2^20 bytes would need 3 * 2^40 bytes, while the image holds only 16 pixel
  // bytes.
  huge.width = 1 << 20;
  huge.height = 1 << 20;
  BmpParams oddBits = good;
  oddBits.bitCount = 7;
  const Case cases[] = {
      {"13 bytes", std::vector<uint8_t>(base.begin(), base.begin() + 13)},
      {"size field past the end", patched(2, static_cast<uint32_t>(base.size() + 1))},
      {"zero width", patched(18, 0)},
      {"zero height", patched(22, 0)},
      {"short header size", patched(14, 12)},
      {"run-length compressed", Bmp(rle)},
      {"colour table past the end", Bmp(shortTable)},
      {"too large", Bmp(huge)},
      {"seven bits", Bmp(oddBits)},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    // A fresh section for each case, so nothing carries over from the one before.
    DibSection dib;
    EXPECT_FALSE(CreateDibFromFileImage(c.image, &dib)) << c.name;
  }
}

TEST(SkinDib, PixelsBeyondTheSizeFieldStayBlack) {
  BmpParams s;
  s.pixels = std::string("\xFF\xFF\xFF\xFF\xFF\xFF\0\0", 8) + std::string(8, '\x7F');
  std::vector<uint8_t> image = Bmp(s);
  // The size field ends the data after the first stored row (the bottom one).
  const uint32_t shorter = static_cast<uint32_t>(image.size() - 8);
  // Only the file size changes, from 70 to 62; the 0x7F bytes are still in the image but lie past
  // its stated end.
  for (int i = 0; i < 4; ++i) image[2 + static_cast<size_t>(i)] = static_cast<uint8_t>(shorter >> (8 * i));
  DibSection dib;
  ASSERT_TRUE(CreateDibFromFileImage(image, &dib));
  EXPECT_EQ(dib.PixelRgb(0, 1), 0xFFFFFFu);
  // The top row is stored second, so its bytes are cut off and the zero-filled buffer shows
  // through.
  EXPECT_EQ(dib.PixelRgb(0, 0), 0u);
}

TEST(SkinDib, SixteenAndThirtyTwoBitPixels) {
  BmpParams s16;
  s16.width = 1;
  s16.height = 1;
  s16.bitCount = 16;
  s16.pixels = std::string("\x1F\x7C\0\0", 4);  // 0x7C1F: full red and blue in 5-5-5
  DibSection dib;
  ASSERT_TRUE(CreateDibFromFileImage(Bmp(s16), &dib));
  EXPECT_EQ(dib.PixelRgb(0, 0), 0xFF00FFu);
  BmpParams s32 = s16;
  s32.bitCount = 32;
  // Stored as blue, green, red and a fourth byte; the 0x99 must not reach the colour.
  s32.pixels = std::string("\x33\x22\x11\x99", 4);
  // Reuses the section of the 16-bit image, which must be replaced completely, format included.
  ASSERT_TRUE(CreateDibFromFileImage(Bmp(s32), &dib));
  EXPECT_EQ(dib.PixelRgb(0, 0), 0x112233u);
}
