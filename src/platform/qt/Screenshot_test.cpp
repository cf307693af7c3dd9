#include "platform/qt/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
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
  Filled(Filled(main, Qt::blue, QRect(200, 100, 100, 80)), Qt::green, QRect(10, 10, 20, 20));
  main->show();
  ASSERT_TRUE(ScheduleScreenshot(main));
  // Should the quit never come, the test ends the loop itself and fails below.
  bool gaveUp = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    gaveUp = true;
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

TEST(Screenshot, NothingIsScheduledWithoutTheVariable) {
  ::unsetenv("CORVANE_SCREENSHOT");
  QWidget main;
  EXPECT_FALSE(ScheduleScreenshot(&main));
  ::setenv("CORVANE_SCREENSHOT", "", 1);
  EXPECT_FALSE(ScheduleScreenshot(&main));
  ::unsetenv("CORVANE_SCREENSHOT");
  EXPECT_FALSE(SaveWindowImage(&main, QStringLiteral("/nonexistent-folder/x.png")));
}

}  // namespace
}  // namespace platform
