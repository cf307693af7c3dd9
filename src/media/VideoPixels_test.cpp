// Decoders' pictures in each layout, turned into RGB, against ffmpeg's own conversion of the same
// samples (its swscale, told the picture's matrix and range).
#include "media/VideoPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testsupport/TestEnv.h"

namespace {

using media::VideoPicture;
using Layout = VideoPicture::Layout;
using Matrix = VideoPicture::Matrix;

// The samples of one picture, made by the test: Y (or R, G, B) different at each pixel; Cb and Cr
// the same across each 8 x 8 block of pixels, so that however a converter spreads chroma samples
// over their pixels, those inside a block away from its edges get the block's own.
struct Samples {
  // Video range keeps Y within 16-235 and chroma within 16-240, as decoders give it.
  Samples(int w, int h, unsigned seed, bool videoRange) : width(w), height(h) {
    // A fixed seed gives the same samples on each run, so a failing case can be repeated.
    std::mt19937 random(seed);
    auto byte = [&](int top) {
      // Both ends are included: a top of 235 gives 220 possible values from 16, and full range
      // gives 256 from 0.
      const int low = videoRange ? 16 : 0, high = videoRange ? top : 255;
      return static_cast<uint8_t>(low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)));
    };
    for (int i = 0; i < w * h; ++i) {
      y.push_back(byte(235));
      g.push_back(byte(235));
      b.push_back(byte(235));
    }
    // One Cb and one Cr cover 16 x 16 pixels, which is 8 x 8 chroma samples where chroma is halved
    // both ways. Rounding up keeps the cut-off blocks at the right and bottom: 45 x 27 pixels have
    // 3 x 2 blocks.
    const int blocksAcross = (w + 15) / 16, blocksDown = (h + 15) / 16;
    for (int i = 0; i < blocksAcross * blocksDown; ++i) {
      blockCb.push_back(byte(240));
      blockCr.push_back(byte(240));
    }
  }
  uint8_t Y(int x, int yy) const { return y[static_cast<size_t>(yy * width + x)]; }
  // Finds the block by row, then column. In a picture 45 wide, pixel (20, 17) is in block row 1,
  // column 1, so it takes entry 1 * 3 + 1 = 4.
  uint8_t Cb(int x, int yy) const { return blockCb[static_cast<size_t>((yy / 16) * ((width + 15) / 16) + x / 16)]; }
  uint8_t Cr(int x, int yy) const { return blockCr[static_cast<size_t>((yy / 16) * ((width + 15) / 16) + x / 16)]; }
  // As packed RGB: Y stands for R.
  uint8_t R(int x, int yy) const { return Y(x, yy); }
  uint8_t G(int x, int yy) const { return g[static_cast<size_t>(yy * width + x)]; }
  uint8_t B(int x, int yy) const { return b[static_cast<size_t>(yy * width + x)]; }
  int width, height;
  std::vector<uint8_t> y, g, b, blockCb, blockCr;
};

// One plane with its rows `pad` bytes longer than they need be.
struct Plane {
  // The whole plane starts as 0xEE and only the samples are overwritten, so a converter that took
  // the padding for pixels would show wrong colours.
  Plane(size_t rowBytes, size_t rows, size_t pad) : stride(rowBytes + pad), bytes(stride * rows, 0xEE) {}
  uint8_t* Row(size_t r) { return bytes.data() + r * stride; }
  // Must stay declared before bytes: members are initialised in declaration order, and the
  // constructor sizes bytes from stride.
  size_t stride;
  std::vector<uint8_t> bytes;
};

// One picture to convert: how our converter is told of it and how ffmpeg is. The two descriptions
// must mean the same byte layout, as Lay fills both sides from the same samples. halvedDown
// changes the rows only for kPlanar, since the semi-planar branch halves them in any case.
struct Case {
  const char* what;
  Layout layout;
  const char* ffmpegFormat;  // how ffmpeg is given the same samples
  int order[4];
  bool halvedDown;
  bool crFirst;
  Matrix matrix;
  bool fullRange;
  int width, height;
};

// Writes the samples in the case's layout (into planes) and in ffmpeg's (into the returned bytes).
std::string Lay(const Case& c, const Samples& s, std::vector<Plane>& planes) {
  const size_t w = static_cast<size_t>(c.width), h = static_cast<size_t>(c.height);
  const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  std::string theirs;
  // ffmpeg's copy is built one byte at a time with no padding, because its raw video input is
  // described by format and size only.
  auto put = [&](uint8_t v) { theirs.push_back(static_cast<char>(v)); };
  switch (c.layout) {
    case Layout::kRgb32:
    case Layout::kYuv32: {
      planes.emplace_back(w * 4, h, 12);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          uint8_t* px = planes[0].Row(static_cast<size_t>(y)) + x * 4;
          const bool rgb = c.layout == Layout::kRgb32;
          const uint8_t v[3] = {s.Y(x, y), rgb ? s.G(x, y) : s.Cb(x, y), rgb ? s.B(x, y) : s.Cr(x, y)};
          // The four byte positions add up to 6, so what is left after the three used ones is the
          // spare byte: order {1, 2, 3} leaves 0, and {2, 1, 0} leaves 3.
          int unused = 6 - c.order[0] - c.order[1] - c.order[2];
          px[unused] = 0xFF;
          for (int i = 0; i < 3; ++i) px[c.order[i]] = v[i];
          if (rgb)
            for (int i = 0; i < 4; ++i) put(px[i]);  // ffmpeg reads the same bytes
        }
      // The packed bytes were not sent to ffmpeg above. It gets the same samples as three
      // full-size planes instead: all of Y, then all of Cb, then all of Cr.
      if (c.layout == Layout::kYuv32) {  // ffmpeg's 4:4:4 planes
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x) put(s.Y(x, y));
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x) put(s.Cb(x, y));
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x) put(s.Cr(x, y));
      }
      break;
    }
    case Layout::kPacked422: {
      planes.emplace_back(cw * 4, h, 8);
      for (int y = 0; y < c.height; ++y)
        for (size_t pair = 0; pair < cw; ++pair) {
          const int x = static_cast<int>(pair * 2);
          uint8_t* px = planes[0].Row(static_cast<size_t>(y)) + pair * 4;
          px[c.order[0]] = s.Y(x, y);
          px[c.order[1]] = s.Cb(x, y);
          // With an odd width the last pair has no second pixel, and its Y is filled with 0 to
          // keep the group at four bytes.
          px[c.order[2]] = x + 1 < c.width ? s.Y(x + 1, y) : 0;
          px[c.order[3]] = s.Cr(x, y);
          for (int i = 0; i < 4; ++i) put(px[i]);
        }
      break;
    }
    case Layout::kPlanar: {
      // 4:2:2 keeps a chroma row for each pixel row, and 4:2:0 one for every two. The different
      // paddings of the three planes make a mix-up of their strides visible.
      const size_t rows = c.halvedDown ? ch : h;
      planes.emplace_back(w, h, 16);
      planes.emplace_back(cw, rows, 5);
      planes.emplace_back(cw, rows, 9);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) planes[0].Row(static_cast<size_t>(y))[x] = s.Y(x, y);
      for (size_t r = 0; r < rows; ++r)
        for (size_t x = 0; x < cw; ++x) {
          // Chroma row r is sampled at the first pixel row it covers, 2r when halved down, just as
          // column x is sampled at pixel 2x.
          const int py = static_cast<int>(c.halvedDown ? r * 2 : r);
          planes[1].Row(r)[x] = s.Cb(static_cast<int>(x * 2), py);
          planes[2].Row(r)[x] = s.Cr(static_cast<int>(x * 2), py);
        }
      // Only the samples of each row are copied, leaving the padding out, in the plane order Y,
      // Cb, Cr.
      for (int p = 0; p < 3; ++p)
        for (size_t r = 0; r < (p ? rows : h); ++r)
          for (size_t x = 0; x < (p ? cw : w); ++x) put(planes[static_cast<size_t>(p)].Row(r)[x]);
      break;
    }
    case Layout::kSemiPlanar: {
      planes.emplace_back(w, h, 3);
      planes.emplace_back(cw * 2, ch, 7);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) planes[0].Row(static_cast<size_t>(y))[x] = s.Y(x, y);
      for (size_t r = 0; r < ch; ++r)
        for (size_t x = 0; x < cw; ++x) {
          // crFirst swaps the two places within a pair. The bytes then go to ffmpeg in that same
          // order, so the case must name nv21 when crFirst is set and nv12 when it is not.
          planes[1].Row(r)[x * 2 + (c.crFirst ? 1 : 0)] = s.Cb(static_cast<int>(x * 2), static_cast<int>(r * 2));
          planes[1].Row(r)[x * 2 + (c.crFirst ? 0 : 1)] = s.Cr(static_cast<int>(x * 2), static_cast<int>(r * 2));
        }
      for (size_t r = 0; r < h; ++r)
        for (size_t x = 0; x < w; ++x) put(planes[0].Row(r)[x]);
      for (size_t r = 0; r < ch; ++r)
        for (size_t x = 0; x < cw * 2; ++x) put(planes[1].Row(r)[x]);
      break;
    }
  }
  return theirs;
}

// The picture points into the planes' own buffers, so planes must outlive it and stay unchanged in
// size. Planes the layout lacks keep their null pointer and zero sizes.
VideoPicture Describe(const Case& c, std::vector<Plane>& planes) {
  VideoPicture p;
  p.layout = c.layout;
  p.width = c.width;
  p.height = c.height;
  for (size_t i = 0; i < planes.size(); ++i) {
    p.data[i] = planes[i].bytes.data();
    p.bytes[i] = planes[i].bytes.size();
    p.stride[i] = planes[i].stride;
  }
  for (int i = 0; i < 4; ++i) p.order[i] = c.order[i];
  p.chromaHalvedDown = c.halvedDown;
  p.crFirst = c.crFirst;
  p.matrix = c.matrix;
  p.fullRange = c.fullRange;
  return p;
}

// ffmpeg's RGB of the raw picture.
std::string FfmpegRgb(const Case& c, const std::string& raw, const std::string& folder) {
  // Goes through files: the raw bytes are written, ffmpeg converts them to three bytes a pixel, R,
  // G, B, and the result is read back. A failed write or run gives an empty string, which the
  // caller notices by its size.
  const std::string in = folder + "/in.raw", out = folder + "/out.rgb";
  if (!testenv::WriteFileBytes(in, raw)) return {};
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  // Raw video carries no matrix or range, so both are spelled out here. The flags ask the scaler
  // for accurate rounding and full chroma interpolation, to keep its own error small.
  std::string scale = "scale=flags=accurate_rnd+full_chroma_int:in_color_matrix=";
  scale.append(c.matrix == Matrix::kBt709 ? "bt709" : "bt601").append(":in_range=").append(c.fullRange ? "pc" : "tv");
  const int rc = testenv::RunProgram("/usr/bin/ffmpeg",
                                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                      c.ffmpegFormat, "-s", size, "-i", in, "-vf", scale + ",format=rgb24", "-f",
                                      "rawvideo", out},
                                     folder + "/ffmpeg.log");
  return rc == 0 ? testenv::ReadFileBytes(out) : std::string();
}

}  // namespace

// Lays each case out twice from the same samples, converts one copy with ffmpeg and the other with
// our converter, and compares channel by channel. Chroma layouts are compared only well inside
// blocks of one chroma, where the way samples are spread over pixels makes no difference.
TEST(VideoPixels, EachLayoutGivesTheColoursFfmpegGives) {
  const Case cases[] = {
      {"I420, BT.601, video range", Layout::kPlanar, "yuv420p", {0, 1, 2, 3}, true, false, Matrix::kBt601, false, 64, 48},
      {"I420, BT.601, full range", Layout::kPlanar, "yuv420p", {0, 1, 2, 3}, true, false, Matrix::kBt601, true, 64, 48},
      {"I420, BT.709, video range", Layout::kPlanar, "yuv420p", {0, 1, 2, 3}, true, false, Matrix::kBt709, false, 64, 48},
      {"I420, BT.709, full range", Layout::kPlanar, "yuv420p", {0, 1, 2, 3}, true, false, Matrix::kBt709, true, 64, 48},
      {"I420 of odd sides", Layout::kPlanar, "yuv420p", {0, 1, 2, 3}, true, false, Matrix::kBt601, false, 45, 27},
      {"4:2:2 planes", Layout::kPlanar, "yuv422p", {0, 1, 2, 3}, false, false, Matrix::kBt601, false, 64, 40},
      {"NV12", Layout::kSemiPlanar, "nv12", {0, 1, 2, 3}, true, false, Matrix::kBt709, false, 64, 48},
      {"NV21", Layout::kSemiPlanar, "nv21", {0, 1, 2, 3}, true, true, Matrix::kBt601, true, 64, 48},
      {"YUYV", Layout::kPacked422, "yuyv422", {0, 1, 2, 3}, true, false, Matrix::kBt601, false, 64, 32},
      {"UYVY", Layout::kPacked422, "uyvy422", {1, 0, 3, 2}, true, false, Matrix::kBt709, false, 64, 32},
      {"AYUV, video range", Layout::kYuv32, "yuv444p", {1, 2, 3, 0}, true, false, Matrix::kBt601, false, 48, 40},
      {"AYUV, full range", Layout::kYuv32, "yuv444p", {1, 2, 3, 0}, true, false, Matrix::kBt601, true, 48, 40},
      {"BGRA", Layout::kRgb32, "bgra", {2, 1, 0, 3}, true, false, Matrix::kBt601, false, 40, 24},
      {"ARGB", Layout::kRgb32, "argb", {1, 2, 3, 0}, true, false, Matrix::kBt601, false, 40, 24},
      {"RGBA", Layout::kRgb32, "rgba", {0, 1, 2, 3}, true, false, Matrix::kBt601, false, 40, 24},
      {"XBGR", Layout::kRgb32, "0bgr", {3, 2, 1, 0}, true, false, Matrix::kBt601, false, 40, 24},
  };
  const std::string folder = testenv::MakeTempDir("video-pixels");
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // RGB cases use all 256 values whatever their fullRange says, as that flag concerns YCbCr
    // only. Each case gets its own seed.
    const Samples samples(c.width, c.height, seed++, c.layout != Layout::kRgb32 && !c.fullRange);
    std::vector<Plane> planes;
    planes.reserve(3);
    const std::string raw = Lay(c, samples, planes);
    const std::string theirs = FfmpegRgb(c, raw, folder);
    // Stops here if ffmpeg failed or gave another size, since the loops below index its output
    // without further checks. The message is ffmpeg's own log.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(c.width * c.height * 3)) << testenv::ReadFileBytes(folder + "/ffmpeg.log");
    // Rows are three pixels longer than the picture, and the buffer starts with a marker value, so
    // writes past a row's end can be found afterwards.
    const size_t outStride = static_cast<size_t>(c.width) + 3;
    std::vector<uint32_t> ours(outStride * static_cast<size_t>(c.height), 0x12345678u);
    ASSERT_TRUE(media::ConvertVideoPicture(Describe(c, planes), ours.data(), outStride));
    const bool chroma = c.layout != Layout::kRgb32;
    int compared = 0, worst = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Inside a block of one chroma (the picture's own last blocks may be cut short).
        if (chroma && (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11 || x + 4 >= c.width || y + 4 >= c.height))
          continue;
        const uint32_t px = ours[static_cast<size_t>(y) * outStride + static_cast<size_t>(x)];
        ASSERT_EQ(px >> 24, 0xFFu);
        // ffmpeg's rows have no gap, so its offset uses the width, three bytes a pixel, while ours
        // uses outStride.
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x)) * 3;
        const int mine[3] = {int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)};
        for (int i = 0; i < 3; ++i) {
          const int d = std::abs(mine[i] - int(static_cast<uint8_t>(theirs[at + static_cast<size_t>(i)])));
          worst = std::max(worst, d);
        }
        ++compared;
      }
    // Guards against a skip rule that leaves next to nothing to compare. In the 45 x 27 case 21
    // columns and 11 rows remain, 231 pixels against a limit of 151.
    EXPECT_GT(compared, c.width * c.height / 8);
    // ffmpeg rounds in its own fixed point.
    EXPECT_LE(worst, chroma ? 2 : 0);
    // Nothing is written past each row's pixels.
    for (int y = 0; y < c.height; ++y)
      for (size_t x = static_cast<size_t>(c.width); x < outStride; ++x)
        ASSERT_EQ(ours[static_cast<size_t>(y) * outStride + x], 0x12345678u);
  }
}

// Starts from a picture that fits, spoils one thing at a time and expects a refusal, for each of
// the five layouts.
TEST(VideoPixels, PlanesTooSmallForThePictureAreRefused) {
  // All planes share this one buffer of 12288 bytes, exactly what the 4-byte layouts need and more
  // than the others do.
  std::vector<uint8_t> bytes(64 * 48 * 4, 0);
  auto picture = [&](Layout layout) {
    VideoPicture p;
    p.layout = layout;
    p.width = 64;
    p.height = 48;
    for (int i = 0; i < 3; ++i) {
      p.data[i] = bytes.data();
      p.bytes[i] = bytes.size();
      // Strides without padding: 64 pixels take 256 bytes in the 4-byte layouts, 64 in a Y plane
      // and 32 in a halved chroma plane. The two lines after the loop set 128 for packed pairs and
      // 64 for interleaved chroma.
      p.stride[i] = layout == Layout::kRgb32 || layout == Layout::kYuv32 ? 256 : (i == 0 ? 64 : 32);
    }
    if (layout == Layout::kPacked422) p.stride[0] = 128;
    if (layout == Layout::kSemiPlanar) p.stride[1] = 64;
    return p;
  };
  struct Damage {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*spoil)(VideoPicture&);
  };
  // The undamaged entry must stay first, because the loop below recognises it by its address and
  // expects only that one to convert.
  const Damage damages[] = {
      {"nothing (the picture fits)", [](VideoPicture&) {}},
      {"the last plane one byte short",
       [](VideoPicture& p) {
         // What the last plane's rows need: every row but the last a stride apart, then a row.
         switch (p.layout) {
           case Layout::kRgb32:
           case Layout::kYuv32: p.bytes[0] = 256 * 47 + 256 - 1; break;
           case Layout::kPacked422: p.bytes[0] = 128 * 47 + 128 - 1; break;
           // 48 rows of pixels have 24 chroma rows, so the plane needs 23 strides and a row, 768
           // bytes, and gets 767.
           case Layout::kPlanar: p.bytes[2] = 32 * 23 + 32 - 1; break;
           case Layout::kSemiPlanar: p.bytes[1] = 64 * 23 + 64 - 1; break;
         }
       }},
      {"rows shorter than a row of pixels", [](VideoPicture& p) { p.stride[0] = 16; }},
      {"a stride past the plane's end", [](VideoPicture& p) { p.stride[0] = p.bytes[0] + 1; }},
      {"a missing plane", [](VideoPicture& p) { p.data[p.layout == Layout::kRgb32 || p.layout == Layout::kYuv32 ||
                                                          p.layout == Layout::kPacked422 ? 0 : 1] = nullptr; }},
      {"no pixels", [](VideoPicture& p) { p.height = 0; }},
      {"more pixels than any picture may have", [](VideoPicture& p) {
         // 100 million pixels, twice the limit. The size is checked before the planes, so their
         // lengths play no part in this refusal.
         p.width = 10000;
         p.height = 10000;
       }},
  };
  // Room enough for the one picture that is converted, 64 x 48 = 3072 pixels.
  std::vector<uint32_t> out(10000, 0);
  for (Layout layout : {Layout::kRgb32, Layout::kYuv32, Layout::kPacked422, Layout::kPlanar, Layout::kSemiPlanar}) {
    for (const Damage& d : damages) {
      SCOPED_TRACE(d.what);
      VideoPicture p = picture(layout);
      d.spoil(p);
      const bool fits = &d == &damages[0];
      // The output stride follows the picture's width, even at 10000, so that no refusal comes
      // from output rows that are too short.
      EXPECT_EQ(media::ConvertVideoPicture(p, out.data(), static_cast<size_t>(std::max(p.width, 1))), fits)
          << static_cast<int>(layout);
    }
  }
}
