#include "resources/MatchBitmaps.h"

#include <gtest/gtest.h>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"
#include "resources/Bitmaps.h"

namespace {

// The colour index of every pixel of a 4-bit light, top row first; empty when the image is not
// a 12 x 12 4-bit bitmap.
std::vector<std::vector<uint8_t>> MatchLightIndices(const char* name) {
  const std::span<const uint8_t> bmp = res::FindBitmapResource(name);
  corvane::ByteReader r(bmp.data(), bmp.size());
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  if (!ReadHeader(r, file) || !ReadHeader(r, info)) return {};
  if (info.biWidth != res::kMatchLightSize || info.biHeight != res::kMatchLightSize || info.biBitCount != 4) return {};
  const size_t stride = ((res::kMatchLightSize * 4 + 31) / 32) * 4;
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < res::kMatchLightSize; ++y) {
    // Bottom-up rows.
    r.seek(file.bfOffBits + static_cast<size_t>(res::kMatchLightSize - 1 - y) * stride);
    std::vector<uint8_t> row;
    for (int x = 0; x < res::kMatchLightSize; x += 2) {
      const uint8_t b = r.u8();
      row.push_back(static_cast<uint8_t>(b >> 4));
      row.push_back(static_cast<uint8_t>(b & 15));
    }
    rows.push_back(row);
  }
  if (!r.ok()) return {};
  return rows;
}

TEST(MatchBitmaps, ThreeLampsOnGreyDarkGoldAndBright) {
  struct Case {
    const char* name;
    uint8_t face, centre;
  };
  // Skin colours: 3 deep slate, 11 white, 12 dark gold, 13 gold, 14 light gold, 15 grey.
  for (const Case& c : {Case{"INDLEFTT", 3, 3}, Case{"INDLEFTF", 13, 12}, Case{"INDLEFTB", 14, 11}}) {
    SCOPED_TRACE(c.name);
    const auto px = MatchLightIndices(c.name);
    ASSERT_EQ(px.size(), 12u);
    EXPECT_EQ(px[0][0], 15);
    EXPECT_EQ(px[11][11], 15);
    EXPECT_EQ(px[5][1], 0);  // the rim
    EXPECT_EQ(px[5][2], c.face);
    EXPECT_EQ(px[5][5], c.centre);
    EXPECT_EQ(px[6][6], c.centre);
    // Symmetric about both axes.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(px[y][x], px[11 - y][11 - x]) << x << "," << y;
  }
  EXPECT_TRUE(res::FindBitmapResource("INDLEFTX").empty());
}

}  // namespace
