// The player started as a program: on a course named on its command line, and as a copy that
// carries the course behind its own image. Each run leaves a picture of its window, which must
// show the course's first page.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>

#include "shell/ViewTestSupport.h"
#include "storage/ExeHeader.h"
#include "testsupport/TestEnv.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFirstPageColour = 0x00336699;  // 0x00BBGGRR

// A course whose first page has a background colour of its own.
std::string WriteColouredCourse(const std::string& folder) {
  coursebuilder::CourseBuilder builder;
  builder.SetGeometry({512, 4096, 512});
  coursebuilder::CourseSettingsDef settings;
  settings.backgroundColour = 0x00FFFFFF;
  builder.AddCourseSettings(settings);
  coursebuilder::BookDef book = viewtest::MakeBook("MAIN.NAV", "Main", 3, {"First", "Second"});
  book.pages[0].solidBackground = 1;
  book.pages[0].backgroundColour = static_cast<int32_t>(kFirstPageColour);
  builder.AddBook(book);
  const std::string path = folder + "/colours.vcc";
  std::string error;
  return builder.Write(path, error) ? path : std::string();
}

// Runs the player; the picture it leaves, or a null image.
QImage RunPlayer(const std::string& program, const QStringList& args, const std::string& folder) {
  const QString picture = QString::fromStdString(folder + "/window.png");
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", picture);
  env.insert("CORVANE_AUTO_ANSWER", "default");
  // A profile of its own: the frame writes its placement when it closes.
  env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/profile.conf"));
  player.setProcessEnvironment(env);
  player.start(QString::fromStdString(program), args);
  if (!player.waitForFinished(60000) || player.exitCode() != 0) return {};
  return QImage(picture);
}

TEST(Player, ShowsTheFirstPageOfACourseOnItsCommandLineAndBehindItsImage) {
  const std::string folder = testenv::MakeTempDir("player");
  const std::string course = WriteColouredCourse(folder);
  ASSERT_FALSE(course.empty());
  const std::string packaged = folder + "/packaged-player";
  fs::copy_file(CORVANE_PLAYER, packaged);
  fs::permissions(packaged, fs::perms::owner_all);
  {
    CExeHeader header;
    ASSERT_EQ(header.Open(packaged.c_str()), 0);
    ASSERT_EQ(header.AddAFile(course.c_str()), 0);
  }
  const struct {
    std::string program;
    QStringList args;
  } runs[] = {{CORVANE_PLAYER, {QString::fromStdString(course)}}, {packaged, {}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    const QImage picture = RunPlayer(run.program, run.args, folder);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(640, 480));  // the course's window size
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(0x99, 0x66, 0x33));
  }
}

}  // namespace
