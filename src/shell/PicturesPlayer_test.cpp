// Pictures on a page as the player shows them: a stretched background BMP, a scaled and centred
// BMP, a tiled RLE8 BMP, and on another course a gradient background. The player runs headless
// and leaves a picture of its window; with CORVANE_DEMO_DIR set the pictures are kept there.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "coursebuilder/BuilderTestSupport.h"
#include "coursebuilder/CourseParts.h"
#include "coursebuilder/PictureChunks.h"
#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "images/Jpeg.h"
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

// A 4 x 4 animation of two frames, red then blue, each shown for three seconds, for ever.
std::string TwoFrameGif() {
  rastertest::GifSpec spec;
  spec.width = 4, spec.height = 4;
  spec.palette = {Rgb{0, 0, 0}, Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{0, 0, 0}};
  spec.loops = 0;
  for (uint8_t colour : {1, 2}) {
    rastertest::GifFrame f;
    f.width = 4, f.height = 4, f.delay = 300;
    f.pixels = std::vector<uint8_t>(16, colour);
    spec.frames.push_back(f);
  }
  return rastertest::WriteGif(spec);
}

std::string SolidPng(Rgb c) {
  rastertest::PngSpec png;
  png.width = 6, png.height = 4;
  for (int y = 0; y < 4; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 6; ++x) row.insert(row.end(), {c.r, c.g, c.b});
    png.rows.push_back(row);
  }
  return rastertest::WritePng(png);
}

std::string SolidTiff(Rgb c) {
  rastertest::TiffSpec tiff;
  tiff.width = 5, tiff.height = 5;
  for (int i = 0; i < 25; ++i) tiff.data.insert(tiff.data.end(), {c.r, c.g, c.b});
  return rastertest::WriteTiff(tiff);
}

std::string SolidPcx(Rgb c) {
  rastertest::PcxSpec pcx;
  pcx.width = 4, pcx.height = 4, pcx.tail = true;
  pcx.tailPalette = std::vector<Rgb>(256, Rgb{});
  pcx.tailPalette[9] = c;
  pcx.lines = std::vector<uint8_t>(size_t{rastertest::PcxBytesPerLine(pcx)} * 4, 9);
  return rastertest::WritePcx(pcx);
}

std::string SolidJpeg(Rgb c) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {c.r, c.g, c.b});
  return rastertest::WriteJpegWithLibrary(16, 16, 3, rgb);
}

CDataChunk PictureAt(const std::string& file, int x, int y) {
  return Picture("image", {{"file", file}, {"x", std::to_string(x)}, {"y", std::to_string(y)}, {"width", "150"},
                           {"height", "100"}, {"scale", "1"}, {"aspect", "0"}, {"auto-resize", "0"}});
}

TEST(PicturesOnThePage, EveryFormatShowsAndTheAnimationMovesOn) {
  const std::string folder = testenv::MakeTempDir("raster");
  const std::string course = WriteCourse(
      folder, "raster",
      {PictureAt("anim.gif", 20, 20), PictureAt("green.png", 200, 20), PictureAt("yellow.tif", 380, 20),
       PictureAt("magenta.pcx", 20, 200), PictureAt("cyan.jpg", 200, 200)},
      {{"anim.gif", TwoFrameGif()}, {"green.png", SolidPng({0, 255, 0})}, {"yellow.tif", SolidTiff({255, 255, 0})},
       {"magenta.pcx", SolidPcx({255, 0, 255})}, {"cyan.jpg", SolidJpeg({0, 255, 255})}});
  ASSERT_FALSE(course.empty());
  const QImage first = RunPlayer(course, folder, "raster-frame1", 1500);
  const QImage second = RunPlayer(course, folder, "raster-frame2", 4500);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  for (const QImage* shot : {&first, &second}) {
    // Each still picture stretched over its whole 150 x 100 window.
    for (uint32_t colour : {G, Y, M}) {
      const Box b = Find(*shot, colour);
      EXPECT_EQ(b.count, 150 * 100) << std::hex << colour;
    }
    EXPECT_EQ(Find(*shot, M).left, Find(*shot, G).left - 180) << "PCX below the GIF";
    // The JPEG is quantised to a palette: near cyan in the middle of its window.
    const Box g = Find(*shot, G);
    const QRgb jpeg = shot->pixel(g.left + 75, g.top + 180 + 50);
    EXPECT_LE(qRed(jpeg), 24);
    EXPECT_GE(qGreen(jpeg), 230);
    EXPECT_GE(qBlue(jpeg), 230);
  }
  EXPECT_EQ(Find(first, R).count, 150 * 100) << "the first frame";
  EXPECT_EQ(Find(first, B).count, 0);
  EXPECT_EQ(Find(second, B).count, 150 * 100) << "the second frame";
  EXPECT_EQ(Find(second, R).count, 0);
}

}  // namespace
