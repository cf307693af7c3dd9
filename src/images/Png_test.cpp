#include "images/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/testing/ScopedAnswers.h"
#include "images/testing/RasterFixtures.h"

using corvane::CPng;
using namespace rastertest;

namespace {

int ChannelsOf(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// Sample c of pixel x, y in the file's bit depth; alpha samples take only 0, full and a middle
// value so that the composed colours are known.
uint32_t Sample(const PngSpec& s, uint32_t x, uint32_t y, int c) {
  const uint32_t max = (1u << s.bitDepth) - 1;
  const bool alpha = (s.colorType & PNG_COLOR_MASK_ALPHA) && c == ChannelsOf(s.colorType) - 1;
  if (alpha) {
    const uint32_t pick = (x + 2 * y) % 3;
    return pick == 0 ? max : pick == 1 ? 0 : max / 2 + 1;
  }
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) return (x * 3 + y * 5) % static_cast<uint32_t>(s.palette.size());
  return (x * 97 + y * 61 + static_cast<uint32_t>(c) * 45 + x * y) % (max + 1);
}

void FillRows(PngSpec& s) {
  const int channels = ChannelsOf(s.colorType);
  s.rows.assign(s.height, {});
  for (uint32_t y = 0; y < s.height; ++y) {
    auto& row = s.rows[y];
    row.assign((size_t{s.width} * channels * s.bitDepth + 7) / 8, 0);
    size_t bit = 0;
    for (uint32_t x = 0; x < s.width; ++x)
      for (int c = 0; c < channels; ++c, bit += static_cast<size_t>(s.bitDepth)) {
        const uint32_t v = Sample(s, x, y, c);
        if (s.bitDepth == 16) {
          row[bit / 8] = static_cast<uint8_t>(v >> 8);
          row[bit / 8 + 1] = static_cast<uint8_t>(v);
        } else if (s.bitDepth == 8) {
          row[bit / 8] = static_cast<uint8_t>(v);
        } else {
          row[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bitDepth - bit % 8));
        }
      }
  }
}

uint8_t To8(const PngSpec& s, uint32_t v) {
  if (s.bitDepth == 16) return static_cast<uint8_t>(v >> 8);
  if (s.bitDepth == 8) return static_cast<uint8_t>(v);
  return static_cast<uint8_t>(v * 255 / ((1u << s.bitDepth) - 1));
}

uint8_t Compose(uint8_t fg, uint8_t alpha, uint8_t bg) { return static_cast<uint8_t>((fg * alpha + bg * (255 - alpha) + 127) / 255); }

// The colour pixel x, y must show, worked out from what was written.
Rgb Expected(const PngSpec& s, uint32_t x, uint32_t y, Rgb background) {
  if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
    const uint32_t i = Sample(s, x, y, 0);
    const Rgb c = s.palette[i];
    const uint8_t a = i < s.transparency.size() ? s.transparency[i] : 255;
    return {Compose(c.r, a, background.r), Compose(c.g, a, background.g), Compose(c.b, a, background.b)};
  }
  const bool colour = s.colorType & PNG_COLOR_MASK_COLOR;
  Rgb c;
  c.r = To8(s, Sample(s, x, y, 0));
  c.g = colour ? To8(s, Sample(s, x, y, 1)) : c.r;
  c.b = colour ? To8(s, Sample(s, x, y, 2)) : c.r;
  if (s.colorType & PNG_COLOR_MASK_ALPHA) {
    const uint8_t a = To8(s, Sample(s, x, y, ChannelsOf(s.colorType) - 1));
    return {Compose(c.r, a, background.r), Compose(c.g, a, background.g), Compose(c.b, a, background.b)};
  }
  if (s.transparentColor) {
    const bool match = colour ? Sample(s, x, y, 0) == s.transparentValue.red && Sample(s, x, y, 1) == s.transparentValue.green &&
                                    Sample(s, x, y, 2) == s.transparentValue.blue
                              : Sample(s, x, y, 0) == s.transparentValue.gray;
    if (match) return background;
  }
  return c;
}

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

}  // namespace

TEST(Png, GeneratedPicturesMatchWhatWasWritten) {
  struct Case {
    const char* name;
    int colorType, bitDepth;
    bool interlace;
    int paletteSize;
    bool transparency;  // tRNS
    bool background;    // bKGD
    int expectBits;
  };
  const Case cases[] = {
      {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, 0, false, false, 8},
      {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false, 0, false, false, 8},
      {"grey 4 bits", PNG_COLOR_TYPE_GRAY, 4, true, 0, false, false, 8},
      {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, 0, false, false, 8},
      {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, 0, false, false, 8},
      {"grey with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false, 0, true, false, 8},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0, false, false, 8},
      {"colour 8 bits", PNG_COLOR_TYPE_RGB, 8, false, 0, false, false, 24},
      {"colour 8 bits interlaced", PNG_COLOR_TYPE_RGB, 8, true, 0, false, false, 24},
      {"colour 16 bits", PNG_COLOR_TYPE_RGB, 16, false, 0, false, false, 24},
      {"colour with a transparent value", PNG_COLOR_TYPE_RGB, 8, false, 0, true, false, 24},
      {"colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 0, false, false, 24},
      {"colour and alpha, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 0, false, false, 24},
      {"colour and alpha on the file's background", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 0, false, true, 24},
      {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false, 2, false, false, 1},
      {"palette 2 bits", PNG_COLOR_TYPE_PALETTE, 2, false, 4, false, false, 8},
      {"palette 4 bits", PNG_COLOR_TYPE_PALETTE, 4, true, 11, false, false, 4},
      {"palette 8 bits", PNG_COLOR_TYPE_PALETTE, 8, false, 200, false, false, 8},
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, 40, true, false, 8},
      {"palette with transparency on the file's background", PNG_COLOR_TYPE_PALETTE, 4, false, 16, true, true, 4},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    PngSpec s;
    s.width = 29;
    s.height = 17;
    s.colorType = c.colorType;
    s.bitDepth = c.bitDepth;
    s.interlace = c.interlace;
    s.palette = MakePalette(c.paletteSize, 5);
    if (c.transparency && c.colorType == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < c.paletteSize; ++i) s.transparency.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 100));
    } else if (c.transparency) {
      s.transparentColor = true;
      s.transparentValue.gray = static_cast<png_uint_16>(Sample(s, 1, 0, 0));
      s.transparentValue.red = static_cast<png_uint_16>(Sample(s, 1, 0, 0));
      s.transparentValue.green = static_cast<png_uint_16>(Sample(s, 1, 0, 1));
      s.transparentValue.blue = static_cast<png_uint_16>(Sample(s, 1, 0, 2));
    }
    Rgb background{31, 127, 255};
    if (!(c.colorType & PNG_COLOR_MASK_COLOR)) background = {0, 0, 0};
    if (c.background) {
      s.background = true;
      if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        s.backgroundValue.index = 1;
        background = s.palette[1];
      } else {
        s.backgroundValue.red = 200;
        s.backgroundValue.green = 10;
        s.backgroundValue.blue = 90;
        background = {200, 10, 90};
      }
    }
    FillRows(s);
    const std::string bytes = WritePng(s);
    ASSERT_FALSE(bytes.empty()) << c.name;
    CPng png(nullptr);
    ASSERT_EQ(png.Load(files.OnDisk("p.png", bytes)), 1) << c.name;
    const auto& dib = png.Bitmap();
    EXPECT_EQ(corvane::GetDibBitCount(dib.Bytes()), c.expectBits) << c.name;
    EXPECT_EQ(png.GetRect(), CRect(0, 0, 29, 17)) << c.name;
    EXPECT_EQ(png.GetDibSize(), 40 + corvane::GetDibTableEntries(dib.Bytes()) * 4 +
                                    corvane::DibRowBytes(static_cast<uint32_t>(c.expectBits), 29) * 17)
        << c.name;
    int wrong = 0;
    for (uint32_t y = 0; y < s.height; ++y)
      for (uint32_t x = 0; x < s.width; ++x) {
        const Rgb got = PixelOf(dib, static_cast<int>(x), static_cast<int>(y));
        const Rgb want = Expected(s, x, y, background);
        if (!Near(got, want) && wrong++ < 3)
          ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << int(got.r) << "," << int(got.g) << ","
                        << int(got.b) << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b);
      }
    // Opaque 8-bit pictures: the library's own simple decode agrees pixel for pixel.
    if (c.bitDepth == 8 && !(c.colorType & PNG_COLOR_MASK_ALPHA) && !c.transparency) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << c.name;
      image.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
      ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << c.name;
      for (uint32_t y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < s.width; ++x) {
          const uint8_t* p = rgb.data() + (y * s.width + x) * 3;
          ASSERT_EQ(PixelOf(dib, static_cast<int>(x), static_cast<int>(y)), (Rgb{p[0], p[1], p[2]})) << c.name;
        }
    }
  }
}

TEST(Png, DamagedFilesFailCleanly) {
  PngSpec s;
  s.width = 40;
  s.height = 30;
  FillRows(s);
  const std::string good = WritePng(s);
  PictureFiles files;
  for (size_t cut : {size_t{0}, size_t{7}, size_t{30}, good.size() / 2, good.size() - 13}) {
    CPng png(nullptr);
    EXPECT_EQ(png.Load(files.OnDisk("cut.png", good.substr(0, cut))), 0) << cut;
    EXPECT_TRUE(png.Bitmap().Empty()) << cut;
    EXPECT_TRUE(png.GetRect().IsRectEmpty()) << cut;
  }
  for (size_t at = 8; at < good.size(); at += 11) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x21);
    CPng png(nullptr);
    const int r = png.Load(files.OnDisk("flip.png", bad));
    EXPECT_EQ(r == 1, !png.Bitmap().Empty()) << at;
  }
  CPng missing(nullptr);
  EXPECT_EQ(missing.Load(files.dir + "/none.png"), 0);
}

TEST(Png, ReadsTheCourseCopy) {
  PngSpec s;
  s.width = 2;
  s.height = 1;
  s.colorType = PNG_COLOR_TYPE_GRAY;
  s.rows = {{10, 250}};
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"G.PNG", WritePng(s)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files.OpenCourse(pmt));
  CPng png(&pmt);
  ASSERT_EQ(png.Load("G.PNG"), 1);
  EXPECT_EQ(IndexOf(png.Bitmap(), 1, 0), 250u);
  EXPECT_EQ(PixelOf(png.Bitmap(), 1, 0), (Rgb{250, 250, 250}));
}

TEST(Png, StubWriterStopsAtTheEmptyHeader) {
  PictureFiles files;
  const std::string path = files.dir + "/stub.png";
  EXPECT_EQ(CPng::WritePng(path), 0);
  const std::string written = testenv::ReadFileBytes(path);
  EXPECT_EQ(written.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(CPng::WritePng(""), 0);
}
