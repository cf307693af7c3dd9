#include "images/Gif.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "images/testing/MagickOracle.h"
#include "images/testing/RasterFixtures.h"
#include "testsupport/TestEnv.h"

using corvane::CGif;
using namespace rastertest;

namespace {

std::vector<uint8_t> Pattern(int w, int h, int colours, int seed) {
  std::vector<uint8_t> p(static_cast<size_t>(w * h));
  for (int i = 0; i < w * h; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + i / w * 3 + seed) % colours);
  return p;
}

// Every canvas pixel against giflib's composed indices (taken modulo the canvas's colours, as the
// packed canvases keep them), or, on a 32-bit canvas, against its composed colours.
void ExpectCanvas(const CGif& gif, const ComposedFrame& want, int w, int h, const std::string& what) {
  const auto& dib = gif.Canvas();
  ASSERT_FALSE(dib.Empty()) << what;
  ASSERT_EQ(corvane::GetDibWidth(dib.Bytes()), w) << what;
  ASSERT_EQ(corvane::GetDibHeight(dib.Bytes()), h) << what;
  if (corvane::GetDibBitCount(dib.Bytes()) == 32) {
    int wrongRgb = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb got = PixelOf(dib, x, y);
        const uint32_t have = uint32_t{got.r} << 16 | uint32_t{got.g} << 8 | got.b;
        const uint32_t expected = want.rgb[static_cast<size_t>(y * w + x)];
        if (have != expected && wrongRgb++ < 3)
          ADD_FAILURE() << what << " pixel " << x << "," << y << ": " << std::hex << have << " want " << expected;
      }
    return;
  }
  const uint32_t colours = corvane::GetDibNumColors(dib.Bytes());
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (IndexOf(dib, x, y) != want.indices[static_cast<size_t>(y * w + x)] % colours && wrong++ < 3)
        ADD_FAILURE() << what << " pixel " << x << "," << y << ": " << IndexOf(dib, x, y) << " want "
                      << int(want.indices[static_cast<size_t>(y * w + x)]);
}

GifFrame FullFrame(int w, int h, int colours, int seed, int delay = 0) {
  GifFrame f;
  f.width = w;
  f.height = h;
  f.pixels = Pattern(w, h, colours, seed);
  f.delay = delay;
  return f;
}

struct StillCase {
  const char* name;
  int colours;        // global table entries
  int expectBits;     // canvas depth
  int expectEntries;  // colour table entries of the canvas
  int width, height;
  bool interlace;
  int left, top, frameWidth, frameHeight;  // frameWidth 0: the whole screen
};

}  // namespace

TEST(Gif, StillPicturesMatchGiflib) {
  const StillCase cases[] = {
      {"two colours", 2, 1, 2, 37, 11, false, 0, 0, 0, 0},
      {"four colours", 4, 4, 16, 20, 9, false, 0, 0, 0, 0},
      {"sixteen colours", 16, 4, 16, 33, 17, false, 0, 0, 0, 0},
      {"thirty-two colours", 32, 8, 256, 31, 12, false, 0, 0, 0, 0},
      {"256 colours, long codes", 256, 8, 256, 300, 200, false, 0, 0, 0, 0},
      {"interlaced", 256, 8, 256, 23, 29, true, 0, 0, 0, 0},
      {"interlaced, three rows", 16, 4, 16, 5, 3, true, 0, 0, 0, 0},
      {"offset frame", 16, 4, 16, 40, 30, false, 7, 5, 12, 9},
      {"frame past the right and bottom edges", 256, 8, 256, 20, 20, false, 14, 15, 10, 8},
      {"wider than the old line buffer", 256, 8, 256, 2600, 3, false, 0, 0, 0, 0},
  };
  PictureFiles files;
  for (const StillCase& c : cases) {
    GifSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.palette = MakePalette(c.colours);
    spec.background = 1;
    GifFrame f = FullFrame(c.frameWidth ? c.frameWidth : c.width, c.frameHeight ? c.frameHeight : c.height,
                           c.colours, 3);
    f.left = c.left;
    f.top = c.top;
    f.interlace = c.interlace;
    f.control = false;
    spec.frames = {f};
    const std::string bytes = WriteGif(spec);
    int w = 0, h = 0;
    const auto want = ComposeWithGiflib(bytes, &w, &h);
    ASSERT_EQ(want.size(), 1u) << c.name;
    CGif gif(nullptr);
    ASSERT_EQ(gif.Load(files.OnDisk("still.gif", bytes)), 1) << c.name;
    EXPECT_EQ(corvane::GetDibBitCount(gif.Canvas().Bytes()), c.expectBits) << c.name;
    EXPECT_EQ(corvane::GetDibTableEntries(gif.Canvas().Bytes()), static_cast<uint32_t>(c.expectEntries)) << c.name;
    ExpectCanvas(gif, want[0], w, h, c.name);
    // A still picture needs no timer and has nothing to play again.
    EXPECT_EQ(gif.m_delay, 0) << c.name;
    EXPECT_EQ(gif.m_loopsLeft, 0) << c.name;
    const CRect r = gif.GetRect();
    EXPECT_EQ(r, CRect(0, 0, c.width, c.height)) << c.name;
    EXPECT_EQ(gif.Bits(), corvane::GetDibBits(gif.Canvas().Bytes())) << c.name;
    // The table holds the file's colours as blue, green, red.
    const uint8_t* table = gif.Canvas().Data() + 40;
    EXPECT_EQ(table[4 * 1 + 2], spec.palette[1].r) << c.name;
    EXPECT_EQ(table[4 * 1 + 1], spec.palette[1].g) << c.name;
    EXPECT_EQ(table[4 * 1 + 0], spec.palette[1].b) << c.name;
  }
}

TEST(Gif, InterlacedLinesLandInPassOrder) {
  // Each stored line carries its own row number as its colour, so a line in the wrong place shows.
  const int h = 19;
  GifFrame f;
  f.width = 3;
  f.height = h;
  f.interlace = true;
  f.control = false;
  for (int y = 0; y < h; ++y) f.pixels.insert(f.pixels.end(), 3, static_cast<uint8_t>(y));
  GifSpec spec{3, h, MakePalette(32), 0, -1, {f}};
  PictureFiles files;
  CGif gif(nullptr);
  ASSERT_EQ(gif.Load(files.OnDisk("lines.gif", WriteGif(spec))), 1);
  for (int y = 0; y < h; ++y) EXPECT_EQ(IndexOf(gif.Canvas(), 1, y), static_cast<uint32_t>(y)) << y;
  EXPECT_EQ(InterlaceOrder(h), (std::vector<int>{0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17}));
}

TEST(Gif, ImagesWithoutDelayAddUpOnOneCanvas) {
  // Two tiles of one still picture: the second must not wipe the first.
  GifFrame left = FullFrame(5, 6, 16, 1);
  GifFrame right = FullFrame(5, 6, 16, 2);
  right.left = 5;
  GifSpec spec{10, 6, MakePalette(16), 0, -1, {left, right}};
  const std::string bytes = WriteGif(spec);
  int w = 0, h = 0;
  const auto want = ComposeWithGiflib(bytes, &w, &h);
  PictureFiles files;
  CGif gif(nullptr);
  ASSERT_EQ(gif.Load(files.OnDisk("tiles.gif", bytes)), 1);
  ExpectCanvas(gif, want.back(), w, h, "both tiles");
  EXPECT_EQ(IndexOf(gif.Canvas(), 0, 0), left.pixels[0]);
}

namespace {
// Three delayed frames: a full one, a partial one with transparent pixels, and one whose
// disposal clears to the background.
GifSpec Animation(int loops) {
  GifSpec spec;
  spec.width = 16;
  spec.height = 12;
  spec.palette = MakePalette(16);
  spec.background = 2;
  spec.loops = loops;
  GifFrame a = FullFrame(16, 12, 16, 1, 10);
  a.transparent = 7;
  GifFrame b = FullFrame(6, 5, 16, 4, 20);
  b.left = 3;
  b.top = 4;
  b.transparent = 5;
  GifFrame c = FullFrame(4, 4, 16, 9, 30);
  c.left = 10;
  c.top = 6;
  c.disposal = 2;
  spec.frames = {a, b, c};
  return spec;
}
}  // namespace

TEST(Gif, AnimationFramesFollowGiflibAndRestartAfterTheLast) {
  const GifSpec spec = Animation(0);
  const std::string bytes = WriteGif(spec);
  int w = 0, h = 0;
  const auto want = ComposeWithGiflib(bytes, &w, &h);
  ASSERT_EQ(want.size(), 3u);
  PictureFiles files;
  const std::string path = files.OnDisk("anim.gif", bytes);
  CGif gif(nullptr);
  ASSERT_EQ(gif.Load(path), 1);
  ExpectCanvas(gif, want[0], w, h, "frame 0");
  EXPECT_EQ(gif.m_delay, 10);
  EXPECT_EQ(gif.m_target, 0);
  EXPECT_EQ(gif.m_counter, 0);
  const int delays[] = {10, 20, 30};
  for (int round = 0; round < 2; ++round) {
    for (int i = (round == 0 ? 1 : 0); i < 3; ++i) {
      ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, false, true));
      ASSERT_EQ(gif.Load(path), 1) << i;
      ExpectCanvas(gif, want[static_cast<size_t>(i)], w, h, "frame " + std::to_string(i));
      EXPECT_EQ(gif.m_delay, delays[i]) << i;
      EXPECT_FALSE(gif.m_advance);
      if (i < 2) {
        EXPECT_EQ(gif.m_target, i);
        EXPECT_EQ(gif.m_counter, i + 1);
      } else {
        // The end of the file was seen: the next request starts again at frame 0.
        EXPECT_EQ(gif.m_target, -1);
        EXPECT_EQ(gif.m_counter, 0);
      }
    }
  }
  // Frame 0 writes the table: its transparent entry shows as the system's transparent grey.
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true));
  ASSERT_EQ(gif.Load(path), 1);
  const uint8_t* table = gif.Canvas().Data() + 40;
  EXPECT_EQ((Rgb{table[7 * 4 + 2], table[7 * 4 + 1], table[7 * 4]}), (Rgb{160, 160, 164}));
  EXPECT_EQ((Rgb{table[5 * 4 + 2], table[5 * 4 + 1], table[5 * 4]}), spec.palette[5]);
}

TEST(Gif, StepBackShowsTheEarlierFrame) {
  const std::string bytes = WriteGif(Animation(0));
  int w = 0, h = 0;
  const auto want = ComposeWithGiflib(bytes, &w, &h);
  PictureFiles files;
  const std::string path = files.OnDisk("anim.gif", bytes);
  CGif gif(nullptr);
  ASSERT_EQ(gif.Load(path), 1);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true));
    ASSERT_EQ(gif.Load(path), 1);
  }
  ExpectCanvas(gif, want[2], w, h, "frame 2");
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, false));
  ASSERT_EQ(gif.Load(path), 1);
  ExpectCanvas(gif, want[1], w, h, "back to frame 1");
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, false));
  ASSERT_EQ(gif.Load(path), 1);
  ExpectCanvas(gif, want[0], w, h, "back to frame 0");
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true));
  ASSERT_EQ(gif.Load(path), 1);
  ExpectCanvas(gif, want[1], w, h, "forward to frame 1");
}

TEST(Gif, RestoreToPreviousLeavesTheFrameOutOfWhatFollows) {
  GifSpec spec;
  spec.width = 12;
  spec.height = 10;
  spec.palette = MakePalette(16);
  GifFrame first = FullFrame(12, 10, 16, 1, 10);
  GifFrame passing = FullFrame(6, 6, 16, 6, 10);
  passing.left = 2;
  passing.top = 2;
  passing.disposal = 3;
  GifFrame last = FullFrame(4, 3, 16, 11, 10);
  last.left = 7;
  last.top = 6;
  spec.frames = {first, passing, last};
  // What frame 2 must show: frame 0 with frame 2 on top, as if frame 1 had never been drawn.
  GifSpec without = spec;
  without.frames = {first, last};
  int w = 0, h = 0;
  const auto want = ComposeWithGiflib(WriteGif(without), &w, &h);
  const auto withPassing = ComposeWithGiflib(WriteGif(spec));
  PictureFiles files;
  const std::string path = files.OnDisk("restore.gif", WriteGif(spec));
  CGif gif(nullptr);
  ASSERT_EQ(gif.Load(path), 1);
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true));
  ASSERT_EQ(gif.Load(path), 1);
  ExpectCanvas(gif, withPassing[1], w, h, "frame 1 is shown");
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true));
  ASSERT_EQ(gif.Load(path), 1);
  ExpectCanvas(gif, want[1], w, h, "frame 2 without frame 1");
}

// What the decoder says at the first frame it will keep at most is never passed by what it keeps
// while its frames play, loop after loop, whatever makes it compose in true colour later (a local
// table, a clear in a picture with holes, another transparent index) or keep a copy of what a frame
// covers; where nothing but the copies' sizes is left to guess, it says exactly what it will keep.
TEST(Gif, TheMostKeptIsKnownAtTheFirstFrame) {
  struct Case {
    const char* name;
    GifSpec spec;
    bool exact;
  };
  const auto part = [](int left, int top, int w, int h, int seed, int disposal) {
    GifFrame f = FullFrame(w, h, 16, seed, 10);
    f.left = left, f.top = top, f.disposal = disposal;
    return f;
  };
  std::vector<Case> cases;
  {
    GifSpec s{40, 30, MakePalette(16), 2, 0, {}};
    s.frames = {FullFrame(40, 30, 16, 1, 10)};
    cases.push_back({"a still picture", s, true});
  }
  {
    // Copies of what frames cover, smaller and larger, in the global table's indices.
    GifSpec s{40, 30, MakePalette(16), 2, 0, {}};
    s.frames = {FullFrame(40, 30, 16, 1, 10), part(2, 2, 10, 8, 2, 3), part(5, 4, 30, 20, 3, 3), part(0, 0, 6, 6, 4, 3)};
    cases.push_back({"frames put back", s, true});
  }
  {
    // A copy kept in indices, then a frame through its own table, then larger copies in colours.
    GifSpec s{40, 30, MakePalette(16), 2, 0, {}};
    GifFrame local = part(3, 3, 20, 12, 5, 1);
    local.localPalette = MakePalette(16, 9);
    s.frames = {FullFrame(40, 30, 16, 1, 10), part(2, 2, 10, 8, 2, 3), local, part(5, 4, 30, 20, 3, 3)};
    cases.push_back({"a local table after a frame put back", s, false});
  }
  {
    // An opaque first frame cleared, then frames with holes.
    GifSpec s{40, 30, MakePalette(16), 2, 0, {}};
    GifFrame holes = part(4, 4, 20, 16, 6, 1);
    holes.transparent = 3;
    s.frames = {part(0, 0, 40, 30, 1, 2), holes, part(10, 10, 8, 8, 7, 1)};
    cases.push_back({"an opaque first frame cleared before holes", s, true});
  }
  {
    // Holes through one index, then through another.
    GifSpec s{40, 30, MakePalette(16), 2, 0, {}};
    GifFrame first = FullFrame(40, 30, 16, 1, 10);
    first.transparent = 2;
    GifFrame other = part(6, 6, 12, 12, 8, 1);
    other.transparent = 5;
    s.frames = {first, part(1, 1, 10, 10, 4, 1), other};
    cases.push_back({"another transparent index", s, true});
  }
  PictureFiles files;
  for (const Case& c : cases) {
    const std::string path = files.OnDisk("most.gif", WriteGif(c.spec));
    CGif gif(nullptr);
    ASSERT_EQ(gif.Load(path), 1) << c.name;
    const uint64_t said = gif.PeakBytes();
    size_t most = gif.KeptBytes();
    for (size_t step = 1; step < 3 * c.spec.frames.size(); ++step) {
      ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true)) << c.name;
      ASSERT_EQ(gif.Load(path), 1) << c.name << " step " << step;
      most = std::max(most, gif.KeptBytes());
      EXPECT_EQ(gif.PeakBytes(), said) << c.name << " step " << step;
    }
    EXPECT_LE(most, said) << c.name;
    if (c.exact) {
      EXPECT_EQ(most, said) << c.name;
    }
  }
}

TEST(Gif, LoopsDecideHowOftenTheAnimationPlays) {
  struct Case {
    const char* name;
    int loops;  // NETSCAPE2.0 count, -1 none
    uint16_t loopCount;
    bool forever;
    int plays;  // -1: still asking after 10 plays
  };
  const Case cases[] = {
      {"two repeats play three times", 2, 3, false, 3},
      {"zero loops forever", 0, 65535, true, -1},
      {"no loop block but delays: once", -1, 1, false, 1},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    const std::string path = files.OnDisk("loop.gif", WriteGif(Animation(c.loops)));
    CGif gif(nullptr);
    ASSERT_EQ(gif.Load(path), 1) << c.name;
    EXPECT_EQ(gif.m_loopCount, c.loopCount) << c.name;
    EXPECT_EQ(gif.m_loopsLeft, c.loopCount) << c.name;
    EXPECT_EQ(gif.m_loopForever, c.forever) << c.name;
    int frames = 1;
    while (frames < 3 * 10 && corvane::PrepareNextGifFrame(gif, false, true)) {
      ASSERT_EQ(gif.Load(path), 1) << c.name;
      ++frames;
    }
    EXPECT_EQ(frames, c.plays < 0 ? 30 : 3 * c.plays) << c.name;
  }
}

TEST(Gif, FrameTimeCountsHundredthsAnd4321AsOne) {
  const std::pair<uint16_t, uint32_t> cases[] = {{0, 0}, {1, 10}, {7, 70}, {4321, 10}, {4320, 43200}};
  for (auto [delay, ms] : cases) EXPECT_EQ(corvane::GifFrameTimeMs(delay), ms) << delay;
}

TEST(Gif, HeaderChecks) {
  GifSpec spec{8, 8, MakePalette(4), 0, -1, {FullFrame(8, 8, 4, 0)}};
  const std::string good = WriteGif(spec);
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    const char* message;  // "" for none
    std::string where;    // how the trace's place starts ("" for no trace): the damaged offset
  };
  std::string v87z = good, badVersion = good, notGif = good, noTable = good, badCodeSize = good, badBlock = good;
  v87z.replace(3, 3, "87z");
  badVersion.replace(3, 3, "8x9");
  notGif.replace(0, 3, "GIX");
  noTable[10] = static_cast<char>(noTable[10] & 0x7F);
  // The image's minimum code size byte sits behind screen, table, control block and descriptor.
  const size_t codeSizeAt = 13 + 4 * 3 + 8 + 10;
  ASSERT_EQ(badCodeSize[codeSizeAt], 2);
  badCodeSize[codeSizeAt] = 9;
  // The descriptor's fields follow the "," behind screen, table and control block.
  const size_t descriptorAt = 13 + 4 * 3 + 8 + 1;
  ASSERT_EQ(good[descriptorAt - 1], ',');
  ASSERT_EQ(good.back(), ';');
  badBlock.back() = 'X';
  const std::string last = std::to_string(good.size() - 1);
  const Case cases[] = {
      {"87z passes", v87z, 1, "", ""},
      {"second version character not a digit", badVersion, 0, "", "offset 4 ("},
      {"not GIF", notGif, 0, "[%] is not a valid GIF file.", "offset 0 ("},
      {"no global table", noTable, 0, "No Global Color Table", "offset 10 ("},
      {"minimum code size 9", badCodeSize, 0, "", "offset " + std::to_string(codeSizeAt) + " ("},
      {"empty file", "", 0, "[%] is not a valid GIF file.", "offset 0 (needs 3 bytes at offset 0, 0 remain)"},
      {"header cut short", good.substr(0, 10), 0, "", "offset 0 (needs 13 bytes at offset 0, 10 remain)"},
      {"global table cut short", good.substr(0, 13 + 5), 0, "", "offset 13 (needs 12 bytes at offset 0, 5 remain)"},
      {"descriptor cut short", good.substr(0, descriptorAt + 4), 0, "",
       "offset " + std::to_string(descriptorAt) + " (needs 9 bytes at offset 0, 4 remain)"},
      {"no trailer", good.substr(0, good.size() - 1), 1, "", "offset " + last + " (needs 1 bytes at offset 0, 0 remain)"},
      {"unknown block in place of the trailer", badBlock, 1, "", "offset " + last + " ("},
  };
  PictureFiles files;
  const std::string monitorPath = files.dir + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  for (const Case& c : cases) {
    const std::string path = files.OnDisk("h.gif", c.bytes);
    testing_support::CapturedMessages boxes;
    CGif gif(nullptr);
    EXPECT_EQ(gif.Load(path), c.result) << c.name;
    std::string message = c.message;
    if (auto at = message.find('%'); at != std::string::npos) message.replace(at, 1, path);
    if (message.empty()) {
      EXPECT_TRUE(boxes.boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes.boxes[0].text, message) << c.name;
    }
    if (c.result == 0) {
      EXPECT_TRUE(gif.Canvas().Empty()) << c.name;
    }
    SCOPED_TRACE(c.name);
    monitor.ExpectNextFrom("CGif: ", c.where.empty() ? "" : "CGif: " + path + " damaged at " + c.where);
    EXPECT_FALSE(monitor.ReceiveText()) << "one trace for one damage";
  }
  CGif none(nullptr);
  EXPECT_EQ(none.Load(""), 0);
  EXPECT_EQ(none.Load(files.dir + "/missing.gif"), 0);
}

TEST(Gif, DamagedAndTruncatedFilesNeverCrash) {
  GifSpec spec{64, 48, MakePalette(256), 0, -1, {FullFrame(64, 48, 256, 5)}};
  const std::string good = WriteGif(spec);
  int w = 0, h = 0;
  const auto want = ComposeWithGiflib(good, &w, &h);
  PictureFiles files;
  // Cut inside the image data: the rows decoded before the cut are kept.
  {
    CGif gif(nullptr);
    ASSERT_EQ(gif.Load(files.OnDisk("cut.gif", good.substr(0, good.size() / 2))), 1);
    EXPECT_EQ(IndexOf(gif.Canvas(), 3, 0), want[0].indices[3]);
    EXPECT_EQ(IndexOf(gif.Canvas(), 63, 47), 0u);  // never decoded: the background
  }
  // Every cut and a spread of flipped bytes: a clear result, never a crash.
  testing_support::ScopedAnswers answers("default");
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    CGif gif(nullptr);
    const int r = gif.Load(files.OnDisk("cut.gif", good.substr(0, cut)));
    EXPECT_TRUE(r == 0 || r == 1);
  }
  for (size_t at = 13; at < good.size(); at += 5) {
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    CGif gif(nullptr);
    const int r = gif.Load(files.OnDisk("flip.gif", bad));
    if (r == 1) {
      EXPECT_FALSE(gif.Canvas().Empty());
    }
  }
}

TEST(Gif, ReadsTheCourseCopyFirst) {
  GifSpec inCourse{4, 4, MakePalette(4), 0, -1, {FullFrame(4, 4, 4, 1)}};
  GifSpec onDisk{4, 4, MakePalette(4), 0, -1, {FullFrame(4, 4, 4, 2)}};
  PictureFiles files;
  const std::string path = files.OnDisk("both.gif", WriteGif(onDisk));
  ASSERT_TRUE(files.MakeCourse({{path, WriteGif(inCourse)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files.OpenCourse(pmt));
  CGif fromCourse(&pmt);
  ASSERT_EQ(fromCourse.Load(path), 1);
  CGif fromDisk(nullptr);
  ASSERT_EQ(fromDisk.Load(path), 1);
  EXPECT_EQ(IndexOf(fromCourse.Canvas(), 0, 0), inCourse.frames[0].pixels[0]);
  EXPECT_EQ(IndexOf(fromDisk.Canvas(), 0, 0), onDisk.frames[0].pixels[0]);
  EXPECT_NE(inCourse.frames[0].pixels[0], onDisk.frames[0].pixels[0]);
}

// ---- Animations as another program composes them ----

namespace {

// Every frame the decoder shows against ImageMagick's coalesced frame: its colour where
// ImageMagick's pixel is opaque; where ImageMagick leaves the screen transparent (nothing drawn
// yet, or cleared by a disposal), the file's background colour.
void ExpectFramesMatchMagick(const std::string& path, const std::string& dir, int w, int h, Rgb background,
                             size_t frames, const std::string& what) {
  const std::vector<MagickFrame> want = MagickCoalescedFrames(path, dir, w, h);
  ASSERT_EQ(want.size(), frames) << what;
  CGif gif(nullptr);
  for (size_t i = 0; i < frames; ++i) {
    if (i > 0) {
      ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true)) << what;
    }
    ASSERT_EQ(gif.Load(path), 1) << what << " frame " << i;
    const auto& dib = gif.Canvas();
    ASSERT_EQ(corvane::GetDibWidth(dib.Bytes()), w) << what;
    ASSERT_EQ(corvane::GetDibHeight(dib.Bytes()), h) << what;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb got = PixelOf(dib, x, y);
        const uint32_t have = uint32_t{got.r} << 16 | uint32_t{got.g} << 8 | got.b;
        const uint32_t expected = want[i].Alpha(x, y) == 255
                                      ? want[i].Rgb(x, y)
                                      : uint32_t{background.r} << 16 | uint32_t{background.g} << 8 | background.b;
        if (have != expected && wrong++ < 4)
          ADD_FAILURE() << what << " frame " << i << " pixel " << x << "," << y << ": " << std::hex << have << " want "
                        << expected << " (alpha " << std::dec << int(want[i].Alpha(x, y)) << ")";
      }
  }
}

GifFrame MagickPart(int left, int top, int w, int h, int colours, int seed, int disposal = 1) {
  GifFrame f = FullFrame(w, h, colours, seed, 10);
  f.left = left;
  f.top = top;
  f.disposal = disposal;
  return f;
}

}  // namespace

TEST(Gif, AnimationsMatchImageMagick) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  struct Case {
    const char* name;
    GifSpec spec;
  };
  std::vector<Case> cases;
  {
    // Each later frame covers only the part that changed, as optimising tools write them.
    GifSpec s{40, 30, MakePalette(256), 3, 0, {}};
    s.frames = {MagickPart(0, 0, 40, 30, 256, 1), MagickPart(5, 4, 12, 9, 256, 2), MagickPart(30, 20, 10, 10, 256, 3),
                MagickPart(0, 29, 40, 1, 256, 4)};
    cases.push_back({"sub-rectangle frames", s});
  }
  {
    // Small local tables: the global colours must come back for the frame that uses them again.
    GifSpec s{24, 18, MakePalette(8), 1, 0, {}};
    GifFrame two = MagickPart(2, 2, 9, 7, 2, 5);
    two.localPalette = MakePalette(2, 7);
    GifFrame four = MagickPart(10, 6, 11, 9, 4, 6);
    four.localPalette = MakePalette(4, 9);
    GifFrame sixteen = MagickPart(0, 10, 24, 8, 16, 7);
    sixteen.localPalette = MakePalette(16, 13);
    s.frames = {MagickPart(0, 0, 24, 18, 8, 1), two, four, sixteen, MagickPart(4, 1, 14, 12, 8, 8)};
    cases.push_back({"local tables of 2, 4 and 16 entries", s});
  }
  {
    // Keep, clear to the background, put back what lay beneath, then frames drawn over that.
    GifSpec s{32, 24, MakePalette(16), 5, 0, {}};
    s.frames = {MagickPart(0, 0, 32, 24, 16, 1, 1), MagickPart(3, 3, 10, 8, 16, 2, 1), MagickPart(8, 6, 14, 12, 16, 3, 2),
                MagickPart(2, 10, 20, 10, 16, 4, 3), MagickPart(6, 2, 9, 9, 16, 6, 3), MagickPart(20, 0, 12, 24, 16, 7, 1),
                MagickPart(0, 0, 5, 5, 16, 9, 1)};
    cases.push_back({"disposal 1, 2 and 3 in sequence", s});
  }
  {
    GifSpec s{30, 33, MakePalette(64), 0, 0, {}};
    GifFrame a = MagickPart(0, 0, 30, 33, 64, 1);
    a.interlace = true;
    GifFrame b = MagickPart(4, 3, 17, 19, 64, 2, 2);
    b.interlace = true;
    GifFrame c = MagickPart(11, 14, 19, 5, 64, 3);
    c.interlace = true;
    s.frames = {a, b, c};
    cases.push_back({"interlaced frames", s});
  }
  {
    // Holes in later frames show the earlier frames through them, also through a local table.
    GifSpec s{20, 16, MakePalette(32), 2, 0, {}};
    GifFrame over = MagickPart(2, 2, 16, 12, 32, 4);
    over.transparent = 5;
    GifFrame local = MagickPart(0, 5, 20, 8, 16, 6, 3);
    local.localPalette = MakePalette(16, 21);
    local.transparent = 3;
    GifFrame after = MagickPart(6, 0, 8, 16, 32, 8);
    after.transparent = 0;
    s.frames = {MagickPart(0, 0, 20, 16, 32, 1), over, local, after};
    cases.push_back({"transparency over earlier frames", s});
  }
  const std::string dir = testenv::MakeTempDir("gifmagick");
  for (const Case& c : cases) {
    const std::string path = dir + "/anim.gif";
    ASSERT_TRUE(testenv::WriteFileBytes(path, WriteGif(c.spec))) << c.name;
    ExpectFramesMatchMagick(path, dir, c.spec.width, c.spec.height, c.spec.palette[static_cast<size_t>(c.spec.background)],
                            c.spec.frames.size(), c.name);
  }
}

TEST(Gif, AnimationWrittenByImageMagickMatchesIt) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  // ImageMagick writes the animation itself, as a course author's tool would: a full first
  // frame, then frames covering parts of the screen, each with its own small colour table, that
  // ask for what lay beneath to come back, for their place to be cleared, and for nothing.
  const std::string dir = testenv::MakeTempDir("giftool");
  const std::string path = dir + "/tool.gif";
  const std::vector<std::string> args = {
      "-delay", "10", "-loop", "0", "-dispose", "None", "-size", "48x36", "pattern:checkerboard",
      "-dispose", "Previous", "(", "-size", "20x14", "xc:#ff2000", "-fill", "#00ff80", "-draw", "rectangle 2,2 8,8",
      "-repage", "48x36+5+4", ")",
      "-dispose", "Background", "(", "-size", "16x12", "xc:#8000ff", "-fill", "#ffff00", "-draw", "circle 8,6 8,2",
      "-repage", "48x36+26+18", ")",
      "-dispose", "None", "(", "-size", "10x30", "xc:#00ffff", "-fill", "#ff00ff", "-draw", "rectangle 0,0 4,29",
      "-repage", "48x36+30+2", ")",
      "(", "-size", "6x6", "xc:#102030", "-repage", "48x36+1+1", ")", path};
  const int frames = 5;
  ASSERT_TRUE(RunMagick(args, dir)) << testenv::ReadFileBytes(dir + "/magick.log");
  // The background colour the file names, read from its header and global table.
  const std::string bytes = testenv::ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 13u);
  const size_t bg = static_cast<uint8_t>(bytes[11]);
  const Rgb background{static_cast<uint8_t>(bytes[13 + bg * 3]), static_cast<uint8_t>(bytes[14 + bg * 3]),
                       static_cast<uint8_t>(bytes[15 + bg * 3])};
  ExpectFramesMatchMagick(path, dir, 48, 36, background, frames, "written by ImageMagick");
}

TEST(Gif, AnImageWhollyOffTheScreenCoversNothingWhateverItsDisposal) {
  // An image placed past the screen's right edge draws, clears and puts back nothing: the frame
  // after it shows as if it had never been there.
  for (int disposal : {2, 3}) {
    GifSpec spec;
    spec.width = 12;
    spec.height = 10;
    spec.palette = MakePalette(16);
    GifFrame first = FullFrame(12, 10, 16, 1, 10);
    GifFrame outside = FullFrame(3, 3, 16, 6, 10);
    outside.left = 20;
    outside.top = 2;
    outside.disposal = disposal;
    GifFrame last = FullFrame(4, 3, 16, 11, 10);
    last.left = 7;
    last.top = 6;
    spec.frames = {first, outside, last};
    GifSpec without = spec;
    without.frames = {first, last};
    int w = 0, h = 0;
    const auto want = ComposeWithGiflib(WriteGif(without), &w, &h);
    PictureFiles files;
    const std::string path = files.OnDisk("outside.gif", WriteGif(spec));
    CGif gif(nullptr);
    ASSERT_EQ(gif.Load(path), 1) << disposal;
    for (int frame = 1; frame <= 2; ++frame) {
      ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true)) << disposal;
      ASSERT_EQ(gif.Load(path), 1) << disposal;
    }
    ExpectCanvas(gif, want[1], w, h, disposal == 2 ? "after a cleared image off the screen" : "after a restored image off the screen");
  }
}

TEST(Gif, ABadCodeEndsTheFrameAndKeepsWhatWasDecoded) {
  // A one pixel wide, four rows high picture of a 4-colour table, coded by hand: clear, 1, 2, 3
  // (three rows), then a code the table cannot hold yet (12, with only up to 8 defined).
  struct Bits {
    std::string out;
    uint32_t buffer = 0;
    int count = 0;
    void Put(int code, int size) {
      buffer |= static_cast<uint32_t>(code) << count;
      count += size;
      while (count >= 8) {
        out.push_back(static_cast<char>(buffer & 0xFF));
        buffer >>= 8;
        count -= 8;
      }
    }
  } codes;
  codes.Put(4, 3);
  codes.Put(1, 3);
  codes.Put(2, 3);
  codes.Put(3, 3);  // the table now holds 8 entries: codes are 4 bits from here on
  codes.Put(12, 4);
  codes.Put(5, 4);
  codes.Put(0, 8);
  std::string gif = "GIF89a";
  gif += std::string("\x01\x00\x04\x00\x81\x00\x00", 7);
  const std::vector<Rgb> palette = MakePalette(4);
  for (const Rgb& c : palette) gif += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  gif += std::string("\x2C\x00\x00\x00\x00\x01\x00\x04\x00\x00\x02", 11);
  gif += static_cast<char>(codes.out.size());
  gif += codes.out;
  gif += std::string("\x00\x3B", 2);
  PictureFiles files;
  const std::string monitorPath = files.dir + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  testing_support::CapturedMessages boxes;
  CGif decoder(nullptr);
  const std::string path = files.OnDisk("badcode.gif", gif);
  ASSERT_EQ(decoder.Load(path), 1);
  // The code 12 takes bits 12 to 15 of the codes: the second byte of the block, whose data
  // follows header, table, descriptor, minimum code size and block size.
  const std::string where = "CGif: " + path + " damaged at offset " + std::to_string(6 + 7 + 12 + 11 + 1 + 1) + " (";
  monitor.ExpectNextFrom("CGif: ", where);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(PixelOf(decoder.Canvas(), 0, y), palette[static_cast<size_t>(y + 1)]) << y;
  EXPECT_EQ(PixelOf(decoder.Canvas(), 0, 3), palette[0]) << "never decoded: the background";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(Gif, AFailedImageLeavesNothingOfItselfBehind) {
  // The middle image brings its own table and asks for what lies beneath to come back, but its
  // data is refused (minimum code size 9): the image after it starts on a fresh canvas.
  GifSpec spec{12, 10, MakePalette(16), 2, 0, {}};
  GifFrame first = FullFrame(12, 10, 16, 1, 10);
  GifFrame failing = FullFrame(5, 4, 4, 2, 0);
  failing.left = 3, failing.top = 2, failing.disposal = 3;
  failing.localPalette = MakePalette(4, 5);
  GifFrame last = FullFrame(4, 3, 16, 3, 10);
  last.left = 6, last.top = 5;
  spec.frames = {first, failing, last};
  std::string bytes = WriteGif(spec);
  const std::string descriptor("\x2C\x03\x00\x02\x00\x05\x00\x04\x00", 9);
  const size_t at = bytes.find(descriptor);
  ASSERT_NE(at, std::string::npos);
  const size_t codeSizeAt = at + 10 + 3 * 4;  // behind the flags byte and the 4-entry table
  ASSERT_EQ(bytes[codeSizeAt], 2);
  bytes[codeSizeAt] = 9;
  PictureFiles files;
  const std::string path = files.OnDisk("failing.gif", bytes);
  CGif gif(nullptr);
  ASSERT_EQ(gif.Load(path), 1);
  ASSERT_TRUE(corvane::PrepareNextGifFrame(gif, true, true));
  ASSERT_EQ(gif.Load(path), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inLast = x >= 6 && x < 10 && y >= 5 && y < 8;
      const Rgb want = inLast ? spec.palette[last.pixels[static_cast<size_t>((y - 5) * 4 + x - 6)]] : spec.palette[2];
      EXPECT_EQ(PixelOf(gif.Canvas(), x, y), want) << x << "," << y;
    }
}
