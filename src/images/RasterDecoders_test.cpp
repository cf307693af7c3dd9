#include "images/RasterDecoders.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "images/Image.h"
#include "images/testing/RasterFixtures.h"

using namespace rastertest;

namespace {

// A picture of every format, each with a known colour at (1, 1).
TEST(ImageDecoders, EveryFormatLoadsThroughTheImageObject) {
  images::ScopedRasterDecoders decoders;
  PictureFiles files;
  const Rgb red{200, 30, 40};

  GifSpec gif{4, 3, {Rgb{0, 0, 0}, red}, 0, -1, {}};
  GifFrame f;
  f.width = 4, f.height = 3, f.control = false;
  f.pixels = std::vector<uint8_t>(12, 1);
  gif.frames.push_back(f);

  PngSpec png;
  png.width = 5, png.height = 2;
  for (int y = 0; y < 2; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 5; ++x) row.insert(row.end(), {red.r, red.g, red.b});
    png.rows.push_back(row);
  }

  TiffSpec tiff;
  tiff.width = 6, tiff.height = 4;
  for (int i = 0; i < 24; ++i) tiff.data.insert(tiff.data.end(), {red.r, red.g, red.b});

  PcxSpec pcx;
  pcx.width = 3, pcx.height = 2, pcx.version = 5, pcx.tail = true;
  pcx.tailPalette = std::vector<Rgb>(256, Rgb{});
  pcx.tailPalette[7] = red;
  pcx.lines = std::vector<uint8_t>(size_t{PcxBytesPerLine(pcx)} * 2, 7);

  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {red.r, red.g, red.b});

  struct Case {
    const char* name;
    std::string bytes;
    CRect rect;
    bool exact;
  };
  const Case cases[] = {
      {"a.gif", WriteGif(gif), CRect(0, 0, 4, 3), true},
      {"a.png", WritePng(png), CRect(0, 0, 5, 2), true},
      {"a.tif", WriteTiff(tiff), CRect(0, 0, 6, 4), true},
      {"a.pcx", WritePcx(pcx), CRect(0, 0, 3, 2), true},
      {"a.jpg", WriteJpegWithLibrary(16, 8, 3, rgb), CRect(0, 0, 16, 8), false},
  };
  for (const Case& c : cases) {
    images::CImage image(nullptr);
    image.Create(WS_CHILD, CRect(0, 0, 40, 40), 1);
    ASSERT_EQ(image.LoadImage(files.OnDisk(c.name, c.bytes)), 1) << c.name;
    EXPECT_EQ(image.GetImageRect(), c.rect) << c.name;
    EXPECT_EQ(image.m_nPicWidth, c.rect.Width()) << c.name;
    ASSERT_NE(image.GetDib(), nullptr) << c.name;
    const Rgb got = PixelOf(*image.GetDib(), 1, 1);
    if (c.exact) {
      EXPECT_EQ(got, red) << c.name;
    } else {
      // Lossy and quantised to 256 colours: near the colour written.
      EXPECT_NEAR(got.r, red.r, 24) << c.name;
      EXPECT_NEAR(got.g, red.g, 24) << c.name;
      EXPECT_NEAR(got.b, red.b, 24) << c.name;
    }
    EXPECT_EQ(image.GifTimerMs(), 0) << c.name << ": a still picture runs no frame timer";
  }
  // A damaged picture of a format with a decoder loads nothing.
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, 40, 40), 1);
  testing_support::ScopedAnswers answers("ok");
  EXPECT_EQ(image.LoadImage(files.OnDisk("bad.png", "not a picture")), 0);
  EXPECT_FALSE(image.HasImage());
}

// Frame i of the animation is filled with palette index i + 1.
std::string Animation(int frames, int loops, int delay) {
  GifSpec spec;
  spec.width = 2, spec.height = 2;
  spec.palette = MakePalette(8);
  spec.loops = loops;
  for (int i = 0; i < frames; ++i) {
    GifFrame f;
    f.width = 2, f.height = 2, f.delay = delay;
    f.pixels = std::vector<uint8_t>(4, static_cast<uint8_t>(i + 1));
    spec.frames.push_back(f);
  }
  return WriteGif(spec);
}

int ShownFrame(const images::CImage& image) { return static_cast<int>(IndexOf(*image.GetDib(), 0, 0)) - 1; }

// Fires the frame timer while it runs (at most `limit` times) and lists the frames it showed.
std::vector<int> RunTimer(images::CImage& image, int limit) {
  std::vector<int> shown;
  while (image.GifTimerMs() != 0 && static_cast<int>(shown.size()) < limit) {
    image.OnTimer(images::CImage::kGifTimer);
    shown.push_back(ShownFrame(image));
  }
  return shown;
}

TEST(ImageDecoders, TheFrameTimerFollowsTheAnimationsLoops) {
  images::ScopedRasterDecoders decoders;
  PictureFiles files;
  struct Case {
    const char* name;
    int loops;  // -1: no loop block
    int delay;
    int plays;  // -1: for ever
  };
  const Case cases[] = {
      {"two repeats play three times", 2, 5, 3},
      {"one repeat plays twice", 1, 5, 2},
      {"no loop block with a delay plays once", -1, 5, 1},
      {"zero loops for ever", 0, 5, -1},
  };
  for (const Case& c : cases) {
    images::CImage image(nullptr);
    image.Create(WS_CHILD, CRect(0, 0, 40, 40), 1);
    ASSERT_EQ(image.LoadImage(files.OnDisk("anim.gif", Animation(3, c.loops, c.delay))), 1) << c.name;
    EXPECT_EQ(ShownFrame(image), 0) << c.name;
    EXPECT_EQ(image.GifTimerMs(), c.delay * 10) << c.name;
    const std::vector<int> shown = RunTimer(image, 60);
    // The first load showed frame 0 of the first play; the timer shows the rest.
    if (c.plays > 0) {
      EXPECT_EQ(image.m_nGifLoops, c.plays) << c.name;
    }
    const int count = c.plays < 0 ? 60 : c.plays * 3 - 1;
    std::vector<int> expected;
    for (int n = 1; n <= count; ++n) expected.push_back(n % 3);
    // The tick after the last play's last frame meets the end of the file: the frame stays and
    // no timer follows.
    if (c.plays > 0) expected.push_back(2);
    if (c.plays < 0) {
      EXPECT_NE(image.GifTimerMs(), 0) << c.name << ": still running";
    }
    EXPECT_EQ(shown, expected) << c.name;
  }
}

TEST(ImageDecoders, ClicksStepForwardAndBackAfterTheLoopsEnd) {
  images::ScopedRasterDecoders decoders;
  PictureFiles files;
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, 40, 40), 1);
  ASSERT_EQ(image.LoadImage(files.OnDisk("anim.gif", Animation(3, -1, 7))), 1);
  RunTimer(image, 10);
  ASSERT_EQ(image.GifTimerMs(), 0) << "played out";
  const int last = ShownFrame(image);
  image.OnTimer(images::CImage::kGifTimer);
  EXPECT_EQ(ShownFrame(image), last) << "a late timer shows nothing new";
  image.NextGifFrame(1, 1);  // left click
  const int forward = ShownFrame(image);
  EXPECT_EQ(forward, (last + 1) % 3);
  image.NextGifFrame(1, 1);
  EXPECT_EQ(ShownFrame(image), (forward + 1) % 3);
  image.NextGifFrame(1, 0);  // right click
  EXPECT_EQ(ShownFrame(image), forward);
}

}  // namespace
