/*
 * Checks the image both directly and through a widget that paints it. Canvas counts its paint
 * events, so a test can tell whether DrawNow repainted before returning. PixelAt then reads what a
 * viewer would see, with the white background wherever the image is transparent.
 */
#include "platform/qt/BackingImage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPaintEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/testing/EventLoop.h"

namespace platform {
namespace {

// A window that shows what was drawn on it "now" over a white background.
class Canvas : public QWidget {
 public:
  Canvas() : image(this) {}
  BackingImage image;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QPainter p(this);
    // The white goes down first; the image is blended over it, so undrawn pixels stay white.
    p.fillRect(event->rect(), Qt::white);
    image.PaintTo(p, event->rect());
  }
};

// Grabbing renders the widget through paintEvent and so raises paints too; check the counter
// before calling this.
QRgb PixelAt(QWidget& w, QPoint at) { return w.grab().toImage().pixel(at); }

TEST(BackingImage, DrawingNowIsShownAtOnceThroughARepaint) {
  Canvas canvas;
  canvas.resize(100, 80);
  canvas.show();
  ASSERT_TRUE(testing_support::RunUntil([&] { return canvas.windowHandle() && canvas.windowHandle()->isExposed(); }));
  // Showing the window has already painted it, so only the increase from here on counts.
  const int before = canvas.paints;
  canvas.image.DrawNow([](QPainter& p) { p.fillRect(10, 10, 20, 20, Qt::red); });
  EXPECT_GT(canvas.paints, before);  // painted before DrawNow returned
  EXPECT_EQ(canvas.image.Image().pixel(15, 15), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(canvas, {15, 15}), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(canvas, {50, 50}), qRgb(255, 255, 255));

  // Later drawing adds to what is there; a repaint of part of the window keeps the rest.
  canvas.image.DrawNow(QRect(40, 40, 10, 10), [](QPainter& p) { p.fillRect(40, 40, 10, 10, Qt::blue); });
  EXPECT_EQ(PixelAt(canvas, {45, 45}), qRgb(0, 0, 255));
  EXPECT_EQ(PixelAt(canvas, {15, 15}), qRgb(255, 0, 0));

  canvas.image.Clear();
  canvas.repaint();
  EXPECT_EQ(PixelAt(canvas, {15, 15}), qRgb(255, 255, 255));
}

TEST(BackingImage, KeepsItsDrawingWhileHiddenAndWhenTheWindowGrows) {
  Canvas canvas;
  canvas.resize(40, 30);
  canvas.image.DrawNow([](QPainter& p) { p.fillRect(0, 0, 10, 10, Qt::green); });
  EXPECT_EQ(canvas.paints, 0);  // hidden: nothing to repaint
  canvas.resize(120, 90);
  canvas.image.DrawNow([](QPainter& p) { p.fillRect(100, 70, 10, 10, Qt::blue); });
  // A lower bound, because the image is first fitted in Canvas's constructor, before any resize,
  // and never shrinks.
  EXPECT_GE(canvas.image.Image().width(), 120);
  EXPECT_GE(canvas.image.Image().height(), 90);
  canvas.show();
  EXPECT_EQ(PixelAt(canvas, {5, 5}), qRgb(0, 255, 0));
  EXPECT_EQ(PixelAt(canvas, {105, 75}), qRgb(0, 0, 255));
  EXPECT_EQ(PixelAt(canvas, {60, 45}), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace platform
