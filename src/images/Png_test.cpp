#include "images/Png.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "foundation/testing/ScopedAnswers.h"
#include "images/testing/MagickOracle.h"
#include "images/testing/PillowWriter.h"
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
  // Cut before any row of the picture arrived: nothing to show.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{30}}) {
    CPng png(nullptr);
    EXPECT_EQ(png.Load(files.OnDisk("cut.png", good.substr(0, cut))), 0) << cut;
    EXPECT_TRUE(png.Bitmap().Empty()) << cut;
    EXPECT_TRUE(png.GetRect().IsRectEmpty()) << cut;
  }
  // Cut after rows arrived (what they show is checked against other readers below), or only
  // after the last of them: the picture shows at its size.
  for (size_t cut : {good.size() / 2, good.size() - 13}) {
    CPng png(nullptr);
    EXPECT_EQ(png.Load(files.OnDisk("cut.png", good.substr(0, cut))), 1) << cut;
    EXPECT_EQ(png.GetRect(), CRect(0, 0, 40, 30)) << cut;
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

namespace {

// What the file says of itself, read by the test from the format: the header's fields and the
// compressed rows that arrived (the data of every IDAT chunk up to the cut).
struct PngParts {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  std::string compressed;
  size_t dataStart = 0, dataEnd = 0;  // file offsets of the first and last IDAT byte (+1)
};

uint32_t Be32(const std::string& b, size_t at) {
  return uint32_t{static_cast<uint8_t>(b[at])} << 24 | uint32_t{static_cast<uint8_t>(b[at + 1])} << 16 |
         uint32_t{static_cast<uint8_t>(b[at + 2])} << 8 | static_cast<uint8_t>(b[at + 3]);
}

PngParts PartsOf(const std::string& b) {
  PngParts p;
  for (size_t at = 8; at + 8 <= b.size();) {
    const uint32_t length = Be32(b, at);
    const std::string type = b.substr(at + 4, 4);
    const size_t data = at + 8;
    const size_t have = std::min<size_t>(length, b.size() - data);
    if (type == "IHDR" && have >= 13) {
      p.width = Be32(b, data);
      p.height = Be32(b, data + 4);
      p.bitDepth = static_cast<uint8_t>(b[data + 8]);
      p.colorType = static_cast<uint8_t>(b[data + 9]);
      p.interlace = static_cast<uint8_t>(b[data + 12]);
    } else if (type == "IDAT") {
      if (p.dataStart == 0) p.dataStart = data;
      p.dataEnd = data + length;
      p.compressed += b.substr(data, have);
    }
    at = data + size_t{length} + 4;
  }
  return p;
}

// How many bytes of filtered rows the compressed data that arrived inflates to.
size_t InflatedBytes(const std::string& compressed) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  std::vector<uint8_t> out(1 << 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  size_t total = 0;
  for (;;) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_SYNC_FLUSH);
    total += out.size() - z.avail_out;
    if (r != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  return total;
}

// Adam7: the first column and row of each pass and its steps.
constexpr uint32_t kPassX[7] = {0, 4, 0, 2, 0, 1, 0}, kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr uint32_t kPassY[7] = {0, 0, 4, 0, 2, 0, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};

int PassOf(uint32_t x, uint32_t y) {
  for (int p = 0; p < 7; ++p)
    if (x % kStepX[p] == kPassX[p] && y % kStepY[p] == kPassY[p]) return p;
  return -1;
}

// Which pixels the rows that inflated whole carry: `arrived(x, y)`. The rows of each pass are
// (pixels x bits + 7) / 8 bytes and a filter byte; a pass without columns or rows has no rows.
struct Arrived {
  bool interlaced = false;
  int pass = 7;          // the pass cut short (7: none)
  uint32_t rowsDone = 0;  // of that pass, or of the picture
  bool operator()(uint32_t x, uint32_t y) const {
    if (!interlaced) return y < rowsDone;
    const int p = PassOf(x, y);
    return p < pass || (p == pass && (y - kPassY[p]) / kStepY[p] < rowsDone);
  }
  bool Any() const { return interlaced ? pass > 0 || rowsDone > 0 : rowsDone > 0; }
};

Arrived ArrivedRows(const PngParts& p, size_t inflated) {
  static const std::map<int, int> kChannels = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
  const uint64_t bits = uint64_t(kChannels.at(p.colorType)) * uint64_t(p.bitDepth);
  const auto rowBytes = [&](uint64_t pixels) { return (pixels * bits + 7) / 8 + 1; };
  Arrived a;
  a.interlaced = p.interlace == 1;
  if (!a.interlaced) {
    a.rowsDone = static_cast<uint32_t>(std::min<uint64_t>(p.height, inflated / rowBytes(p.width)));
    return a;
  }
  uint64_t left = inflated;
  for (int pass = 0; pass < 7; ++pass) {
    const uint64_t cols = p.width > kPassX[pass] ? (p.width - kPassX[pass] + kStepX[pass] - 1) / kStepX[pass] : 0;
    const uint64_t rows = p.height > kPassY[pass] ? (p.height - kPassY[pass] + kStepY[pass] - 1) / kStepY[pass] : 0;
    if (cols == 0 || rows == 0) continue;
    const uint64_t whole = std::min<uint64_t>(rows, left / rowBytes(cols));
    if (whole < rows) {
      a.pass = pass;
      a.rowsDone = static_cast<uint32_t>(whole);
      return a;
    }
    left -= rows * rowBytes(cols);
  }
  return a;
}

// The pixel of the complete picture that stands at (x, y) of a picture cut short: itself when it
// arrived; else, on the grid of the passes that arrived (every 8th, then 4th, ... column and row),
// the finest grid point above and to its left that arrived; none below the first pass (-1).
std::pair<int64_t, int64_t> Standing(const Arrived& a, uint32_t x, uint32_t y) {
  if (a(x, y)) return {x, y};
  if (!a.interlaced) return {-1, -1};
  // The grids after each pass: its columns and rows steps.
  constexpr uint32_t gridX[6] = {1, 2, 2, 4, 4, 8}, gridY[6] = {2, 2, 4, 4, 8, 8};
  for (int g = 0; g < 6; ++g) {
    const uint32_t ax = x - x % gridX[g], ay = y - y % gridY[g];
    if (a(ax, ay)) return {ax, ay};
  }
  return {-1, -1};
}

}  // namespace

// PNGs as ImageMagick and Pillow write them (colour, palette, grey; interlaced by ImageMagick),
// cut at several places inside their compressed rows: every row that arrived whole shows as
// ImageMagick reads the complete file, the rows that never arrived show grey, as a JPEG cut short
// does, and nothing is said. An interlaced picture shows the passes that arrived as blocks (each
// pixel over the part of the grid later passes fill), as viewers show one while it loads.
TEST(Png, PicturesCutShortShowTheRowsThatArrived) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  if (!HavePillow()) CORVANE_SKIP_UNLESS_CI("Pillow is not installed (scripts/setup.sh installs python3-pil)");
  const std::string dir = testenv::MakeTempDir("pngcut");
  const int w = 61, h = 45;
  // Every pixel differs from its neighbours, so that a row or pixel out of place shows and the
  // compressed rows spread evenly over the data.
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ppm += {static_cast<char>((x * 37 + y * 11 + x * y) & 0xF0), static_cast<char>((x * 5 + y * 29) & 0xF8),
              static_cast<char>((x * y * 7 + 90) & 0xE0)};
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/source.ppm", ppm));
  struct Case {
    const char* name;
    std::vector<std::string> magick;  // ImageMagick's arguments between the source and the file
    const char* pillow;                // or Pillow's mode
  };
  const Case cases[] = {
      {"ImageMagick's colour", {}, nullptr},
      {"ImageMagick's palette", {"-colors", "200"}, nullptr},
      {"ImageMagick's small palette", {"-colors", "12"}, nullptr},
      {"ImageMagick's grey", {"-colorspace", "Gray"}, nullptr},
      {"ImageMagick's interlaced colour", {"-interlace", "PNG"}, nullptr},
      {"ImageMagick's interlaced palette", {"-colors", "12", "-interlace", "PNG"}, nullptr},
      {"Pillow's colour", {}, "RGB"},
      {"Pillow's palette", {}, "P"},
      {"Pillow's grey", {}, "L"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/whole.png";
    if (c.pillow) {
      const std::string script = "im = Image.open(out + '/source.ppm').convert('" + std::string(c.pillow) +
                                 "')\nim.save(out + '/whole.png')\n";
      ASSERT_TRUE(RunPillow(script, dir)) << c.name << ": " << testenv::ReadFileBytes(dir + "/pillow.log");
    } else {
      std::vector<std::string> args = {dir + "/source.ppm"};
      args.insert(args.end(), c.magick.begin(), c.magick.end());
      args.push_back("PNG:" + path);
      ASSERT_TRUE(RunMagick(args, dir)) << c.name << ": " << testenv::ReadFileBytes(dir + "/magick.log");
    }
    const std::string whole = testenv::ReadFileBytes(path);
    const MagickFrame full = MagickPixels(path, dir, w, h);
    ASSERT_FALSE(full.rgba.empty()) << c.name;
    const PngParts parts = PartsOf(whole);
    ASSERT_EQ(parts.width, uint32_t(w)) << c.name;
    ASSERT_GT(parts.dataEnd, parts.dataStart) << c.name;
    ASSERT_EQ(parts.interlace == 1, std::find(c.magick.begin(), c.magick.end(), "-interlace") != c.magick.end()) << c.name;
    const size_t span = parts.dataEnd - parts.dataStart;
    int shownCuts = 0;
    for (const size_t cut : {parts.dataStart + span / 10, parts.dataStart + span / 4, parts.dataStart + span / 2,
                             parts.dataStart + span * 3 / 4, parts.dataEnd - 1, parts.dataEnd + 2}) {
      const std::string bytes = whole.substr(0, cut);
      const Arrived arrived = ArrivedRows(parts, InflatedBytes(PartsOf(bytes).compressed));
      const std::string what = std::string(c.name) + " cut at " + std::to_string(cut) + " of " + std::to_string(whole.size());
      testing_support::CapturedMessages boxes;
      CPng png(nullptr);
      ASSERT_TRUE(testenv::WriteFileBytes(dir + "/cut.png", bytes));
      const int loaded = png.Load(dir + "/cut.png");
      EXPECT_TRUE(boxes.boxes.empty()) << what << ": " << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
      if (!arrived.Any()) {
        EXPECT_EQ(loaded, 0) << what;
        continue;
      }
      ASSERT_EQ(loaded, 1) << what;
      ++shownCuts;
      ASSERT_EQ(png.GetRect(), CRect(0, 0, w, h)) << what;
      int wrong = 0, missing = 0;
      for (uint32_t y = 0; y < uint32_t(h); ++y)
        for (uint32_t x = 0; x < uint32_t(w); ++x) {
          const auto [sx, sy] = Standing(arrived, x, y);
          const uint32_t want = sx < 0 ? 0x808080u : full.Rgb(static_cast<int>(sx), static_cast<int>(sy));
          missing += sx != int64_t{x} || sy != int64_t{y};
          const Rgb got = PixelOf(png.Bitmap(), static_cast<int>(x), static_cast<int>(y));
          const uint32_t have = uint32_t{got.r} << 16 | uint32_t{got.g} << 8 | got.b;
          if (have != want && wrong++ < 3)
            ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << have << " want " << want;
        }
      // The early cuts leave rows out; the cut after the last row leaves none.
      if (cut < parts.dataStart + span / 2) {
        EXPECT_GT(missing, 0) << what;
      }
      if (cut >= parts.dataEnd - 1) {
        EXPECT_EQ(missing, 0) << what;
      }
    }
    EXPECT_GE(shownCuts, 4) << c.name;
  }
}
