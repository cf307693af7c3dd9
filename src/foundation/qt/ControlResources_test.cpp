#include "foundation/qt/ControlResources.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"

namespace {

// A packed 32-bit bit-field bitmap written field by field from the format: the header of the
// given size (40, or the 108 and 124 of the longer headers, which carry the masks inside), the
// three masks after a 40-byte header only, then the rows bottom-up. Each pixel is stored as the
// masks place its red, green and blue.
struct BitFieldCase {
  uint32_t headerSize;
  std::array<uint32_t, 3> masks;  // red, green, blue
};

uint32_t PlaceByMask(uint8_t value, uint32_t mask) {
  int shift = 0;
  while (shift < 32 && ((mask >> shift) & 1u) == 0) ++shift;
  return (uint32_t{value} << shift) & mask;
}

std::string BitFieldDibForResources(const BitFieldCase& c, int width, int height, const std::vector<QRgb>& topDown) {
  corvane::ByteWriter w;
  w.u32le(c.headerSize);
  w.u32le(static_cast<uint32_t>(width));
  w.u32le(static_cast<uint32_t>(height));
  w.u16le(1);                                                  // planes
  w.u16le(32);                                                 // bits per pixel
  w.u32le(3);                                                  // bit fields
  w.u32le(static_cast<uint32_t>(width * height * 4));          // image size
  w.u32le(2835);
  w.u32le(2835);
  w.u32le(0);  // colours used
  w.u32le(0);  // colours important
  for (uint32_t m : c.masks) w.u32le(m);
  if (c.headerSize >= 108) {
    w.u32le(0);           // alpha mask
    w.u32le(0x73524742);  // colour space "sRGB"
    w.zeros(36 + 12);     // end points and gamma
  }
  if (c.headerSize >= 124) w.zeros(16);  // intent, profile offset and size, reserved
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const QRgb p = topDown[static_cast<size_t>(y * width + x)];
      w.u32le(PlaceByMask(static_cast<uint8_t>(qRed(p)), c.masks[0]) |
              PlaceByMask(static_cast<uint8_t>(qGreen(p)), c.masks[1]) |
              PlaceByMask(static_cast<uint8_t>(qBlue(p)), c.masks[2]));
    }
  return w.str();
}

TEST(ControlResourcesTest, BitFieldBitmapsOfEveryHeaderLengthBecomeFilesQtReadsPixelForPixel) {
  const std::vector<QRgb> pixels = {qRgb(255, 0, 0),   qRgb(0, 255, 0),    qRgb(0, 0, 255),  qRgb(18, 52, 86),
                                    qRgb(250, 200, 7), qRgb(1, 2, 3),      qRgb(0, 0, 0),    qRgb(255, 255, 255)};
  const std::array<uint32_t, 3> usual = {0x00FF0000, 0x0000FF00, 0x000000FF};
  const std::array<uint32_t, 3> swapped = {0x000000FF, 0x0000FF00, 0x00FF0000};
  const BitFieldCase cases[] = {{40, usual}, {108, usual}, {124, usual}, {108, swapped}, {124, swapped}};
  for (const BitFieldCase& c : cases) {
    SCOPED_TRACE("header " + std::to_string(c.headerSize) + (c.masks == usual ? " usual masks" : " swapped masks"));
    const std::string packed = BitFieldDibForResources(c, 4, 2, pixels);
    const std::string file = BitmapFileFromPackedDib(packed);
    ASSERT_EQ(file.size(), packed.size() + 14);
    corvane::ByteReader in(file);
    ASSERT_EQ(in.u16le(), 0x4D42);  // "BM"
    in.skip(8);
    // The rows follow the header, and after a 40-byte header the three masks as well.
    EXPECT_EQ(in.u32le(), 14 + c.headerSize + (c.headerSize == 40 ? 12 : 0));

    SetControlResourceLookup([&](ControlResourceKind kind, const std::string&) -> std::optional<std::string> {
      if (kind == ControlResourceKind::Bitmap) return packed;
      return std::nullopt;
    });
    const QImage image = LoadControlImage(ControlResourceKind::Bitmap, "#1");
    SetControlResourceLookup(nullptr);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(image.pixel(x, y) | 0xFF000000u, pixels[static_cast<size_t>(y * 4 + x)]) << x << "," << y;
  }
}

TEST(ControlResourcesTest, BitFieldBitmapsWithoutRoomForTheirMasksMakeNoFile) {
  const std::array<uint32_t, 3> usual = {0x00FF0000, 0x0000FF00, 0x000000FF};
  const std::string packed = BitFieldDibForResources({40, usual}, 1, 1, {qRgb(1, 2, 3)});
  EXPECT_EQ(BitmapFileFromPackedDib(packed.substr(0, 40 + 8)), "");
}

}  // namespace
