// Each transition as the player shows it: a one-page course per type whose picture appears
// through that effect, opened by the player headless; the picture taken after the effect holds
// the whole picture, pixel for pixel. With CORVANE_DEMO_DIR set the pictures are kept there.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coursebuilder/CourseParts.h"
#include "coursebuilder/PictureChunks.h"
#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "shell/ViewTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// Both sizes must stay at or below 256: x and y each fill one colour byte, and a larger size would
// spill over or repeat. Here red ends at 159 and green at 119.
constexpr int kDemoW = 160, kDemoH = 120;

// Every pixel its own colour: red is x, green is y.
uint32_t DemoColour(int x, int y) { return static_cast<uint32_t>(x << 16 | y << 8 | 0x55); }

// The string is built from the iterator range, so zero bytes in the bitmap are kept.
std::string DemoPicture() {
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dibtest::Dib(dibtest::Picture24Spec(kDemoW, kDemoH, DemoColour)));
  return std::string(file.begin(), file.end());
}

// Writes a one-page course whose only object is the picture, and returns its path. A refused field
// or a failed write gives an empty string and drops the error text, so the caller only learns that
// it failed.
std::string WriteTransitionCourse(const std::string& folder, int32_t type) {
  std::string name, error;
  int32_t base = -1;
  if (!coursebuilder::PictureChunkOf("image", name, base)) return {};
  CDataChunk image = coursebuilder::MakeChunk(name, base);
  // The "file" value must match the subfile name added below. The direction is the remainder by 8,
  // so it varies between types and stays within 0 to 7: type 7 gets 7, type 8 gets 0 and type 26
  // gets 2.
  const std::pair<const char*, std::string> fields[] = {
      {"file", "picture.bmp"}, {"x", "40"},          {"y", "30"},      {"width", std::to_string(kDemoW)},
      {"height", std::to_string(kDemoH)}, {"auto-resize", "0"}, {"transition", std::to_string(type)},
      {"direction", std::to_string(type % 8)}, {"duration", "0.25"}};
  for (const auto& [field, value] : fields)
    if (!coursebuilder::SetPictureField("image", field, value, image, error)) return {};
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  builder.AddCourseSettings(coursebuilder::CourseSettingsDef());
  builder.AddSubfile("picture.bmp", DemoPicture());
  coursebuilder::BookDef book = viewtest::MakeBook("MAIN.NAV", "Main", 3, {"Transition"});
  book.pages[0].objects = {image};
  builder.AddBook(book);
  const std::string path = folder + "/transition-" + std::to_string(type) + ".vcc";
  return builder.Write(path, error) ? path : std::string();
}

// The player on a course, headless, leaving its window's picture in `picture`.
std::unique_ptr<QProcess> StartPlayer(const std::string& course, const std::string& picture, const std::string& profile) {
  // The process is returned while it may still be running. The caller must keep the pointer and
  // wait on it, because destroying a QProcess kills its program.
  auto player = std::make_unique<QProcess>();
  // Starting from the system environment keeps the variables the player inherits;
  // setProcessEnvironment replaces the whole set and must come before start.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", QString::fromStdString(picture));
  env.insert("CORVANE_SCREENSHOT_MS", "1500");
  env.insert("CORVANE_AUTO_ANSWER", "default");
  // Each run gets its own profile path, so players running side by side do not share one.
  env.insert("CORVANE_PROFILE", QString::fromStdString(profile));
  player->setProcessEnvironment(env);
  player->start(QString::fromStdString(CORVANE_PLAYER), {QString::fromStdString(course)});
  return player;
}

// Does nothing unless the variable is set. The folder must already exist, as this form of
// copy_file throws on failure; overwriting lets a later run replace its pictures.
void KeepForTheDemo(const std::string& picture, const std::string& name) {
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR"))
    fs::copy_file(picture, std::string(demo) + "/" + name, fs::copy_options::overwrite_existing);
}

// The pixels of the picture the shot does not show where the picture's top-left pixel is.
int MissingPixels(const QImage& shot) {
  // The bounds admit only positions where the whole picture fits in the shot, so the inner loops
  // never read outside it.
  for (int y = 0; y + kDemoH <= shot.height(); ++y) {
    for (int x = 0; x + kDemoW <= shot.width(); ++x) {
      // The mask drops the alpha byte. The colour searched for is 0x000055, the picture's top-left
      // pixel.
      if ((shot.pixel(x, y) & 0xFFFFFF) != DemoColour(0, 0)) continue;
      int missing = 0;
      for (int py = 0; py < kDemoH; ++py)
        for (int px = 0; px < kDemoW; ++px) missing += (shot.pixel(x + px, y + py) & 0xFFFFFF) != DemoColour(px, py) ? 1 : 0;
      // The first match in row order decides; later ones are not tried. A page pixel of that same
      // colour above the picture would therefore be taken for its corner.
      return missing;
    }
  }
  // Without a match every pixel counts as missing, 160 * 120 = 19200, so an absent picture cannot
  // pass as whole.
  return kDemoW * kDemoH;
}

TEST(TransitionsDemo, EveryTypeLeavesTheWholePictureOnThePage) {
  const std::string folder = testenv::MakeTempDir("transitions-demo");
  constexpr int32_t kBatch = 4;
  // Types 1 to 26 run in batches of four: 1 to 4, 5 to 8 and so on, with only 25 and 26 in the
  // last.
  for (int32_t first = 1; first <= 26; first += kBatch) {
    std::vector<std::unique_ptr<QProcess>> players;
    std::vector<int32_t> types;
    for (int32_t type = first; type < first + kBatch && type <= 26; ++type) {
      const std::string course = WriteTransitionCourse(folder, type);
      ASSERT_FALSE(course.empty()) << type;
      const std::string stem = folder + "/transition-" + std::to_string(type);
      // The whole batch is started before any player is waited for, so its players run at the same
      // time.
      players.push_back(StartPlayer(course, stem + ".png", stem + ".conf"));
      types.push_back(type);
    }
    for (size_t i = 0; i < players.size(); ++i) {
      // A player that fails to start also ends here, since waitForFinished then returns false.
      ASSERT_TRUE(players[i]->waitForFinished(60000)) << types[i];
      EXPECT_EQ(players[i]->exitCode(), 0) << types[i];
      const std::string picture = folder + "/transition-" + std::to_string(types[i]) + ".png";
      const QImage shot(QString::fromStdString(picture));
      ASSERT_FALSE(shot.isNull()) << types[i];
      EXPECT_EQ(MissingPixels(shot), 0) << "type " << types[i];
      // EXPECT does not leave the test, so a picture with missing pixels is still kept for a look.
      KeepForTheDemo(picture, "transition-" + std::to_string(types[i]) + ".png");
    }
  }
}

// The demo course's first page: the landscape scaled fifteen times, whole once Slide is over.
TEST(TransitionsDemo, TheDemoCourseShowsItsFirstPictureWhole) {
  const std::string course = viewtest::BuildDescribedCourse(CORVANE_TRANSITIONS_DEMO, "transitions-sample");
  // When the build yields no file, the returned string is printed as the reason.
  ASSERT_TRUE(fs::exists(course)) << course;
  const std::string folder = fs::path(course).parent_path().string();
  auto player = StartPlayer(course, folder + "/first.png", folder + "/first.conf");
  ASSERT_TRUE(player->waitForFinished(60000));
  EXPECT_EQ(player->exitCode(), 0);
  const QImage shot(QString::fromStdString(folder + "/first.png"));
  ASSERT_FALSE(shot.isNull());
  KeepForTheDemo(folder + "/first.png", "transitions-demo.png");
  // The landscape's own colours: sky, sea, hills, house, roof and sun.
  const std::set<uint32_t> landscape = {0x2850DCu, 0x3CC8DCu, 0x28A03Cu, 0xC82828u, 0x8C3CB4u, 0xFAD228u};
  // The box starts inside out, so if no landscape colour is found the width and height come out
  // negative and the checks fail.
  int left = shot.width(), top = shot.height(), right = -1, bottom = -1, count = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if (landscape.count(shot.pixel(x, y) & 0xFFFFFF) == 0) continue;
      // Right and bottom lie one past the last pixel found, so plain subtraction gives the size.
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
      ++count;
    }
  // At fifteen times, 480 by 360 corresponds to a source of 32 by 24 pixels.
  EXPECT_EQ(right - left, 480);
  EXPECT_EQ(bottom - top, 360);
  // The count equals the area, 172800, only if every pixel in the box has one of the six colours;
  // a blended or uncovered pixel lowers it.
  EXPECT_EQ(count, 480 * 360) << "no strip of the page shows through";
}

}  // namespace
