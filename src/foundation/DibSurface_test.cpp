#include "foundation/DibSurface.h"

#include <gtest/gtest.h>

#include "foundation/testing/DibPictures.h"

using namespace corvane;
using dibtest::DibSpec;

namespace {

// A 3 x 2 picture of distinct cells: red, green, blue on top; cyan, magenta, yellow below.
constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, C = 0x00FFFF, M = 0xFF00FF, Y = 0xFFFF00;
const std::vector<uint32_t> kTop = {R, G, B};
const std::vector<uint32_t> kBottom = {C, M, Y};
const std::vector<uint32_t> kTable = {R, G, B, C, M, Y};
const std::vector<uint8_t> kTopIdx = {0, 1, 2};
const std::vector<uint8_t> kBottomIdx = {3, 4, 5};

std::vector<uint32_t> Padded(std::vector<uint32_t> table, size_t n) {
  table.resize(n, 0);
  return table;
}

// 16-bit 5-6-5 pixels and 32-bit pixels with the channels in unusual places.
std::string Row565(const std::vector<uint32_t>& pixels) {
  ByteWriter w;
  for (uint32_t c : pixels) {
    const uint32_t v = (((c >> 16) & 0xFF) >> 3 << 11) | (((c >> 8) & 0xFF) >> 2 << 5) | ((c & 0xFF) >> 3);
    w.u16le(static_cast<uint16_t>(v));
  }
  while (w.size() % 4) w.u8(0);
  return w.str();
}
std::string RowSwapped32(const std::vector<uint32_t>& pixels) {
  // red in the low byte, blue in the third: masks 0xFF, 0xFF00, 0xFF0000.
  ByteWriter w;
  for (uint32_t c : pixels) w.u32le(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16));
  return w.str();
}

// An RLE8 bitmap of the size with the colours as its first table entries.
DibSpec Rle8Spec(int32_t width, int32_t height, std::vector<uint32_t> colours, std::string data) {
  DibSpec s;
  s.width = width;
  s.height = height;
  s.bitCount = 8;
  s.compression = kDibRle8;
  s.table = Padded(std::move(colours), 256);
  s.data = std::move(data);
  return s;
}

struct KindCase {
  const char* name;
  DibSpec spec;
};

DibSpec Spec(int32_t height, uint16_t bits, std::string data) {
  DibSpec s;
  s.width = 3;
  s.height = height;
  s.bitCount = bits;
  s.data = std::move(data);
  return s;
}

std::vector<KindCase> Kinds() {
  std::vector<KindCase> k;
  k.push_back({"TwentyFourBottomUp", Spec(2, 24, dibtest::Row24(kBottom) + dibtest::Row24(kTop))});
  k.push_back({"TwentyFourTopDown", Spec(-2, 24, dibtest::Row24(kTop) + dibtest::Row24(kBottom))});
  DibSpec eight = Spec(2, 8, dibtest::RowIndices(kBottomIdx, 8) + dibtest::RowIndices(kTopIdx, 8));
  eight.table = kTable;
  eight.coloursUsed = 6;
  k.push_back({"EightBitsSixColoursUsed", eight});
  DibSpec four = Spec(2, 4, dibtest::RowIndices(kBottomIdx, 4) + dibtest::RowIndices(kTopIdx, 4));
  four.table = Padded(kTable, 16);
  k.push_back({"FourBits", four});
  DibSpec core = four;
  core.headerSize = 12;
  k.push_back({"CoreHeaderFourBits", core});
  DibSpec bf = Spec(2, 16, Row565(kBottom) + Row565(kTop));
  bf.compression = kDibBitFields;
  bf.masks[0] = 0xF800;
  bf.masks[1] = 0x07E0;
  bf.masks[2] = 0x001F;
  k.push_back({"BitFields565AfterHeader", bf});
  DibSpec v5 = Spec(2, 32, RowSwapped32(kBottom) + RowSwapped32(kTop));
  v5.headerSize = 124;
  v5.compression = kDibBitFields;
  v5.masks[0] = 0x0000FF;
  v5.masks[1] = 0x00FF00;
  v5.masks[2] = 0xFF0000;
  k.push_back({"V5HeaderMasksInside", v5});
  DibSpec rle = Spec(2, 8, dibtest::Rle8({kBottomIdx, kTopIdx}));
  rle.compression = kDibRle8;
  rle.table = Padded(kTable, 256);
  k.push_back({"Rle8", rle});
  // RLE4: runs of two alternating indices, and a literal of three.
  DibSpec rle4 = Spec(2, 4, std::string("\x00\x03\x34\x50\x00\x00\x02\x01\x01\x22\x00\x01", 12));
  rle4.compression = kDibRle4;
  rle4.table = Padded(kTable, 16);
  k.push_back({"Rle4RunAndLiteral", rle4});
  return k;
}

class DibKinds : public testing::TestWithParam<KindCase> {};

TEST_P(DibKinds, DecodeToTheSameCells) {
  const std::vector<uint8_t> dib = dibtest::Dib(GetParam().spec);
  DibPixels pixels;
  ASSERT_EQ(DecodeDibPixels(dib, 0x808080, &pixels), DibError::kNone);
  ASSERT_EQ(pixels.width, 3);
  ASSERT_EQ(pixels.height, 2);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(pixels.At(x, 0), 0xFF000000u | kTop[static_cast<size_t>(x)]) << "top " << x;
    EXPECT_EQ(pixels.At(x, 1), 0xFF000000u | kBottom[static_cast<size_t>(x)]) << "bottom " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DibKinds, testing::ValuesIn(Kinds()),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(DibSurface, OneBitAndSixteenBitRows) {
  DibSpec oneBit = Spec(1, 1, dibtest::RowIndices({1, 0, 1}, 1));
  oneBit.table = {0x112233, 0xAABBCC};
  // 16 bits without masks read five bits a channel: 0x7C1F, 0x03E0, 0.
  const DibSpec sixteen = Spec(1, 16, std::string("\x1F\x7C\xE0\x03\x00\x00\x00\x00", 8));
  const std::pair<DibSpec, std::vector<uint32_t>> cases[] = {
      {oneBit, {0xFFAABBCCu, 0xFF112233u, 0xFFAABBCCu}},
      {sixteen, {0xFFFF00FFu, 0xFF00FF00u, 0xFF000000u}},
  };
  for (const auto& [spec, expected] : cases) {
    DibPixels p;
    ASSERT_EQ(DecodeDibPixels(dibtest::Dib(spec), 0, &p), DibError::kNone);
    EXPECT_EQ(p.argb, expected) << spec.bitCount;
  }
}

TEST(DibSurface, RowsAShortBlockLacksAreZero) {
  // Only the bottom row is there: the top row reads as zero bytes (black).
  const std::vector<uint8_t> dib = dibtest::Dib(Spec(2, 24, dibtest::Row24(kBottom)));
  DibPixels p;
  ASSERT_EQ(DecodeDibPixels(dib, 0x808080, &p), DibError::kNone);
  EXPECT_EQ(p.At(0, 1), 0xFF000000u | C);
  EXPECT_EQ(p.At(2, 1), 0xFF000000u | Y);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(p.At(x, 0), 0xFF000000u) << x;
  // Half a row: the pixels that are there show, the rest is black.
  const std::vector<uint8_t> half = dibtest::Dib(Spec(1, 24, dibtest::Row24(kBottom).substr(0, 5)));
  ASSERT_EQ(DecodeDibPixels(half, 0, &p), DibError::kNone);
  EXPECT_EQ(p.At(0, 0), 0xFF000000u | C);
  EXPECT_EQ(p.At(1, 0), 0xFF000000u | 0x0000FF);  // magenta without its red byte
  EXPECT_EQ(p.At(2, 0), 0xFF000000u);
}

TEST(DibSurface, RleDeltaSkipsShowTheEraseColourAndRunsAreClipped) {
  // 4 x 3, bottom row first: a run of 2 red, a delta of (1, 1) to x 3 of the middle row, one
  // green, end of line, then a run of 9 blue that the row clips to 4, and no end of bitmap.
  DibSpec s = Rle8Spec(4, 3, {R, G, B}, std::string("\x02\x00\x00\x02\x01\x01\x01\x01\x00\x00\x09\x02", 12));
  DibPixels p;
  constexpr uint32_t kErase = 0x808080;
  ASSERT_EQ(DecodeDibPixels(dibtest::Dib(s), kErase, &p), DibError::kNone);
  const uint32_t e = 0xFF000000u | kErase, r = 0xFF000000u | R, g = 0xFF000000u | G, b = 0xFF000000u | B;
  const std::vector<std::vector<uint32_t>> expected = {{b, b, b, b}, {e, e, e, g}, {r, r, e, e}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(p.At(x, y), expected[static_cast<size_t>(y)][static_cast<size_t>(x)]) << x << "," << y;
}

TEST(DibSurface, RleDeltaAndLiteralsLeavingTheBitmapStayInside) {
  DibSpec s = Rle8Spec(2, 2, {R, G}, "");
  // Delta far beyond the bitmap, then a literal run of 5 and a run of 200: nothing lands outside.
  s.data = std::string("\x00\x02\xFF\xFF\x00\x05\x01\x01\x01\x01\x01\x00\xC8\x01", 14);
  DibPixels p;
  ASSERT_EQ(DecodeDibPixels(dibtest::Dib(s), 0x123456, &p), DibError::kNone);
  for (uint32_t v : p.argb) EXPECT_EQ(v, 0xFF123456u);
  // A literal run that would pass the row's end is clipped there and the next code still reads.
  s.data = std::string("\x00\x03\x01\x01\x01\x00\x00\x00\x02\x00", 10);
  ASSERT_EQ(DecodeDibPixels(dibtest::Dib(s), 0x123456, &p), DibError::kNone);
  EXPECT_EQ(p.At(0, 1), 0xFF000000u | G);
  EXPECT_EQ(p.At(1, 1), 0xFF000000u | G);
  EXPECT_EQ(p.At(0, 0), 0xFF000000u | R);
  EXPECT_EQ(p.At(1, 0), 0xFF000000u | R);
}

struct RefusedCase {
  const char* name;
  DibSpec spec;
  DibError error;
};

TEST(DibSurface, BitmapsThatMakeNoPixelsAreRefusedWithTheReason) {
  auto with = [](auto change) {
    DibSpec s = Spec(2, 24, dibtest::Row24(kBottom) + dibtest::Row24(kTop));
    change(s);
    return s;
  };
  const RefusedCase cases[] = {
      {"header size 8", with([](DibSpec& s) { s.headerSize = 8; }), DibError::kHeader},
      {"zero width", with([](DibSpec& s) { s.width = 0; }), DibError::kHeader},
      {"zero height", with([](DibSpec& s) { s.height = 0; }), DibError::kHeader},
      {"width past the side limit", with([](DibSpec& s) { s.width = kMaxBitmapSide + 1; }), DibError::kTooLarge},
      {"above the size limit", with([](DibSpec& s) { s.width = 20000, s.height = 20000; }), DibError::kTooLarge},
      {"seven bits", with([](DibSpec& s) { s.bitCount = 7; }), DibError::kBitCount},
      {"compression 4", with([](DibSpec& s) { s.compression = 4; }), DibError::kCompression},
      {"RLE8 of 24 bits", with([](DibSpec& s) { s.compression = kDibRle8; }), DibError::kCompression},
      {"RLE4 of 8 bits", with([](DibSpec& s) { s.bitCount = 8, s.compression = kDibRle4; }), DibError::kCompression},
      {"top-down RLE8", with([](DibSpec& s) { s.bitCount = 8, s.compression = kDibRle8, s.height = -2; }),
       DibError::kCompression},
      {"bit fields of 24 bits", with([](DibSpec& s) { s.compression = kDibBitFields; }), DibError::kCompression},
      {"masks cut by a 44-byte header",
       with([](DibSpec& s) { s.bitCount = 32, s.compression = kDibBitFields, s.headerSize = 44; }), DibError::kMasks},
      {"table past the end", with([](DibSpec& s) { s.bitCount = 8, s.data = "xy"; }), DibError::kTable},
      {"4 million pixels in 16 bytes", with([](DibSpec& s) { s.width = 2000, s.height = 2000; }), DibError::kShortData},
      {"RLE8 of 4 million pixels in 2 bytes",
       with([](DibSpec& s) { s = Rle8Spec(2000, 2000, {R}, std::string("\0\1", 2)); }), DibError::kShortData},
  };
  for (const RefusedCase& c : cases) {
    DibPixels p;
    EXPECT_EQ(DecodeDibPixels(dibtest::Dib(c.spec), 0, &p), c.error) << c.name;
    EXPECT_NE(std::string(DibErrorText(c.error)), "") << c.name;
  }
  DibPixels p;
  EXPECT_EQ(DecodeDibPixels({}, 0, &p), DibError::kHeader);
  // A megapixel is made from any data; above it the data must be there in proportion.
  DibSpec megapixel = Spec(1, 24, "");
  megapixel.width = 1024;
  megapixel.height = 1024;
  EXPECT_EQ(DecodeDibPixels(dibtest::Dib(megapixel), 0, &p), DibError::kNone);
  EXPECT_EQ(p.argb.size(), 1024u * 1024u);
  megapixel.height = 1100;
  EXPECT_EQ(DecodeDibPixels(dibtest::Dib(megapixel), 0, &p), DibError::kShortData);
  megapixel.data = std::string(1100 * 1024 * 3 / 256 + 4, '\0');
  EXPECT_EQ(DecodeDibPixels(dibtest::Dib(megapixel), 0, &p), DibError::kNone);
}

// ----- RLE8 to 32 bits ---------------------------------------------------------------------------

std::vector<uint8_t> Expand(const DibSpec& s, size_t extra = 0) {
  const std::vector<uint8_t> dib = dibtest::Dib(s);
  std::vector<uint8_t> target(static_cast<size_t>(GetRGB32DibSize(dib)) + extra, 0xEE);
  EXPECT_EQ(DecodeRLE8toRGB32(dib, target), 1);
  return target;
}
uint32_t Pixel32(const std::vector<uint8_t>& t, size_t i) {
  const size_t at = 40 + 4 * i;
  return t[at] | (uint32_t{t[at + 1]} << 8) | (uint32_t{t[at + 2]} << 16);
}

TEST(DecodeRLE8toRGB32, WritesAThirtyTwoBitHeaderAndRealignsAtEndOfLine) {
  DibSpec s = Rle8Spec(3, 2, {R, G, B}, "");
  // Bottom row: only one red pixel, then end of line; top row: a literal of three (odd: padded).
  s.data = std::string("\x01\x00\x00\x00\x00\x03\x01\x02\x00\x00\x00\x01", 12);
  const std::vector<uint8_t> t = Expand(s, 8);
  ByteReader h(t.data(), 40);
  EXPECT_EQ(h.u32le(), 40u);
  EXPECT_EQ(h.i32le(), 3);
  EXPECT_EQ(h.i32le(), 2);
  EXPECT_EQ(h.u16le(), 1);
  EXPECT_EQ(h.u16le(), 32);
  EXPECT_EQ(h.u32le(), 0u);
  EXPECT_EQ(h.u32le(), 24u);
  EXPECT_EQ(Pixel32(t, 0), R);
  EXPECT_EQ(Pixel32(t, 3), G);  // the top row starts at its own first pixel
  EXPECT_EQ(Pixel32(t, 4), B);
  EXPECT_EQ(Pixel32(t, 5), R);
  EXPECT_EQ(t[40 + 24], 0xEE) << "nothing written behind width x height pixels";
}

TEST(DecodeRLE8toRGB32, StopsAtADeltaAndKeepsLongRunsInside) {
  DibSpec s = Rle8Spec(2, 2, {R, G}, std::string("\x01\x01\x00\x02\x00\x01\x05\x00", 8));
  std::vector<uint8_t> t = Expand(s, 4);
  EXPECT_EQ(Pixel32(t, 0), G);
  EXPECT_EQ(Pixel32(t, 1), 0xEEEEEEu) << "the delta ended the expansion";
  s.data = std::string("\xFF\x01", 2);
  t = Expand(s, 4);
  EXPECT_EQ(Pixel32(t, 0), G);
  EXPECT_EQ(Pixel32(t, 1), G);
  EXPECT_EQ(Pixel32(t, 2), 0xEEEEEEu) << "a run stays inside its row";
  EXPECT_EQ(t[40 + 16], 0xEE);
}

TEST(DecodeRLE8toRGB32, RefusesWhatItCannotExpand) {
  DibSpec s = Rle8Spec(2, 2, {R}, std::string("\x00\x01", 2));
  const std::vector<uint8_t> dib = dibtest::Dib(s);
  std::vector<uint8_t> small(static_cast<size_t>(GetRGB32DibSize(dib)) - 1);
  EXPECT_EQ(DecodeRLE8toRGB32(dib, small), 0);
  std::vector<uint8_t> target(static_cast<size_t>(GetRGB32DibSize(dib)));
  EXPECT_EQ(DecodeRLE8toRGB32({}, target), 0);
  EXPECT_EQ(DecodeRLE8toRGB32(dib, {}), 0);
  s.data.clear();  // no pixel data behind the table
  EXPECT_EQ(DecodeRLE8toRGB32(dibtest::Dib(s), target), 0);
}

}  // namespace
