/*
 * Checks the image window, its bitmap loader, the gradient background and the Background Color
 * dialog, from layout arithmetic up to painted pixels. Test bitmaps are built in memory, written
 * to a temporary folder and read back through the loader, so a paint test covers file, layout and
 * drawing together. Effect and frame timers are fired by calling OnTimer, not by a clock. Some
 * state outlives a single image, namely the application settings, the resize latch and the table
 * of decoder makers, and the tests that change it put it back at their end.
 */
#include "images/Image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/BmpFile.h"
#include "foundation/ByteReader.h"
#include "foundation/Settings.h"
#include "foundation/testing/DibPictures.h"
#include "foundation/testing/ScopedAnswers.h"
#include "foundation/testing/TestTraceMonitor.h"
#include "images/BackgroundColor.h"
#include "images/Dib.h"
#include "images/DibUtilities.h"
#include "images/Gradient.h"
#include "images/testing/MagickOracle.h"
#include "testsupport/TestEnv.h"

namespace images {

namespace {

// ----- Layout tables -------------------------------------------------------------------------------

struct BlitRow {
  // In picture pixels. It may reach outside the picture: the 100 x 50 picture at the bottom of a
  // 200 x 100 window has a source top of -50, and those 50 rows hold nothing to show.
  CRect source;
  // In window pixels. It may run past the window too: with border 5 it ends at x 305 in a window
  // 300 wide.
  CRect target;
};
// One picture size, area and option set with the layout expected of it. The blits stand in the
// order in which LayoutPicture must return them.
struct LayoutCase {
  const char* name;
  int32_t pw, ph;
  CRect area;
  DisplayOptions options;
  std::vector<BlitRow> blits;
  CPoint origin;
  // The extent the layout reports, which need not be the picture's own size. An unscaled 100 x 50
  // picture in a 200 x 100 window reports 200 x 100, and a border of 5 takes 10 off each
  // dimension, so 300 x 200 becomes 290 x 190.
  CSize drawn;
  bool stretch;
};

TEST(ImageLayout, DisplayModesPlaceThePicture) {
  // These initializers go by position: border, stretch mode, scale, centre, aspect, tile.
  // Reordering the fields of DisplayOptions would change what each case in these tests asks for.
  DisplayOptions scaleAspectCentre{0, 0, true, true, true, false};
  DisplayOptions scaleOnly{0, 0, true, false, false, false};
  DisplayOptions scaleAspect{0, 0, true, false, true, false};
  DisplayOptions plain{};
  DisplayOptions centre{0, 0, false, true, false, false};
  DisplayOptions tile{0, 0, false, false, false, true};
  DisplayOptions border5{5, 0, false, false, false, false};
  // With aspect kept, the smaller ratio wins and the size is cut to whole pixels. For 320 x 240 in
  // 300 x 200 the ratios are 0.9375 and 0.8333, giving 266.67 x 200, so 266 x 200. In 266 x 200
  // the width decides: 240 x 0.83125 = 199.5, so 199 rows. Centring halves the spare room, (300 -
  // 200) / 2 = 50. Tiles run down one column before the next begins; in 250 x 120 the last column
  // is cut to 50 and the last row to 20.
  const LayoutCase cases[] = {
      {"100x100 in 300x200 scaled, aspect, centred", 100, 100, CRect(0, 0, 300, 200), scaleAspectCentre,
       {{CRect(0, 0, 100, 100), CRect(50, 0, 250, 200)}}, CPoint{50, 0}, CSize(200, 200), true},
      // 320 x 240 kept in shape: 266 x 200 within 300 x 200, and 266 x 199 within 266 x 200.
      {"320x240 in 300x200 scaled, aspect", 320, 240, CRect(0, 0, 300, 200), scaleAspect,
       {{CRect(0, 0, 320, 240), CRect(0, 0, 266, 200)}}, CPoint{0, 0}, CSize(266, 200), true},
      {"320x240 in 266x200 scaled, aspect", 320, 240, CRect(0, 0, 266, 200), scaleAspect,
       {{CRect(0, 0, 320, 240), CRect(0, 0, 266, 199)}}, CPoint{0, 0}, CSize(266, 199), true},
      {"the same without aspect", 100, 100, CRect(0, 0, 300, 200), scaleOnly,
       {{CRect(0, 0, 100, 100), CRect(0, 0, 300, 200)}}, CPoint{0, 0}, CSize(300, 200), true},
      {"exact size with border 5", 300, 200, CRect(0, 0, 300, 200), border5,
       {{CRect(0, 0, 300, 200), CRect(5, 5, 305, 205)}}, CPoint{5, 5}, CSize(290, 190), false},
      // Unscaled and smaller than the window: the source is as tall as the window, so the picture
      // sits at the bottom (its rows are counted from the picture's lower edge).
      {"unscaled smaller sits at the bottom", 100, 50, CRect(0, 0, 200, 100), plain,
       {{CRect(0, -50, 200, 50), CRect(0, 0, 200, 100)}}, CPoint{0, 0}, CSize(200, 100), false},
      {"unscaled centred", 100, 50, CRect(0, 0, 200, 100), centre,
       {{CRect(0, 0, 100, 50), CRect(50, 25, 150, 75)}}, CPoint{50, 25}, CSize(200, 100), false},
      {"unscaled larger shows its bottom rows", 100, 50, CRect(0, 0, 60, 30), plain,
       {{CRect(0, 20, 60, 50), CRect(0, 0, 60, 30)}}, CPoint{0, 0}, CSize(60, 30), false},
      {"100x50 tiled into 250x120", 100, 50, CRect(0, 0, 250, 120), tile,
       {{CRect(0, 0, 100, 50), CRect(0, 0, 100, 50)},
        {CRect(0, 0, 100, 50), CRect(0, 50, 100, 100)},
        {CRect(0, 0, 100, 20), CRect(0, 100, 100, 120)},
        {CRect(0, 0, 100, 50), CRect(100, 0, 200, 50)},
        {CRect(0, 0, 100, 50), CRect(100, 50, 200, 100)},
        {CRect(0, 0, 100, 20), CRect(100, 100, 200, 120)},
        {CRect(0, 0, 50, 50), CRect(200, 0, 250, 50)},
        {CRect(0, 0, 50, 50), CRect(200, 50, 250, 100)},
        {CRect(0, 0, 50, 20), CRect(200, 100, 250, 120)}},
       CPoint{0, 0}, CSize(250, 120), false},
  };
  for (const LayoutCase& c : cases) {
    const PictureLayout l = LayoutPicture(c.pw, c.ph, c.area, c.options);
    // This must stop the test when it fails, because the loop below indexes the returned blits by
    // the expected count.
    ASSERT_EQ(l.blits.size(), c.blits.size()) << c.name;
    for (size_t i = 0; i < c.blits.size(); ++i) {
      EXPECT_EQ(l.blits[i].source, c.blits[i].source) << c.name << " #" << i;
      EXPECT_EQ(l.blits[i].target, c.blits[i].target) << c.name << " #" << i;
      EXPECT_EQ(l.blits[i].stretch, c.stretch) << c.name;
    }
    EXPECT_EQ(l.origin, c.origin) << c.name;
    EXPECT_EQ(l.drawn, c.drawn) << c.name;
  }
}

TEST(ImageLayout, WindowAndPicturePointsMap) {
  // A click at (100, 50) in a 300 x 200 window showing 150 x 100 maps to (50, 25) for every option.
  for (int bits = 0; bits < 8; ++bits) {
    EXPECT_EQ(WindowToImage(300, 200, 150, 100, CPoint{100, 50}), (CPoint{50, 25})) << bits;
  }
  // One zero side is enough for (-1, -1), which lies outside any picture and so can't be mistaken
  // for a pixel.
  EXPECT_EQ(WindowToImage(300, 200, 0, 100, CPoint{100, 50}), (CPoint{-1, -1})) << "no size, no hit";
  EXPECT_EQ(WindowToImage(300, 200, 150, 0, CPoint{100, 50}), (CPoint{-1, -1}));
  struct Case {
    DisplayOptions o;
    int32_t ww, wh, pw, ph;
    CPoint in, out;
  };
  // Unscaled, a point moves down by the spare height: 100 - 50 = 50, so y 10 becomes 60. Centred,
  // it moves by half the spare room, 50 and 25. A picture larger than its window is not centred:
  // at 80 x 40 the y offset is 40 - 50 = -10 and x stays. Scaled by 3 and 2, (10, 10) becomes (30,
  // 20); with aspect both use 2, and centring adds (300 - 200) / 2 = 50. In the tall window the
  // scale is 1 and the offset (300 - 50) / 2 = 125, giving 135.
  const Case cases[] = {
      {{0, 0, false, false, false, false}, 200, 100, 100, 50, {10, 10}, {10, 60}},
      {{0, 0, false, true, false, false}, 200, 100, 100, 50, {10, 10}, {60, 35}},
      {{0, 0, false, true, false, false}, 80, 40, 100, 50, {10, 10}, {10, 0}},
      {{0, 0, true, false, false, false}, 300, 100, 100, 50, {10, 10}, {30, 20}},
      {{0, 0, true, false, true, false}, 300, 100, 100, 50, {10, 10}, {20, 20}},
      {{0, 0, true, true, true, false}, 300, 100, 100, 50, {10, 10}, {70, 20}},
      {{0, 0, true, true, true, false}, 100, 300, 100, 50, {10, 10}, {10, 135}},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageToWindow(c.ww, c.wh, c.pw, c.ph, c.in, c.o), c.out) << c.ww << "x" << c.wh;
}

// ----- Images on a surface -------------------------------------------------------------------------

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;

// A 4 x 2 picture of four 2 x 1 cells: red | green on top, blue | yellow below.
std::string PictureFile(const std::string& name) {
  dibtest::DibSpec s;
  s.width = 4;
  s.height = 2;
  // The rows are stored bottom first, so the blue and yellow row comes before the red and green
  // one.
  s.data = dibtest::Row24({B, B, Y, Y}) + dibtest::Row24({R, R, G, G});
  const std::string path = testenv::MakeTempDir("img") + "/" + name;
  // An ASSERT can't stand here: in GoogleTest it returns without a value, which a function
  // returning a string does not allow.
  EXPECT_EQ(SaveDibFile(path, dibtest::Dib(s)), 1);
  return path;
}

// Makes an image window of the given size, copies the options into its members and then loads the
// file. A failed load is recorded as a test failure, but the image is still returned and the
// caller's checks go on.
std::unique_ptr<images::CImage> Loaded(const std::string& path, DisplayOptions o, CRect window) {
  auto image = std::make_unique<images::CImage>(nullptr);
  image->Create(WS_CHILD, window, 1);
  image->m_nBorder = o.border;
  image->m_nStretchMode = o.stretchMode;
  image->m_bScale = o.scale;
  image->m_bCenter = o.center;
  image->m_bAspect = o.aspect;
  image->m_bTile = o.tile;
  EXPECT_EQ(image->LoadImage(path), 1);
  return image;
}

// The painted window as rows of letters: R, G, B, Y, '.' for the erase grey, '?' otherwise.
std::vector<std::string> Paint(images::CImage& image, int32_t w, int32_t h) {
  // Draw gives back a reference, so the scratch surface is kept in scope until the last pixel has
  // been read.
  corvane::Surface scratch;
  const corvane::Surface& screen = image.Draw(scratch, w, h);
  std::vector<std::string> rows;
  for (int32_t y = 0; y < h; ++y) {
    std::string row;
    for (int32_t x = 0; x < w; ++x) {
      // The mask drops the top byte, so pixels are compared by colour alone.
      switch (screen.At(x, y) & 0xFFFFFF) {
        case R: row += 'R'; break;
        case G: row += 'G'; break;
        case B: row += 'B'; break;
        case Y: row += 'Y'; break;
        case 0x808080: row += '.'; break;
        default: row += '?';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

struct GoldenCase {
  const char* name;
  DisplayOptions options;
  int32_t w, h;
  std::vector<std::string> rows;
};

TEST(ImagePaint, GoldenPixelsOfEachDisplayMode) {
  LoadAppSettings();
  const std::string path = PictureFile("cells.bmp");
  // At 8 x 8 with aspect the scale is min(8 / 4, 8 / 2) = 2, so the picture covers 8 x 4 and
  // leaves (8 - 4) / 2 = 2 grey rows above and below. Tiling into 6 x 3 repeats the picture's
  // first two columns and its top row. With border 1 in a window of the picture's own size, the
  // picture moves one pixel right and down and loses its last column and bottom row.
  const GoldenCase cases[] = {
      {"exact", {}, 4, 2, {"RRGG", "BBYY"}},
      {"unscaled at the bottom", {}, 6, 4, {"......", "......", "RRGG..", "BBYY.."}},
      {"unscaled centred", {0, 0, false, true, false, false}, 6, 4, {"......", ".RRGG.", ".BBYY.", "......"}},
      {"scaled x2", {0, 0, true, false, false, false}, 8, 4, {"RRRRGGGG", "RRRRGGGG", "BBBBYYYY", "BBBBYYYY"}},
      {"scaled, aspect, centred", {0, 0, true, true, true, false}, 8, 8,
       {"........", "........", "RRRRGGGG", "RRRRGGGG", "BBBBYYYY", "BBBBYYYY", "........", "........"}},
      {"tiled with cut edges", {0, 0, false, false, false, true}, 6, 3, {"RRGGRR", "BBYYBB", "RRGGRR"}},
      {"border 1, exact", {1, 0, false, false, false, false}, 4, 2, {"....", ".RRG"}},
  };
  for (const GoldenCase& c : cases) {
    // Each case takes a new image, because LoadImage refuses a BMP while the image still holds
    // one.
    auto image = Loaded(path, c.options, CRect(0, 0, c.w, c.h));
    EXPECT_EQ(Paint(*image, c.w, c.h), c.rows) << c.name;
  }
  UnloadAppSettings();
}

TEST(ImagePaint, ShrinkingKeepsBlackOrWhiteByStretchMode) {
  LoadAppSettings();
  // 2 x 1: black | white, shrunk to 1 x 1.
  dibtest::DibSpec s;
  s.width = 2;
  s.height = 1;
  s.data = dibtest::Row24({0x000000, 0xFFFFFF});
  const std::string path = testenv::MakeTempDir("shrink") + "/bw.bmp";
  ASSERT_EQ(SaveDibFile(path, dibtest::Dib(s)), 1);
  // With black first, modes 0, 1 and 3 all end in black, so this picture alone can't tell a mode
  // that keeps the first pixel from one that prefers black. The reversed picture below separates
  // modes 0 and 1.
  const std::pair<int32_t, uint32_t> modes[] = {{0, 0x000000}, {1, 0x000000}, {2, 0xFFFFFF}, {3, 0x000000}};
  for (const auto& [mode, expected] : modes) {
    auto image = Loaded(path, {0, mode, true, false, false, false}, CRect(0, 0, 1, 1));
    corvane::Surface scratch;
    EXPECT_EQ(image->Draw(scratch, 1, 1).At(0, 0) & 0xFFFFFF, expected) << "mode " << mode;
  }
  // White first: colour on colour keeps the first pixel, black on white still takes the black.
  s.data = dibtest::Row24({0xFFFFFF, 0x000000});
  // The same path is written over. The images of the first loop are already gone, and each new one
  // reads the file again.
  ASSERT_EQ(SaveDibFile(path, dibtest::Dib(s)), 1);
  // Mode 0 now gives white where it gave black before, so it follows the pixel order. Modes 1 and
  // 2 give the same colour for both orders.
  const std::pair<int32_t, uint32_t> reversed[] = {{0, 0xFFFFFF}, {1, 0x000000}, {2, 0xFFFFFF}};
  for (const auto& [mode, expected] : reversed) {
    auto image = Loaded(path, {0, mode, true, false, false, false}, CRect(0, 0, 1, 1));
    corvane::Surface scratch;
    EXPECT_EQ(image->Draw(scratch, 1, 1).At(0, 0) & 0xFFFFFF, expected) << "mode " << mode;
  }
  UnloadAppSettings();
}

// ----- Loading -------------------------------------------------------------------------------------

TEST(ImageLoad, ExtensionsDecideTheReader) {
  struct Case {
    const char* name;
    PictureKind kind;
  };
  // Letter case does not matter, but the exact extension does: tiff has a reader while jpeg has
  // none. Names ending in dib or rle get no reader here either, although the bitmap loader's own
  // message mentions those types.
  const Case cases[] = {{"a.gif", PictureKind::kGif},   {"a.tiff", PictureKind::kTiff}, {"C:\\P\\A.JPG", PictureKind::kJpeg},
                        {"a.jpeg", PictureKind::kNone}, {"a.rle", PictureKind::kNone},  {"a.dib", PictureKind::kNone},
                        {"a.Bmp", PictureKind::kBmp},   {"x.wmf", PictureKind::kWmf},   {"x.mov", PictureKind::kMov},
                        {"noext", PictureKind::kNone}};
  for (const Case& c : cases) EXPECT_EQ(PictureKindOfName(c.name), c.kind) << c.name;
}

TEST(ImageLoad, DispatchResultsAndTheSecondLoadOfOneFormat) {
  testing_support::ScopedAnswers answers("ok");
  const std::string path = PictureFile("one.bmp");
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, 50, 50), 1);
  EXPECT_EQ(image.LoadImage(""), 0);
  EXPECT_EQ(image.LoadImage("picture.jpeg"), 0);
  EXPECT_EQ(image.LoadImage("picture.rle"), 0);
  // Without the players of the window side, and for a file that is not there, no metafile loads.
  EXPECT_EQ(image.LoadImage("missing.wmf"), 0);
  EXPECT_FALSE(image.HasImage());
  // A 320 x 240 rectangle is reported although no picture is held, so code that needs to know
  // whether there is a picture must ask HasImage and not test the rectangle.
  EXPECT_EQ(image.GetImageRect(), CRect(0, 0, 320, 240));
  image.CloseImage();
  EXPECT_EQ(image.LoadImage("clip.avi"), 0);
  EXPECT_EQ(image.LoadImage("a.plt"), 0);
  ASSERT_EQ(image.LoadImage(path), 1);
  EXPECT_EQ(image.GetImageRect(), CRect(0, 0, 4, 2));
  EXPECT_EQ(image.m_nPicWidth, 4);
  EXPECT_EQ(image.m_nPicHeight, 2);
  EXPECT_TRUE(image.HasImage());
  EXPECT_EQ(image.LoadImage(path), 0) << "a second BMP while one is held";
  // Closing is what makes room for the next BMP: the same path that was just refused loads again
  // afterwards.
  image.CloseImage();
  EXPECT_FALSE(image.HasImage());
  EXPECT_EQ(image.LoadImage(path), 1);
  EXPECT_EQ(image.LoadImage(path + ".missing.bmp"), 0);
}

TEST(ImageLoad, LongFileNamesLoad) {
  const std::string folder = testenv::MakeTempDir("long");
  // The two parts of 200 and 204 characters stay under the 255-byte name limit common on Linux
  // file systems, while the whole path passes 400. A buffer of 260 characters, the Windows
  // MAX_PATH, could not hold it.
  std::string name = folder + "/" + std::string(200, 'n');
  name += "/" + std::string(200, 'm') + ".bmp";
  ASSERT_EQ(::mkdir((folder + "/" + std::string(200, 'n')).c_str(), 0700), 0);
  dibtest::DibSpec s;
  s.data = dibtest::Row24({R});
  ASSERT_EQ(SaveDibFile(name, dibtest::Dib(s)), 1);
  ASSERT_GT(name.size(), 400u);
  images::CImage image(nullptr);
  EXPECT_EQ(image.LoadImage(name), 1);
  // The stored name is compared whole, so a path cut short after a successful load would fail
  // here.
  EXPECT_EQ(image.m_strFileName, name);
}

TEST(ImageLoad, DibMessagesByKindOfDamage) {
  const std::string folder = testenv::MakeTempDir("bad");
  const std::string notBmp = folder + "/not.bmp";
  ASSERT_TRUE(testenv::WriteFileBytes(notBmp, "GIF89a and more bytes"));
  const std::string shortFile = folder + "/short.bmp";
  ASSERT_TRUE(testenv::WriteFileBytes(shortFile, "BM"));
  dibtest::DibSpec big;
  // The header claims 30000 x 30000, which is 900 million pixels, and the spec is given no rows.
  // The message expected below shows that the size is the reason for the refusal.
  big.width = 30000;
  big.height = 30000;
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dibtest::Dib(big));
  const std::string bigFile = folder + "/big.bmp";
  ASSERT_TRUE(testenv::WriteFileBytes(bigFile, std::string(file.begin(), file.end())));
  struct Case {
    std::string path;
    std::string message;  // "" for none
  };
  // Two of the four failures show a box: the wrong file type and the bitmap that is too large. A
  // file that ends after its type letters and a file that does not exist fail silently, so the
  // return value is the one sign common to all four.
  const Case cases[] = {{notBmp, "[" + notBmp + "] is not a valid BMP, DIB or RLE file."},
                        {shortFile, ""},
                        {folder + "/none.bmp", ""},
                        {bigFile, "[" + bigFile + "] cannot be shown: the bitmap is too large."}};
  for (const Case& c : cases) {
    // Made anew for each case, so the count of boxes starts at zero and a message from an earlier
    // file can't be counted again.
    testing_support::CapturedMessages boxes;
    CDib dib(nullptr);
    EXPECT_EQ(dib.Load(c.path), 0) << c.path;
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.boxes.empty()) << c.path;
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.path;
      EXPECT_EQ(boxes.boxes[0].text, c.message);
    }
    // Whether or not a message was shown, a failed load must leave no bitmap behind.
    EXPECT_TRUE(dib.GetDib().Empty());
  }
}

// BMP files written field by field here, each damaged at a known offset: the trace names that
// offset, the message of our own wording names it too, and the quoted messages keep their texts.
TEST(ImageLoad, DibDamageIsTracedWithItsOffset) {
  const std::string folder = testenv::MakeTempDir("bmp-where");
  const std::string monitorPath = folder + "/monitor";
  testing_support::TestMonitor monitor(monitorPath);
  // Asserted before any file is loaded, because the trace checks at the end of each case depend on
  // this monitor.
  ASSERT_TRUE(monitor.bound());
  testing_support::MonitorEnv env(&monitorPath);
  // The defaults describe an undamaged 4 x 2 bitmap of 24 bits. Each case below names just the
  // field it spoils, or cuts the finished bytes, so that one fault accounts for the offset
  // reported.
  struct Fields {
    uint32_t headerSize = 40;
    int32_t width = 4, height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    const char* type = "BM";
  };
  // The 14-byte file header, then the packed bitmap: the 40-byte information header (width at
  // 18, height at 22, bit count at 28, compression at 30), a colour table for up to 8 bits, then
  // 2 rows of 4 pixels.
  auto bmp = [](const Fields& f) {
    dibtest::DibSpec spec;
    spec.headerSize = f.headerSize;
    spec.width = f.width;
    spec.height = f.height;
    spec.bitCount = f.bitCount;
    spec.compression = f.compression;
    // One entry per colour: 8 bits give 256 entries, or 1024 bytes, the number that the cut
    // table's message asks for.
    if (f.bitCount <= 8) spec.table.assign(size_t{1} << f.bitCount, 0);
    // Each row is padded to a multiple of 4 bytes: 4 pixels of 24 bits are 96 bits, (96 + 31) / 32
    // * 4 = 12 bytes. Two rows are written whatever the height field says, so the zero height case
    // differs from a good file in that field alone.
    spec.data.assign(2 * ((f.bitCount * 4 + 31) / 32 * 4), '\0');
    const std::vector<uint8_t> dib = dibtest::Dib(spec);
    corvane::ByteWriter w;
    w.bytes(f.type);
    w.u32le(static_cast<uint32_t>(14 + dib.size()));
    w.u32le(0);
    // The offset of the rows is the file size less the pixel data. For the default file that is 14
    // + 40 + 24 - 24 = 54.
    w.u32le(static_cast<uint32_t>(14 + dib.size() - spec.data.size()));
    w.bytes(std::string_view(reinterpret_cast<const char*>(dib.data()), dib.size()));
    return w.str();
  };
  struct Case {
    const char* file;
    std::string bytes;
    size_t offset;        // where the damage was planted
    std::string message;  // how the message starts, after "[path] " unless it is the core header's
  };
  // A cut header is reported at 14, where the header starts, not where the bytes run out. The mask
  // case keeps 6 bytes after the two headers and the table case 100 of the 1024 it needs; both are
  // reported at 54, where the missing part begins. The table message also gives offset 40, the
  // same place counted from the start of the bitmap: 54 - 14 = 40.
  const Case cases[] = {
      {"type.bmp", bmp({.type = "GM"}), 0, "is not a valid BMP, DIB or RLE file."},
      {"core14.bmp", bmp({.headerSize = 14}), 14, "BMP has obsolete BITMAPCOREHEADER"},
      {"header-cut.bmp", bmp({}).substr(0, 14 + 20), 14, "cannot be shown: the bitmap header is damaged at offset 14 ("},
      {"width0.bmp", bmp({.width = 0}), 18, "cannot be shown: the bitmap header is damaged at offset 18 ("},
      {"height0.bmp", bmp({.height = 0}), 22, "cannot be shown: the bitmap header is damaged at offset 22 ("},
      {"bits7.bmp", bmp({.bitCount = 7}), 28, "cannot be shown: the bit count is not supported at offset 28 ("},
      {"rle24.bmp", bmp({.compression = 1}), 30, "cannot be shown: the compression is not supported at offset 30 ("},
      {"masks-cut.bmp", bmp({.bitCount = 16, .compression = 3}).substr(0, 14 + 40 + 6), 54,
       "cannot be shown: the colour masks lie outside the bitmap at offset 54 ("},
      {"table-cut.bmp", bmp({.bitCount = 8}).substr(0, 14 + 40 + 100), 54,
       "cannot be shown: the colour table lies outside the bitmap at offset 54 (needs 1024 bytes at offset 40, 100 remain)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder + "/" + c.file;
    ASSERT_TRUE(testenv::WriteFileBytes(path, c.bytes));
    testing_support::CapturedMessages boxes;
    CDib dib(nullptr);
    EXPECT_EQ(dib.Load(path), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The core header message stands without the path in front; the others begin with the path in
    // brackets.
    const std::string quoted = c.message.starts_with("BMP ") ? c.message : "[" + path + "] " + c.message;
    // Just the beginning is compared, since most expected texts stop at the opening bracket and
    // leave the detail inside it free to change.
    EXPECT_EQ(boxes.boxes[0].text.substr(0, quoted.size()), quoted);
    // The trace counts from the start of the file, as the cases do, so a reader that counted from
    // the bitmap would be 14 too low.
    const std::string expected = "CDib: " + path + " damaged at offset " + std::to_string(c.offset) + " (";
    monitor.ExpectNextFrom("CDib: ", expected);
  }
}

TEST(ImageLoad, ResourcesAndCopies) {
  for (const char* name : {"BKGTILE", "BKGTILE2", "CLIENTTILE", "TRANSIT1", "TRANSIT2"}) {
    CDib dib(nullptr);
    ASSERT_EQ(dib.LoadResource(name), 1) << name;
    EXPECT_TRUE(dib.FromResource());
    EXPECT_GT(dib.GetRect().Width(), 0) << name;
  }
  CDib none(nullptr);
  EXPECT_EQ(none.LoadResource("NOSUCH"), 0);
  images::CImage source(nullptr);
  ASSERT_EQ(source.LoadResourceImage("BKGTILE"), 1);
  images::CImage copy(nullptr);
  ASSERT_EQ(copy.CopyImage(source), 1);
  EXPECT_EQ(copy.GetImageRect(), source.GetImageRect());
  // Equal rectangles would also pass for a copy with wrong contents, so the pixels are compared as
  // well.
  EXPECT_EQ(copy.Picture().argb, source.Picture().argb);
  images::CImage empty(nullptr);
  // Copying from an image without a picture reports 0. Whether the target keeps its earlier
  // picture is not checked here.
  EXPECT_EQ(copy.CopyImage(empty), 0);
}

// BMP files whose rows are stored top first (a negative height), as many programs write them, in
// every depth: each shows as ImageMagick reads the same file.
TEST(ImageLoad, TopDownBmpsOfEveryDepthShowAsImageMagickReadsThem) {
  // ImageMagick reads the files independently, so a mistake shared by the writer below and the
  // loader would still show.
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string folder = testenv::MakeTempDir("topdown");
  // The width of 13 makes the row ends matter. One bit per pixel leaves 3 unused bits and 2
  // padding bytes, 4 bits leave half a byte and 1 padding byte, 8 bits need 3 padding bytes and 24
  // bits need 1, while 32 bits need none. The odd height has a middle row, which a flip would
  // leave in place, but the other rows would move.
  const int32_t w = 13, h = 7;
  // A colour for every palette index, and for the true-colour depths a colour of its own for
  // every pixel, so that a row out of place shows.
  const auto colourOf = [](int32_t x, int32_t y) {
    // Red reaches 12 * 19 = 228 and green 6 * 37 = 222. Neither wraps, so each pair of x and y has
    // its own colour. Blue can pass 255, as 12 * 6 * 5 + 11 = 371 does, and is masked.
    return static_cast<uint32_t>((x * 19) & 0xFF) << 16 | static_cast<uint32_t>((y * 37) & 0xFF) << 8 | static_cast<uint32_t>((x * y * 5 + 11) & 0xFF);
  };
  for (const uint16_t bits : {uint16_t{1}, uint16_t{4}, uint16_t{8}, uint16_t{24}, uint16_t{32}}) {
    dibtest::DibSpec spec;
    spec.width = w;
    // The minus sign marks rows stored top first; without it the same bytes would describe the
    // picture upside down.
    spec.height = -h;
    spec.bitCount = bits;
    // Zero for the depths without a palette, which leaves the colour table empty.
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    for (uint32_t i = 0; i < colours; ++i) spec.table.push_back((i * 0x3F1D17u + 0x102030u) & 0xFFFFFF);
    corvane::ByteWriter rows;
    for (int32_t y = 0; y < h; ++y) {  // the top row first
      const size_t start = rows.size();
      uint32_t acc = 0;
      int filled = 0;
      for (int32_t x = 0; x < w; ++x) {
        // The max keeps the remainder from dividing by zero at 24 and 32 bits, where colours is 0
        // and the index is not used.
        const uint32_t index = static_cast<uint32_t>(x * 3 + y * 5) % std::max(colours, 1u);
        if (bits <= 8) {
          // Earlier pixels move towards the high bits, so the leftmost pixel of a byte ends in its
          // top bits, as BMP requires. A byte is written after 8 pixels of 1 bit, 2 of 4 bits or 1
          // of 8 bits.
          acc = acc << bits | index;
          filled += bits;
          if (filled == 8) rows.u8(static_cast<uint8_t>(acc)), acc = 0, filled = 0;
          continue;
        }
        const uint32_t c = colourOf(x, y);
        // BMP stores blue, green, red, so the low byte goes first. At 32 bits a fourth byte of
        // zero follows.
        rows.u8(static_cast<uint8_t>(c));
        rows.u8(static_cast<uint8_t>(c >> 8));
        rows.u8(static_cast<uint8_t>(c >> 16));
        if (bits == 32) rows.u8(0);
      }
      // An unfinished byte is moved up to the top bits: at 1 bit, 13 pixels leave 5 bits and a
      // shift of 3; at 4 bits one pixel is left and the shift is 4.
      if (filled > 0) rows.u8(static_cast<uint8_t>(acc << (8 - filled)));
      while ((rows.size() - start) % 4) rows.u8(0);
    }
    spec.data = rows.str();
    const std::vector<uint8_t> dib = dibtest::Dib(spec);
    // The file header, from the format: "BM", the file's size, two reserved words, the rows' offset.
    corvane::ByteWriter file;
    file.u8('B');
    file.u8('M');
    file.u32le(static_cast<uint32_t>(14 + dib.size()));
    file.u32le(0);
    file.u32le(static_cast<uint32_t>(14 + dib.size() - spec.data.size()));
    file.bytes(std::string(dib.begin(), dib.end()));
    const std::string path = folder + "/top" + std::to_string(bits) + ".bmp";
    ASSERT_TRUE(testenv::WriteFileBytes(path, file.str()));
    const rastertest::MagickFrame want = rastertest::MagickPixels(path, folder, w, h);
    ASSERT_FALSE(want.rgba.empty()) << bits << " bits: " << testenv::ReadFileBytes(folder + "/magick.log");
    testing_support::CapturedMessages boxes;
    images::CImage image(nullptr);
    ASSERT_EQ(image.LoadImage(path), 1) << bits << " bits";
    EXPECT_TRUE(boxes.boxes.empty()) << bits << " bits: " << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
    EXPECT_EQ(image.GetImageRect(), CRect(0, 0, w, h)) << bits << " bits";
    ASSERT_EQ(image.Picture().width, w) << bits << " bits";
    ASSERT_EQ(image.Picture().height, h) << bits << " bits";
    int wrong = 0;
    // The first three wrong pixels of each depth are printed. The counter is reached only on a
    // mismatch, so later ones are still counted but add no lines.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if ((image.Picture().At(x, y) & 0xFFFFFF) != want.Rgb(x, y) && wrong++ < 3)
          ADD_FAILURE() << bits << " bits, pixel " << x << "," << y << ": " << std::hex << image.Picture().At(x, y) << " want " << want.Rgb(x, y);
  }
}

// ----- Chunk and resize ----------------------------------------------------------------------------

TEST(ImageChunk, StoredRectanglesAreMadeSane) {
  struct Case {
    int32_t x, y, w, h;
    CRect expected;  // x, y, width, height
  };
  // Zero and negative sizes become 200, the small sizes 3 and 4 become 10, and 2000 becomes 400. A
  // position out of range goes to 0 on its own axis: with x -5 and y 1500 both are reset, while
  // the width of 30 is kept.
  const Case cases[] = {
      {10, 20, 0, 3, CRect(10, 20, 200, 10)},   {10, 20, 2000, 50, CRect(10, 20, 400, 50)},
      {-5, 1500, 30, 2000, CRect(0, 0, 30, 400)}, {1281, -1, 4, -7, CRect(0, 0, 10, 200)},
  };
  for (const Case& c : cases) {
    images::CImage image(nullptr);
    CDataChunk& chunk = image.GetDataChunk();
    chunk.SetInt(0, c.x);
    chunk.SetInt(1, c.y);
    chunk.SetInt(2, c.w);
    chunk.SetInt(3, c.h);
    chunk.SetInt(10004, 0);
    chunk.SetInt(10007, 1);
    chunk.SetString(25, "pic.bmp");
    // The argument gives the direction: 0 reads the chunk into the members, 1 writes the members
    // into the chunk.
    image.UpdateDataChunk(0);
    EXPECT_EQ(image.m_rcStored, c.expected) << c.x << "," << c.y << "," << c.w << "," << c.h;
    EXPECT_EQ(image.m_bTile, 1);
    EXPECT_EQ(image.m_bScale, 0);
    EXPECT_EQ(image.m_strFileName, "pic.bmp");
  }
}

TEST(ImageChunk, SavedSettingsReadBack) {
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(30, 40, 130, 90), 1);
  image.m_nBorder = 3;
  image.m_nStretchMode = 2;
  image.m_bCenter = 1;
  image.m_bAutoResize = 0;
  image.m_transition.m_nType = 6;
  image.m_strFileName = "C:\\Course\\pic.bmp";
  image.UpdateDataChunk(1);
  images::CImage back(nullptr);
  // The chunk is assigned from one image to the other, so the round trip is tested without a file
  // between them.
  back.GetDataChunk() = image.GetDataChunk();
  back.UpdateDataChunk(0);
  // The window was created by its corners, (30, 40) to (130, 90), but the stored rectangle holds
  // position and size, hence 100 x 50.
  EXPECT_EQ(back.m_rcStored, CRect(30, 40, 100, 50));
  EXPECT_EQ(back.m_nBorder, 3);
  EXPECT_EQ(back.m_nStretchMode, 2);
  EXPECT_EQ(back.m_bCenter, 1);
  EXPECT_EQ(back.m_bAutoResize, 0);
  EXPECT_EQ(back.m_transition.m_nType, 6);
  EXPECT_EQ(back.m_strFileName, "C:\\Course\\pic.bmp");
}

// An image whose chunk asks for effects: the stored rectangle (x, y, width, height) and the
// effect variables given.
void LoadEffectsChunk(images::CImage& image, const CRect& stored, std::initializer_list<std::pair<int32_t, int32_t>> effects) {
  // The stored rectangle borrows CRect for four plain numbers, so right and bottom carry the width
  // and height here, not corners.
  CDataChunk& chunk = image.GetDataChunk();
  chunk.SetInt(0, stored.left);
  chunk.SetInt(1, stored.top);
  chunk.SetInt(2, stored.right);
  chunk.SetInt(3, stored.bottom);
  for (auto [id, value] : effects) chunk.SetInt(id, value);
  image.UpdateDataChunk(0);
}

TEST(ImageEffects, ADelayedPictureAppearsWhenItsDelayRunsOut) {
  images::CImage image(nullptr);
  int changes = 0;
  // Set before the window is created and its effects are read, so that no timer change can be
  // missed.
  image.SetTimersChangedHook([&] { ++changes; });
  image.Create(WS_CHILD, CRect(0, 0, 10, 10), 1);
  LoadEffectsChunk(image, CRect(30, 40, 100, 80), {{205001, 4000}, {205002, -1}});
  image.ShowWindow(SW_SHOW);
  EXPECT_FALSE(image.IsWindowVisible()) << "the page's showing waits for the delay";
  // Asserted first because the at() call below would throw if the timer were not there.
  ASSERT_EQ(image.EffectTimers().count(CObjectEffects::kPhaseTimerId), 1u);
  EXPECT_EQ(image.EffectTimers().at(CObjectEffects::kPhaseTimerId).periodMs, 4000);
  EXPECT_GT(changes, 0) << "the window hears of the timer";
  // Firing the timer by hand stands in for the 4000 ms. The window shows itself then, with no
  // second ShowWindow call.
  image.OnTimer(static_cast<int32_t>(CObjectEffects::kPhaseTimerId));
  EXPECT_TRUE(image.IsWindowVisible());
  // The stored 100 x 80 at (30, 40) has replaced the 10 x 10 the window was created with: 30 + 100
  // = 130 and 40 + 80 = 120.
  EXPECT_EQ(image.GetWindowRect(), CRect(30, 40, 130, 120));

  // Without effects the picture shows at once.
  images::CImage plain(nullptr);
  plain.Create(WS_CHILD, CRect(0, 0, 10, 10), 2);
  LoadEffectsChunk(plain, CRect(5, 5, 50, 50), {});
  plain.ShowWindow(SW_SHOW);
  EXPECT_TRUE(plain.IsWindowVisible());
  EXPECT_TRUE(plain.EffectTimers().empty());
}

TEST(ImageEffects, APictureFliesInFromTheLeftToItsPlace) {
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, 10, 10), 1);
  const CRect home(200, 100, 280, 160);  // x 200, y 100, 80 x 60
  LoadEffectsChunk(image, CRect(200, 100, 80, 60), {{205004, 1}, {205006, 30}, {205007, 15}});
  image.ShowWindow(SW_SHOW);
  // The phase timer has to fire before the flight begins; the fly timer is looked for only after
  // that.
  image.OnTimer(static_cast<int32_t>(CObjectEffects::kPhaseTimerId));
  ASSERT_EQ(image.EffectTimers().count(CObjectEffects::kFlyTimerId), 1u);
  EXPECT_EQ(image.EffectTimers().at(CObjectEffects::kFlyTimerId).periodMs, 15);
  EXPECT_LE(image.GetWindowRect().right, 0) << "it starts beyond the page's left edge";
  EXPECT_EQ(image.GetWindowRect().top, home.top);
  int steps = 0;
  int lastLeft = image.GetWindowRect().left;
  // The flight ends when the image drops its fly timer. The limit of 100 turns a flight that never
  // ends into a failed test instead of a hang.
  while (image.EffectTimers().count(CObjectEffects::kFlyTimerId) && steps < 100) {
    image.OnTimer(static_cast<int32_t>(CObjectEffects::kFlyTimerId));
    ++steps;
    EXPECT_GT(image.GetWindowRect().left, lastLeft) << steps;
    // At most 30, not exactly 30: the window goes from x -80 to 200, so nine steps cover 270 and
    // the tenth has just 10 left. A last step of full length would overshoot.
    EXPECT_LE(image.GetWindowRect().left - lastLeft, 30) << steps;
    lastLeft = image.GetWindowRect().left;
  }
  EXPECT_EQ(image.GetWindowRect(), home);
  EXPECT_TRUE(image.IsWindowVisible());
  // 280 pixels at 30 a step.
  EXPECT_EQ(steps, 10);
}

TEST(ImageResize, OnlyTheFirstImageIsResizedInARun) {
  LoadAppSettings();
  // The latch is shared by all images, so it is cleared first in case something earlier set it,
  // and again at the end for the tests that follow.
  SetImageResizeLatch(false);
  dibtest::DibSpec s;
  s.width = 40;
  s.height = 40;
  // 40 rows of 40 * 3 = 120 bytes. 120 is a multiple of 4, so the rows need no padding.
  s.data = std::string(40 * 120, '\x10');
  const std::string path = testenv::MakeTempDir("latch") + "/p.bmp";
  ASSERT_EQ(SaveDibFile(path, dibtest::Dib(s)), 1);
  CSize size;
  auto first = Loaded(path, {}, CRect(0, 0, 50, 40));
  first->m_bPageObject = 1;
  corvane::Surface screen;
  // The image is painted before it is asked for a new size, and the same order is kept for the
  // other two images.
  first->Draw(screen, 50, 40);
  ASSERT_TRUE(first->TakeAutoResize(50, 40, size));
  EXPECT_EQ(size, CSize(40, 40));
  EXPECT_TRUE(ImageResizeLatch());
  auto second = Loaded(path, {}, CRect(0, 0, 50, 40));
  second->m_bPageObject = 1;
  second->Draw(screen, 50, 40);
  EXPECT_FALSE(second->TakeAutoResize(50, 40, size)) << "the latch stays set";
  // With the latch still set, the next refusal would prove nothing; cleared, it can come only from
  // the size.
  SetImageResizeLatch(false);
  auto small = Loaded(path, {}, CRect(0, 0, 41, 40));
  small->m_bPageObject = 1;
  small->Draw(screen, 41, 40);
  EXPECT_FALSE(small->TakeAutoResize(41, 40, size)) << "one pixel off is close enough";
  SetImageResizeLatch(false);
  UnloadAppSettings();
}

// A 320 x 240 picture scaled in its shape into 300 x 200 sizes its window to 266 x 200, and fills
// that window to its last row and column once it has that size.
TEST(ImageResize, TheReducedPictureFillsTheWindowItSizes) {
  LoadAppSettings();
  SetImageResizeLatch(false);
  dibtest::DibSpec s;
  s.width = 320;
  s.height = 240;
  s.bitCount = 24;
  s.data.clear();
  // The rows go from the bottom up, so the first 120, which are white, form the lower half. A row
  // has 960 bytes and needs no padding.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320 * 3; ++x) s.data += static_cast<char>(y < 120 ? 0xFF : 0x00);  // rows from the bottom
  const std::string path = testenv::MakeTempDir("resized") + "/p.bmp";
  ASSERT_EQ(SaveDibFile(path, dibtest::Dib(s)), 1);
  auto image = Loaded(path, {0, 0, true, false, true, false}, CRect(0, 0, 300, 200));
  image->m_bPageObject = 1;
  corvane::Surface scratch;
  image->Draw(scratch, 300, 200);
  CSize size;
  ASSERT_TRUE(image->TakeAutoResize(300, 200, size));
  EXPECT_EQ(size, CSize(266, 200));
  // LayoutPicture alone gives 266 x 199 for this window, as the layout table above shows. The
  // image is expected to report and fill all 200 rows, so that no grey line stays at the bottom
  // after the resize.
  const corvane::Surface& shown = image->Draw(scratch, size.cx, size.cy);
  EXPECT_EQ(image->m_sizeDrawn, size);
  // The picture's top half black, its lower half white: the window's last row is white.
  for (int32_t x = 0; x < size.cx; ++x) {
    ASSERT_EQ(shown.At(x, size.cy - 1) & 0xFFFFFF, 0xFFFFFFu) << x;
    ASSERT_EQ(shown.At(x, 0) & 0xFFFFFF, 0u) << x;
  }
  // Starts one row past the middle, so the border between black and white, which scaling may place
  // either way, is not tested.
  for (int32_t y = size.cy / 2 + 1; y < size.cy; ++y) ASSERT_EQ(shown.At(size.cx - 1, y) & 0xFFFFFF, 0xFFFFFFu) << y;
  SetImageResizeLatch(false);
  UnloadAppSettings();
}

// ----- Gradient ------------------------------------------------------------------------------------

TEST(Gradient, BandsEntriesAndMappings) {
  // 220 bands in 110 pixels: each band 0 or 1 high, the last ending at the bottom.
  const std::vector<uint32_t> blue = GradientEntries(4, 220, false, 0);
  ASSERT_EQ(blue.size(), 220u);
  EXPECT_EQ(blue[0], 0u);
  EXPECT_EQ(blue[110], 128u);
  EXPECT_EQ(blue[219], 255u);
  const std::vector<GradientBand> bands = GradientBands(50, 110, 1, blue);
  ASSERT_EQ(bands.size(), 220u);
  // The heights are added up because single bands may be empty. A sum of 110 together with a last
  // bottom of 110 shows that rounding has lost no row.
  int32_t covered = 0;
  for (const GradientBand& b : bands) {
    EXPECT_LE(b.rect.Height(), 1);
    EXPECT_GE(b.rect.Height(), 0);
    covered += b.rect.Height();
  }
  EXPECT_EQ(covered, 110);
  EXPECT_EQ(bands.back().rect.bottom, 110);
  EXPECT_EQ(bands.front().rgb, 255u) << "bottom to top starts with the full colour";
  EXPECT_EQ(bands.back().rgb, 0u);
  // Direction 0 runs the other way, so the first band takes the first entry, black.
  EXPECT_EQ(GradientBands(50, 110, 0, blue).front().rgb, 0u);
  // Direction 3 lays the bands side by side and reversed: three bands in a width of 30 are 10 wide
  // each, and the first one takes the last entry.
  const std::vector<GradientBand> across = GradientBands(30, 10, 3, GradientEntries(3, 3, false, 0));
  ASSERT_EQ(across.size(), 3u);
  EXPECT_EQ(across[0].rect, CRect(0, 0, 10, 10));
  EXPECT_EQ(across[0].rgb, 0xABAB00u) << "yellow: red and green, reversed";
  EXPECT_EQ(across[2].rgb, 0u);
  // Band counts outside 1..220 are kept inside.
  EXPECT_EQ(GradientEntries(1, 0, false, 0).size(), 1u);
  EXPECT_EQ(GradientEntries(1, -4, false, 0).size(), 1u);
  EXPECT_EQ(GradientEntries(1, 5000, false, 0).size(), 220u);
  EXPECT_EQ(GradientEntries(7, 5000, false, 0)[219], 0xFFFFFFu);
  // Solid: one entry, from the stored 0x00BBGGRR colour.
  EXPECT_EQ(GradientEntries(4, 220, true, 0x00332211), (std::vector<uint32_t>{0x112233u}));
}

TEST(Gradient, WindowDrawsOnlyWithItsPaletteAndReadsItsChunk) {
  images::CGradientWnd gradient(nullptr);
  // Filled with a colour the gradient does not produce, so that an untouched pixel can be
  // recognised.
  corvane::Surface screen(4, 220, 0xFF123456u);
  gradient.Draw(screen, 4, 220);
  EXPECT_EQ(screen.At(0, 0), 0xFF123456u) << "no palette yet: nothing drawn";
  gradient.CreateGradientPalette(1);
  gradient.Draw(screen, 4, 220);
  EXPECT_EQ(screen.At(0, 0), 0xFF0000FFu) << "default: full blue at the top";
  EXPECT_EQ(screen.At(3, 219), 0xFF000000u) << "black at the bottom";
  // 17004 turns the solid mode on and 17005 holds its colour. With red in the low byte, 0x0000FF
  // is pure red and is painted as 0xFFFF0000.
  gradient.GetDataChunk().SetInt(17004, 1);
  gradient.GetDataChunk().SetInt(17005, 0x0000FF);
  gradient.UpdateDataChunk(0);
  ASSERT_EQ(gradient.Entries().size(), 1u) << "reading rebuilds an existing palette";
  gradient.Draw(screen, 4, 220);
  EXPECT_EQ(screen.At(2, 100), 0xFFFF0000u);
}

// ----- A plugged-in decoder ------------------------------------------------------------------------

// An animated picture of 3 x 2 whose frames count up; its delay is set by the test.
class FakeGif : public CRasterDecoder {
 public:
  // The members are static because the image makes and holds its own decoder, which the test can't
  // reach. They keep their values between decoders, so the test compares differences and not
  // totals.
  static inline uint32_t delay = 0;
  static inline int loads = 0;
  static inline int restarts = 0;
  static inline bool advance = false;
  int Load(const std::string& path) override {
    ++loads;
    // Lets a file name choose the failure: a path containing "bad" does not load.
    if (path.find("bad") != std::string::npos) return 0;
    dibtest::DibSpec s;
    s.width = 3;
    s.height = 2;
    // The bytes follow the load count, so one frame differs from the next.
    s.data = std::string(16, static_cast<char>(loads));
    return m_bitmap.Assign(dibtest::Dib(s)) ? 1 : 0;
  }
  const corvane::CPackedBitmap& GetDib() const override { return m_bitmap; }
  uint32_t GetDelay() const override { return delay; }
  void SetFrameStep(bool forward, bool back) override { advance = forward && !back; }
  void Restart() override { ++restarts; }
  uint32_t GetLoopsLeft() const override { return 1; }

 private:
  corvane::CPackedBitmap m_bitmap;
};

TEST(ImageLoad, APluggedDecoderLoadsAndAnimatedFramesRunTheFrameTimer) {
  // A reference into the shared table, so assigning to it installs the decoder for each image made
  // afterwards until it is reset at the end of this test.
  RasterDecoderMaker& maker = GetRasterDecoderMakers().For(RasterFormat::kGif);
  EXPECT_FALSE(maker) << "no GIF decoder is built in";
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, 30, 20), 1);
  EXPECT_EQ(image.LoadImage("anim.gif"), 0) << "without a decoder nothing loads";
  maker = [](CPmtFile*) { return std::make_unique<FakeGif>(); };
  struct Case {
    uint32_t delay;
    int32_t ms;
  };
  // A delay of 5 gives 50 ms, as GIF delays count hundredths of a second. 0 gives no frame time
  // and 4321 falls to 10 ms, though in all three cases the blink timer runs.
  for (const Case& c : {Case{0, 0}, Case{5, 50}, Case{4321, 10}}) {
    FakeGif::delay = c.delay;
    // A picture already held would make the next load fail, so each round starts by closing it.
    image.CloseImage();
    ASSERT_EQ(image.LoadImage("anim.gif"), 1);
    EXPECT_EQ(image.GetImageRect(), CRect(0, 0, 3, 2));
    EXPECT_EQ(image.GifTimerMs(), c.ms) << c.delay;
    EXPECT_TRUE(image.BlinkTimerRunning());
  }
  // The frame timer fires: the same decoder is asked for the next frame.
  const int loads = FakeGif::loads;
  const int restarts = FakeGif::restarts;
  image.OnTimer(images::CImage::kGifTimer);
  // One more load with no restart shows that the timer goes on with the animation. Opening it anew
  // would show its first frame again and again.
  EXPECT_EQ(FakeGif::loads, loads + 1);
  EXPECT_EQ(FakeGif::restarts, restarts) << "a next frame is no fresh start";
  EXPECT_TRUE(FakeGif::advance);
  EXPECT_EQ(image.GifTimerMs(), 10);
  image.CloseImage();
  EXPECT_EQ(image.GifTimerMs(), 0);
  EXPECT_FALSE(image.BlinkTimerRunning());
  {
    testing_support::CapturedMessages boxes;
    EXPECT_EQ(image.LoadImage("bad.gif"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Can't Load bad.gif");
  }
  // Empties the slot again, so that other tests find no GIF decoder, as this one did at its start.
  maker = nullptr;
}

// ----- Background Color dialog -------------------------------------------------------------------

TEST(BackgroundColor, RadiosMapToColourIndexesBothWays) {
  struct Case {
    int32_t index;
    int32_t radio;
    int32_t back;
  };
  // Indexes 3 and 4 sit on radios 3 and 2, so a simple minus one would swap yellow and blue.
  // Indexes outside 1 to 7, here 0 and 9, open on radio 2 and therefore come back as 4, not as
  // they were.
  const Case cases[] = {{1, 0, 1}, {2, 1, 2}, {3, 3, 3}, {4, 2, 4}, {5, 4, 5}, {6, 5, 6}, {7, 6, 7}, {0, 2, 4}, {9, 2, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColourRadioOfIndex(c.index), c.radio) << c.index;
    EXPECT_EQ(ColourIndexOfRadio(c.radio, 99), c.back) << c.index;
  }
  EXPECT_EQ(ColourIndexOfRadio(-1, 5), 5) << "no radio chosen keeps the index";
  // Type 0 enables the gradient choices, 1 the solid colour with its select button and 2 the
  // image. Each check also tests that the other groups are off.
  const BackgroundColorEnabling gradient = EnablingOfType(0), solid = EnablingOfType(1), image = EnablingOfType(2);
  EXPECT_TRUE(gradient.colourAndDirection && !gradient.select && !gradient.image && !gradient.solid);
  EXPECT_TRUE(!solid.colourAndDirection && solid.select && !solid.image && solid.solid);
  EXPECT_TRUE(!image.colourAndDirection && !image.select && image.image && !image.solid);
}

TEST(BackgroundColor, OpensFromTheWindowAndOkAppliesAndSaves) {
  images::CGradientWnd gradient(nullptr);
  gradient.m_values[1] = 7;  // a direction outside 0 to 3 opens as Top to Bottom
  BackgroundColorChoice c = OpenBackgroundColor(gradient);
  EXPECT_EQ(c.colourRadio, 2);
  EXPECT_EQ(c.directionRadio, 0);
  EXPECT_EQ(c.solidColour, 0x808080u);
  // The palette has to exist before the choice is applied, since the check below expects an
  // existing one to be built again.
  gradient.CreateGradientPalette(1);
  c.colourRadio = 3;  // Yellow
  // -1 means that no radio is chosen. The window must then keep its 7, although the dialog
  // displayed that value as radio 0.
  c.directionRadio = -1;
  c.type = 1;
  c.solid = 1;
  c.solidColour = 0x00224466;
  ApplyBackgroundColor(c, gradient);
  EXPECT_EQ(gradient.ColourIndex(), 3);
  EXPECT_EQ(gradient.Direction(), 7) << "no direction chosen keeps it";
  EXPECT_TRUE(gradient.Solid());
  // The chosen 0x00224466 keeps red in its low byte, so the palette entry is 0x664422, while the
  // chunk below keeps the number as it was chosen.
  EXPECT_EQ(gradient.Entries(), (std::vector<uint32_t>{0x664422u})) << "the palette is built again";
  int32_t saved = 0;
  // Found in the chunk with no separate save, so applying the choice also writes it there.
  ASSERT_TRUE(gradient.GetDataChunk().GetInt(17005, saved));
  EXPECT_EQ(saved, 0x00224466);
  EXPECT_EQ(gradient.EditProperties(), IDCANCEL) << "the player never opens the dialog";
}

}  // namespace

}  // namespace images
