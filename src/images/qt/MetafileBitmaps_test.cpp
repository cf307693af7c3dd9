// Bitmaps inside metafiles: every kind of packed bitmap the shared DIB reader knows, drawn by the
// records that carry them (WMF StretchDIBits, DibBitBlt and DibStretchBlt; EMF StretchDIBits,
// BitBlt and StretchBlt) and the pattern operations that carry none.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/testing/DibPictures.h"
#include "images/Metafile.h"
#include "images/VectorTestWriters.h"
#include "images/qt/MetaFilePicture.h"
#include "images/qt/VectorPainter.h"
#include "images/testing/Colours.h"

using namespace corvane;
using vectortest::Bytes;
using vectortest::EmfWriter;
using vectortest::Put16;
using vectortest::Put32;
using vectortest::WmfWriter;

namespace {

using colourtest::B;
using colourtest::G;
using colourtest::R;
using colourtest::Y;

char Letter(QRgb p) {
  switch (p & 0xFFFFFF) {
    case R: return 'R';
    case G: return 'G';
    case B: return 'B';
    case Y: return 'Y';
    case 0xFFFFFF: return 'W';
    case 0x000000: return 'K';
    default: return '?';
  }
}

// The letters at the centres of the four 10 x 10 quarters of a 20 x 20 drawing, top row first.
std::string Quarters(const QImage& image) {
  std::string out;
  for (QPoint p : {QPoint(5, 5), QPoint(15, 5), QPoint(5, 15), QPoint(15, 15)}) out += Letter(image.pixel(p));
  return out;
}

// A 2 x 2 packed bitmap: red, green on top; blue, yellow below (rows stored bottom first).
struct DibCase {
  const char* name;
  dibtest::DibSpec bitmap;
  std::string quarters;  // what a 20 x 20 drawing of it shows
};

std::string Rle4(const std::vector<std::pair<int, int>>& runs) {
  // Each run: count, then the index repeated in both halves of the byte; -1 ends a line.
  std::string out;
  for (auto [n, index] : runs) {
    if (n < 0) {
      out += std::string("\0\0", 2);
      continue;
    }
    out += static_cast<char>(n);
    out += static_cast<char>((index << 4) | index);
  }
  return out + std::string("\0\1", 2);
}

std::vector<DibCase> DibCases() {
  std::vector<DibCase> cases;
  auto add = [&](const char* name, uint16_t bits, uint32_t compression, std::vector<uint32_t> table, std::string data,
                 const char* quarters, int32_t height = 2) {
    dibtest::DibSpec s;
    s.width = 2;
    s.height = height;
    s.bitCount = bits;
    s.compression = compression;
    s.table = std::move(table);
    s.coloursUsed = static_cast<uint32_t>(s.table.size());
    s.data = std::move(data);
    cases.push_back({name, s, quarters});
  };
  const std::vector<uint32_t> four = {R, G, B, Y};
  add("24 bits", 24, 0, {}, dibtest::Row24({B, Y}) + dibtest::Row24({R, G}), "RGBY");
  add("24 bits top-down", 24, 0, {}, dibtest::Row24({R, G}) + dibtest::Row24({B, Y}), "RGBY", -2);
  add("8 bits", 8, 0, four, dibtest::RowIndices({2, 3}, 8) + dibtest::RowIndices({0, 1}, 8), "RGBY");
  add("4 bits", 4, 0, four, dibtest::RowIndices({2, 3}, 4) + dibtest::RowIndices({0, 1}, 4), "RGBY");
  add("1 bit", 1, 0, {R, B}, dibtest::RowIndices({1, 0}, 1) + dibtest::RowIndices({0, 1}, 1), "RBBR");
  auto row16 = [](uint16_t a, uint16_t b) {
    Bytes r;
    Put16(r, a), Put16(r, b);
    return std::string(r.begin(), r.end());
  };
  // 5-5-5 without masks; 5-6-5 through bit fields.
  add("16 bits", 16, 0, {}, row16(0x001F, 0x7FE0) + row16(0x7C00, 0x03E0), "RGBY");
  cases.push_back({"16 bits, bit fields", {}, "RGBY"});
  {
    dibtest::DibSpec& s = cases.back().bitmap;
    s.width = 2, s.height = 2, s.bitCount = 16, s.compression = kDibBitFields;
    s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
    s.data = row16(0x001F, 0xFFE0) + row16(0xF800, 0x07E0);
  }
  add("RLE8", 8, kDibRle8, four, dibtest::Rle8({{2, 3}, {0, 1}}), "RGBY");
  add("RLE4", 4, kDibRle4, four, Rle4({{1, 2}, {1, 3}, {-1, 0}, {1, 0}, {1, 1}, {-1, 0}}), "RGBY");
  // A stream that ends its first line after one pixel leaves the pixel beside it undrawn: what was
  // there (white) shows.
  add("RLE8 with a gap", 8, kDibRle8, four, std::string("\1\2\0\0\2\0", 6) + std::string("\0\1", 2), "RRBW");
  return cases;
}

// A plain WMF whose window is the 20 x 20 target, with one record that copies (SRCCOPY) a bitmap:
// the record's 16-bit fields after the raster operation, then the bitmap.
Bytes WmfBlt(uint16_t fn, std::initializer_list<int> fields, const std::vector<uint8_t>& dib) {
  WmfWriter w;
  w.Rec(0x0103, {8}).WindowExt(20, 20);
  Bytes p;
  Put32(p, 0x00CC0020);
  for (int v : fields) Put16(p, static_cast<uint16_t>(v));
  p.insert(p.end(), dib.begin(), dib.end());
  w.Raw(fn, p);
  return w.File(false);
}

// StretchDIBits of the whole 2 x 2 bitmap: colours as RGB, then sh sw sy sx dh dw dy dx.
Bytes StretchDibitsWmf(const std::vector<uint8_t>& dib) { return WmfBlt(0x0F43, {0, 2, 2, 0, 0, 20, 20, 0, 0}, dib); }

QImage Play(const VectorPicture& pic) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  EXPECT_TRUE(PlayVectorPicture(p, pic, QRect(0, 0, 20, 20)));
  p.end();
  return image;
}

// An 8 x 8 bitmap of 4 x 4 quarters: red, green on top, blue, yellow below.
std::vector<uint8_t> QuartersDib() {
  dibtest::DibSpec s;
  s.width = 8, s.height = 8;
  for (int y = 0; y < 8; ++y) s.data += y < 4 ? dibtest::Row24({B, B, B, B, Y, Y, Y, Y}) : dibtest::Row24({R, R, R, R, G, G, G, G});
  return dibtest::Dib(s);
}

// An EMF over a 20 x 20 pixel reference device, so its records' units are the target's pixels.
EmfWriter TwentyPixelEmf() {
  EmfWriter w;
  w.bounds[2] = w.bounds[3] = 20;
  w.device[0] = w.device[1] = 20;
  w.millimetres[0] = w.millimetres[1] = 20;
  w.frame[2] = w.frame[3] = 2000;
  return w;
}

// EMF BitBlt (76) or StretchBlt (77): the bitmap's header and rows follow the fixed fields.
EmfWriter& Blt(EmfWriter& w, uint32_t type, std::array<int, 4> dest, uint32_t rop, std::array<int, 4> src,
               const std::vector<uint8_t>& dib) {
  const uint32_t fixed = type == 77 ? 108 : 100;
  Bytes p(16, 0);
  for (int v : dest) Put32(p, static_cast<uint32_t>(v));
  Put32(p, rop);
  Put32(p, static_cast<uint32_t>(src[0])), Put32(p, static_cast<uint32_t>(src[1]));
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (float f : identity) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(p, bits);
  }
  Put32(p, 0), Put32(p, 0);  // background colour, colour usage
  const uint32_t header = dib.empty() ? 0 : 40;
  Put32(p, dib.empty() ? 0 : fixed), Put32(p, header);
  Put32(p, dib.empty() ? 0 : fixed + header), Put32(p, dib.empty() ? 0 : static_cast<uint32_t>(dib.size() - header));
  if (type == 77) Put32(p, static_cast<uint32_t>(src[2])), Put32(p, static_cast<uint32_t>(src[3]));
  p.insert(p.end(), dib.begin(), dib.end());
  while (p.size() % 4) p.push_back(0);
  return w.Raw(type, p);
}

}  // namespace

TEST(MetafileBitmaps, EveryKindOfPackedBitmapDrawsThroughStretchDibits) {
  for (const DibCase& c : DibCases()) {
    const VectorPicture pic = ReadWmf(StretchDibitsWmf(dibtest::Dib(c.bitmap)));
    ASSERT_EQ(pic.dibs.size(), 1u) << c.name;
    EXPECT_EQ(Quarters(Play(pic)), c.quarters) << c.name;
  }
}

TEST(MetafileBitmaps, DamagedBitmapsDrawNothing) {
  dibtest::DibSpec unknownDepth;
  unknownDepth.width = 2, unknownDepth.height = 2, unknownDepth.bitCount = 7;
  unknownDepth.data = std::string(16, '\0');
  dibtest::DibSpec rleTopDown;
  rleTopDown.width = 2, rleTopDown.height = -2, rleTopDown.bitCount = 8, rleTopDown.compression = kDibRle8;
  rleTopDown.table = {R};
  rleTopDown.coloursUsed = 1;
  rleTopDown.data = dibtest::Rle8({{0, 0}, {0, 0}});
  for (const dibtest::DibSpec& s : {unknownDepth, rleTopDown}) {
    EXPECT_TRUE(DibToImage(dibtest::Dib(s)).isNull()) << s.bitCount;
    EXPECT_EQ(Quarters(Play(ReadWmf(StretchDibitsWmf(dibtest::Dib(s))))), "WWWW") << s.bitCount;
  }
  // A bitmap of many rows whose rows are missing is refused rather than made of nothing.
  dibtest::DibSpec huge;
  huge.width = 4000, huge.height = 4000;
  EXPECT_TRUE(DibToImage(dibtest::Dib(huge)).isNull());
}

TEST(MetafileBitmaps, BltSourcesCountFromTheTopAndStretchDibitsFromTheBottom) {
  const std::vector<uint8_t> dib = QuartersDib();
  struct Case {
    const char* name;
    Bytes file;
    bool enhanced;
    std::string quarters;
  };
  auto emf = [&dib](uint32_t type, std::array<int, 4> dest, std::array<int, 4> src) {
    EmfWriter w = TwentyPixelEmf();
    Blt(w, type, dest, 0x00CC0020, src, dib);
    return w.File();
  };
  const Case cases[] = {
      // BitBlt copies unscaled: the bitmap's top-left 4 x 4 quarter (red) at (3, 3), the rest white.
      {"EMF BitBlt", emf(76, {3, 3, 4, 4}, {0, 0, 0, 0}), true, "RWWW"},
      // StretchBlt of the top-right quarter (green) over the whole target, then of the whole bitmap.
      {"EMF StretchBlt", emf(77, {0, 0, 20, 20}, {4, 0, 4, 4}), true, "GGGG"},
      {"EMF StretchBlt, whole", emf(77, {0, 0, 20, 20}, {0, 0, 8, 8}), true, "RGBY"},
      // The WMF's DibStretchBlt of the top-right quarter (sh sw sy sx dh dw dy dx), and
      // StretchDIBits of the same source (4, 0, 4, 4), which counts from the bottom row: the
      // lower-right quarter (yellow).
      {"WMF DibStretchBlt", WmfBlt(0x0B41, {4, 4, 0, 4, 20, 20, 0, 0}, dib), false, "GGGG"},
      {"WMF StretchDIBits", WmfBlt(0x0F43, {0, 4, 4, 0, 4, 20, 20, 0, 0}, dib), false, "YYYY"},
      // DibBitBlt of the lower-left quarter (blue), counted from the top: source (0, 4), 4 x 4
      // pixels at (3, 3) (sy sx h w dy dx).
      {"WMF DibBitBlt", WmfBlt(0x0940, {4, 0, 4, 4, 3, 3}, dib), false, "BWWW"},
  };
  for (const Case& c : cases) {
    const VectorPicture pic = c.enhanced ? ReadEmf(c.file) : ReadWmf(c.file);
    ASSERT_FALSE(pic.empty()) << c.name;
    EXPECT_TRUE(pic.stoppedAt.empty()) << c.name << ": " << pic.stoppedAt;
    EXPECT_EQ(Quarters(Play(pic)), c.quarters) << c.name;
  }
}

TEST(MetafileBitmaps, OperationsWithoutABitmapPaintTheBrushBlackOrWhite) {
  struct Case {
    const char* name;
    uint32_t rop;
    std::string quarters;
  };
  // A blue brush is selected; each operation covers the left half of the target.
  const Case cases[] = {{"pattern copy", 0x00F00021, "BWBW"},
                        {"blackness", 0x00000042, "KWKW"},
                        {"whiteness", 0x00FF0062, "WWWW"},
                        {"destination inverted (not played)", 0x00550009, "WWWW"}};
  for (const Case& c : cases) {
    EmfWriter e = TwentyPixelEmf();
    e.Brush(1, 0xFF0000).Select(1);
    Blt(e, 76, {0, 0, 10, 20}, c.rop, {0, 0, 0, 0}, {});
    EXPECT_EQ(Quarters(Play(ReadEmf(e.File()))), c.quarters) << "EMF " << c.name;
    // The WMF's PatBlt and its DibBitBlt without a bitmap (a reserved word before the destination).
    const int lo = static_cast<int>(c.rop & 0xFFFF), hi = static_cast<int>(c.rop >> 16);
    const std::pair<uint16_t, std::vector<int>> records[] = {{0x061D, {lo, hi, 20, 10, 0, 0}},
                                                             {0x0940, {lo, hi, 0, 0, 0, 20, 10, 0, 0}}};
    for (const auto& [fn, params] : records) {
      Bytes raw;
      for (int v : params) Put16(raw, static_cast<uint16_t>(v));
      WmfWriter w;
      w.Rec(0x0103, {8}).WindowExt(20, 20).Brush(0xFF0000).Select(0).Raw(fn, raw);
      EXPECT_EQ(Quarters(Play(ReadWmf(w.File(false)))), c.quarters) << "WMF record " << fn << " " << c.name;
    }
  }
}

TEST(MetafileBitmaps, BltRecordsWithBitmapsOutsideTheRecordEndThePicture) {
  EmfWriter w = TwentyPixelEmf();
  w.Rectangle(0, 0, 5, 5);
  const std::vector<uint8_t> dib = QuartersDib();
  Blt(w, 77, {0, 0, 20, 20}, 0x00CC0020, {0, 0, 8, 8}, dib);
  Bytes file = w.File();
  // The bitmap's rows claimed one byte longer than the record holds.
  const size_t rec = 88 + 24;  // the header record, then the rectangle record
  const size_t cbBitsAt = rec + 8 + 16 + 16 + 4 + 8 + 24 + 4 + 4 + 12;
  uint32_t cbBits = file[cbBitsAt] | file[cbBitsAt + 1] << 8;
  ++cbBits;
  file[cbBitsAt] = static_cast<uint8_t>(cbBits), file[cbBitsAt + 1] = static_cast<uint8_t>(cbBits >> 8);
  const VectorPicture pic = ReadEmf(file);
  EXPECT_FALSE(pic.stoppedAt.empty());
  EXPECT_TRUE(pic.dibs.empty());
  ASSERT_FALSE(pic.commands.empty());
  EXPECT_EQ(pic.commands.back().op, VecOp::Rectangle);
}
