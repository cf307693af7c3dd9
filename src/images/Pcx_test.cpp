/*
 * Writes small PCX files from PcxSpec descriptions, loads them with CPcx::Load and checks the
 * bitmap, colour table, message boxes and traces that come of it. FillLines sizes a spec's raw
 * lines from its geometry, so the geometry has to be set first. Expected colours come from
 * Written, which reads those uncoded lines directly and so shares none of the loader's decoding.
 * PictureFiles puts the finished bytes on disk, or into a course for the last test.
 */
#include "images/Pcx.h"

#include <gtest/gtest.h>

#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "images/testing/RasterFixtures.h"

using corvane::CPcx;
using namespace rastertest;

namespace {

// Lines of pseudo-random bytes for a spec whose geometry is set.
void FillLines(PcxSpec& s, int seed) {
  const size_t n = size_t{PcxBytesPerLine(s)} * s.planes * s.height;
  s.lines.resize(n);
  // Neighbouring bytes differ by 29, or by 32 where i / 5 steps up, so without the fill below no
  // byte would repeat the one before it. The fill makes runs of 70, more than the 63 that a
  // six-bit count can hold, so one run code cannot cover them. A buffer of 70 bytes or fewer gets
  // no such run.
  for (size_t i = 0; i < n; ++i) s.lines[i] = static_cast<uint8_t>((i * 29 + seed * 13 + (i / 5) * 3) & 0xFF);
  // A few long runs so that the coding uses them.
  for (size_t i = 0; i + 70 < n; i += 97) std::fill(s.lines.begin() + i, s.lines.begin() + i + 70, s.lines[i]);
}

// The colour the written bytes give pixel x, y, worked out from the fixture description alone.
Rgb Written(const PcxSpec& s, const std::vector<Rgb>& palette, int x, int y) {
  const size_t bpl = PcxBytesPerLine(s);
  // A picture line holds its planes one after another, each bpl bytes long, so line y starts after
  // y * planes * bpl bytes.
  const uint8_t* line = s.lines.data() + bpl * s.planes * static_cast<size_t>(y);
  if (s.planes == 3 && s.bitsPerPixel == 8) return {line[x], line[bpl + x], line[2 * bpl + x]};
  uint32_t index = 0;
  if (s.planes == 1) {
    const int bits = s.bitsPerPixel;
    const int per = 8 / bits;
    // The leftmost pixel sits in the highest bits. With 4 bits there are 2 pixels per byte: x = 2
    // reads byte 1 shifted by 4, and x = 3 reads the same byte unshifted.
    index = (line[x / per] >> ((per - 1 - x % per) * bits)) & ((1u << bits) - 1);
  } else {
    // Plane p supplies bit p of the index: a pixel set in planes 0 and 2 alone has index 5.
    for (int p = 0; p < s.planes; ++p) index |= ((line[bpl * p + x / 8] >> (7 - x % 8)) & 1u) << p;
  }
  // An index past the table has no colour (an 8-bit picture of 16 colours may hold such).
  return index < palette.size() ? palette[index] : Rgb{};
}

std::vector<Rgb> DefaultPalette() {
  std::vector<Rgb> p;
  for (const auto& c : CPcx::kDefaultPalette) p.push_back({c[0], c[1], c[2]});
  return p;
}

// An 8-bit picture with a 256-colour tail.
PcxSpec WithTail(uint16_t w, uint16_t h, std::vector<Rgb> tail) {
  // The lines stay empty here; the caller fills them once the geometry is settled.
  PcxSpec s;
  s.bitsPerPixel = 8;
  s.width = w;
  s.height = h;
  s.tail = true;
  s.tailPalette = std::move(tail);
  return s;
}

}  // namespace

TEST(Pcx, GeneratedPicturesReadAsWritten) {
  struct Case {
    const char* name;
    uint8_t version, bits, planes;
    uint16_t width, height, bytesPerLine;
    bool tail;
    uint8_t tailMarker;
    bool runsAcrossLines;
    int expectBits;
    uint32_t expectColours;
    bool headerColours;  // the header's colours, else the tail's (or none)
  };
  // The case whose tail marker is 7 must fall back to the header's 16 colours although the tail is
  // there. Three planes of 1 bit are stored as 4 bits with 16 colours, since Load raises a bit
  // count of 3 to 4. The padded case has 16-byte lines for 10 pixels, so 6 bytes of each line
  // belong to no pixel.
  const Case cases[] = {
      {"1 bit", 5, 1, 1, 45, 7, 0, false, 12, false, 1, 2, true},
      {"width 33, 1 bit", 5, 1, 1, 33, 4, 0, false, 12, false, 1, 2, true},
      {"4 bits packed", 5, 4, 1, 21, 9, 0, false, 12, false, 4, 16, true},
      {"8 bits with the 256-colour tail", 5, 8, 1, 50, 20, 0, true, 12, false, 8, 256, false},
      {"8 bits, tail without its 12", 5, 8, 1, 18, 6, 0, true, 7, false, 8, 16, true},
      {"EGA, 4 planes of 1 bit", 5, 1, 4, 37, 11, 0, false, 12, false, 4, 16, true},
      {"3 planes of 1 bit", 5, 1, 3, 16, 5, 0, false, 12, false, 4, 16, true},
      {"24 bits, 3 planes of 8", 5, 8, 3, 19, 13, 0, false, 12, false, 24, 0, false},
      {"padded lines", 5, 8, 1, 10, 4, 16, true, 12, false, 8, 256, false},
      {"runs across line ends", 5, 8, 1, 9, 30, 0, true, 12, true, 8, 256, false},
      {"EGA, runs across line ends", 5, 1, 4, 13, 17, 0, false, 12, true, 4, 16, true},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    PcxSpec s;
    s.version = c.version;
    s.bitsPerPixel = c.bits;
    s.planes = c.planes;
    s.width = c.width;
    s.height = c.height;
    s.bytesPerLine = c.bytesPerLine;
    s.headerPalette = MakePalette(16, 2);
    s.tail = c.tail;
    s.tailMarker = c.tailMarker;
    s.tailPalette = MakePalette(256, 3);
    s.runsAcrossLines = c.runsAcrossLines;
    FillLines(s, c.width);
    CPcx pcx(nullptr);
    ASSERT_EQ(pcx.Load(files.OnDisk("p.pcx", WritePcx(s))), 1) << c.name;
    const auto& dib = pcx.Bitmap();
    EXPECT_EQ(corvane::GetDibBitCount(dib.Bytes()), c.expectBits) << c.name;
    EXPECT_EQ(corvane::GetDibNumColors(dib.Bytes()), c.expectColours) << c.name;
    EXPECT_EQ(pcx.GetRect(), CRect(0, 0, c.width, c.height)) << c.name;
    EXPECT_EQ(pcx.GetDibSize(), dib.Size()) << c.name;
    const std::vector<Rgb>& palette = c.headerColours ? s.headerPalette : s.tailPalette;
    // Counts the pixels that differ, so that a broken case reports three of them at most instead
    // of flooding the output.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (!(PixelOf(dib, x, y) == Written(s, palette, x, y)) && wrong++ < 3) ADD_FAILURE() << c.name << " at " << x << "," << y;
  }
}

TEST(Pcx, VersionDecidesBetweenTheFileAndTheDefaultColours) {
  struct Case {
    uint8_t version;
    bool black;
    bool expectDefault;
  };
  // Load takes the file's colours for version 2 and for versions above 3, unless they are all
  // black. Versions 0 and 3 therefore show the defaults even with a usable table.
  const Case cases[] = {{0, false, true}, {2, false, false}, {3, false, true}, {4, false, false},
                        {5, false, false}, {5, true, true},  {2, true, true}};
  PictureFiles files;
  for (const Case& c : cases) {
    PcxSpec s;
    s.version = c.version;
    s.bitsPerPixel = 1;
    s.width = 16;
    s.height = 1;
    // For a 1-bit picture Load judges blackness by the first two entries alone, 6 bytes, because
    // only those reach the bitmap.
    s.headerPalette = c.black ? std::vector<Rgb>(16) : MakePalette(16, 4);
    s.lines = {0x0F, 0x00};  // pixels 0..3 index 0, 4..7 index 1
    CPcx pcx(nullptr);
    ASSERT_EQ(pcx.Load(files.OnDisk("v.pcx", WritePcx(s))), 1);
    const std::vector<Rgb> want = c.expectDefault ? DefaultPalette() : s.headerPalette;
    EXPECT_EQ(PixelOf(pcx.Bitmap(), 0, 0), want[0]) << int(c.version);
    EXPECT_EQ(PixelOf(pcx.Bitmap(), 4, 0), want[1]) << int(c.version);
  }
  // A monochrome picture of version 3: black and red.
  EXPECT_EQ(DefaultPalette()[1], (Rgb{255, 0, 0}));
}

TEST(Pcx, BlackTailKeepsAllItsEntries) {
  // The default colours replace tables of up to 16 entries only, so a black table of 256 must come
  // through at full length.
  PcxSpec s = WithTail(4, 2, std::vector<Rgb>(256));
  s.lines = {1, 2, 3, 4, 5, 6, 7, 8};
  PictureFiles files;
  CPcx pcx(nullptr);
  ASSERT_EQ(pcx.Load(files.OnDisk("b.pcx", WritePcx(s))), 1);
  const auto dib = pcx.Bitmap().Bytes();
  EXPECT_EQ(corvane::GetDibTableEntries(dib), 256u);
  // The rows lie where the table's size puts them, so the indices read back.
  EXPECT_EQ(IndexOf(pcx.Bitmap(), 0, 0), 1u);
  // Pixel 3 of row 1 is byte 1 * 4 + 3 = 7 of the lines, which holds 8.
  EXPECT_EQ(IndexOf(pcx.Bitmap(), 3, 1), 8u);
  // Rows of 4 one-byte pixels need no padding, so the two rows must end exactly where the bitmap's
  // memory ends.
  EXPECT_EQ(corvane::GetDibBitsOffset(dib) + 4 * 2, dib.size());
}

TEST(Pcx, RefusalsAndDamage) {
  PcxSpec good = WithTail(8, 8, MakePalette(256));
  FillLines(good, 1);
  PcxSpec notPcx = good, twoBits = good, fourByEight = good, shortLines = good;
  notPcx.manufacturer = 11;
  twoBits.bitsPerPixel = 2;
  fourByEight.planes = 4;
  shortLines.bytesPerLine = 4;  // 8 pixels of 8 bits need 8
  // Changed bit and plane counts change the size of a line, so these two specs are filled again.
  FillLines(twoBits, 1);
  FillLines(fourByEight, 1);
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    bool message;
    std::string trace;  // how the trace's place starts ("" for no trace): the damaged field's offset
  };
  const std::string bytes = WritePcx(good);
  // Wrong header fields bring both a message and a trace, while files cut too short are only
  // traced. The picture needs 64 bytes, and Load allows 32 for each coded byte present. Cut at 140
  // bytes, the file keeps 12 coded bytes, enough for up to 384, so it loads with its rows
  // incomplete. Cut at 128 it keeps none and is refused.
  const Case cases[] = {
      {"manufacturer 11", WritePcx(notPcx), 0, true, "offset 0 ("},
      {"2 bits in one plane", WritePcx(twoBits), 0, true, "offset 3 ("},
      {"4 planes of 8 bits", WritePcx(fourByEight), 0, true, "offset 65 ("},
      {"lines shorter than the width", WritePcx(shortLines), 0, true, "offset 66 ("},
      {"header cut", bytes.substr(0, 127), 0, false, "offset 0 (needs 128 bytes at offset 0, 127 remain)"},
      {"data cut", bytes.substr(0, 140), 1, false, ""},
      {"header only: nothing to fill the picture", bytes.substr(0, 128), 0, false, "offset 128 ("},
  };
  PictureFiles files;
  const std::string monitorPath = files.dir + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  for (const Case& c : cases) {
    const std::string path = files.OnDisk("bad.pcx", c.bytes);
    // Made anew for each case, so that the count below covers this load alone.
    testing_support::CapturedMessages boxes;
    CPcx pcx(nullptr);
    EXPECT_EQ(pcx.Load(path), c.result) << c.name;
    if (c.message) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes.boxes[0].text, "[" + path + "] is not a valid PCX file.") << c.name;
    } else {
      EXPECT_TRUE(boxes.boxes.empty()) << c.name;
    }
    SCOPED_TRACE(c.name);
    monitor.ExpectNextFrom("CPcx: ", c.trace.empty() ? "" : "CPcx: " + path + " damaged at " + c.trace);
  }
  // A file that cannot be opened ends Load before a bitmap is made, which leaves the rectangle
  // empty.
  CPcx missing(nullptr);
  EXPECT_EQ(missing.Load(files.dir + "/none.pcx"), 0);
  EXPECT_TRUE(missing.GetRect().IsRectEmpty());
}

TEST(Pcx, ReadsThroughTheCourse) {
  PcxSpec s = WithTail(3, 1, MakePalette(256));
  // The picture is 3 pixels wide; the fourth byte only pads its line.
  s.lines = {9, 8, 7, 0};
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"PICTURES\\ONE.PCX", WritePcx(s)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files.OpenCourse(pmt));
  // CPcx keeps the bare pointer and uses it in Load, so the course must stay alive and open until
  // then.
  CPcx pcx(&pmt);
  ASSERT_EQ(pcx.Load("PICTURES\\ONE.PCX"), 1);
  EXPECT_EQ(IndexOf(pcx.Bitmap(), 2, 0), 7u);
}
