#include "images/RasterDecoders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "foundation/ByteReader.h"
#include "foundation/Surface.h"
#include "foundation/testing/ScopedAnswers.h"
#include "images/Image.h"
#include "images/RasterSupport.h"
#include "images/testing/ExifFixtures.h"
#include "images/testing/MagickOracle.h"
#include "images/testing/PillowWriter.h"
#include "images/testing/RasterFixtures.h"
#include "storage/ModelTestSupport.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "testsupport/TestEnv.h"

using namespace rastertest;

// gcc says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_RASTER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_RASTER_TEST_ASAN 1
#endif
#endif
#ifndef CORVANE_RASTER_TEST_ASAN
#define CORVANE_RASTER_TEST_ASAN 0
#endif

namespace {

constexpr const char* kPageBudgetText =
    "Not all pictures of this page could be shown: together they need more memory than a page may use.";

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
      // Lossy: near the colour written.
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

// GIF transparency as ImageMagick reads it: a first image with transparent pixels over a
// background of the same index, then a frame through its own table that draws over part of it
// with another transparent index. Where ImageMagick's coalesced frame is transparent, the image's
// picture is too (alpha 0); elsewhere it is opaque and of ImageMagick's colour.
TEST(ImageDecoders, TransparentGifPixelsAreTransparentWhereImageMagickSeesThem) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const int w = 24, h = 16;
  GifSpec spec;
  spec.width = w, spec.height = h;
  spec.palette = MakePalette(16, 7);
  spec.background = 3;
  spec.loops = 0;
  GifFrame first;
  first.width = w, first.height = h, first.transparent = 3, first.delay = 10;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) first.pixels.push_back(static_cast<uint8_t>((x * y) % 4 == 0 ? 3 : (x + 2 * y) % 16));
  GifFrame second;
  second.left = 4, second.top = 2, second.width = 12, second.height = 9, second.transparent = 5, second.delay = 10;
  second.localPalette = MakePalette(8, 11);
  for (int y = 0; y < second.height; ++y)
    for (int x = 0; x < second.width; ++x) second.pixels.push_back(static_cast<uint8_t>((x + y) % 3 == 0 ? 5 : (x * 3 + y) % 8));
  spec.frames = {first, second};
  const std::string dir = testenv::MakeTempDir("giftransparent");
  const std::string path = dir + "/holes.gif";
  ASSERT_TRUE(testenv::WriteFileBytes(path, WriteGif(spec)));
  const std::vector<MagickFrame> want = MagickCoalescedFrames(path, dir, w, h);
  ASSERT_EQ(want.size(), 2u) << testenv::ReadFileBytes(dir + "/magick.log");
  images::ScopedRasterDecoders decoders;
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, w, h), 1);
  ASSERT_EQ(image.LoadImage(path), 1);
  for (size_t f = 0; f < want.size(); ++f) {
    if (f > 0) image.NextGifFrame(1, 1);
    const corvane::Surface& got = image.Picture();
    ASSERT_EQ(got.width, w);
    ASSERT_EQ(got.height, h);
    int transparent = 0, wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool clear = want[f].Alpha(x, y) == 0;
        transparent += clear;
        const uint32_t have = got.At(x, y);
        const bool ok = clear ? (have >> 24) == 0 : have == (0xFF000000u | want[f].Rgb(x, y));
        if (!ok && wrong++ < 3)
          ADD_FAILURE() << "frame " << f << " pixel " << x << "," << y << ": " << std::hex << have << " want "
                        << (clear ? std::string("transparent") : std::to_string(want[f].Rgb(x, y)));
      }
    EXPECT_GT(transparent, 0) << "frame " << f;
    EXPECT_TRUE(image.HasTransparentPixels()) << "frame " << f;
  }
}

// Every frame the image object shows of the GIF against ImageMagick's coalesced frame, alpha
// included: transparent (alpha 0) where ImageMagick's pixel is, else opaque and of its colour.
// The count of pixels that are wrong. `showsThrough`: ImageMagick's frames have transparent pixels.
int WrongGifFrames(const std::string& path, const std::string& dir, const std::string& what, bool showsThrough = true) {
  const std::string info = dir + "/size.txt";
  if (!RunMagick({path + "[0]", "-format", "%W %H", "info:" + info}, dir)) {
    ADD_FAILURE() << what << ": " << testenv::ReadFileBytes(dir + "/magick.log");
    return -1;
  }
  int w = 0, h = 0;
  if (std::sscanf(testenv::ReadFileBytes(info).c_str(), "%d %d", &w, &h) != 2 || w <= 0 || h <= 0) {
    ADD_FAILURE() << what << ": no screen size";
    return -1;
  }
  const std::vector<MagickFrame> want = MagickCoalescedFrames(path, dir, w, h);
  if (want.empty()) {
    ADD_FAILURE() << what << ": ImageMagick read no frames";
    return -1;
  }
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, w, h), 1);
  if (image.LoadImage(path) != 1) {
    ADD_FAILURE() << what << ": not loaded";
    return -1;
  }
  int wrong = 0, clear = 0;
  for (size_t f = 0; f < want.size(); ++f) {
    if (f > 0) image.NextGifFrame(1, 1);
    const corvane::Surface& got = image.Picture();
    if (got.width != w || got.height != h) {
      ADD_FAILURE() << what << " frame " << f << ": " << got.width << " x " << got.height;
      return -1;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t alpha = want[f].Alpha(x, y);
        const uint32_t have = got.At(x, y);
        if (alpha != 0 && alpha != 255) {
          ADD_FAILURE() << what << ": ImageMagick's alpha " << int(alpha);
          return -1;
        }
        clear += alpha == 0;
        const bool ok = alpha == 0 ? (have >> 24) == 0 : have == (0xFF000000u | want[f].Rgb(x, y));
        if (!ok && wrong++ < 3)
          ADD_FAILURE() << what << " frame " << f << " pixel " << x << "," << y << ": " << std::hex << have << " want "
                        << (alpha == 0 ? std::string("transparent") : std::to_string(want[f].Rgb(x, y)));
      }
  }
  EXPECT_EQ(clear > 0, showsThrough) << what << ": " << clear << " transparent pixels";
  EXPECT_EQ(image.HasTransparentPixels(), showsThrough) << what << ": the last frame shown";
  return wrong;
}

// gifsicle, a third writer of animations, called by its full path.
const char* GifsicleProgram() { return "/usr/bin/gifsicle"; }
bool HaveGifsicle() { return ::access(GifsicleProgram(), X_OK) == 0; }
bool RunGifsicle(const std::vector<std::string>& args, const std::string& dir) {
  return testenv::RunProgram(GifsicleProgram(), args, dir + "/gifsicle.log") == 0;
}

// Transparent GIFs as ImageMagick and Pillow write them, still and animated, with the background
// index the transparent one and another, and every disposal: the page shows through wherever
// ImageMagick's coalesced frames are transparent, also where nothing was drawn yet and where a
// disposal cleared an image away, never the file's background colour.
TEST(ImageDecoders, TransparentGifsOfCommonWritersShowThePageWhereImageMagickDoes) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  if (!HavePillow()) CORVANE_SKIP_UNLESS_CI("Pillow is not installed (scripts/setup.sh installs python3-pil)");
  const std::string dir = testenv::MakeTempDir("giftools");
  images::ScopedRasterDecoders decoders;
  using Args = std::vector<std::string>;
  // ImageMagick's frames: a disc on a clear screen, then discs moved over it.
  const auto magickFrames = [](const std::string& dispose) {
    Args args = {"-delay", "10", "-loop", "0", "-dispose", dispose};
    for (int i = 0; i < 3; ++i)
      args.insert(args.end(), {"(", "-size", "60x40", "xc:none", "-fill", i == 1 ? "#20c040" : "red", "-draw",
                               "circle " + std::to_string(15 + i * 14) + ",20 " + std::to_string(15 + i * 14) + ",6", ")"});
    return args;
  };
  struct MagickCase {
    const char* name;
    Args args;
  };
  std::vector<MagickCase> magick = {
      {"ImageMagick's disc (background 0, transparent 2)",
       {"-size", "120x90", "xc:none", "-fill", "red", "-draw", "circle 60,45 60,10", "-fill", "blue", "-draw",
        "rectangle 50,35 70,55"}},
      {"ImageMagick's discs cleared away (disposal 2)", magickFrames("Background")},
      {"ImageMagick's discs kept (disposal 1)", magickFrames("None")},
      {"ImageMagick's discs put back (disposal 3)", magickFrames("Previous")},
  };
  {
    // Optimised by ImageMagick: later frames cover only what changed, with the disposals it picks.
    MagickCase optimised{"ImageMagick's optimised discs", magickFrames("Background")};
    optimised.args.insert(optimised.args.end(), {"-layers", "optimize"});
    magick.push_back(optimised);
  }
  {
    // A disc on a smaller first image: the screen around it was never drawn.
    magick.push_back({"ImageMagick's disc on part of the screen",
                      {"-size", "30x20", "xc:none", "-fill", "#3050e0", "-draw", "circle 15,10 15,2", "-repage", "70x50+20+15"}});
  }
  for (size_t i = 0; i < magick.size(); ++i) {
    const std::string path = dir + "/magick" + std::to_string(i) + ".gif";
    Args args = magick[i].args;
    args.push_back(path);
    ASSERT_TRUE(RunMagick(args, dir)) << magick[i].name << ": " << testenv::ReadFileBytes(dir + "/magick.log");
    EXPECT_EQ(WrongGifFrames(path, dir, magick[i].name), 0) << magick[i].name;
  }
  struct PillowCase {
    const char* name;
    const char* script;  // writes out + '/p.gif'
  };
  const PillowCase pillow[] = {
      {"Pillow's disc (background and transparent 0)",
       "im = Image.new('RGBA', (60, 40), (0, 0, 0, 0))\n"
       "ImageDraw.Draw(im).ellipse((10, 5, 50, 35), fill=(255, 0, 0, 255))\n"
       "im.save(out + '/p.gif')\n"},
      {"Pillow's palette disc (background 1, transparent 2)",
       "im = Image.new('P', (60, 40), 2)\n"
       "im.putpalette([200, 30, 30, 30, 200, 30, 90, 90, 90, 250, 250, 0])\n"
       "d = ImageDraw.Draw(im)\nd.ellipse((10, 5, 50, 35), fill=0)\nd.rectangle((25, 15, 35, 25), fill=3)\n"
       "im.save(out + '/p.gif', transparency=2, background=1)\n"},
      {"Pillow's discs cleared away (disposal 2)",
       "frames = []\n"
       "for i in range(3):\n"
       "  f = Image.new('RGBA', (60, 40), (0, 0, 0, 0))\n"
       "  ImageDraw.Draw(f).ellipse((5 + i * 12, 5, 25 + i * 12, 30), fill=(0, 200, i * 80, 255))\n"
       "  frames.append(f)\n"
       "frames[0].save(out + '/p.gif', save_all=True, append_images=frames[1:], duration=100, loop=0, disposal=2)\n"},
      {"Pillow's discs kept (disposal 1)",
       "frames = []\n"
       "for i in range(3):\n"
       "  f = Image.new('RGBA', (60, 40), (0, 0, 0, 0))\n"
       "  ImageDraw.Draw(f).ellipse((5 + i * 12, 5, 25 + i * 12, 30), fill=(230, 40 + i * 60, 0, 255))\n"
       "  frames.append(f)\n"
       "frames[0].save(out + '/p.gif', save_all=True, append_images=frames[1:], duration=100, loop=0, disposal=1)\n"},
      {"Pillow's palette frames cleared away (background 1, transparent 3)",
       "frames = []\n"
       "for i in range(3):\n"
       "  f = Image.new('P', (60, 40), 3)\n"
       "  f.putpalette([250, 0, 0, 0, 0, 250, 0, 250, 0, 128, 128, 128])\n"
       "  ImageDraw.Draw(f).rectangle((4 + i * 15, 6, 20 + i * 15, 30), fill=i % 3)\n"
       "  frames.append(f)\n"
       "frames[0].save(out + '/p.gif', save_all=True, append_images=frames[1:], duration=100, loop=0, disposal=2,\n"
       "               transparency=3, background=1, optimize=False)\n"},
  };
  for (const PillowCase& c : pillow) {
    ASSERT_TRUE(RunPillow(c.script, dir)) << c.name << ": " << testenv::ReadFileBytes(dir + "/pillow.log");
    EXPECT_EQ(WrongGifFrames(dir + "/p.gif", dir, c.name), 0) << c.name;
  }

  // Opaque first frames with each disposal, then frames with holes, as ImageMagick, Pillow and
  // gifsicle write them: the holes show what the first frame's disposal left. Where it was
  // cleared (disposal 2) ImageMagick shows through, as for every picture with holes; where it was
  // put back (disposal 3) it shows the file's background colour, what lay beneath an opaque first
  // frame. (Other readers differ there: Pillow fills the clear with the background colour and
  // keeps the frame put back; gifsicle's unoptimiser fills both with the background colour.)
  if (!HaveGifsicle()) CORVANE_SKIP_UNLESS_CI("gifsicle is not installed (scripts/setup.sh installs it)");
  const char* magickDisposals[] = {"Undefined", "None", "Background", "Previous"};
  const char* gifsicleDisposals[] = {"none", "asis", "background", "previous"};
  // The frames: an opaque one in a colour of its own with a block, a disc and a bar on clear ones.
  const Args opaqueFirst = {"-size", "60x40", "xc:#e0a020", "-fill", "#3050e0", "-draw", "rectangle 5,5 25,30"};
  const Args disc = {"-size", "60x40", "xc:none", "-fill", "#20c040", "-draw", "circle 35,20 35,8"};
  const Args bar = {"-size", "60x40", "xc:none", "-fill", "red", "-draw", "rectangle 40,4 55,14"};
  for (const std::string frame : {"first", "disc", "bar"}) {
    Args args = frame == "first" ? opaqueFirst : frame == "disc" ? disc : bar;
    args.push_back(dir + "/" + frame + ".gif");
    ASSERT_TRUE(RunMagick(args, dir)) << testenv::ReadFileBytes(dir + "/magick.log");
  }
  for (int disposal = 0; disposal < 4; ++disposal) {
    // Only a clear leaves ImageMagick's frames with pixels that show through.
    const bool showsThrough = disposal == 2;
    const std::string magickName = std::string("ImageMagick's opaque first frame, disposal ") + std::to_string(disposal) + ", then holes";
    Args args = {"-delay", "10", "-loop", "0", "-dispose", magickDisposals[disposal], "("};
    args.insert(args.end(), opaqueFirst.begin(), opaqueFirst.end());
    args.insert(args.end(), {")", "-dispose", "None", "("});
    args.insert(args.end(), disc.begin(), disc.end());
    args.insert(args.end(), {")", "("});
    args.insert(args.end(), bar.begin(), bar.end());
    args.insert(args.end(), {")", dir + "/family.gif"});
    ASSERT_TRUE(RunMagick(args, dir)) << magickName << ": " << testenv::ReadFileBytes(dir + "/magick.log");
    EXPECT_EQ(WrongGifFrames(dir + "/family.gif", dir, magickName, showsThrough), 0) << magickName;

    const std::string pillowName = std::string("Pillow's opaque first frame, disposal ") + std::to_string(disposal) + ", then holes";
    const std::string script =
        "first = Image.new('RGB', (60, 40), (224, 160, 32))\n"
        "ImageDraw.Draw(first).rectangle((5, 5, 25, 30), fill=(48, 80, 224))\n"
        "disc = Image.new('RGBA', (60, 40), (0, 0, 0, 0))\n"
        "ImageDraw.Draw(disc).ellipse((23, 8, 47, 32), fill=(32, 192, 64, 255))\n"
        "bar = Image.new('RGBA', (60, 40), (0, 0, 0, 0))\n"
        "ImageDraw.Draw(bar).rectangle((40, 4, 55, 14), fill=(255, 0, 0, 255))\n"
        "first.save(out + '/p.gif', save_all=True, append_images=[disc, bar], duration=100, loop=0, disposal=[" +
        std::to_string(disposal) + ", 1, 1])\n";
    ASSERT_TRUE(RunPillow(script, dir)) << pillowName << ": " << testenv::ReadFileBytes(dir + "/pillow.log");
    EXPECT_EQ(WrongGifFrames(dir + "/p.gif", dir, pillowName, showsThrough), 0) << pillowName;

    const std::string gifsicleName = std::string("gifsicle's opaque first frame, disposal ") + std::to_string(disposal) + ", then holes";
    ASSERT_TRUE(RunGifsicle({"--loopcount=forever", "--delay=10", std::string("--disposal=") + gifsicleDisposals[disposal], dir + "/first.gif",
                             "--disposal=none", dir + "/disc.gif", dir + "/bar.gif", "--output", dir + "/g.gif"},
                            dir))
        << gifsicleName << ": " << testenv::ReadFileBytes(dir + "/gifsicle.log");
    EXPECT_EQ(WrongGifFrames(dir + "/g.gif", dir, gifsicleName, showsThrough), 0) << gifsicleName;
  }
}

// Puts a 16-bit value into a file's bytes.
void PutLimitField(std::string& bytes, size_t at, uint32_t value, bool bigEndian) {
  bytes[at] = static_cast<char>(bigEndian ? value >> 8 : value & 0xFF);
  bytes[at + 1] = static_cast<char>(bigEndian ? value & 0xFF : value >> 8);
}

TEST(ImageDecoders, EveryFormatRefusesAPictureOverTheLimitWithOneMessage) {
  // 9000 x 6000 pixels: more than a picture may have, in files of a few bytes (their headers
  // claim the size) or a few megabytes of one-bit rows.
  const uint32_t w = 9000, h = 6000;
  static_assert(uint64_t{9000} * 6000 > corvane::kMaxPicturePixels);
  images::ScopedRasterDecoders decoders;
  PictureFiles files;

  GifSpec gifSpec{4, 3, MakePalette(4), 0, -1, {}};
  GifFrame frame;
  frame.width = 4, frame.height = 3, frame.control = false;
  frame.pixels = std::vector<uint8_t>(12, 1);
  gifSpec.frames.push_back(frame);
  std::string gif = WriteGif(gifSpec);
  PutLimitField(gif, 6, w, false);
  PutLimitField(gif, 8, h, false);

  PngSpec pngSpec;
  pngSpec.width = 2, pngSpec.height = 2;
  pngSpec.rows = {std::vector<uint8_t>(6, 9), std::vector<uint8_t>(6, 9)};
  std::string png = WritePng(pngSpec);
  // IHDR: width and height as 32-bit big-endian values at 16 and 20, its CRC behind them.
  PutLimitField(png, 18, w, true);
  PutLimitField(png, 22, h, true);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  for (int i = 0; i < 4; ++i) png[29 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));

  std::string jpeg = WriteJpegWithLibrary(16, 8, 3, std::vector<uint8_t>(16 * 8 * 3, 100));
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  PutLimitField(jpeg, sof + 5, h, true);
  PutLimitField(jpeg, sof + 7, w, true);

  PcxSpec pcxSpec;
  pcxSpec.width = 2, pcxSpec.height = 2, pcxSpec.bytesPerLine = 2;
  pcxSpec.lines = std::vector<uint8_t>(4, 1);
  std::string pcx = WritePcx(pcxSpec);
  PutLimitField(pcx, 8, w - 1, false);
  PutLimitField(pcx, 10, h - 1, false);
  PutLimitField(pcx, 66, w, false);

  TiffSpec tiffSpec;
  tiffSpec.width = w, tiffSpec.height = h, tiffSpec.samples = 1, tiffSpec.bitsPerSample = 1;
  tiffSpec.photometric = PHOTOMETRIC_MINISBLACK;
  tiffSpec.data.assign(size_t{w / 8} * h, 0x5A);
  const std::string tiff = WriteTiff(tiffSpec);

  // A BMP of one-bit rows, written from the format: file header, information header, two colours.
  const uint32_t rowBytes = (w + 31) / 32 * 4;
  corvane::ByteWriter bmpHeader;
  bmpHeader.u8('B');
  bmpHeader.u8('M');
  bmpHeader.u32le(62 + rowBytes * h);
  bmpHeader.u32le(0);
  bmpHeader.u32le(62);
  bmpHeader.u32le(40);
  bmpHeader.i32le(static_cast<int32_t>(w));
  bmpHeader.i32le(static_cast<int32_t>(h));
  bmpHeader.u16le(1);
  bmpHeader.u16le(1);
  for (int i = 0; i < 6; ++i) bmpHeader.u32le(0);
  bmpHeader.u32le(0);
  bmpHeader.u32le(0xFFFFFF);
  std::string bmp = bmpHeader.str();
  bmp.append(size_t{rowBytes} * h, '\x33');

  struct Case {
    images::RasterFormat format;
    const char* name;
    const std::string& bytes;
  };
  const Case cases[] = {
      {images::RasterFormat::kGif, "huge.gif", gif},   {images::RasterFormat::kPng, "huge.png", png},
      {images::RasterFormat::kJpeg, "huge.jpg", jpeg}, {images::RasterFormat::kPcx, "huge.pcx", pcx},
      {images::RasterFormat::kTiff, "huge.tif", tiff}, {images::RasterFormat::kBmp, "huge.bmp", bmp},
  };
  for (const Case& c : cases) {
    const std::string path = files.OnDisk(c.name, c.bytes);
    testing_support::CapturedMessages boxes;
    auto decoder = images::MakeRasterDecoder(c.format, nullptr);
    ASSERT_NE(decoder, nullptr) << c.name;
    EXPECT_EQ(decoder->Load(path), 0) << c.name;
    EXPECT_TRUE(decoder->GetDib().Empty()) << c.name;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes.boxes[0].text, "[" + path + "] cannot be shown: the bitmap is too large.") << c.name;
  }
  // An animation composed in true colour keeps 16 bytes a pixel: a screen of 7000 x 4000, within
  // the pixel limit, would need more than a whole page may use, and is too large off a page too.
  static_assert(uint64_t{7000} * 4000 <= corvane::kMaxPicturePixels);
  static_assert(uint64_t{7000} * 4000 * 16 > corvane::kMaxPagePictureBytes);
  std::string wideGif = WriteGif(gifSpec);
  PutLimitField(wideGif, 6, 7000, false);
  PutLimitField(wideGif, 8, 4000, false);
  const std::string widePath = files.OnDisk("wide.gif", wideGif);
  testing_support::CapturedMessages boxes;
  auto decoder = images::MakeRasterDecoder(images::RasterFormat::kGif, nullptr);
  EXPECT_EQ(decoder->Load(widePath), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "[" + widePath + "] cannot be shown: the bitmap is too large.");
}

#if !CORVANE_RASTER_TEST_ASAN
// The address space the process holds now.
size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// A course opened in a test's child process as the player's view opens it, its messages
// caught and its first book at hand; the child ends with 100 when the course does not open and
// 101 when it has no book.
struct ChildCourseView {
  explicit ChildCourseView(const std::string& course) {
    images::InstallImageObjects();
    if (!doc.OnOpenDocument(course)) ::_exit(100);
    view.document = &doc;
    view.settings = &settings;
    view.maker = &maker;
    books.LoadCourseBooks(&doc.GetCourseFile());
    book = books.GetAt(0);
    if (!book) ::_exit(101);
  }
  testing_support::CapturedMessages boxes;
  CCorvaneDoc doc;
  CCourseSettings settings;
  modeltest::FakeWindowMaker maker;
  modeltest::TestView view;
  CNavObjArray books;
  CNavObjBase* book = nullptr;
};

TEST(ImageDecoders, SmallFilesOfTheLargestPictureStayWithinTheirMemory) {
#if CORVANE_RASTER_TEST_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  // 6000 x 4000 pixels, as many as a picture may have, in files of a few megabytes at most: the
  // decoder's bitmap and the image's painted copy together must fit in 400 MB more than the
  // process holds already.
  const uint32_t w = 6000, h = 4000;
  static_assert(uint64_t{6000} * 4000 <= corvane::kMaxPicturePixels);
  PngSpec png;
  png.width = w, png.height = h;
  png.colorType = PNG_COLOR_TYPE_GRAY;
  for (uint32_t y = 0; y < h; ++y) png.rows.push_back(std::vector<uint8_t>(w, static_cast<uint8_t>(y)));
  TiffSpec tiff;
  tiff.width = w, tiff.height = h, tiff.samples = 1, tiff.bitsPerSample = 1;
  tiff.photometric = PHOTOMETRIC_MINISBLACK;
  tiff.compression = COMPRESSION_LZW;
  tiff.data.assign(size_t{w / 8} * h, 0x0F);
  PictureFiles files;
  const std::pair<std::string, std::string> cases[] = {{"large.png", WritePng(png)}, {"large.tif", WriteTiff(tiff)}};
  images::ScopedRasterDecoders decoders;
  for (const auto& [name, bytes] : cases) {
    const std::string path = files.OnDisk(name, bytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{AddressSpaceInUse() + (size_t{400} << 20), AddressSpaceInUse() + (size_t{400} << 20)};
      ::setrlimit(RLIMIT_AS, &limit);
      testing_support::ScopedAnswers answers("ok");
      images::CImage image(nullptr);
      image.Create(WS_CHILD, CRect(0, 0, 40, 40), 1);
      const bool shown = image.LoadImage(path) == 1 && image.Picture().width == static_cast<int32_t>(w);
      ::_exit(shown ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " (" << bytes.size() << " bytes) did not show within 400 MB";
  }
#endif
}

TEST(ImageDecoders, APageOfManyLargePicturesStaysWithinItsMemory) {
#if CORVANE_RASTER_TEST_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  // Six pictures of 6000 x 4000 grey pixels, each allowed on its own, in PNG files of a few
  // hundred kilobytes: the page that shows them must load within 500 MB more than the process
  // holds already. Every picture is either shown or refused, and then the page says so once.
  const uint32_t w = 6000, h = 4000;
  constexpr int kPictures = 6;
  PngSpec png;
  png.width = w, png.height = h;
  png.colorType = PNG_COLOR_TYPE_GRAY;
  for (uint32_t y = 0; y < h; ++y) png.rows.push_back(std::vector<uint8_t>(w, static_cast<uint8_t>(y * 7)));
  const std::string bytes = WritePng(png);
  png.rows.clear();
  png.rows.shrink_to_fit();
  coursebuilder::PageDef page;
  coursebuilder::CourseBuilder builder;
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = "large" + std::to_string(i) + ".png";
    builder.AddSubfile(name, bytes);
    page.objects.push_back(modeltest::ImageChunk(name, 60 * i, 0));
  }
  ASSERT_TRUE(builder.AddBook(modeltest::OneBook({page}))) << builder.Error();
  std::string error;
  const std::string course = modeltest::WriteCourse(builder, &error, "pictures.vcc");
  ASSERT_FALSE(course.empty()) << error;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const size_t bound = AddressSpaceInUse() + (size_t{500} << 20);
    const rlimit limit{bound, bound};
    ::setrlimit(RLIMIT_AS, &limit);
    // Whatever goes wrong in the child ends it here, not in the test runner's copy.
    try {
      ChildCourseView opened(course);
      testing_support::CapturedMessages& boxes = opened.boxes;
      modeltest::TestView& view = opened.view;
      CCorvaneDoc& doc = opened.doc;
      CNavObjBase* book = opened.book;
      // The page is shown twice, as a jump back to it does: the first page's pictures give back
      // what they took, and the second shows as many.
      int shown[2] = {0, 0}, refused[2] = {0, 0};
      std::vector<std::unique_ptr<char[]>> held;
      for (int round = 0; round < 2; ++round) {
        {
          CPage loaded(&view, book, book->GetPageGuid(0), book->GetPageFileName(0), &doc.GetCourseFile(),
                       book->GetPageBookId(0));
          loaded.Load();
          for (int32_t i = 0; i < CPage::kMaxImages; ++i) {
            const auto* image = dynamic_cast<const images::CImage*>(loaded.GetImage(i));
            if (image && image->GetImageRect() == CRect(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)) &&
                !image->Picture().Empty())
              ++shown[round];
          }
        }
        for (const auto& box : boxes.boxes)
          if (box.text == kPageBudgetText) ++refused[round];
        if (boxes.boxes.size() != static_cast<size_t>(refused[round]) || refused[round] > 1) ::_exit(102);
        boxes.boxes.clear();
        // Blocks of an image's size, taken while the first page's images are freshly gone, keep
        // the second page's images off their addresses.
        for (int i = 0; i < 2 * CPage::kMaxImages; ++i) held.push_back(std::make_unique<char[]>(sizeof(images::CImage)));
      }
      if (shown[0] != shown[1] || refused[0] != refused[1]) ::_exit(104);
      ::_exit(shown[0] * 10 + refused[0]);
    } catch (...) {
      ::_exit(103);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the page did not load within 500 MB (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
  const int code = WEXITSTATUS(status);
  ASSERT_NE(code, 103) << "the page ran out of its 500 MB";
  ASSERT_NE(code, 104) << "the page shown again did not show as many pictures";
  ASSERT_LT(code, 100) << "the child could not open the course or met another message (" << code << ")";
  const int shown = code / 10, told = code % 10;
  EXPECT_GE(shown, 1) << "at least the first picture is shown";
  EXPECT_EQ(told, shown < kPictures ? 1 : 0) << shown << " shown; the page told of its budget " << told << " times";
#endif
}

#if !CORVANE_RASTER_TEST_ASAN
// What a child process made of the first page of a course under an address-space limit: how it
// ended, the messages it showed, and each image's own size with the picture it keeps to paint.
struct PageInChild {
  bool exited = false;
  int code = -1;
  int signal = 0;
  std::vector<std::string> messages;
  std::vector<int> messageSteps;  // after how many steps each message had come (0: at the load)
  struct Shown {
    int32_t width = 0, height = 0;  // the picture's own size
    corvane::Surface picture;
    bool timerRuns = false;  // an animation's frame timer
  };
  std::vector<Shown> images;               // after the last step
  std::vector<std::vector<Shown>> shown;  // after the load and after each step
};

// `steps`: how often each image is then stepped to its next frame, by a left click or (`byTimer`)
// by its frame timer firing, if it runs; what each image shows is reported after each.
PageInChild LoadPageInChild(const std::string& course, size_t extraBytes, int steps = 0, bool byTimer = false) {
  PageInChild out;
  const std::string dir = testenv::MakeTempDir("pagechild");
  const pid_t child = ::fork();
  if (child < 0) return out;
  if (child == 0) {
    const size_t bound = AddressSpaceInUse() + extraBytes;
    const rlimit limit{bound, bound};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      ChildCourseView opened(course);
      testing_support::CapturedMessages& boxes = opened.boxes;
      modeltest::TestView& view = opened.view;
      CCorvaneDoc& doc = opened.doc;
      CNavObjBase* book = opened.book;
      CPage page(&view, book, book->GetPageGuid(0), book->GetPageFileName(0), &doc.GetCourseFile(), book->GetPageBookId(0));
      page.Load();
      corvane::ByteWriter shown;
      std::string said;
      size_t told = 0;
      for (int step = 0;; ++step) {
        if (step > 0) {
          for (int32_t i = 0; i < CPage::kMaxImages; ++i) {
            auto* image = dynamic_cast<images::CImage*>(page.GetImage(i));
            if (!image) continue;
            if (!byTimer) image->NextGifFrame(1, 1);
            else if (image->GifTimerMs() != 0) image->OnTimer(images::CImage::kGifTimer);
          }
        }
        for (; told < boxes.boxes.size(); ++told) said += std::to_string(step) + " " + boxes.boxes[told].text + "\n";
        int32_t count = 0;
        for (int32_t i = 0; i < CPage::kMaxImages; ++i) count += dynamic_cast<const images::CImage*>(page.GetImage(i)) != nullptr;
        shown.i32le(count);
        for (int32_t i = 0; i < CPage::kMaxImages; ++i) {
          const auto* image = dynamic_cast<const images::CImage*>(page.GetImage(i));
          if (!image) continue;
          const corvane::Surface& p = image->Picture();
          shown.i32le(image->GetImageRect().Width());
          shown.i32le(image->GetImageRect().Height());
          shown.i32le(image->GifTimerMs() != 0);
          shown.i32le(p.width);
          shown.i32le(p.height);
          for (uint32_t v : p.argb) shown.u32le(v);
        }
        if (step == steps) break;
      }
      if (!testenv::WriteFileBytes(dir + "/shown", shown.str()) || !testenv::WriteFileBytes(dir + "/said", said)) ::_exit(102);
      ::_exit(0);
    } catch (...) {
      ::_exit(103);
    }
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return out;
  out.exited = WIFEXITED(status);
  out.code = out.exited ? WEXITSTATUS(status) : -1;
  out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (out.code != 0) return out;
  const std::string said = testenv::ReadFileBytes(dir + "/said");
  for (size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1) {
    const size_t space = said.find(' ', at);
    if (space == std::string::npos || space > end) break;
    out.messageSteps.push_back(std::atoi(said.substr(at, space - at).c_str()));
    out.messages.push_back(said.substr(space + 1, end - space - 1));
  }
  const std::string shown = testenv::ReadFileBytes(dir + "/shown");
  corvane::ByteReader in(reinterpret_cast<const uint8_t*>(shown.data()), shown.size());
  while (in.ok() && in.remaining() > 0) {
    const int32_t count = in.i32le();
    std::vector<PageInChild::Shown> step;
    for (int32_t i = 0; in.ok() && i < count; ++i) {
      PageInChild::Shown image;
      image.width = in.i32le();
      image.height = in.i32le();
      image.timerRuns = in.i32le() != 0;
      const int32_t w = in.i32le(), h = in.i32le();
      if (!in.ok() || w < 0 || h < 0 || uint64_t(w) * uint64_t(h) * 4 > in.remaining()) return out;
      image.picture.Resize(w, h);
      for (uint32_t& v : image.picture.argb) v = in.u32le();
      step.push_back(std::move(image));
    }
    out.shown.push_back(std::move(step));
  }
  if (!out.shown.empty()) out.images = out.shown.back();
  return out;
}
#endif

// A course of one page whose images are the given sub-files, each shown scaled (keeping its
// proportions) in a box of the given size. (Unused under the sanitizers, whose builds skip the
// tests that use it.)
[[maybe_unused]] std::string CourseOfPictures(const std::vector<std::pair<std::string, std::string>>& pictures, int32_t boxW, int32_t boxH,
                             const std::string& name) {
  coursebuilder::PageDef page;
  coursebuilder::CourseBuilder builder;
  int i = 0;
  for (const auto& [file, bytes] : pictures) {
    builder.AddSubfile(file, bytes);
    CDataChunk chunk = modeltest::ObjectChunk("IMAGE", (i % 4) * (boxW + 4), (i / 4) * (boxH + 4), boxW, boxH);
    chunk.SetString(25, file);
    page.objects.push_back(chunk);
    ++i;
  }
  if (!builder.AddBook(modeltest::OneBook({page}))) return {};
  // Room for a few megabytes of photographs: 32 MB of sectors.
  builder.SetGeometry({512, 16384, 2048});
  const std::string path = testenv::MakeTempDir("pictures") + "/" + name;
  std::string error;
  return builder.Write(path, error) ? path : std::string();
}

// Camera photographs shown small on a page: each is decoded near the size it is drawn at, so a
// page of eight 12-megapixel photographs and a 24-megapixel one all show, within 300 MB, and
// each shows what ImageMagick's own reduction of the photograph shows.
TEST(ImageDecoders, PagesOfCameraPhotographsShowEveryPhotograph) {
#if CORVANE_RASTER_TEST_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string dir = testenv::MakeTempDir("photos");
  struct Case {
    const char* name;
    int width, height, count, boxW, boxH;
  };
  const Case cases[] = {{"eight 4000 x 3000 photographs", 4000, 3000, 8, 150, 112},
                        {"a 6016 x 4016 photograph", 6016, 4016, 1, 600, 420}};
  for (const Case& c : cases) {
    const std::string photo = dir + "/photo" + std::to_string(c.width) + ".jpg";
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Smooth colours over the whole picture, as a photograph's sky and walls are.
    ASSERT_TRUE(RunMagick({"-size", size, "xc:", "-sparse-color", "bilinear",
                           "0,0 #d02020 " + std::to_string(c.width - 1) + ",0 #f0e040 0," + std::to_string(c.height - 1) +
                               " #2040c0 " + std::to_string(c.width - 1) + "," + std::to_string(c.height - 1) + " #20a040",
                           "-quality", "90", photo},
                          dir))
        << testenv::ReadFileBytes(dir + "/magick.log");
    const std::string bytes = testenv::ReadFileBytes(photo);
    std::vector<std::pair<std::string, std::string>> pictures;
    for (int i = 0; i < c.count; ++i) pictures.push_back({"photo" + std::to_string(i) + ".jpg", bytes});
    const std::string course = CourseOfPictures(pictures, c.boxW, c.boxH, "photos.vcc");
    ASSERT_FALSE(course.empty()) << c.name;
    const PageInChild page = LoadPageInChild(course, size_t{300} << 20);
    ASSERT_EQ(page.code, 0) << c.name << ": the page did not load within 300 MB (signal " << page.signal << ")";
    EXPECT_TRUE(page.messages.empty()) << c.name << ": " << (page.messages.empty() ? "" : page.messages[0]);
    ASSERT_EQ(page.images.size(), static_cast<size_t>(c.count)) << c.name;
    // Drawn keeping its proportions: the box's width or height, whichever is reached first.
    const double scale = std::min(double(c.boxW) / c.width, double(c.boxH) / c.height);
    const int drawnW = static_cast<int>(c.width * scale), drawnH = static_cast<int>(c.height * scale);
    const MagickFrame want = [&] {
      const std::string reduced = dir + "/reduced.png";
      EXPECT_TRUE(RunMagick({photo, "-resize", std::to_string(drawnW) + "x" + std::to_string(drawnH) + "!", reduced}, dir));
      return MagickPixels(reduced, dir, drawnW, drawnH);
    }();
    ASSERT_FALSE(want.rgba.empty()) << c.name;
    for (const PageInChild::Shown& image : page.images) {
      EXPECT_EQ(image.width, c.width) << c.name;
      EXPECT_EQ(image.height, c.height) << c.name;
      ASSERT_EQ(image.picture.width, drawnW) << c.name << ": the picture kept is the size it is drawn at";
      ASSERT_EQ(image.picture.height, drawnH) << c.name;
      long total = 0;
      int worst = 0;
      for (int y = 0; y < drawnH; ++y)
        for (int x = 0; x < drawnW; ++x) {
          const uint32_t got = image.picture.At(x, y), expected = want.Rgb(x, y);
          for (int shift : {16, 8, 0}) {
            const int d = std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF));
            total += d;
            worst = std::max(worst, d);
          }
        }
      // Two reductions of one smooth photograph: near each other everywhere.
      EXPECT_LE(total / (drawnW * drawnH * 3), 3) << c.name;
      EXPECT_LE(worst, 24) << c.name;
    }
  }
#endif
}

// Phone photographs on a page, one of each Exif orientation (set by ImageMagick), each shown in a
// box of its turned proportions: each image reports the turned size and shows what ImageMagick's
// -auto-orient and reduction of the file show.
TEST(ImageDecoders, PhonePhotographsOnAPageShowTurnedAsTheirOrientationSays) {
#if CORVANE_RASTER_TEST_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string dir = testenv::MakeTempDir("phonepage");
  const int w = 160, h = 120;
  ASSERT_TRUE(RunMagick({"-size", "160x120", "xc:", "-sparse-color", "bilinear",
                         "0,0 #d02020 159,0 #f0e040 0,119 #2040c0 159,119 #20a040", "-quality", "95", dir + "/plain.jpg"},
                        dir));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/tagged.jpg", WithExif(testenv::ReadFileBytes(dir + "/plain.jpg"),
                                                                   ExifMarker(ExifBody(1, false)))));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string path = dir + "/turned.jpg";
    ASSERT_TRUE(RunMagick({dir + "/tagged.jpg", "-orient", MagickOrientationName(orientation), path}, dir));
    const bool swapped = orientation >= 5;
    const int tw = swapped ? h : w, th = swapped ? w : h;
    // Half the turned size: decoded at half while it decodes.
    const int boxW = tw / 2, boxH = th / 2;
    const std::string course = CourseOfPictures({{"phone.jpg", testenv::ReadFileBytes(path)}}, boxW, boxH, "phone.vcc");
    ASSERT_FALSE(course.empty());
    const PageInChild page = LoadPageInChild(course, size_t{200} << 20);
    ASSERT_EQ(page.code, 0) << "signal " << page.signal;
    EXPECT_TRUE(page.messages.empty());
    ASSERT_EQ(page.images.size(), 1u);
    EXPECT_EQ(page.images[0].width, tw);
    EXPECT_EQ(page.images[0].height, th);
    const corvane::Surface& got = page.images[0].picture;
    ASSERT_EQ(got.width, boxW);
    ASSERT_EQ(got.height, boxH);
    const std::string reduced = dir + "/reduced.png";
    ASSERT_TRUE(RunMagick({path, "-auto-orient", "-resize", std::to_string(boxW) + "x" + std::to_string(boxH) + "!", reduced}, dir));
    const MagickFrame want = MagickPixels(reduced, dir, boxW, boxH);
    ASSERT_FALSE(want.rgba.empty());
    long total = 0;
    int worst = 0;
    for (int y = 0; y < boxH; ++y)
      for (int x = 0; x < boxW; ++x)
        for (int shift : {16, 8, 0}) {
          const int d = std::abs(static_cast<int>((got.At(x, y) >> shift) & 0xFF) - static_cast<int>((want.Rgb(x, y) >> shift) & 0xFF));
          total += d;
          worst = std::max(worst, d);
        }
    // Two reductions of one smooth photograph: near each other everywhere.
    EXPECT_LE(total / (boxW * boxH * 3), 3);
    EXPECT_LE(worst, 24);
  }
#endif
}

// Photographs of more pixels than any picture may keep (a 61-megapixel camera's 9600 x 6400, its
// colours sampled at half the size both ways, as cameras store them), shown small on a page: each is decoded reduced while it decodes, within a bound far below what
// its bitmap at full size would take (176 MB), and shows what ImageMagick's own reduction of the
// file shows. A progressive one is gathered whole before it decodes (its coefficients, 176 MB
// here, at any scale) and shows within a bound above them; one whose coefficients would pass
// the bitmap limit (a 200-megapixel progressive photograph) is refused from its header with the
// one message of a picture too large, whatever size it is shown at.
TEST(ImageDecoders, PhotographsOverThePictureLimitShowReducedWithinTheirMemory) {
#if CORVANE_RASTER_TEST_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const int w = 9600, h = 6400;
  static_assert(uint64_t{9600} * 6400 > corvane::kMaxPicturePixels);
  // Made once a run: ImageMagick needs some seconds and half a gigabyte for each.
  static const std::string dir = testenv::MakeTempDir("bigphoto");
  const std::string photo = dir + "/photo.jpg", progressive = dir + "/progressive.jpg";
  if (::access(photo.c_str(), F_OK) != 0) {
    ASSERT_TRUE(RunMagick({"-size", "9600x6400", "xc:", "-sparse-color", "bilinear",
                           "0,0 #d02020 9599,0 #f0e040 0,6399 #2040c0 9599,6399 #20a040", "-sampling-factor", "2x2", "-quality", "90",
                           dir + "/made.jpg"},
                          dir))
        << testenv::ReadFileBytes(dir + "/magick.log");
    ASSERT_TRUE(RunMagick({dir + "/made.jpg", "-sampling-factor", "2x2", "-interlace", "JPEG", "-quality", "90", progressive}, dir))
        << testenv::ReadFileBytes(dir + "/magick.log");
    ASSERT_EQ(std::rename((dir + "/made.jpg").c_str(), photo.c_str()), 0);
  }
  const int boxW = 600, boxH = 420;
  const double scale = std::min(double(boxW) / w, double(boxH) / h);
  const int drawnW = static_cast<int>(w * scale), drawnH = static_cast<int>(h * scale);
  static const MagickFrame want = [&] {
    const std::string reduced = dir + "/reduced.png";
    EXPECT_TRUE(RunMagick({photo, "-resize", std::to_string(drawnW) + "x" + std::to_string(drawnH) + "!", reduced}, dir));
    return MagickPixels(reduced, dir, drawnW, drawnH);
  }();
  ASSERT_FALSE(want.rgba.empty());
  struct Case {
    const char* name;
    std::string bytes;
    size_t bound;
  };
  const Case cases[] = {{"a 9600 x 6400 photograph", testenv::ReadFileBytes(photo), size_t{96} << 20},
                        {"a progressive 9600 x 6400 photograph", testenv::ReadFileBytes(progressive), size_t{288} << 20}};
  for (const Case& c : cases) {
    ASSERT_GT(c.bytes.size(), 1000u) << c.name;
    const std::string course = CourseOfPictures({{"photo.jpg", c.bytes}}, boxW, boxH, "bigphoto.vcc");
    ASSERT_FALSE(course.empty()) << c.name;
    const PageInChild page = LoadPageInChild(course, c.bound);
    ASSERT_EQ(page.code, 0) << c.name << ": the page did not load within " << (c.bound >> 20) << " MB (signal " << page.signal << ")";
    EXPECT_TRUE(page.messages.empty()) << c.name << ": " << (page.messages.empty() ? "" : page.messages[0]);
    ASSERT_EQ(page.images.size(), 1u) << c.name;
    const PageInChild::Shown& image = page.images[0];
    EXPECT_EQ(image.width, w) << c.name;
    EXPECT_EQ(image.height, h) << c.name;
    ASSERT_EQ(image.picture.width, drawnW) << c.name << ": the picture kept is the size it is drawn at";
    ASSERT_EQ(image.picture.height, drawnH) << c.name;
    long total = 0;
    int worst = 0;
    for (int y = 0; y < drawnH; ++y)
      for (int x = 0; x < drawnW; ++x)
        for (int shift : {16, 8, 0}) {
          const int d = std::abs(static_cast<int>((image.picture.At(x, y) >> shift) & 0xFF) - static_cast<int>((want.Rgb(x, y) >> shift) & 0xFF));
          total += d;
          worst = std::max(worst, d);
        }
    // Two reductions of one smooth photograph: near each other everywhere.
    EXPECT_LE(total / (drawnW * drawnH * 3), 3) << c.name;
    EXPECT_LE(worst, 24) << c.name;
  }

  // 16320 x 12240 progressive: the size written into the frame header of a small progressive
  // file, whose scans then end early; refused from the header, before anything of its size.
  const std::string small = dir + "/small.jpg";
  ASSERT_TRUE(RunMagick({"-size", "64x48", "xc:#3060a0", "-interlace", "JPEG", small}, dir));
  std::string huge = testenv::ReadFileBytes(small);
  const size_t sof = huge.find("\xFF\xC2");
  ASSERT_NE(sof, std::string::npos) << "ImageMagick wrote no progressive frame";
  PutLimitField(huge, sof + 5, 12240, true);
  PutLimitField(huge, sof + 7, 16320, true);
  const std::string course = CourseOfPictures({{"huge.jpg", huge}}, boxW, boxH, "hugephoto.vcc");
  ASSERT_FALSE(course.empty());
  const PageInChild page = LoadPageInChild(course, size_t{96} << 20);
  ASSERT_EQ(page.code, 0) << "signal " << page.signal;
  ASSERT_EQ(page.messages.size(), 1u);
  EXPECT_EQ(page.messages[0], "[huge.jpg] cannot be shown: the bitmap is too large.");
  ASSERT_EQ(page.images.size(), 1u);
  EXPECT_TRUE(page.images[0].picture.Empty());
#endif
}

// GIF animations of 6000 x 4000 pixels in small files, shown small (150 x 100), whose frames need
// true colour: one through colours of its own from its first frame on, one whose second frame
// brings its own colours (composed in the global table's indices until then). Each keeps 192 MB to
// compose its frames once they need true colour (its composition and canvas, 4 bytes a pixel
// each). Two on a page both play, loop after loop, within twice that and 64 MB besides (no frame is
// copied at its full size to be reduced); with a third the page says once, at its load, that its
// pictures together need too much, and the first two play on. Every frame shown is the frame as it
// was drawn into the file, sampled to the size shown: each is one colour with a block of another
// whose edges lie on whole pixels of the shown size, so each shown pixel is the colour of the 40 x
// 40 pixels it stands for, known from the drawing without decoding the file (ImageMagick's frames
// of 6000 x 4000 pixels cost most of a minute on a busy machine; the GIF reader's tests hold the
// writer's files to ImageMagick's and giflib's frames).
// Each page is a test of its own: the three together decode some fifty frames of 24 million
// pixels, too much for one test's watchdog on a busy core.
struct LargeAnimationPage {
  const char* name;
  bool firstOwnColours;  // own colours from the first frame, or from the second
  int animations;        // how many the page shows
};

// Named by its case in test listings, not by its bytes.
[[maybe_unused]] void PrintTo(const LargeAnimationPage& page, std::ostream* out) { *out << page.name; }

class LargeAnimationsOnAPage : public testing::TestWithParam<LargeAnimationPage> {};

TEST_P(LargeAnimationsOnAPage, KeepPlayingWithinTheirMemory) {
#if CORVANE_RASTER_TEST_ASAN
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  const LargeAnimationPage& param = GetParam();
  const int w = 6000, h = 4000, shownW = 150, shownH = 100;
  struct Drawn {
    Rgb colour, block;
    int left, top, width, height;
  };
  const Drawn drawn[] = {{{200, 40, 30}, {30, 60, 210}, 2000, 1200, 2000, 1600},
                         {{40, 160, 80}, {240, 224, 64}, 800, 400, 2000, 1600}};
  const auto frame = [&](const Drawn& d) {
    GifFrame f;
    f.width = w, f.height = h, f.delay = 50;
    f.pixels.assign(size_t{w} * h, 0);
    for (int y = d.top; y < d.top + d.height; ++y)
      std::fill_n(f.pixels.begin() + static_cast<long>(size_t(y) * w + size_t(d.left)), d.width, uint8_t{1});
    f.localPalette = {d.colour, d.block};
    return f;
  };
  // The shown pixel x, y of a drawn frame: the colour of the file's pixels it stands for.
  const auto shownPixel = [&](const Drawn& d, int x, int y) {
    const int fileX = x * (w / shownW), fileY = y * (h / shownH);
    const bool inBlock = fileX >= d.left && fileX < d.left + d.width && fileY >= d.top && fileY < d.top + d.height;
    const Rgb c = inBlock ? d.block : d.colour;
    return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  };
  for (const Drawn& d : drawn)
    for (int v : {d.left, d.left + d.width, d.top, d.top + d.height})
      ASSERT_EQ(v % (w / shownW), 0) << "block edges on whole shown pixels";
  const std::string dir = testenv::MakeTempDir("largeanimations");
  {
    SCOPED_TRACE(param.name);
    GifSpec gif;
    gif.width = w, gif.height = h;
    gif.loops = 0;
    for (const Drawn& d : drawn) gif.frames.push_back(frame(d));
    gif.palette = gif.frames[0].localPalette;
    if (!param.firstOwnColours) gif.frames[0].localPalette.clear();
    const std::string bytes = WriteGif(gif);
    gif.frames.clear();
    ASSERT_LT(bytes.size(), size_t{200} << 10) << "small files, as the animations that showed the fault";
    const std::string path = dir + "/large.gif";
    ASSERT_TRUE(testenv::WriteFileBytes(path, bytes));
    {
      const int animations = param.animations;
      // Two fit in the page's budget; the third is refused at the load.
      const bool refused = animations > 2;
      std::vector<std::pair<std::string, std::string>> pictures;
      for (int i = 0; i < animations; ++i) pictures.push_back({"anim" + std::to_string(i) + ".gif", bytes});
      const std::string course = CourseOfPictures(pictures, shownW, shownH, "animations.vcc");
      ASSERT_FALSE(course.empty());
      // Three ticks of the frame timers: to the second loop's last frame.
      constexpr int kTicks = 3;
      const PageInChild page = LoadPageInChild(course, (size_t{2 * 192} + 64) << 20, kTicks, true);
      ASSERT_EQ(page.code, 0) << "the page did not play within 448 MB (signal " << page.signal << ")";
      ASSERT_EQ(page.shown.size(), size_t{kTicks} + 1);
      if (refused) {
        EXPECT_EQ(page.messages, std::vector<std::string>{kPageBudgetText});
        EXPECT_EQ(page.messageSteps, std::vector<int>{0}) << "said at the load, not while playing";
      } else {
        EXPECT_EQ(page.messages, std::vector<std::string>{});
      }
      const int playing = refused ? animations - 1 : animations;
      for (int tick = 0; tick <= kTicks; ++tick) {
        const std::vector<PageInChild::Shown>& images = page.shown[static_cast<size_t>(tick)];
        ASSERT_EQ(images.size(), static_cast<size_t>(animations)) << tick << " ticks";
        if (refused) {
          EXPECT_TRUE(images.back().picture.Empty()) << tick << " ticks: the last animation was refused at the load";
        }
        const Drawn& expected = drawn[tick % 2];
        for (int i = 0; i < playing; ++i) {
          const PageInChild::Shown& image = images[static_cast<size_t>(i)];
          ASSERT_EQ(image.picture.width, shownW) << "animation " << i << " after " << tick << " ticks";
          ASSERT_EQ(image.picture.height, shownH) << "animation " << i << " after " << tick << " ticks";
          EXPECT_TRUE(image.timerRuns) << "animation " << i << " after " << tick << " ticks";
          int wrong = 0;
          for (int y = 0; y < shownH; ++y)
            for (int x = 0; x < shownW; ++x) {
              const uint32_t want = shownPixel(expected, x, y);
              if (image.picture.At(x, y) != want && wrong++ < 2)
                ADD_FAILURE() << "animation " << i << " after " << tick << " ticks, pixel " << x << "," << y << ": " << std::hex
                              << image.picture.At(x, y) << " want " << want;
            }
        }
      }
    }
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(ImageDecoders, LargeAnimationsOnAPage,
                         testing::Values(LargeAnimationPage{"TwoOwnColoursFromTheSecondFrame", false, 2},
                                         LargeAnimationPage{"ThreeOwnColoursFromTheSecondFrame", false, 3},
                                         LargeAnimationPage{"TwoOwnColoursFromTheFirstFrame", true, 2}),
                         [](const testing::TestParamInfo<LargeAnimationPage>& info) { return std::string(info.param.name); });

}  // namespace
