/*
 * Checks the palette builders, the BMP writer, the header reader, the screen capture and the RLE8
 * path against small bitmaps made in memory. Most cases build a packed bitmap with TwentyFour or
 * EightBit, run one function and compare entries, bytes or decoded pixels with values worked out
 * by hand. Conversions and saved files are read back through the decoder and the BMP parser, so
 * writer and reader are held to the same layout. The screen palette size is the one global the
 * tests change, and the test that sets it puts it back to 0.
 */
#include "images/DibUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "foundation/testing/ScopedAnswers.h"
#include "testsupport/TestEnv.h"

namespace images {

namespace {

// Makes a 24-bit bitmap from 0xRRGGBB pixels, which must number width x height. Rows are stored in
// the order given, so the first one is the bottom of the picture. Bytes behind the last pixel of a
// row are set to pad: at width 3 these are bytes 9 to 11 of 12.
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
  // The rest of this test depends on the starting value, so it stops here if another test has left
  // a size behind.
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
  // A bitmap with no table gets the fixed cube of 8 x 8 x 4 = 256 entries, whatever its pixels
  // are.
  EXPECT_EQ(CreatePaletteFromColorTable(TwentyFour(1, 1, {0})).size(), 256u);
  // With a size set, the same two bitmaps now get palettes: the 8-bit one its table of two, the
  // 24-bit one the single colour of its pixel.
  SetScreenPaletteSize(256);
  EXPECT_EQ(CreateDibPalette(dibtest::Dib(eight)).size(), 2u);
  EXPECT_EQ(CreateDibPalette(TwentyFour(1, 1, {0xFF0000})), (Palette{{0xFF, 0, 0, 0}}));
  // The size is global, so it goes back to 0 for the tests that run later in this process.
  SetScreenPaletteSize(0);
}

TEST(DibPalettes, OctreeKeepsAtMostTheMaximum) {
  std::vector<uint32_t> thousand;
  // The multiplier is odd, so the low 24 bits differ for every i and all 1,000 colours are
  // distinct.
  for (uint32_t i = 0; i < 1000; ++i) thousand.push_back((i * 2654435761u) & 0xFFFFFF);
  const Palette many = CreateOctreePalette(TwentyFour(100, 10, thousand), 236, 8);
  EXPECT_LE(many.size(), 236u);
  // One fold can remove up to seven leaves at once, so the result may fall below 236. The lower
  // bound only makes sure that the tree does not collapse to a few entries.
  EXPECT_GT(many.size(), 100u);
  std::vector<uint32_t> ten;
  // Ten colours, ten pixels each. The largest, 9 * 0x1A0B07 = 0xEA633F, has no carry from one
  // channel into the next.
  for (uint32_t i = 0; i < 100; ++i) ten.push_back((i % 10) * 0x1A0B07u);
  const Palette few = CreateOctreePalette(TwentyFour(10, 10, ten), 236, 8);
  ASSERT_EQ(few.size(), 10u);
  std::set<uint32_t> colours;
  for (const PaletteEntry& e : few) colours.insert((uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue);
  // Nothing is folded with ten leaves, and the average of equal colours is that colour, so each
  // must come back exactly.
  for (uint32_t i = 0; i < 10; ++i) EXPECT_TRUE(colours.count(i * 0x1A0B07u)) << i;
}

TEST(DibPalettes, OctreeReadsOnlyRealPixelsAndScalesSixteenBits) {
  // Width 3: each row carries 3 pad bytes, filled with a colour of their own here.
  const Palette two = CreateOctreePalette(TwentyFour(3, 2, {0x102030, 0x102030, 0x405060, 0x405060, 0x102030, 0x102030}, '\x77'), 236, 8);
  // Pad bytes read as a pixel would add 0x777777 as a third entry.
  EXPECT_EQ(two.size(), 2u);
  dibtest::DibSpec s;
  s.bitCount = 16;
  s.data = std::string("\xFF\x7F\0\0", 4);  // 0x7FFF: every 5-bit channel at 31
  // 31 moved up by three bits is 248. The two zero bytes behind the pixel are padding and must not
  // add black.
  EXPECT_EQ(CreateOctreePalette(dibtest::Dib(s), 236, 8), (Palette{{248, 248, 248, 0}}));
  // Nine levels are more than the eight bits of a channel, so the call is refused.
  EXPECT_TRUE(CreateOctreePalette(dibtest::Dib(s), 236, 9).empty());
  dibtest::DibSpec eight;
  eight.bitCount = 8;
  eight.table.assign(256, 0);
  eight.data = std::string(4, '\0');
  // An 8-bit bitmap is refused even with a full table, as the octree reads colours straight from
  // the pixels.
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
  // The whole block has to match, header and pixels, and not just the picture.
  EXPECT_EQ(std::vector<uint8_t>(back.Bytes().begin(), back.Bytes().end()), dib);
  // An empty bitmap returns before any file is opened, so it needs no message capture.
  EXPECT_EQ(SaveDibFile(folder + "/b.bmp", {}), 0);
  // Collects the message boxes from here on, so that the refusal can be counted and its text
  // compared.
  testing_support::CapturedMessages boxes;
  // The folder "missing" is never made, so opening the file fails.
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
  // Comparing whole values checks the row order too: the first pixel given must be the top left
  // one. The top byte is stored as 0, yet the decoder returns 0xFF there.
  EXPECT_EQ(back.argb, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
}

// An 8-bit bitmap of n table entries (entry i = i * 0x010101) whose pixels are the given indices,
// one row.
std::vector<uint8_t> EightBit(uint32_t n, const std::vector<uint8_t>& pixels) {
  // coloursUsed is set to n so that a table shorter than 256 entries is read with its real length.
  dibtest::DibSpec s;
  s.bitCount = 8;
  s.width = static_cast<int32_t>(pixels.size());
  for (uint32_t i = 0; i < n; ++i) s.table.push_back(i * 0x010101u);
  s.coloursUsed = n;
  s.data = dibtest::RowIndices(pixels, 8);
  return dibtest::Dib(s);
}

// Turns a palette made from EightBit back into the table indices that were kept.
std::vector<uint8_t> Indices(const Palette& p) {
  std::vector<uint8_t> out;
  for (const PaletteEntry& e : p) out.push_back(e.red);  // entry i is grey i
  return out;
}

TEST(ReducedPalette, KeepsSmallTablesAndDropsTheLeastUsedAboveTwoHundredThirtySix) {
  // Up to 236 colours: every entry, reserved.
  const Palette small = CreateReducedPalette(EightBit(3, {0, 1, 2}));
  EXPECT_EQ(small, (Palette{{0, 0, 0, kPaletteReserved}, {1, 1, 1, kPaletteReserved}, {2, 2, 2, kPaletteReserved}}));
  // A 4-bit bitmap without colours used takes 16.
  dibtest::DibSpec four;
  // coloursUsed is left alone here, unlike in EightBit, so the size follows from the 4 bits.
  four.bitCount = 4;
  four.table.assign(16, 0x0A0B0C);
  four.data = std::string(4, '\0');
  EXPECT_EQ(CreateReducedPalette(dibtest::Dib(four)).size(), 16u);

  // 238 colours: two to drop. Candidates start as 0 and 1; index 5 is used once, every other
  // index of 2..237 twice except 0 (3 times) and 1 (never).
  std::vector<uint8_t> pixels = {0, 0, 0, 5};
  for (uint8_t i = 2; i < 238; ++i)
    if (i != 5) pixels.insert(pixels.end(), {i, i});
  const Palette reduced = CreateReducedPalette(EightBit(238, pixels));
  ASSERT_EQ(reduced.size(), 236u);
  // Index 2 (twice) replaces candidate 0 (three times); 5 (once) then replaces 2; 1 stays.
  std::vector<uint8_t> expected;
  for (int i = 0; i < 238; ++i)
    if (i != 1 && i != 5) expected.push_back(static_cast<uint8_t>(i));
  // Indices 3 and 4 tie with 2 at two uses and leave it a candidate, since only a larger count
  // gives way. Once 5 is a candidate with one use, no later index has fewer, so 1 and 5 are the
  // two that go.
  EXPECT_EQ(Indices(reduced), expected);
  for (const PaletteEntry& e : reduced) EXPECT_EQ(e.flags, kPaletteReserved);

  // True-colour and empty bitmaps have no table to reduce.
  EXPECT_TRUE(CreateReducedPalette(TwentyFour(1, 1, {0})).empty());
  EXPECT_TRUE(CreateReducedPalette({}).empty());
}

// Runs GetDibInfoHeader over a core header, a top-down bitmap, one with its size given, one cut
// short and an empty one. The top-down case must keep height -2 while its size counts two positive
// rows.
TEST(InfoHeader, CoreHeadersAreWidenedAndAMissingImageSizeIsWorkedOut) {
  dibtest::DibSpec core;
  core.headerSize = 12;
  core.width = 5, core.height = 3, core.bitCount = 8;
  core.table.assign(256, 0);
  core.data = std::string(24, '\0');
  dibtest::DibSpec topDown;
  topDown.width = 3, topDown.height = -2, topDown.bitCount = 24;
  topDown.data = std::string(24, '\0');
  dibtest::DibSpec sized;
  // The stated 99 differs from the 4 bytes the single row takes, so the case shows that a size
  // already present is not worked out again.
  sized.width = 1, sized.height = 1, sized.imageSize = 99;
  sized.data = std::string(4, '\0');
  const struct {
    std::vector<uint8_t> dib;
    int result;
    int32_t width, height;
    uint32_t imageSize;
  } cases[] = {
      {dibtest::Dib(core), 1, 5, 3, 8 * 3},     // rows of 5 bytes padded to 8
      {dibtest::Dib(topDown), 1, 3, -2, 12 * 2},  // 9 bytes padded to 12, two rows
      {dibtest::Dib(sized), 1, 1, 1, 99},
      {std::vector<uint8_t>(20, 0), 0, 0, 0, 0},  // shorter than its header
      {{}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    BITMAPINFOHEADER h;
    // A marker: it must survive a failed call and be overwritten by a successful one.
    h.biClrUsed = 7;
    ASSERT_EQ(GetDibInfoHeader(c.dib, &h), c.result) << c.width;
    if (!c.result) {
      EXPECT_EQ(h.biClrUsed, 7u) << "untouched";
      continue;
    }
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biSizeImage, c.imageSize);
    EXPECT_EQ(h.biClrUsed, 0u);
  }
}

// A 3 x 2 screen of distinct cells, top row first.
corvane::Surface Screen() {
  // All six cells differ, so a wrong row, column or channel order shows up in the comparisons.
  corvane::Surface s(3, 2);
  const uint32_t cells[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203};
  s.argb.assign(std::begin(cells), std::end(cells));
  return s;
}

// Follows captures from the screen to packed bytes and back. A rectangle from -5, -5 to 2, 1 is
// cut to 0, 0 to 2, 1 and gives two pixels; one from 5 to 9 lies right of the 3-wide screen and
// gives none.
TEST(ScreenCapture, ClipsToTheScreenAndGivesTwentyFourBitRowsBottomUp) {
  const struct {
    CRect rect;
    bool made;
    std::vector<uint32_t> pixels;  // top row first
    int32_t width;
  } cases[] = {
      {CRect(0, 0, 3, 2), true, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}, 3},
      {CRect(1, 1, 3, 2), true, {0xD0E0F0, 0x010203}, 2},
      {CRect(-5, -5, 2, 1), true, {0x102030, 0x405060}, 2},       // left and top at least 0
      {CRect(2, 0, 100, 100), true, {0x708090, 0x010203}, 1},      // right and bottom at most the screen
      {CRect(2, 1, 2, 2), false, {}, 0},                           // empty
      {CRect(5, 0, 9, 2), false, {}, 0},                           // off the screen
  };
  for (const auto& c : cases) {
    corvane::CPackedBitmap dib;
    ASSERT_EQ(CopyScreenToDib(Screen(), c.rect, &dib), c.made) << c.rect.left << "," << c.rect.top;
    if (!c.made) continue;
    EXPECT_EQ(corvane::GetDibBitCount(dib.Bytes()), 24);
    BITMAPINFOHEADER h;
    ASSERT_EQ(GetDibInfoHeader(dib.Bytes(), &h), 1);
    // The size must cover padded rows: two pixels take 6 bytes but count as 8.
    EXPECT_EQ(h.biSizeImage, corvane::DibRowBytes(24, static_cast<uint32_t>(c.width)) * static_cast<uint32_t>(h.biHeight));
    // The bottom row is stored first: its first pixel's bytes are blue, green, red.
    const uint32_t bottomLeft = c.pixels[c.pixels.size() - static_cast<size_t>(c.width)];
    const uint8_t* bits = corvane::GetDibBits(dib.Bytes());
    // For the full screen the bottom left pixel is 0xA0B0C0, entry 6 - 3 = 3 of the list, so the
    // first byte is 0xC0 and the third 0xA0.
    EXPECT_EQ(bits[0], bottomLeft & 0xFF);
    EXPECT_EQ(bits[2], bottomLeft >> 16);
    corvane::DibPixels back;
    ASSERT_EQ(corvane::DecodeDibPixels(dib.Bytes(), 0, &back), corvane::DibError::kNone);
    std::vector<uint32_t> rgb;
    // The expected pixels carry no top byte, so it is cut off before comparing.
    for (uint32_t p : back.argb) rgb.push_back(p & 0xFFFFFF);
    EXPECT_EQ(rgb, c.pixels);
  }
}

TEST(Rle8Writer, RunsAbsoluteStretchesAndLineEnds) {
  const struct {
    std::vector<uint8_t> indices;
    int32_t width, rows;
    std::vector<uint8_t> code;
  } cases[] = {
      {{7, 7, 7, 7}, 4, 1, {4, 7, 0, 1}},
      {{1, 2, 3, 4, 4}, 5, 1, {0, 3, 1, 2, 3, 0, 2, 4, 0, 1}},  // three different, padded, then a run
      {{1, 2, 2}, 3, 1, {1, 1, 2, 2, 0, 1}},                    // a single before a pair
      {{5, 6}, 2, 1, {1, 5, 1, 6, 0, 1}},                       // fewer than three left
      {{1, 2, 3, 4}, 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}},            // an even stretch needs no pad
      {{9, 9, 3, 3}, 2, 2, {2, 9, 0, 0, 2, 3, 0, 1}},            // end of line between rows
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRle8(c.indices, c.width, c.rows), c.code) << int{c.indices[0]} << " " << c.width;
  std::vector<uint8_t> long_(300, 4);
  // A run count is one byte, so 300 equal indices split into 255 and 45, followed by the end of
  // the bitmap.
  EXPECT_EQ(EncodeRle8(long_, 300, 1), (std::vector<uint8_t>{255, 4, 45, 4, 0, 1}));
}

// Converts a 24-bit bitmap without a table and an 8-bit one with three entries. The first is
// compared as decoded pixels; the second byte by byte, in its table and its code.
TEST(ConvertDibTo8Bit, KeepsATableOrQuantisesAndReadsBackAsTheSamePicture) {
  // Three colours only: the octree gives them exactly, so every pixel comes back as it was.
  const std::vector<uint32_t> cells = {0xFF0000, 0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF0000, 0x0000FF, 0x00FF00};
  const std::vector<uint8_t> twentyFour = TwentyFour(4, 2, cells);
  corvane::CPackedBitmap eight;
  ASSERT_TRUE(ConvertDibTo8Bit(twentyFour, &eight));
  BITMAPINFOHEADER h;
  ASSERT_EQ(GetDibInfoHeader(eight.Bytes(), &h), 1);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biCompression, corvane::kDibRle8);
  EXPECT_EQ(h.biWidth, 4);
  EXPECT_EQ(h.biHeight, 2);
  // With 0 colours used the reader expects a full table, which is why the size below counts 256
  // entries of 4 bytes.
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(eight.Size(), 40u + 256 * 4 + h.biSizeImage);
  corvane::DibPixels back;
  ASSERT_EQ(corvane::DecodeDibPixels(eight.Bytes(), 0x123456, &back), corvane::DibError::kNone);
  std::vector<uint32_t> rgb;
  for (uint32_t p : back.argb) rgb.push_back(p & 0xFFFFFF);
  // TwentyFour stores the first row given at the bottom.
  const std::vector<uint32_t> topFirst = {0xFF0000, 0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF0000, 0x0000FF, 0x00FF00};
  EXPECT_EQ(rgb, topFirst);

  // A bitmap with a table keeps the table, entry for entry.
  corvane::CPackedBitmap fromTable;
  ASSERT_TRUE(ConvertDibTo8Bit(EightBit(3, {2, 0, 1}), &fromTable));
  // The table ends where the pixel data begins, so it starts 1,024 bytes before the code.
  const uint8_t* table = corvane::GetDibBits(fromTable.Bytes()) - 256 * 4;
  // Three grey entries of four bytes each: blue, green, red and 0.
  EXPECT_EQ(std::vector<uint8_t>(table, table + 12), (std::vector<uint8_t>{0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 2, 0}));
  // One row: 2, 0, 1 stored as an absolute stretch of three, padded, then the end of the bitmap.
  const uint8_t* code = corvane::GetDibBits(fromTable.Bytes());
  EXPECT_EQ(std::vector<uint8_t>(code, code + 8), (std::vector<uint8_t>{0, 3, 2, 0, 1, 0, 0, 1}));

  EXPECT_FALSE(ConvertDibTo8Bit({}, &fromTable));
}

// With 1,024 colours and at most 256 entries, most pixels cannot keep their exact colour. The test
// bounds the error of each channel instead of asking for equality.
TEST(ConvertDibTo8Bit, ManyColoursMapToTheNearestOfAtMostTwoHundredFiftySix) {
  std::vector<uint32_t> grey;
  // 7919 is odd, so each block of 256 values of i meets every grey once. The two upper bits of i
  // then change the low bits of red, which makes four variants of each grey.
  for (uint32_t i = 0; i < 1024; ++i) grey.push_back((((i * 7919u) & 0xFF) * 0x010101u) ^ (((i >> 8) & 3) << 16));  // 1,024 colours
  corvane::CPackedBitmap eight;
  ASSERT_TRUE(ConvertDibTo8Bit(TwentyFour(64, 16, grey), &eight));
  corvane::DibPixels back, original;
  ASSERT_EQ(corvane::DecodeDibPixels(eight.Bytes(), 0, &back), corvane::DibError::kNone);
  // The original goes through the same decoder, so both pixel lists are in the same row order.
  ASSERT_EQ(corvane::DecodeDibPixels(TwentyFour(64, 16, grey), 0, &original), corvane::DibError::kNone);
  ASSERT_EQ(back.argb.size(), original.argb.size());
  int worst = 0;
  for (size_t i = 0; i < back.argb.size(); ++i)
    for (int shift : {0, 8, 16})
      worst = std::max(worst, std::abs(static_cast<int>((back.argb[i] >> shift) & 0xFF) - static_cast<int>((original.argb[i] >> shift) & 0xFF)));
  // No channel of any pixel may move by more than 8 of 255.
  EXPECT_LE(worst, 8);
}

// Saves the whole screen once as plain 24 bits and once as RLE8, and reads both files back. The
// bits and compression show which path was taken; the pixel shows that both kept the picture.
TEST(ScreenCapture, SavesReducedOrNotAndNothingForAnEmptyRectangle) {
  const std::string folder = testenv::MakeTempDir("capture");
  const struct {
    int reduce;
    uint16_t bits;
    uint32_t compression;
  } cases[] = {{0, 24, corvane::kDibRgb}, {1, 8, corvane::kDibRle8}};
  for (const auto& c : cases) {
    const std::string path = folder + "/shot" + std::to_string(c.reduce) + ".bmp";
    ASSERT_EQ(SaveScreenRectAsBmp(path, Screen(), 0, 0, 3, 2, c.reduce), 1);
    const std::string bytes = testenv::ReadFileBytes(path);
    corvane::CPackedBitmap back;
    ASSERT_EQ(corvane::ParseBmpFileImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &back),
              corvane::BmpParse::kOk);
    EXPECT_EQ(corvane::GetDibBitCount(back.Bytes()), c.bits);
    EXPECT_EQ(corvane::GetDibCompression(back.Bytes()), c.compression);
    corvane::DibPixels pixels;
    ASSERT_EQ(corvane::DecodeDibPixels(back.Bytes(), 0, &pixels), corvane::DibError::kNone);
    // Column 2 of row 1 is the last cell of Screen, the bottom right one. It would differ if rows
    // were turned over or shifted on the way.
    EXPECT_EQ(pixels.At(2, 1) & 0xFFFFFF, 0x010203u) << c.reduce;  // six colours: all kept
  }
  // Left equals right, so there is nothing to capture. The result is 0 with no file opened and no
  // message shown.
  EXPECT_EQ(SaveScreenRectAsBmp(folder + "/none.bmp", Screen(), 1, 1, 1, 2, 1), 0);
}

}  // namespace

}  // namespace images
