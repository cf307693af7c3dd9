/*
 * Drives the Qt page windows of pictures and gradients with real widgets. The first test checks
 * which widget the page window factory picks for a given page object, the second compares grabbed
 * pixels with what the objects paint. The last lets a window's timers run through the Qt event
 * loop until a delayed picture shows. The windows are built with a reference to their object, so
 * each object is declared before its window and outlives it.
 */
#include "images/qt/ImageWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

#include "foundation/testing/DibPictures.h"
#include "images/DibUtilities.h"
#include "images/Gradient.h"
#include "images/Image.h"
#include "testsupport/TestEnv.h"
#include "images/testing/Colours.h"

namespace {

using colourtest::B;
using colourtest::G;
using colourtest::R;
using colourtest::Y;

TEST(ImageWindows, TheFactoryMakesPictureWindowsAndKeepsTheOtherMaker) {
  QWidget parent;
  CQtPageWindowFactory factory(&parent);
  // Set before InstallImageWindows, so the video window below shows that installing keeps the
  // maker it finds for other kinds of object.
  factory.SetWidgetMaker([](QWidget* p, CPageObject&, const PageWindowParams&) -> QWidget* { return new QLabel(p); });
  images::InstallImageWindows(factory);
  images::CImage image(nullptr);
  images::CGradientWnd gradient(nullptr);
  CVideoWnd video(nullptr);
  PageWindowParams params;
  params.rect = CRect(0, 0, 10, 10);
  auto imageWindow = factory.CreatePageWindow(image, params);
  auto gradientWindow = factory.CreatePageWindow(gradient, params);
  auto videoWindow = factory.CreatePageWindow(video, params);
  EXPECT_TRUE(dynamic_cast<images::CImageWindow*>(static_cast<CQtPageWindow*>(imageWindow.get())->Widget()));
  EXPECT_TRUE(dynamic_cast<images::CGradientWindow*>(static_cast<CQtPageWindow*>(gradientWindow.get())->Widget()));
  EXPECT_TRUE(dynamic_cast<QLabel*>(static_cast<CQtPageWindow*>(videoWindow.get())->Widget()));
}

TEST(ImageWindows, WindowsShowWhatTheirObjectsPaint) {
  dibtest::DibSpec s;
  s.width = 4;
  s.height = 2;
  // A DIB with positive height stores its bottom row first, so the blue and yellow row given first
  // is expected at y = 1.
  s.data = dibtest::Row24({B, B, Y, Y}) + dibtest::Row24({R, R, G, G});
  const std::string path = testenv::MakeTempDir("window") + "/cells.bmp";
  ASSERT_EQ(images::SaveDibFile(path, dibtest::Dib(s)), 1);
  images::CImage image(nullptr);
  ASSERT_EQ(image.LoadImage(path), 1);
  images::CImageWindow window(nullptr, image);
  window.resize(4, 2);
  const QImage shot = window.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(4, 2));
  const uint32_t expected[2][4] = {{R, R, G, G}, {B, B, Y, Y}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(shot.pixel(x, y) & 0xFFFFFF, expected[y][x]) << x << "," << y;

  images::CGradientWnd gradient(nullptr);
  gradient.CreateGradientPalette(1);
  images::CGradientWindow background(nullptr, gradient);
  background.resize(6, 220);
  const QImage bands = background.grab().toImage();
  // The mask drops the alpha byte; the bands run from full blue in the top row to black in row
  // 219, the last of 220.
  EXPECT_EQ(bands.pixel(3, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(bands.pixel(3, 219) & 0xFFFFFF, 0x000000u);
  EXPECT_TRUE(background.testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the view";
}

TEST(ImageWindows, TheWindowRunsTheEffectsTimersSoADelayedPictureAppearsInTime) {
  images::CImage image(nullptr);
  images::CImageWindow window(nullptr, image);
  image.Create(WS_CHILD, CRect(0, 0, 10, 10), 1);
  CDataChunk& chunk = image.GetDataChunk();
  chunk.SetInt(2, 40);
  chunk.SetInt(3, 30);
  chunk.SetInt(205001, 300);  // shown after 300 ms
  QElapsedTimer clock;
  clock.start();
  image.UpdateDataChunk(0);
  image.ShowWindow(SW_SHOW);
  EXPECT_FALSE(image.IsWindowVisible());
  // Qt timers fire from the event loop, so events must be processed while waiting; the 5 second
  // limit turns a timer that never fires into a failure instead of a hang.
  while (!image.IsWindowVisible() && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  EXPECT_TRUE(image.IsWindowVisible()) << "the phase timer ran in the window";
  // Allows 10 ms below the 300 set above, for a timer that fires slightly early.
  EXPECT_GE(clock.elapsed(), 290);
}

}  // namespace
