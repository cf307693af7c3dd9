/*
 * Checks the JPEG reader, writer, comment tools and Exif reading on pictures computed in the code.
 * A typical test builds samples, has the JPEG library or ImageMagick encode them into a temporary
 * directory, loads the file with CJpeg and compares the bitmap with what the library or
 * ImageMagick decodes from the same file. Comparing with a second decoder instead of the source
 * samples keeps the loss of JPEG coding out of the result. Where message boxes matter, a
 * CapturedMessages object is made before the call under test and its list is checked afterwards.
 * The tests that run ImageMagick first ask HaveMagick whether it is there.
 */
#include "images/Jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/ByteReader.h"
#include "foundation/testing/ScopedAnswers.h"
#include "images/RasterSupport.h"
#include "images/testing/ExifFixtures.h"
#include "images/testing/MagickOracle.h"
#include "images/testing/RasterFixtures.h"
#include "testsupport/TestEnv.h"

using corvane::CJpeg;
using corvane::CPackedBitmap;
using namespace rastertest;

namespace {

// The header and masks of a bit-field bitmap (16 bits: 5-6-5; 32 bits: red in the low byte).
void ByteWriterFill(std::vector<uint8_t>& bytes, int w, int h, uint16_t bits) {
  corvane::ByteWriter out;
  out.u32le(40);
  out.i32le(w);
  out.i32le(h);
  out.u16le(1);
  out.u16le(bits);
  out.u32le(corvane::kDibBitFields);
  out.u32le(0);
  // Covers the two resolutions and the two colour counts that end the 40-byte header; the three
  // masks follow it directly, which makes 52 bytes in all.
  out.zeros(16);
  if (bits == 16) {
    out.u32le(0xF800);
    out.u32le(0x07E0);
    out.u32le(0x001F);
  } else {
    out.u32le(0x0000FF);
    out.u32le(0x00FF00);
    out.u32le(0xFF0000);
  }
  // Overwrites the front of the buffer in place, so the caller must already have sized it to at
  // least 52 bytes; the pixel bytes behind stay as they were.
  std::copy(out.str().begin(), out.str().end(), bytes.begin());
}

// The colour of pixel x, y of the test pictures.
Rgb Colour(int x, int y) {
  // Over 64 x 48 pixels red and green each run from 0 to 255, and blue ends at (63 + 47) * 2 =
  // 220, so no channel overflows its byte.
  return {static_cast<uint8_t>(x * 255 / 63), static_cast<uint8_t>(y * 255 / 47), static_cast<uint8_t>((x + y) * 2)};
}

// A 64 x 48 bitmap of the test colours in the given depth (16: 5-5-5, or 5-6-5 bit fields).
CPackedBitmap MakeBitmap(uint16_t bits, bool bitFields = false) {
  CPackedBitmap dib;
  const int w = 64, h = 48;
  if (bitFields) {
    // Room for the header, the 12 bytes of masks and the rows: at 16 bits a row of 64 pixels takes
    // 128 bytes, so the buffer is 52 + 128 * 48 = 6196 bytes.
    std::vector<uint8_t> bytes(40 + 12 + static_cast<size_t>(corvane::DibRowBytes(bits, w)) * h, 0);
    ByteWriterFill(bytes, w, h, bits);
    dib.Assign(std::move(bytes));
  } else {
    dib.CreateInfo(w, h, bits, bits == 8 ? 256 : 0);
  }
  // The table makes each index its own colour, with three bits of red, three of green and two of
  // blue. Index 0xB6 (101 101 10) gives red 0xA0, green 0xA0 and blue 0x80. For other depths the
  // condition is false at once and no entry is set.
  for (int i = 0; bits == 8 && i < 256; ++i) dib.SetColor(static_cast<uint32_t>(i), static_cast<uint8_t>(i & 0xE0), static_cast<uint8_t>((i << 3) & 0xE0), static_cast<uint8_t>((i << 6) & 0xC0));
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dib.Row(y);
    for (int x = 0; x < w; ++x) {
      const Rgb c = Colour(x, y);
      switch (bits) {
        // Packs the colour into the same 3-3-2 layout as the table. Cutting the low bits loses up
        // to 31 in red and green and up to 63 in blue, which is why the 8-bit case is allowed a
        // much larger mean difference.
        case 8: row[x] = static_cast<uint8_t>((c.r & 0xE0) | ((c.g & 0xE0) >> 3) | (c.b >> 6)); break;
        case 16: {
          // The pixel at 63, 0 has the colour 255, 0, 126: as 5-6-5 it becomes 0xF80F, as 5-5-5
          // 0x7C0F. The two lines after this store the low byte first, the order a packed bitmap
          // uses.
          const uint16_t v = bitFields ? static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3))
                                       : static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
          row[x * 2] = static_cast<uint8_t>(v);
          row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24: row[x * 3] = c.b; row[x * 3 + 1] = c.g; row[x * 3 + 2] = c.r; break;
        case 32:
          if (bitFields) {  // red in the low byte
            row[x * 4] = c.r; row[x * 4 + 1] = c.g; row[x * 4 + 2] = c.b;
          } else {
            row[x * 4] = c.b; row[x * 4 + 1] = c.g; row[x * 4 + 2] = c.r;
          }
          break;
      }
    }
  }
  return dib;
}
}  // namespace

// Goes through the writer and the reader separately. The written file is first decoded by the
// library itself and compared with the source colours, so a fault in the writer cannot be hidden
// by a matching fault in the reader; only then does CJpeg load the same file, and it has to equal
// the library's decode exactly.
TEST(Jpeg, WriterStoresEveryDepthAndTheReaderMatchesTheLibrary) {
  struct Case {
    const char* name;
    uint16_t bits;
    bool bitFields;
    int tolerance;  // mean difference allowed after the round trip (the depth's own loss counts)
  };
  const Case cases[] = {
      {"8 bits through the table", 8, false, 40}, {"16 bits, 5-5-5", 16, false, 6}, {"16 bits, 5-6-5 fields", 16, true, 6},
      {"24 bits", 24, false, 3},                  {"32 bits", 32, false, 3},       {"32 bits, fields", 32, true, 3},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    const CPackedBitmap source = MakeBitmap(c.bits, c.bitFields);
    ASSERT_FALSE(source.Empty()) << c.name;
    const std::string path = files.dir + "/w.jpg";
    ASSERT_EQ(CJpeg::WriteJpeg(path, source.Bytes(), 100), 1) << c.name;
    const std::string bytes = testenv::ReadFileBytes(path);
    const LibraryJpeg full = DecodeJpegWithLibrary(bytes, false);
    const std::vector<uint8_t>& rgb = full.pixels;
    ASSERT_EQ(full.width, 64u) << c.name;
    ASSERT_EQ(full.height, 48u) << c.name;
    long total = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const Rgb want = Colour(x, y);
        const uint8_t* p = rgb.data() + (size_t{static_cast<size_t>(y)} * 64 + static_cast<size_t>(x)) * 3;
        total += std::abs(p[0] - want.r) + std::abs(p[1] - want.g) + std::abs(p[2] - want.b);
      }
    // The total covers three channels of 64 x 48 pixels, 9216 values, and the division drops the
    // fraction: a tolerance of 3 fails only from a total of 4 * 9216 = 36864.
    EXPECT_LE(total / (64 * 48 * 3), c.tolerance) << c.name;

    // The reader's bitmap is the library's own full-colour decode, pixel for pixel: no colours
    // are lost to a palette.
    CJpeg jpeg(nullptr);
    ASSERT_EQ(jpeg.Load(path), 1) << c.name;
    const auto dib = jpeg.Bitmap().Bytes();
    EXPECT_EQ(corvane::GetDibBitCount(dib), 24) << c.name;
    EXPECT_EQ(jpeg.BitCount(), 24) << c.name;
    int wrong = 0;
    for (uint32_t y = 0; y < full.height; ++y)
      for (uint32_t x = 0; x < full.width; ++x) {
        const uint8_t* p = rgb.data() + (size_t{y} * full.width + x) * 3;
        // The counter moves only on a mismatch, because && skips it otherwise. Three reported
        // pixels are enough to fail the test without flooding the log.
        if (PixelOf(jpeg.Bitmap(), static_cast<int>(x), static_cast<int>(y)) != Rgb{p[0], p[1], p[2]} && wrong++ < 3)
          ADD_FAILURE() << c.name << " at " << x << "," << y;
      }
  }
}

TEST(Jpeg, GreyPicturesKeepEveryGrey) {
  std::vector<uint8_t> grey(size_t{40} * 30);
  // The product wraps at 256, and since 7 is odd the 1200 pixels run through all 256 greys. A
  // reader that reduced the number of greys would therefore differ somewhere.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
  const std::string bytes = WriteJpegWithLibrary(40, 30, 1, grey);
  const LibraryJpeg want = DecodeJpegWithLibrary(bytes, false);
  PictureFiles files;
  CJpeg jpeg(nullptr);
  ASSERT_EQ(jpeg.Load(files.OnDisk("g.jpg", bytes)), 1);
  EXPECT_EQ(corvane::GetDibBitCount(jpeg.Bitmap().Bytes()), 8);
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x) {
      // The library's decode holds three bytes a pixel for a grey picture too, hence the factor 3,
      // while the reader's bitmap has 8 bits a pixel and goes through its colour table in PixelOf.
      const uint8_t* p = want.pixels.data() + (size_t{y} * 40 + x) * 3;
      ASSERT_EQ(PixelOf(jpeg.Bitmap(), static_cast<int>(x), static_cast<int>(y)), (Rgb{p[0], p[1], p[2]})) << x << "," << y;
    }
}

// A photograph shown small is decoded at the largest of 1/8, 1/4 and 1/2 of its size that still
// covers the size shown, as the library itself scales it.
TEST(Jpeg, PicturesShownSmallAreDecodedAtAScaleThatCoversThem) {
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < 120; ++y)
    for (uint32_t x = 0; x < 160; ++x)
      rgb.insert(rgb.end(), {static_cast<uint8_t>(x + y), static_cast<uint8_t>(x * 3), static_cast<uint8_t>(255 - y * 2)});
  const std::string bytes = WriteJpegWithLibrary(160, 120, 3, rgb);
  PictureFiles files;
  const std::string path = files.OnDisk("s.jpg", bytes);
  struct Case {
    uint32_t shownW, shownH;
    unsigned denominator;
  };
  // The sizes sit on both sides of each step for a picture of 160 x 120. At 1/8 it is 20 x 15, so
  // 20 x 15 is still covered, but 21 x 15 needs 1/4, which is 40 x 30. A width of 41 then needs
  // 1/2, and 81 needs the full size. 300 x 200 is larger than the picture, which is never
  // enlarged, so it also gives the full size.
  const Case cases[] = {{0, 0, 1}, {20, 15, 8}, {21, 15, 4}, {40, 16, 4}, {41, 30, 2}, {80, 60, 2}, {81, 60, 1}, {300, 200, 1}};
  for (const Case& c : cases) {
    CJpeg jpeg(nullptr);
    jpeg.SetShownSize(c.shownW, c.shownH);
    ASSERT_EQ(jpeg.Load(path), 1);
    // The full size stays 160 x 120 at whatever scale the picture was decoded; only GetRect,
    // checked below, follows the smaller bitmap.
    EXPECT_EQ(jpeg.FullWidth(), 160u);
    EXPECT_EQ(jpeg.FullHeight(), 120u);
    // The library's decode at that scale.
    const LibraryJpeg scaled = DecodeJpegWithLibrary(bytes, false, c.denominator);
    const uint32_t w = scaled.width, h = scaled.height;
    const std::vector<uint8_t>& want = scaled.pixels;
    ASSERT_EQ(jpeg.GetRect(), CRect(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h))) << c.shownW << "x" << c.shownH;
    EXPECT_EQ(w, (160 + c.denominator - 1) / c.denominator);
    int wrong = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = want.data() + (size_t{y} * w + x) * 3;
        if (PixelOf(jpeg.Bitmap(), static_cast<int>(x), static_cast<int>(y)) != Rgb{p[0], p[1], p[2]} && wrong++ < 3)
          ADD_FAILURE() << c.shownW << "x" << c.shownH << " at " << x << "," << y;
      }
  }
}

TEST(Jpeg, ResolutionsAreTheJfifDensitiesTimes100) {
  const std::vector<uint8_t> rgb(size_t{8} * 8 * 3, 128);
  const std::tuple<uint16_t, uint16_t, int32_t, int32_t> cases[] = {
      {72, 72, 7200, 7200}, {300, 150, 30000, 15000}, {1, 1, 100, 100}};
  PictureFiles files;
  for (auto [x, y, rx, ry] : cases) {
    CJpeg jpeg(nullptr);
    ASSERT_EQ(jpeg.Load(files.OnDisk("d.jpg", WriteJpegWithLibrary(8, 8, 3, rgb, x, y, 1))), 1);
    // The two resolutions are neighbouring 32-bit little-endian fields, so one reader over 8 bytes
    // takes the horizontal one and then the vertical one. The case of 300 by 150 would show them
    // exchanged.
    corvane::ByteReader r(jpeg.Bitmap().Data() + corvane::kDibXResolutionField, 8);
    EXPECT_EQ(r.i32le(), rx) << x;
    EXPECT_EQ(r.i32le(), ry) << y;
  }
}

TEST(Jpeg, RowsHoldOnlyThePictureWidth) {
  std::vector<uint8_t> rgb(size_t{13} * 5 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 11);
  PictureFiles files;
  CJpeg jpeg(nullptr);
  ASSERT_EQ(jpeg.Load(files.OnDisk("n.jpg", WriteJpegWithLibrary(13, 5, 3, rgb))), 1);
  // A row of 13 pixels takes 39 bytes and is rounded up to 40, a multiple of four. With the
  // 40-byte header and five rows the bitmap is 240 bytes, and byte 39 of each row is its only
  // padding.
  EXPECT_EQ(jpeg.GetDibSize(), 40u + 40u * 5u);
  EXPECT_EQ(corvane::DibRowBytes(24, 13), 40u);
  EXPECT_EQ(jpeg.GetRect(), CRect(0, 0, 13, 5));
  // A 24-bit bitmap has no colour table here, so its pixels begin straight after the 40-byte
  // header.
  EXPECT_EQ(jpeg.Bits(), jpeg.Bitmap().Data() + 40);
  // The padding behind each row's 13 pixels stays zero.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(jpeg.Bitmap().Row(y)[39], 0) << y;
}

TEST(Jpeg, ErrorsAndTheirMessages) {
  std::vector<uint8_t> rgb(size_t{32} * 32 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
  const std::string good = WriteJpegWithLibrary(32, 32, 3, rgb);
  // The name stands at byte 6, behind the two-byte SOI, the two-byte marker and the two-byte
  // length. The damaged file below relies on this layout.
  ASSERT_EQ(good.substr(6, 4), "JFIF");
  // The first 20 bytes are the SOI and the whole 18-byte JFIF segment, so the file still announces
  // itself as JFIF, but no frame follows. That is why this case expects the library's message and
  // not the one about an invalid JPG file.
  std::string damagedJfif = good.substr(0, 20) + std::string(200, '\x17');
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    bool libraryBox;
    bool notJpgBox;
  };
  // The last case is no failure: a file cut half way still loads, with result 1 and no message.
  const Case cases[] = {
      {"not a JPEG", "GIF89a and something else", 0, true, true},
      {"empty file", "", 0, true, true},
      {"damaged JFIF file", damagedJfif, 0, true, false},
      {"cut in the middle", good.substr(0, good.size() / 2), 1, false, false},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    const std::string path = files.OnDisk("e.jpg", c.bytes);
    // Made anew for each case and before the load, so the list starts empty and holds just this
    // file's messages.
    testing_support::CapturedMessages boxes;
    CJpeg jpeg(nullptr);
    EXPECT_EQ(jpeg.Load(path), c.result) << c.name;
    EXPECT_EQ(jpeg.Bitmap().Empty(), c.result == 0) << c.name;
    // Steps through the expected boxes in order, the library's first and the reader's own second.
    // The size check at the end then refuses any further box.
    size_t at = 0;
    if (c.libraryBox) {
      ASSERT_GT(boxes.boxes.size(), at) << c.name;
      EXPECT_EQ(boxes.boxes[at].caption, "JPEG Fatal Error") << c.name;
      EXPECT_FALSE(boxes.boxes[at].text.empty()) << c.name;
      ++at;
    }
    if (c.notJpgBox) {
      ASSERT_GT(boxes.boxes.size(), at) << c.name;
      EXPECT_EQ(boxes.boxes[at].text, "[" + path + "] is not a valid JPG file.") << c.name;
      ++at;
    }
    EXPECT_EQ(boxes.boxes.size(), at) << c.name;
  }
  testing_support::CapturedMessages boxes;
  CJpeg missing(nullptr);
  const std::string none = files.dir + "/none.jpg";
  // A file that cannot be opened gives a single message of its own, without the library's box that
  // the cases above begin with.
  EXPECT_EQ(missing.Load(none), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "JPEG :\nCan't open " + none + "\n");
}

// With a course object the picture is asked for by its bare name in the course. The flat grey of
// 77 may come back slightly changed by the coding, so the check allows a difference of 2.
TEST(Jpeg, ReadsTheCourseCopy) {
  std::vector<uint8_t> grey(size_t{4} * 4, 77);
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"P.JPG", WriteJpegWithLibrary(4, 4, 1, grey)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files.OpenCourse(pmt));
  CJpeg jpeg(&pmt);
  ASSERT_EQ(jpeg.Load("P.JPG"), 1);
  EXPECT_NEAR(PixelOf(jpeg.Bitmap(), 2, 2).r, 77, 2);
}

TEST(Jpeg, CommentToolsInsertAndReadComments) {
  std::vector<uint8_t> rgb(size_t{8} * 6 * 3, 90);
  PictureFiles files;
  const std::string plain = files.OnDisk("plain.jpg", WriteJpegWithLibrary(8, 6, 3, rgb));
  const std::string with = files.dir + "/with.jpg";
  // The explicit length of 13 takes in every character of the literal. Read back, the return and
  // new line become one line end, the backslash is doubled, byte 1 becomes \001 and a last new
  // line closes the segment.
  ASSERT_EQ(corvane::JPGInsertComment(plain, with, std::string("Hello\r\nA\\B\x01\nC", 13)), 1);
  EXPECT_EQ(corvane::JPGReadComment(with), "Hello\nA\\\\B\\001\nC\n");
  EXPECT_EQ(corvane::JPGReadInfo(with),
            "JPEG image is 8 wide\n6 high\n3 color components\nand 8 bits per sample\nJPEG process: Baseline\n");
  // The closing new line belongs to a comment segment, so a file with none gives an empty text and
  // not a blank line.
  EXPECT_EQ(corvane::JPGReadComment(plain), "");
  // The copy with its comment is still a picture.
  CJpeg jpeg(nullptr);
  EXPECT_EQ(jpeg.Load(with), 1);
  EXPECT_EQ(jpeg.GetRect(), CRect(0, 0, 8, 6));

  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;
  };
  const std::string good = testenv::ReadFileBytes(with);
  // The first 24 bytes hold the SOI, the 18-byte JFIF segment and the marker and length of the
  // next segment. Its body is missing, so the scan stops where it checks that the announced bytes
  // are there.
  const Case cases[] = {
      {"not a JPEG", "BM....", {"Not a JPEG file", "Expected SOI marker first"}},
      {"cut inside the comment", good.substr(0, 24), {"Premature EOF in JPEG file"}},
  };
  for (const Case& c : cases) {
    const std::string path = files.OnDisk("c.jpg", c.bytes);
    testing_support::CapturedMessages boxes;
    EXPECT_EQ(corvane::JPGReadInfo(path), "") << c.name;
    // The count is asserted first because the loop below indexes the captured boxes by the
    // expected messages.
    ASSERT_EQ(boxes.boxes.size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(boxes.boxes[i].text, c.messages[i]) << c.name;
  }
  EXPECT_EQ(corvane::JPGInsertComment(files.dir + "/none.jpg", files.dir + "/out.jpg", "x"), 0);
}

TEST(Jpeg, InkPicturesShowTheColoursImageMagickShows) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  // Every row and column differs, so a row out of place or a channel mixed up shows.
  const uint32_t w = 40, h = 24;
  std::vector<uint8_t> rgb, inks;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 10), static_cast<uint8_t>(255 - x * 3 - y * 2)});
      // The four ink ramps stay within a byte (40 to 235, 250 down to 43, 120 to 235) except the
      // third, which is masked to wrap on purpose and changes quickly from pixel to pixel.
      inks.insert(inks.end(), {static_cast<uint8_t>(40 + x * 5), static_cast<uint8_t>(250 - y * 9),
                               static_cast<uint8_t>((x * 13 + y * 7) & 0xFF), static_cast<uint8_t>(120 + y * 5)});
    }
  const std::string dir = testenv::MakeTempDir("jpeginks");
  // A binary PPM is a short text header with the size and the largest value, followed by the raw
  // red, green and blue bytes, so the samples can be appended as they are.
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  ppm.append(rgb.begin(), rgb.end());
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/rows.ppm", ppm));
  ASSERT_TRUE(RunMagick({dir + "/rows.ppm", "-colorspace", "CMYK", "-quality", "95", dir + "/magick-cmyk.jpg"}, dir))
      << testenv::ReadFileBytes(dir + "/magick.log");
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/library-cmyk.jpg", WriteJpegWithLibrary(w, h, 4, inks)));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/library-ycck.jpg", WriteJpegWithLibrary(w, h, 4, inks, 1, 1, 0, true)));
  // One file has its inks made by ImageMagick from the red, green and blue rows; the other two
  // store the same ink samples through the library, once as CMYK and once as YCCK.
  for (const char* name : {"magick-cmyk.jpg", "library-cmyk.jpg", "library-ycck.jpg"}) {
    const std::string path = dir + "/" + name;
    const MagickFrame want = MagickPixels(path, dir, static_cast<int>(w), static_cast<int>(h));
    ASSERT_FALSE(want.rgba.empty()) << name;
    testing_support::CapturedMessages boxes;
    CJpeg jpeg(nullptr);
    ASSERT_EQ(jpeg.Load(path), 1) << name;
    EXPECT_TRUE(boxes.boxes.empty()) << name;
    ASSERT_EQ(jpeg.GetRect(), CRect(0, 0, static_cast<int>(w), static_cast<int>(h))) << name;
    int wrong = 0;
    for (int y = 0; y < static_cast<int>(h); ++y)
      for (int x = 0; x < static_cast<int>(w); ++x) {
        const Rgb got = PixelOf(jpeg.Bitmap(), x, y);
        const uint32_t expected = want.Rgb(x, y);
        // The expected colour is packed as 0xRRGGBB in an unsigned number. Casting each part back
        // to int keeps the subtraction signed; unsigned, 10 - 12 would wrap to 4294967294.
        const int dr = std::abs(int{got.r} - static_cast<int>(expected >> 16));
        const int dg = std::abs(int{got.g} - static_cast<int>((expected >> 8) & 0xFF));
        const int db = std::abs(int{got.b} - static_cast<int>(expected & 0xFF));
        // Only rounding may differ: both read the same samples through the same library.
        if (std::max({dr, dg, db}) > 2 && wrong++ < 4)
          ADD_FAILURE() << name << " pixel " << x << "," << y << ": " << int(got.r) << "," << int(got.g) << ","
                        << int(got.b) << " want " << std::hex << expected;
      }
  }
}

namespace {

// The pixels of the bitmap that differ from ImageMagick's frame by more than `tolerance` in any
// channel (the first few named in failures); -1 when the sizes differ.
int JpegPixelsOffFrom(const CPackedBitmap& dib, const MagickFrame& want, int tolerance, const std::string& name) {
  const auto dibBytes = dib.Bytes();
  // An empty frame also gives -1, so a failed ImageMagick run fails the callers' check for 0
  // instead of passing with nothing compared.
  if (static_cast<int>(corvane::GetDibWidth(dibBytes)) != want.width ||
      static_cast<int>(corvane::GetDibRowCount(dibBytes)) != want.height || want.rgba.empty())
    return -1;
  int off = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      const Rgb got = PixelOf(dib, x, y);
      const uint32_t expected = want.Rgb(x, y);
      const int d = std::max({std::abs(int{got.r} - static_cast<int>(expected >> 16)),
                              std::abs(int{got.g} - static_cast<int>((expected >> 8) & 0xFF)),
                              std::abs(int{got.b} - static_cast<int>(expected & 0xFF))});
      // The count rises for each pixel beyond the tolerance, even when its message is held back,
      // so the returned number is the full one.
      if (d > tolerance && off++ < 3)
        ADD_FAILURE() << name << " pixel " << x << "," << y << ": " << int(got.r) << "," << int(got.g) << ","
                      << int(got.b) << " want " << std::hex << expected;
    }
  return off;
}

// ImageMagick's reading of the file turned as its orientation says (-auto-orient), decoded
// first at the size given (0: the whole picture) as the JPEG library scales while it decodes.
MagickFrame MagickTurned(const std::string& path, const std::string& dir, int width, int height, const std::string& decodeSize = {}) {
  const std::string out = dir + "/turned.rgba";
  // The frame carries the wanted size from the start and gets its pixels only on success; a failed
  // run leaves them empty, which JpegPixelsOffFrom reports as -1.
  MagickFrame f{width, height, {}};
  std::vector<std::string> args;
  // The size hint has to stand before the input path on the command line, because it acts while
  // the file is being read.
  if (!decodeSize.empty()) args = {"-define", "jpeg:size=" + decodeSize};
  args.insert(args.end(), {path, "-auto-orient", "-colorspace", "sRGB", "-depth", "8", "rgba:" + out});
  if (!RunMagick(args, dir)) return f;
  const std::string bytes = testenv::ReadFileBytes(out);
  // The output is raw, four bytes a pixel without a header, so its length is the only thing to
  // check the size by: 40 x 30 must give 4800 bytes.
  if (bytes.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4) f.rgba.assign(bytes.begin(), bytes.end());
  return f;
}

}  // namespace

// Phone photographs carry an Exif orientation: each of the eight, set by ImageMagick into Exif
// blocks of both byte orders, shows the picture as ImageMagick's -auto-orient turns it, whole and
// decoded smaller (the size shown is the turned picture's).
TEST(Jpeg, PhonePhotographsAreTurnedAsTheirOrientationSays) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const int w = 160, h = 120;
  // Every row and column differs, and no two corners are alike.
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // The corners come out as black, red, green and 255, 255, 217 (159 * 119 / 40 = 473, which
  // leaves 217 in a byte), so each of the eight turns puts a different colour somewhere.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ppm += {static_cast<char>(x * 255 / (w - 1)), static_cast<char>(y * 255 / (h - 1)), static_cast<char>((x * y / 40) & 0xFF)};
  const std::string dir = testenv::MakeTempDir("jpegturn");
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/rows.ppm", ppm));
  ASSERT_TRUE(RunMagick({dir + "/rows.ppm", "-quality", "95", dir + "/plain.jpg"}, dir)) << testenv::ReadFileBytes(dir + "/magick.log");
  const std::string plain = testenv::ReadFileBytes(dir + "/plain.jpg");
  for (bool motorola : {false, true}) {
    // The file starts with orientation 1 in the byte order under test; ImageMagick then writes
    // each of the eight values into a copy.
    ASSERT_TRUE(testenv::WriteFileBytes(dir + "/tagged.jpg", WithExif(plain, ExifMarker(ExifBody(1, motorola)))));
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const std::string name = std::string(motorola ? "MM" : "II") + " orientation " + std::to_string(orientation);
      const std::string path = dir + "/turned" + std::to_string(orientation) + (motorola ? "mm" : "ii") + ".jpg";
      ASSERT_TRUE(RunMagick({dir + "/tagged.jpg", "-orient", MagickOrientationName(orientation), path}, dir)) << name;
      // Orientations 5 to 8 exchange rows and columns, so the stored 160 x 120 is shown as 120 x
      // 160.
      const bool swapped = orientation >= 5;
      const int tw = swapped ? h : w, th = swapped ? w : h;
      testing_support::CapturedMessages boxes;
      CJpeg whole(nullptr);
      ASSERT_EQ(whole.Load(path), 1) << name;
      EXPECT_EQ(whole.FullWidth(), static_cast<uint32_t>(tw)) << name;
      EXPECT_EQ(whole.FullHeight(), static_cast<uint32_t>(th)) << name;
      EXPECT_EQ(whole.GetRect(), CRect(0, 0, tw, th)) << name;
      // Both decode the same samples with the same library: only rounding may differ.
      EXPECT_EQ(JpegPixelsOffFrom(whole.Bitmap(), MagickTurned(path, dir, tw, th), 3, name), 0) << name;

      // Shown at a quarter of its turned size: decoded at a quarter while decoding.
      CJpeg small(nullptr);
      // The size is given as turned: 30 x 40 for orientation 6. A reader that compared it with the
      // stored 160 x 120 would find 40 x 30 too low, decode at a half and fail the size check
      // below.
      small.SetShownSize(static_cast<uint32_t>(tw / 4), static_cast<uint32_t>(th / 4));
      ASSERT_EQ(small.Load(path), 1) << name;
      EXPECT_EQ(small.FullWidth(), static_cast<uint32_t>(tw)) << name;
      EXPECT_EQ(small.GetRect(), CRect(0, 0, tw / 4, th / 4)) << name;
      // The hint is in stored terms, 40 x 30, since ImageMagick decodes before it turns, while the
      // expected frame has the turned size.
      const MagickFrame quarter = MagickTurned(path, dir, tw / 4, th / 4, std::to_string(w / 4) + "x" + std::to_string(h / 4));
      EXPECT_EQ(JpegPixelsOffFrom(small.Bitmap(), quarter, 3, name + " at a quarter"), 0) << name;
      EXPECT_TRUE(boxes.boxes.empty()) << name;
    }
  }
}

// The orientation is read from the Exif block with the format's bounds: a block damaged anywhere
// on the way to the tag leaves the picture as stored, and the picture still reads.
TEST(Jpeg, ExifOrientationsThatCannotBeReadLeaveThePictureAsStored) {
  for (bool motorola : {false, true}) {
    const std::string sound = ExifBody(6, motorola);
    // Where the fields stand in the writer's block: the TIFF header at 6, the directory at 14.
    const size_t tiff = 6, directory = tiff + 8, orientationEntry = directory + 2 + 2 * 12;
    // Works on a copy of the sound block and overwrites consecutive bytes from the given offset,
    // so the length is unchanged and each case has a single fault.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
      std::string b = sound;
      for (uint8_t v : bytes) b[at++] = static_cast<char>(v);
      return b;
    };
    struct Case {
      const char* name;
      std::string body;
      int orientation;
    };
    // Orientations 0 and 9 lie just outside the valid range. The "not Exif" prefix needs its
    // explicit length because the literal contains a zero byte. A directory offset of size - 6
    // points right behind the last byte, since it counts from the TIFF header at 6, and leaves no
    // room for the entry count. The patched 0x7F bytes give values far too large in either byte
    // order. The cut at orientationEntry + 9 leaves the tag, type and count whole but only one of
    // the four value bytes.
    const Case cases[] = {
        {"sound", sound, 6},
        {"every orientation the tag may hold", ExifBody(8, motorola), 8},
        {"orientation 0", ExifBody(0, motorola), 1},
        {"orientation 9", ExifBody(9, motorola), 1},
        {"stored as a long", ExifBody(6, motorola, 4), 1},
        {"two values", ExifBody(6, motorola, 3, 2), 1},
        {"not Exif", std::string("Exif\0\1", 6) + sound.substr(6), 1},
        {"no byte order", patched(tiff, {'I', 'M'}), 1},
        {"not a TIFF header", patched(tiff + 2, {0x2B, 0x2B}), 1},
        {"directory past the end", patched(tiff + 4, {0x7F, 0x7F, 0x7F, 0x7F}), 1},
        {"directory at the very end", motorola ? patched(tiff + 4, {0, 0, 0, static_cast<uint8_t>(sound.size() - 6)})
                                               : patched(tiff + 4, {static_cast<uint8_t>(sound.size() - 6), 0, 0, 0}), 1},
        {"more entries than the block holds", patched(directory, {0x7F, 0xFF}), 1},
        {"cut inside the orientation's entry", sound.substr(0, orientationEntry + 9), 1},
        {"cut before the directory", sound.substr(0, tiff + 8), 1},
        {"empty", "", 1},
    };
    for (const Case& c : cases)
      EXPECT_EQ(corvane::ExifOrientation(c.body), c.orientation) << (motorola ? "MM " : "II ") << c.name;
  }
  // A picture whose block is damaged still reads, as stored.
  std::vector<uint8_t> rgb(size_t{16} * 8 * 3, 90);
  const std::string plain = WriteJpegWithLibrary(16, 8, 3, rgb);
  std::string damaged = ExifBody(6, true);
  // Byte 10 is the top byte of the big-endian offset, so 8 becomes 0x7F000008, far past the block.
  // Had orientation 6 been obeyed, the picture would be 8 x 16; the 16 x 8 checked below shows it
  // was ignored.
  damaged[10] = 0x7F;  // the directory's offset
  PictureFiles files;
  testing_support::CapturedMessages boxes;
  CJpeg jpeg(nullptr);
  ASSERT_EQ(jpeg.Load(files.OnDisk("d.jpg", WithExif(plain, ExifMarker(damaged)))), 1);
  EXPECT_EQ(jpeg.GetRect(), CRect(0, 0, 16, 8));
  EXPECT_TRUE(boxes.boxes.empty());
}
