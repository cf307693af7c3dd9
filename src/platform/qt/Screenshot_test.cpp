/*
 * Checks screenshots by reading the written PNG back and comparing single pixels with the flat
 * colours the widgets were filled with. The first test goes through the whole scheduled path, from
 * environment variables to event loop, picture, log line and quit. The others call
 * ScheduleScreenshot or SaveWindowImage directly and need no running loop. The variables are
 * process-wide, so each test unsets those it has set.
 */
#include "platform/qt/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport/TestEnv.h"

namespace platform {
namespace {

// The palette colour is painted only because autoFillBackground is on; a child widget otherwise
// lets its parent show through. A parent owns the result, while with a null parent the caller must
// delete it or hand it on.
QWidget* Filled(QWidget* parent, const QColor& colour, const QRect& where) {
  auto* w = new QWidget(parent);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
  w->setGeometry(where);
  return w;
}

TEST(Screenshot, WritesTheMainWindowWithItsChildrenThenQuits) {
  const std::string file = testenv::MakeTempDir("shot") + "/main.png";
  ::setenv("CORVANE_SCREENSHOT", file.c_str(), 1);
  ::setenv("CORVANE_SCREENSHOT_MS", "50", 1);
  QWidget* main = Filled(nullptr, Qt::white, QRect(0, 0, 320, 200));
  Filled(main, Qt::red, QRect(10, 10, 100, 50));
  // Child geometry is relative to the parent, so green covers x 210 to 229 and y 110 to 129 of the
  // window. Pixel (215, 115) below is therefore green, and (250, 150) is still blue.
  Filled(Filled(main, Qt::blue, QRect(200, 100, 100, 80)), Qt::green, QRect(10, 10, 20, 20));
  main->show();
  // Path and delay are read from the environment during this call, so both variables must be set
  // before it.
  ASSERT_TRUE(ScheduleScreenshot(main));
  // Should the quit never come, the test ends the loop itself and fails below.
  bool gaveUp = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    gaveUp = true;
    // The code 3 also differs from the 0 of a normal quit, which the exit code check relies on.
    QApplication::exit(3);
  });
  limit.start(20000);
  ::testing::internal::CaptureStderr();
  const int exitCode = QApplication::exec();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::unsetenv("CORVANE_SCREENSHOT");
  ::unsetenv("CORVANE_SCREENSHOT_MS");
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(err.find("screenshot: " + file), std::string::npos);

  QImage shot(QString::fromStdString(file));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(320, 200));
  EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(50, 30), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(250, 150), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(215, 115), qRgb(0, 255, 0));  // a grandchild is in the picture too
  delete main;
}

// An unset variable and an empty one both count as no screenshot. The last check saves into a
// folder that does not exist, so the write itself fails.
TEST(Screenshot, NothingIsScheduledWithoutTheVariable) {
  ::unsetenv("CORVANE_SCREENSHOT");
  QWidget main;
  EXPECT_FALSE(ScheduleScreenshot(&main));
  ::setenv("CORVANE_SCREENSHOT", "", 1);
  EXPECT_FALSE(ScheduleScreenshot(&main));
  ::unsetenv("CORVANE_SCREENSHOT");
  EXPECT_FALSE(SaveWindowImage(&main, QStringLiteral("/nonexistent-folder/x.png")));
}

// With CORVANE_SCREENSHOT_MENU the named menu is drawn open below its title, its items updated
// first; an unknown name draws the window alone.
TEST(Screenshot, TheNamedMenuIsDrawnOpenBelowItsTitle) {
  QMainWindow main;
  // The red centre is the contrast colour: where no menu is drawn, the probed pixel must be
  // exactly red.
  main.setCentralWidget(Filled(nullptr, Qt::red, QRect(0, 0, 320, 200)));
  QMenu* file = main.menuBar()->addMenu("&File");
  int updates = 0;
  QObject::connect(file, &QMenu::aboutToShow, [&] { ++updates; });
  for (const char* text : {"&New", "&Open...", "E&xit"}) file->addAction(text);
  main.resize(320, 240);
  main.show();
  const std::string dir = testenv::MakeTempDir("menushot");
  struct Case {
    const char* menu;
    bool drawn;
  } const cases[] = {{"File", true}, {"Edit", false}};
  // The order matters for the update count: "File" raises it to 1, and "Edit" matches no title and
  // must leave it there.
  for (const Case& c : cases) {
    const QString path = QString::fromStdString(dir + "/" + c.menu + ".png");
    ::setenv("CORVANE_SCREENSHOT_MENU", c.menu, 1);
    ASSERT_TRUE(SaveWindowImage(&main, path));
    QImage shot(path);
    ASSERT_FALSE(shot.isNull());
    const QRect title = main.menuBar()->actionGeometry(main.menuBar()->actions().front());
    // Just below the title, inside the popup: the menu's face, not the red window.
    const QPoint inside = main.menuBar()->mapTo(&main, title.bottomLeft()) + QPoint(10, 40);
    // Passes when "not red" agrees with drawn, so one line checks both the open menu and the bare
    // window.
    EXPECT_EQ(shot.pixel(inside) != qRgb(255, 0, 0), c.drawn) << c.menu;
    EXPECT_EQ(updates, 1) << c.menu;  // only the menu drawn was updated
  }
  ::unsetenv("CORVANE_SCREENSHOT_MENU");
}

}  // namespace
}  // namespace platform
