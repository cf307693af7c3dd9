#include "images/DibUtilities.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "foundation/testing/ScopedAnswers.h"
#include "testsupport/TestEnv.h"

using namespace images;

namespace {

std::vector<uint8_t> TwentyFour(int32_t width, int32_t height, const std::vector<uint32_t>& pixels, char pad = '\0') {
  dibtest::DibSpec s;
  s.width = width;
  s.height = height;
  for (int32_t y = 0; y < height; ++y) {
    std::string row = dibtest::Row24(std::vector<uint32_t>(pixels.begin() + y * width, pixels.begin() + (y + 1) * width));
    for (size_t i = static_cast<size_t>(width) * 3; i < row.size(); ++i) row[i] = pad;
    s.data += row;
  }
  return dibtest::Dib(s);
}

TEST(DibPalettes, TrueColourDisplaysGetNone) {
  ASSERT_EQ(GetScreenPaletteSize(), 0);
  dibtest::DibSpec eight;
  eight.bitCount = 8;
  eight.table = {0x112233, 0x445566};
  eight.coloursUsed = 2;
  eight.data = std::string(4, '\0');
  EXPECT_TRUE(CreateDibPalette(dibtest::Dib(eight)).empty());
  EXPECT_TRUE(CreateDibPalette(TwentyFour(1, 1, {0xFF0000})).empty());
  // The builders themselves still answer.
  EXPECT_EQ(CreatePaletteFromColorTable(dibtest::Dib(eight)), (Palette{{0x11, 0x22, 0x33, 0}, {0x44, 0x55, 0x66, 0}}));
  EXPECT_EQ(CreatePaletteFromColorTable(TwentyFour(1, 1, {0})).size(), 256u);
  SetScreenPaletteSize(256);
  EXPECT_EQ(CreateDibPalette(dibtest::Dib(eight)).size(), 2u);
  EXPECT_EQ(CreateDibPalette(TwentyFour(1, 1, {0xFF0000})), (Palette{{0xFF, 0, 0, 0}}));
  SetScreenPaletteSize(0);
}

TEST(DibPalettes, OctreeKeepsAtMostTheMaximum) {
  std::vector<uint32_t> thousand;
  for (uint32_t i = 0; i < 1000; ++i) thousand.push_back((i * 2654435761u) & 0xFFFFFF);
  const Palette many = CreateOctreePalette(TwentyFour(100, 10, thousand), 236, 8);
  EXPECT_LE(many.size(), 236u);
  EXPECT_GT(many.size(), 100u);
  std::vector<uint32_t> ten;
  for (uint32_t i = 0; i < 100; ++i) ten.push_back((i % 10) * 0x1A0B07u);
  const Palette few = CreateOctreePalette(TwentyFour(10, 10, ten), 236, 8);
  ASSERT_EQ(few.size(), 10u);
  std::set<uint32_t> colours;
  for (const PaletteEntry& e : few) colours.insert((uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_TRUE(colours.count(i * 0x1A0B07u)) << i;
}

TEST(DibPalettes, OctreeReadsOnlyRealPixelsAndScalesSixteenBits) {
  // Width 3: each row carries 3 pad bytes, filled with a colour of their own here.
  const Palette two = CreateOctreePalette(TwentyFour(3, 2, {0x102030, 0x102030, 0x405060, 0x405060, 0x102030, 0x102030}, '\x77'), 236, 8);
  EXPECT_EQ(two.size(), 2u);
  dibtest::DibSpec s;
  s.bitCount = 16;
  s.data = std::string("\xFF\x7F\0\0", 4);  // 0x7FFF: every 5-bit channel at 31
  EXPECT_EQ(CreateOctreePalette(dibtest::Dib(s), 236, 8), (Palette{{248, 248, 248, 0}}));
  EXPECT_TRUE(CreateOctreePalette(dibtest::Dib(s), 236, 9).empty());
  dibtest::DibSpec eight;
  eight.bitCount = 8;
  eight.table.assign(256, 0);
  eight.data = std::string(4, '\0');
  EXPECT_TRUE(CreateOctreePalette(dibtest::Dib(eight), 236, 8).empty());
}

TEST(SaveDibFile, WritesAFileTheReaderTakesBackAndReportsAFolderItCannotWrite) {
  const std::string folder = testenv::MakeTempDir("save");
  const std::vector<uint8_t> dib = TwentyFour(2, 1, {0xFF0000, 0x00FF00});
  ASSERT_EQ(SaveDibFile(folder + "/a.bmp", dib), 1);
  const std::string bytes = testenv::ReadFileBytes(folder + "/a.bmp");
  corvane::CPackedBitmap back;
  ASSERT_EQ(corvane::ParseBmpFileImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &back),
            corvane::BmpParse::kOk);
  EXPECT_EQ(std::vector<uint8_t>(back.Bytes().begin(), back.Bytes().end()), dib);
  EXPECT_EQ(SaveDibFile(folder + "/b.bmp", {}), 0);
  testing_support::CapturedMessages boxes;
  EXPECT_EQ(SaveDibFile(folder + "/missing/c.bmp", dib), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't create temporary file " + folder + "/missing/c.bmp");
}

TEST(SaveDibFile, ThirtyTwoBitPicturesFromPixels) {
  const uint32_t pixels[] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
  corvane::CPackedBitmap dib;
  ASSERT_TRUE(MakeRGB32Dib(2, 2, pixels, &dib));
  corvane::DibPixels back;
  ASSERT_EQ(corvane::DecodeDibPixels(dib.Bytes(), 0, &back), corvane::DibError::kNone);
  EXPECT_EQ(back.argb, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
}

}  // namespace
