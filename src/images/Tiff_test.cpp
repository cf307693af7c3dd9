#include "images/Tiff.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/testing/ScopedAnswers.h"
#include "images/testing/RasterFixtures.h"

using corvane::CTiff;
using namespace rastertest;

namespace {

TiffSpec MakeSpec(uint32_t w, uint32_t h, uint16_t samples, uint16_t bits, uint16_t photometric) {
  TiffSpec s;
  s.width = w;
  s.height = h;
  s.samples = samples;
  s.bitsPerSample = bits;
  s.photometric = photometric;
  const size_t rowBytes = (size_t{w} * samples * bits + 7) / 8;
  s.data.resize(rowBytes * h);
  for (size_t i = 0; i < s.data.size(); ++i) s.data[i] = static_cast<uint8_t>((i * 31 + i / rowBytes * 7) & 0xFF);
  return s;
}

// The library's own reading of the file from disk, bottom row first, as packed ABGR.
std::vector<uint32_t> LibraryRgba(const std::string& path, uint32_t& w, uint32_t& h) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> raster(size_t{w} * h);
  TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_BOTLEFT, 0);
  TIFFClose(tif);
  return raster;
}

}  // namespace

TEST(Tiff, GeneratedPicturesMatchTheLibrary) {
  struct Case {
    const char* name;
    uint16_t samples, bits, photometric, compression;
    uint32_t rowsPerStrip, tile;
    uint16_t extra;
    bool palette;
  };
  const Case cases[] = {
      {"colour, one strip", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0, 0, false},
      {"colour, strips of 3 rows", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 3, 0, 0, false},
      {"colour, tiles", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 16, 0, false},
      {"colour, LZW", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 4, 0, 0, false},
      {"colour, deflate tiles", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0, 16, 0, false},
      {"colour, PackBits", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 5, 0, 0, false},
      {"colour, 16 bits", 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0, 0, false},
      {"colour and alpha", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0, EXTRASAMPLE_UNASSALPHA, false},
      {"colour and premultiplied alpha", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0, 0, EXTRASAMPLE_ASSOCALPHA, false},
      {"grey 8 bits", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, 0, 0, false},
      {"grey 4 bits", 1, 4, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, 0, 0, false},
      {"bilevel, white is zero", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0, 0, 0, false},
      {"bilevel, PackBits", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 0, 0, 0, false},
      {"palette 8 bits", 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0, 0, 0, true},
      {"palette 4 bits", 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, 0, 0, 0, true},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    TiffSpec s = MakeSpec(37, 21, c.samples, c.bits, c.photometric);
    s.compression = c.compression;
    s.rowsPerStrip = c.rowsPerStrip;
    s.tileSide = c.tile;
    s.extraSample = c.extra;
    if (c.palette) {
      const size_t n = size_t{1} << c.bits;
      for (size_t i = 0; i < 3 * n; ++i) s.colormap.push_back(static_cast<uint16_t>((i * 4099) & 0xFFFF));
    }
    const std::string bytes = WriteTiff(s);
    ASSERT_FALSE(bytes.empty()) << c.name;
    const std::string path = files.OnDisk("t.tif", bytes);
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> want = LibraryRgba(path, w, h);
    ASSERT_EQ(want.size(), size_t{37} * 21) << c.name;
    CTiff tiff(nullptr);
    ASSERT_EQ(tiff.Load(path), 1) << c.name;
    const auto dib = tiff.Bitmap().Bytes();
    EXPECT_EQ(corvane::GetDibBitCount(dib), 32) << c.name;
    EXPECT_EQ(tiff.GetRect(), CRect(0, 0, 37, 21)) << c.name;
    EXPECT_EQ(tiff.GetDibSize(), 40u + 37u * 21u * 4u) << c.name;
    const uint8_t* px = dib.data() + 40;
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      const uint8_t bgra[4] = {static_cast<uint8_t>(TIFFGetB(want[i])), static_cast<uint8_t>(TIFFGetG(want[i])),
                               static_cast<uint8_t>(TIFFGetR(want[i])), static_cast<uint8_t>(TIFFGetA(want[i]))};
      if (std::memcmp(px + i * 4, bgra, 4) != 0 && wrong++ < 3) ADD_FAILURE() << c.name << " pixel " << i;
    }
    // Plain 8-bit colour needs no library to know: the rows written, bottom row first.
    if (c.samples == 3 && c.bits == 8) {
      const uint8_t* top = s.data.data();
      const uint8_t* stored = px + size_t{20} * 37 * 4;  // the top row is stored last
      EXPECT_EQ(stored[0], top[2]) << c.name;
      EXPECT_EQ(stored[1], top[1]) << c.name;
      EXPECT_EQ(stored[2], top[0]) << c.name;
      EXPECT_EQ(stored[3], 255) << c.name;
    }
  }
}

TEST(Tiff, RefusedFilesLoadWithNothing) {
  TiffSpec tooWide = MakeSpec(40000, 1, 1, 8, PHOTOMETRIC_MINISBLACK);
  const std::string good = WriteTiff(MakeSpec(10, 10, 3, 8, PHOTOMETRIC_RGB));
  struct Case {
    const char* name;
    std::string bytes;
    bool tooLarge;  // the size message, else none
  };
  const Case cases[] = {
      {"not a TIFF", "this is not a picture", false},
      {"empty", "", false},
      {"header only", good.substr(0, 8), false},
      {"wider than a bitmap may be", WriteTiff(tooWide), true},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    testing_support::CapturedMessages boxes;
    CTiff tiff(nullptr);
    const std::string path = files.OnDisk("bad.tif", c.bytes);
    EXPECT_EQ(tiff.Load(path), 0) << c.name;
    EXPECT_TRUE(tiff.GetRect().IsRectEmpty()) << c.name;
    if (c.tooLarge) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes.boxes[0].text, "[" + path + "] cannot be shown: the bitmap is too large.") << c.name;
    } else {
      EXPECT_TRUE(boxes.boxes.empty()) << c.name;
    }
  }
  // Damaged strips: the rows that can be read, never a crash or a message.
  testing_support::CapturedMessages boxes;
  for (size_t cut = 16; cut < good.size(); cut += 37) {
    CTiff tiff(nullptr);
    const int r = tiff.Load(files.OnDisk("cut.tif", good.substr(0, cut)));
    EXPECT_EQ(r == 1, !tiff.Bitmap().Empty());
  }
  EXPECT_TRUE(boxes.boxes.empty());
  const std::string missing = files.dir + "/none.tif";
  CTiff none(nullptr);
  EXPECT_EQ(none.Load(missing), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't Open " + missing);
}

TEST(Tiff, MemorySourceStaysInsideItsBytes) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    uint64_t from;
    int64_t offset;
    int origin;
    uint64_t expect;
  };
  const Case seeks[] = {
      {3, 0, SEEK_END, 10},  {3, -4, SEEK_END, 6}, {3, 5, SEEK_END, 10}, {3, 4, SEEK_SET, 4},
      {3, 40, SEEK_SET, 10}, {3, 2, SEEK_CUR, 5},  {3, -9, SEEK_CUR, 0},
  };
  for (const Case& c : seeks) {
    corvane::TiffMemorySource src{bytes, sizeof bytes, c.from};
    EXPECT_EQ(corvane::TiffMemorySeek(src, c.offset, c.origin), c.expect) << c.offset << " " << c.origin;
    EXPECT_EQ(src.position, c.expect);
  }
  corvane::TiffMemorySource src{bytes, sizeof bytes, 8};
  uint8_t out[5] = {};
  EXPECT_EQ(corvane::TiffMemoryRead(src, out, 5), 2u);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(corvane::TiffMemoryRead(src, out, 5), 0u);
}

TEST(Tiff, ReadsTheCourseCopy) {
  TiffSpec s = MakeSpec(3, 2, 1, 8, PHOTOMETRIC_MINISBLACK);
  s.data = {1, 2, 3, 4, 5, 200};
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"T.TIF", WriteTiff(s)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files.OpenCourse(pmt));
  CTiff tiff(&pmt);
  ASSERT_EQ(tiff.Load("T.TIF"), 1);
  EXPECT_EQ(PixelOf(tiff.Bitmap(), 2, 1), (Rgb{200, 200, 200}));
  EXPECT_EQ(PixelOf(tiff.Bitmap(), 0, 0), (Rgb{1, 1, 1}));
}
