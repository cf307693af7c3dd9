// The arrow and digit pictures of markers: 36 bitmaps of 32 x 32, the mask the figure grown by
// one pixel, arrows pointing where their names say.
#include "resources/MarkerBitmaps.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/ByteReader.h"
#include "resources/Bitmaps.h"

namespace {

// A 32 x 32 4-bit .BMP image read here on its own: white (colour 11) pixels, top row first.
using Pixels = std::vector<std::vector<bool>>;

Pixels WhitePixels(const std::string& name) {
  const std::span<const uint8_t> bmp = res::FindBitmapResource(name);
  corvane::ByteReader r(bmp.data(), bmp.size());
  // Byte 10 of a .BMP file holds the offset of the pixel data and byte 18 the width and height;
  // the two bytes skipped after those are the plane count.
  r.seek(10);
  const uint32_t offset = r.u32le();
  r.seek(18);
  const int32_t width = r.i32le(), height = r.i32le();
  r.skip(2);
  const uint16_t bits = r.u16le();
  EXPECT_TRUE(r.ok() && width == 32 && height == 32 && bits == 4) << name;
  Pixels out(32, std::vector<bool>(32));
  for (int row = 0; row < 32; ++row) {
    // Rows are stored bottom-up, 16 bytes each (32 pixels of 4 bits, no padding needed), so the
    // top row starts at offset + 496. The high nibble is the left pixel.
    r.seek(offset + static_cast<size_t>(31 - row) * 16);
    for (int x = 0; x < 32; x += 2) {
      const uint8_t b = r.u8();
      out[row][x] = (b >> 4) == 11;
      out[row][x + 1] = (b & 15) == 11;
    }
  }
  EXPECT_TRUE(r.ok()) << name;
  return out;
}

TEST(MarkerBitmaps, MasksAreTheFiguresGrownByOnePixel) {
  const char* const codes[] = {"N", "S", "E", "W", "NE", "SE", "SW", "NW", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::set<Pixels> figures;
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    const Pixels figure = WhitePixels(std::string("M") + code + "M");
    const Pixels mask = WhitePixels(std::string("M") + code + "B");
    int count = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool near = false;
        // Neighbours beyond the edge are left out, so a corner pixel looks at four pixels, not
        // nine.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            near = near || (y + dy >= 0 && y + dy < 32 && x + dx >= 0 && x + dx < 32 && figure[y + dy][x + dx]);
        ASSERT_EQ(mask[y][x], near) << x << "," << y;
        count += figure[y][x];
      }
    }
    // An empty figure would match its empty mask above, so the count rules it out; the digit 1,
    // for one, has 10 cells of 16 pixels, 160 in all.
    EXPECT_GT(count, 30);
    figures.insert(figure);
  }
  // The set drops equal pictures, so two codes drawn alike would leave fewer than 18.
  EXPECT_EQ(figures.size(), 18u) << "every picture differs";
  EXPECT_TRUE(res::FindBitmapResource("MAM").empty());
}

TEST(MarkerBitmaps, ArrowsPointTheirWay) {
  struct Case {
    const char* code;
    int dx, dy;  // the sign the figure's centre of mass lies towards
  };
  const Case cases[] = {{"N", 0, -1}, {"S", 0, 1},  {"E", 1, 0},   {"W", -1, 0},
                        {"NE", 1, -1}, {"SE", 1, 1}, {"SW", -1, 1}, {"NW", -1, -1}};
  for (const Case& c : cases) {
    const Pixels figure = WhitePixels(std::string("M") + c.code + "M");
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (figure[y][x]) sx += x + 0.5 - 16, sy += y + 0.5 - 16, n += 1;
    // The head outweighs the shaft, so the mean leans the way the arrow points, and y grows
    // downwards. For N, 132 head and 90 shaft pixels average about -1.24 in y; a diagonal splits
    // that into about 0.88 per axis, still past the 0.5 threshold.
    const auto sign = [](double v) { return v > 0.5 ? 1 : v < -0.5 ? -1 : 0; };
    EXPECT_EQ(sign(sx / n), c.dx) << c.code;
    EXPECT_EQ(sign(sy / n), c.dy) << c.code;
  }
}

}  // namespace
