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
  dibtest::DibSpec s;
  s.width = width;
  s.height = height;
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < width; ++x) row.push_back(colour(x, y));
    s.data += dibtest::Row24(row);
  }
  return BmpBytes(s);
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

std::string WriteCourse(const std::string& folder, const std::string& name, std::vector<CDataChunk> objects, bool pictures) {
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  const coursebuilder::CourseSettingsDef settings;
  builder.AddCourseSettings(settings);
  if (pictures) {
    builder.AddSubfile("C:\\pics\\back.bmp", BackgroundPicture());
    builder.AddSubfile("centre.bmp", CentrePicture());
    builder.AddSubfile("tile.bmp", TilePicture());
  }
  coursebuilder::BookDef book = viewtest::MakeBook("MAIN.NAV", "Main", 3, {"Pictures"});
  book.pages[0].objects = std::move(objects);
  builder.AddBook(book);
  const std::string path = folder + "/" + name + ".vcc";
  std::string error;
  return builder.Write(path, error) ? path : std::string();
}

QImage RunPlayer(const std::string& course, const std::string& folder, const std::string& name) {
  const QString picture = QString::fromStdString(folder + "/" + name + ".png");
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", picture);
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

}  // namespace
