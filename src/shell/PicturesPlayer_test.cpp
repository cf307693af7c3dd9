// Pictures on a page as the player shows them: a stretched background BMP, a scaled and centred
// BMP, a tiled RLE8 BMP, and on another course a gradient background. The player runs headless
// and leaves a picture of its window; with CORVANE_DEMO_DIR set the pictures are kept there.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/PictureChunks.h"
#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "images/Jpeg.h"
#include "images/testing/MagickOracle.h"
#include "images/testing/RasterFixtures.h"
#include "shell/ViewTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00;
constexpr uint32_t C = 0x00FFFF, M = 0xFF00FF, O = 0xFF8000, W = 0xFFFFFF;

std::string BmpBytes(const dibtest::DibSpec& spec) {
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dibtest::Dib(spec));
  return std::string(file.begin(), file.end());
}

// A 24-bit picture of colour(x, y), y = 0 the top row.
template <class Colour>
std::string Picture24(int width, int height, Colour colour) {
  return BmpBytes(dibtest::Picture24Spec(width, height, colour));
}

// 100 x 100 in four 50 x 50 cells: red, green on top; blue, yellow below.
std::string CentrePicture() {
  return Picture24(100, 100, [](int x, int y) { return y < 50 ? (x < 50 ? R : G) : (x < 50 ? B : Y); });
}

// 32 x 16 RLE8 in four 16 x 8 cells: cyan, magenta on top; orange, white below.
std::string TilePicture() {
  dibtest::DibSpec s;
  s.width = 32;
  s.height = 16;
  s.bitCount = 8;
  s.compression = corvane::kDibRle8;
  s.table = {C, M, O, W};
  s.table.resize(256, 0);
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 15; y >= 0; --y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 32; ++x) row.push_back(static_cast<uint8_t>((y < 8 ? 0 : 2) + (x < 16 ? 0 : 1)));
    rows.push_back(row);
  }
  s.data = dibtest::Rle8(rows);
  return BmpBytes(s);
}

// 8 x 6 in two dull greys, stretched over the whole page.
std::string BackgroundPicture() {
  return Picture24(8, 6, [](int x, int y) { return ((x + y) % 2) ? 0x404850u : 0x58606Au; });
}

CDataChunk Picture(const std::string& keyword, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string name, error;
  int32_t base = -1;
  EXPECT_TRUE(coursebuilder::PictureChunkOf(keyword, name, base));
  CDataChunk chunk = coursebuilder::MakeChunk(name, base);
  for (const auto& [field, value] : fields) EXPECT_TRUE(coursebuilder::SetPictureField(keyword, field, value, chunk, error)) << error;
  return chunk;
}

using Subfiles = std::vector<std::pair<std::string, std::string>>;

std::string WriteCourse(const std::string& folder, const std::string& name, std::vector<CDataChunk> objects,
                        const Subfiles& subfiles) {
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  const coursebuilder::CourseSettingsDef settings;
  builder.AddCourseSettings(settings);
  for (const auto& [file, bytes] : subfiles) builder.AddSubfile(file, bytes);
  coursebuilder::BookDef book = viewtest::MakeBook("MAIN.NAV", "Main", 3, {"Pictures"});
  book.pages[0].objects = std::move(objects);
  builder.AddBook(book);
  const std::string path = folder + "/" + name + ".vcc";
  std::string error;
  return builder.Write(path, error) ? path : std::string();
}

std::string WriteCourse(const std::string& folder, const std::string& name, std::vector<CDataChunk> objects, bool pictures) {
  Subfiles subfiles;
  if (pictures)
    subfiles = {{"C:\\pics\\back.bmp", BackgroundPicture()}, {"centre.bmp", CentrePicture()}, {"tile.bmp", TilePicture()}};
  return WriteCourse(folder, name, std::move(objects), subfiles);
}

QImage RunPlayer(const std::string& course, const std::string& folder, const std::string& name, int ms = 0) {
  const QString picture = QString::fromStdString(folder + "/" + name + ".png");
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", picture);
  if (ms > 0) env.insert("CORVANE_SCREENSHOT_MS", QString::number(ms));
  env.insert("CORVANE_AUTO_ANSWER", "default");
  env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/" + name + ".conf"));
  player.setProcessEnvironment(env);
  player.start(QString::fromStdString(CORVANE_PLAYER), {QString::fromStdString(course)});
  if (!player.waitForFinished(60000) || player.exitCode() != 0) return {};
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR"))
    fs::copy_file(picture.toStdString(), std::string(demo) + "/" + name + ".png", fs::copy_options::overwrite_existing);
  return QImage(picture);
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};
Box Find(const QImage& image, uint32_t rgb) {
  Box b;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) != rgb) continue;
      b.left = std::min(b.left, x), b.top = std::min(b.top, y);
      b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
      ++b.count;
    }
  return b;
}

TEST(PicturesOnThePage, EachPictureWhereItsModePutsIt) {
  const std::string folder = testenv::MakeTempDir("pictures");
  const std::string course = WriteCourse(
      folder, "pictures",
      {Picture("background-image", {{"file", "C:\\pics\\back.bmp"}, {"scale", "1"}, {"aspect", "0"}}),
       Picture("image", {{"file", "centre.bmp"}, {"x", "40"}, {"y", "40"}, {"width", "300"}, {"height", "200"},
                         {"scale", "1"}, {"aspect", "1"}, {"center", "1"}, {"auto-resize", "0"}}),
       Picture("image", {{"file", "tile.bmp"}, {"x", "360"}, {"y", "300"}, {"width", "250"}, {"height", "120"},
                         {"scale", "0"}, {"tile", "1"}, {"auto-resize", "0"}})},
      true);
  ASSERT_FALSE(course.empty());
  const QImage shot = RunPlayer(course, folder, "pictures");
  ASSERT_FALSE(shot.isNull());
  // The 100 x 100 picture scaled into 300 x 200 and centred: 200 x 200 at (50, 0) of its window.
  const Box red = Find(shot, R), yellow = Find(shot, Y);
  EXPECT_EQ(red.count, 100 * 100);
  EXPECT_EQ(red.right - red.left, 100);
  EXPECT_EQ(yellow.right - red.left, 200);
  EXPECT_EQ(yellow.bottom - red.top, 200);
  // Tiles of 32 x 16 over 250 x 120: eight columns (the last 26 wide) and eight rows (the last 8
  // high, from the picture's top rows, so it holds no orange or white).
  const Box cyan = Find(shot, C), magenta = Find(shot, M), orange = Find(shot, O);
  EXPECT_EQ(cyan.count, 8 * 16 * 8 * 8);
  EXPECT_EQ(magenta.count, (7 * 16 + 10) * 8 * 8);
  EXPECT_EQ(orange.count, 8 * 16 * 7 * 8);
  EXPECT_EQ(cyan.right - cyan.left, 224 + 16);
  EXPECT_EQ(magenta.bottom - cyan.top, 120);
  EXPECT_EQ(cyan.left - red.left, 360 - 40 - 50);
  EXPECT_EQ(cyan.top - red.top, 300 - 40);
  // The background fills the rest of the page in its two greys.
  EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0x58606Au);
}

TEST(PicturesOnThePage, GradientRunsFromBlueAtTheTopToBlack) {
  const std::string folder = testenv::MakeTempDir("gradient");
  const std::string course = WriteCourse(folder, "gradient", {Picture("gradient", {{"colour", "4"}, {"direction", "1"}})}, false);
  ASSERT_FALSE(course.empty());
  const QImage shot = RunPlayer(course, folder, "gradient");
  ASSERT_FALSE(shot.isNull());
  const int x = shot.width() / 2;
  EXPECT_EQ(shot.pixel(x, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shot.pixel(x, shot.height() - 1) & 0xFFFFFF, 0x000000u);
  int previous = 256;
  for (int y = 0; y < shot.height(); ++y) {
    const QRgb p = shot.pixel(x, y);
    ASSERT_EQ(qRed(p), 0) << y;
    ASSERT_EQ(qGreen(p), 0) << y;
    ASSERT_LE(qBlue(p), previous) << y;
    previous = qBlue(p);
  }
}

// ----- Pictures of the other formats, stored in the course -----------------------------------------

using rastertest::Rgb;

// Every picture is 60 x 40 and every row and column of it differs, so a row out of place, a
// stretched frame or a pixel of the wrong colour shows. Each is shown unscaled in a window of its
// own size, so the screen must hold it pixel for pixel.
constexpr int kPicW = 60, kPicH = 40;
using Pixels = std::vector<uint32_t>;  // 0xRRGGBB, rows from the top

uint32_t Packed(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// The animation: a full first frame through the global table, then, three seconds later, a
// frame over part of it through a small table of its own.
struct AnimationPictures {
  std::string bytes;
  Pixels first, second;
};
AnimationPictures RowAnimation() {
  rastertest::GifSpec spec;
  spec.width = kPicW, spec.height = kPicH;
  spec.palette = rastertest::MakePalette(256, 3);
  spec.loops = 0;
  rastertest::GifFrame full;
  full.width = kPicW, full.height = kPicH, full.delay = 300;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) full.pixels.push_back(static_cast<uint8_t>(x + 3 * y));
  rastertest::GifFrame part;
  part.left = 30, part.top = 20, part.width = 20, part.height = 10, part.delay = 300;
  part.localPalette = rastertest::MakePalette(16, 9);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) part.pixels.push_back(static_cast<uint8_t>((x + 5 * y) % 16));
  spec.frames = {full, part};
  AnimationPictures a;
  a.bytes = rastertest::WriteGif(spec);
  for (uint8_t i : full.pixels) a.first.push_back(Packed(spec.palette[i]));
  a.second = a.first;
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x)
      a.second[static_cast<size_t>((part.top + y) * kPicW + part.left + x)] =
          Packed(part.localPalette[part.pixels[static_cast<size_t>(y * part.width + x)]]);
  return a;
}

// Colours of the RGB pictures, one rule each.
Rgb PngColour(int x, int y) { return {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 6), static_cast<uint8_t>(200 - x)}; }
Rgb TiffColour(int x, int y) {
  return {static_cast<uint8_t>(255 - x * 4), static_cast<uint8_t>(y * 6), static_cast<uint8_t>(x * 2 + y)};
}
Rgb JpegColour(int x, int y) { return {static_cast<uint8_t>(x * 3 + 40), static_cast<uint8_t>(240 - y * 5), 128}; }
uint32_t BmpColour(int x, int y) { return static_cast<uint32_t>((x * 4) << 16 | (y * 6 + 10) << 8 | (x + y)); }

Pixels PixelsOf(Rgb (*colour)(int, int)) {
  Pixels p;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) p.push_back(Packed(colour(x, y)));
  return p;
}

std::vector<uint8_t> RgbRows(Rgb (*colour)(int, int)) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const Rgb c = colour(x, y);
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  return rgb;
}

std::string RowPng() {
  rastertest::PngSpec png;
  png.width = kPicW, png.height = kPicH;
  const std::vector<uint8_t> rgb = RgbRows(PngColour);
  for (int y = 0; y < kPicH; ++y)
    png.rows.emplace_back(rgb.begin() + y * kPicW * 3, rgb.begin() + (y + 1) * kPicW * 3);
  return rastertest::WritePng(png);
}

std::string RowTiff() {
  rastertest::TiffSpec tiff;
  tiff.width = kPicW, tiff.height = kPicH;
  tiff.data = RgbRows(TiffColour);
  return rastertest::WriteTiff(tiff);
}

// 8-bit PCX with its 256-colour tail: index x + 3y, through a palette of distinct colours.
std::string RowPcx(Pixels& shown) {
  rastertest::PcxSpec pcx;
  pcx.width = kPicW, pcx.height = kPicH, pcx.tail = true;
  pcx.tailPalette = rastertest::MakePalette(256, 5);
  const size_t line = rastertest::PcxBytesPerLine(pcx);
  pcx.lines.assign(line * kPicH, 0);
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const uint8_t index = static_cast<uint8_t>(x + 3 * y);
      pcx.lines[static_cast<size_t>(y) * line + static_cast<size_t>(x)] = index;
      shown.push_back(Packed(pcx.tailPalette[index]));
    }
  return rastertest::WritePcx(pcx);
}

// The JPEG as the library itself decodes it, in full colour: what the screen must show.
std::string RowJpeg(Pixels& shown) {
  const std::string bytes = rastertest::WriteJpegWithLibrary(kPicW, kPicH, 3, RgbRows(JpegColour));
  const rastertest::LibraryJpeg full = rastertest::DecodeJpegWithLibrary(bytes, false);
  for (size_t i = 0; i + 2 < full.pixels.size(); i += 3)
    shown.push_back(uint32_t{full.pixels[i]} << 16 | uint32_t{full.pixels[i + 1]} << 8 | full.pixels[i + 2]);
  return bytes;
}

CDataChunk PictureAt(const std::string& file, int x, int y) {
  return Picture("image", {{"file", file}, {"x", std::to_string(x)}, {"y", std::to_string(y)},
                           {"width", std::to_string(kPicW)}, {"height", std::to_string(kPicH)}, {"scale", "0"},
                           {"aspect", "0"}, {"auto-resize", "0"}});
}

// Where the page's point (0, 0) lies in the window's picture: found from the PNG, whose first
// pixels appear nowhere else, placed at (px, py) on the page.
QPoint PageOrigin(const QImage& shot, const Pixels& png, int px, int py) {
  for (int y = 0; y + 1 < shot.height(); ++y)
    for (int x = 0; x + 1 < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) == png[0] && (shot.pixel(x + 1, y) & 0xFFFFFF) == png[1] &&
          (shot.pixel(x, y + 1) & 0xFFFFFF) == png[static_cast<size_t>(kPicW)])
        return QPoint(x - px, y - py);
  return QPoint(-1, -1);
}

// Pixels of the shot that differ from the picture expected at (px, py) on the page.
int WrongPixels(const QImage& shot, QPoint origin, int px, int py, const Pixels& want, const char* what) {
  int wrong = 0;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const int sx = origin.x() + px + x, sy = origin.y() + py + y;
      const uint32_t have = sx < shot.width() && sy < shot.height() ? shot.pixel(sx, sy) & 0xFFFFFF : 0x1000000;
      const uint32_t expected = want[static_cast<size_t>(y * kPicW + x)];
      if (have != expected && wrong++ < 3)
        ADD_FAILURE() << what << " pixel " << x << "," << y << ": " << std::hex << have << " want " << expected;
    }
  return wrong;
}

TEST(PicturesOnThePage, EveryFormatShowsPixelForPixelAndTheAnimationMovesOn) {
  const std::string folder = testenv::MakeTempDir("raster");
  const AnimationPictures gif = RowAnimation();
  Pixels pcx, jpeg, bmp;
  const std::string pcxBytes = RowPcx(pcx);
  const std::string jpegBytes = RowJpeg(jpeg);
  const Pixels png = PixelsOf(PngColour), tiff = PixelsOf(TiffColour);
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) bmp.push_back(BmpColour(x, y));
  const std::string course = WriteCourse(
      folder, "raster",
      {PictureAt("anim.gif", 20, 20), PictureAt("rows.png", 100, 20), PictureAt("rows.tif", 180, 20),
       PictureAt("rows.pcx", 20, 100), PictureAt("rows.jpg", 100, 100), PictureAt("rows.bmp", 180, 100)},
      {{"anim.gif", gif.bytes}, {"rows.png", RowPng()}, {"rows.tif", RowTiff()}, {"rows.pcx", pcxBytes},
       {"rows.jpg", jpegBytes}, {"rows.bmp", Picture24(kPicW, kPicH, BmpColour)}});
  ASSERT_FALSE(course.empty());
  const QImage first = RunPlayer(course, folder, "raster-frame1", 1500);
  const QImage second = RunPlayer(course, folder, "raster-frame2", 4500);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  for (const QImage* shot : {&first, &second}) {
    const QPoint origin = PageOrigin(*shot, png, 100, 20);
    ASSERT_GE(origin.x(), 0) << "the PNG is on the screen";
    EXPECT_EQ(WrongPixels(*shot, origin, 100, 20, png, "PNG"), 0);
    EXPECT_EQ(WrongPixels(*shot, origin, 180, 20, tiff, "TIFF"), 0);
    EXPECT_EQ(WrongPixels(*shot, origin, 20, 100, pcx, "PCX"), 0);
    EXPECT_EQ(WrongPixels(*shot, origin, 100, 100, jpeg, "JPEG"), 0);
    EXPECT_EQ(WrongPixels(*shot, origin, 180, 100, bmp, "BMP"), 0);
    EXPECT_EQ(WrongPixels(*shot, origin, 20, 20, shot == &first ? gif.first : gif.second,
                          shot == &first ? "GIF frame 1" : "GIF frame 2"),
              0);
  }
}

// A GIF whose first image leaves every fifth pixel on its diagonals transparent (the index the
// screen's background takes too): there the page beneath it shows, here the stretched background
// picture as the same page shows it without the GIF; the other pixels show their palette colours.
TEST(PicturesOnThePage, TheTransparentPixelsOfAGifShowThePageBeneath) {
  const std::string folder = testenv::MakeTempDir("transparent");
  rastertest::GifSpec spec;
  spec.width = kPicW, spec.height = kPicH;
  spec.palette = rastertest::MakePalette(256, 5);
  spec.background = 0;
  rastertest::GifFrame frame;
  frame.width = kPicW, frame.height = kPicH, frame.transparent = 0;
  Pixels opaque;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const uint8_t index = (x + y) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (x + 3 * y) % 255);
      frame.pixels.push_back(index);
      opaque.push_back(Packed(spec.palette[index]));
    }
  spec.frames = {frame};
  const Subfiles subfiles = {{"C:\\pics\\back.bmp", BackgroundPicture()}, {"rows.png", RowPng()}, {"holes.gif", rastertest::WriteGif(spec)}};
  const CDataChunk background = Picture("background-image", {{"file", "C:\\pics\\back.bmp"}, {"scale", "1"}, {"aspect", "0"}});
  const std::string with = WriteCourse(folder, "with-gif", {background, PictureAt("rows.png", 100, 20), PictureAt("holes.gif", 20, 20)}, subfiles);
  const std::string without = WriteCourse(folder, "without-gif", {background, PictureAt("rows.png", 100, 20)}, subfiles);
  ASSERT_FALSE(with.empty());
  ASSERT_FALSE(without.empty());
  const QImage shot = RunPlayer(with, folder, "gif-over-the-page");
  const QImage page = RunPlayer(without, folder, "page-without-the-gif");
  ASSERT_FALSE(shot.isNull());
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(shot.size(), page.size());
  const Pixels png = PixelsOf(PngColour);
  const QPoint origin = PageOrigin(shot, png, 100, 20);
  ASSERT_GE(origin.x(), 0) << "the PNG is on the screen";
  ASSERT_EQ(PageOrigin(page, png, 100, 20), origin);
  Pixels want;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x)
      want.push_back((x + y) % 5 == 0 ? page.pixel(origin.x() + 20 + x, origin.y() + 20 + y) & 0xFFFFFF
                                      : opaque[static_cast<size_t>(y * kPicW + x)]);
  EXPECT_EQ(WrongPixels(shot, origin, 20, 20, want, "GIF over the page"), 0);
}


// A disc drawn by ImageMagick on a clear picture: ImageMagick names the background index 0 and
// the transparent index another. Around the disc the page beneath shows, as ImageMagick's own
// reading of the file leaves it transparent there, never the file's background colour.
TEST(PicturesOnThePage, AnImageMagickDiscShowsThePageAroundIt) {
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string folder = testenv::MakeTempDir("disc");
  const std::string disc = folder + "/disc.gif";
  ASSERT_TRUE(rastertest::RunMagick({"-size", std::to_string(kPicW) + "x" + std::to_string(kPicH), "xc:none", "-fill", "red", "-draw",
                                     "circle 30,20 30,3", "-fill", "blue", "-draw", "rectangle 24,14 36,26", disc},
                                    folder))
      << testenv::ReadFileBytes(folder + "/magick.log");
  const std::string bytes = testenv::ReadFileBytes(disc);
  // The screen's background index, and the transparent index of the graphic control block.
  const size_t control = bytes.find("\x21\xF9\x04");
  ASSERT_NE(control, std::string::npos);
  ASSERT_NE(bytes[11], bytes[control + 6]) << "ImageMagick's background index is not its transparent one";
  const std::vector<rastertest::MagickFrame> frames = rastertest::MagickCoalescedFrames(disc, folder, kPicW, kPicH);
  ASSERT_EQ(frames.size(), 1u);
  const Subfiles subfiles = {{"C:\\pics\\back.bmp", BackgroundPicture()}, {"rows.png", RowPng()}, {"disc.gif", bytes}};
  const CDataChunk background = Picture("background-image", {{"file", "C:\\pics\\back.bmp"}, {"scale", "1"}, {"aspect", "0"}});
  const std::string with = WriteCourse(folder, "with-disc", {background, PictureAt("rows.png", 100, 20), PictureAt("disc.gif", 20, 20)}, subfiles);
  const std::string without = WriteCourse(folder, "without-disc", {background, PictureAt("rows.png", 100, 20)}, subfiles);
  ASSERT_FALSE(with.empty());
  ASSERT_FALSE(without.empty());
  const QImage shot = RunPlayer(with, folder, "disc-over-the-page");
  const QImage page = RunPlayer(without, folder, "page-without-the-disc");
  ASSERT_FALSE(shot.isNull());
  ASSERT_FALSE(page.isNull());
  ASSERT_EQ(shot.size(), page.size());
  const Pixels png = PixelsOf(PngColour);
  const QPoint origin = PageOrigin(shot, png, 100, 20);
  ASSERT_GE(origin.x(), 0) << "the PNG is on the screen";
  ASSERT_EQ(PageOrigin(page, png, 100, 20), origin);
  Pixels want;
  int clear = 0;
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const bool transparent = frames[0].Alpha(x, y) == 0;
      clear += transparent;
      want.push_back(transparent ? page.pixel(origin.x() + 20 + x, origin.y() + 20 + y) & 0xFFFFFF : frames[0].Rgb(x, y));
    }
  ASSERT_GT(clear, kPicW * kPicH / 4) << "most of the picture is clear";
  EXPECT_EQ(WrongPixels(shot, origin, 20, 20, want, "disc over the page"), 0);
}

// A 320 x 240 picture, PNG or GIF, in a 300 x 200 image that scales it keeping its shape, with
// auto-resize on: the window takes the size the reduced picture is drawn at, and the picture fills
// it to its last row and column (no black row), as ImageMagick reduces it to that size.
TEST(PicturesOnThePage, AReducedPictureFillsTheWindowItsAutoResizeGives) {
  if (!rastertest::HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  const std::string folder = testenv::MakeTempDir("auto-resize");
  // Twelve 80 x 80 blocks of bright colours, none near black or the page's greys.
  const uint32_t blocks[12] = {0xFF4040, 0x40FF40, 0x4040FF, 0xFFFF40, 0x40FFFF, 0xFF40FF,
                               0xFFA040, 0xA0FF40, 0x40A0FF, 0xFFFFFF, 0xC0C0FF, 0xFFC0C0};
  std::string ppm = "P6\n320 240\n255\n";
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = blocks[(y / 80) * 4 + x / 80];
      ppm += static_cast<char>(c >> 16), ppm += static_cast<char>(c >> 8 & 0xFF), ppm += static_cast<char>(c & 0xFF);
    }
  ASSERT_TRUE(testenv::WriteFileBytes(folder + "/source.ppm", ppm));
  for (const char* format : {"png", "gif"}) {
    SCOPED_TRACE(format);
    const std::string file = std::string("reduced.") + format;
    ASSERT_TRUE(rastertest::RunMagick({folder + "/source.ppm", folder + "/" + file}, folder))
        << testenv::ReadFileBytes(folder + "/magick.log");
    const Subfiles subfiles = {{"C:\\pics\\back.bmp", BackgroundPicture()}, {file, testenv::ReadFileBytes(folder + "/" + file)}};
    const std::string course = WriteCourse(
        folder, std::string("auto-resize-") + format,
        {Picture("background-image", {{"file", "C:\\pics\\back.bmp"}, {"scale", "1"}, {"aspect", "0"}}),
         Picture("image", {{"file", file}, {"x", "40"}, {"y", "40"}, {"width", "300"}, {"height", "200"}, {"scale", "1"}})},
        subfiles);
    ASSERT_FALSE(course.empty());
    const QImage shot = RunPlayer(course, folder, std::string("auto-resize-") + format, 2500);
    ASSERT_FALSE(shot.isNull());
    // The window: where the bright pixels are.
    Box box;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb p = shot.pixel(x, y);
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 0xC0) continue;
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
    // 320 x 240 kept in shape within 300 x 200: 200 rows high, 266 or 267 columns wide.
    const int w = box.right - box.left, h = box.bottom - box.top;
    EXPECT_EQ(h, 200);
    EXPECT_TRUE(w == 266 || w == 267) << w;
    if (h < 1 || w < 1) continue;
    // Nothing of the window below or beside the picture: the page's greys lie around it.
    const auto dark = [&](int x, int y) {
      const QRgb p = shot.pixel(x, y);
      return std::max({qRed(p), qGreen(p), qBlue(p)}) < 0x40;
    };
    int darkBelow = 0, darkBeside = 0;
    for (int x = box.left; x < box.right; ++x) darkBelow += dark(x, box.bottom);
    for (int y = box.top; y < box.bottom; ++y) darkBeside += dark(box.right, y);
    EXPECT_EQ(darkBelow, 0) << "a black row below the picture";
    EXPECT_EQ(darkBeside, 0) << "a black column beside the picture";
    // Every pixel as ImageMagick reduces the picture to that size, within a step of its rounding
    // where blocks meet.
    const std::string sized = folder + "/sized.png";
    ASSERT_TRUE(rastertest::RunMagick({folder + "/" + file, "-sample", std::to_string(w) + "x" + std::to_string(h) + "!", sized}, folder));
    const rastertest::MagickFrame want = rastertest::MagickPixels(sized, folder, w, h);
    ASSERT_FALSE(want.rgba.empty());
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t have = shot.pixel(box.left + x, box.top + y) & 0xFFFFFF;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx)
            near = x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h && want.Rgb(x + dx, y + dy) == have;
        if (!near && wrong++ < 3) ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << have << " want " << want.Rgb(x, y);
      }
  }
}

}  // namespace
