#include "storage/qt/TransitionScreen.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/qt/testing/EventLoop.h"

namespace {

// A window that shows its backing image and notes the region of every paint.
class ShownWindow : public QWidget {
 public:
  ShownWindow() : backing(this) {}
  platform::BackingImage backing;
  std::vector<QRegion> painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted.push_back(event->region());
    QPainter painter(this);
    backing.PaintTo(painter, event->region());
  }
};

constexpr QRgb kBefore = 0xFF102030u;

// A picture in which every pixel differs from its neighbours and from kBefore.
QImage DistinctImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | static_cast<QRgb>((x * 3) << 16 | (y * 5) << 8 | ((x + y) & 0xFF)));
  return image;
}

// Several areas presented at once reach the backing image, each pixel of every area from the
// picture; nothing outside them changes; the window repaints their region once.
TEST(WindowTransitionScreen, PresentsEveryAreaAndNothingElse) {
  ShownWindow window;
  window.resize(120, 90);
  window.show();
  ASSERT_TRUE(testing_support::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
  window.backing.DrawNow([](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, 120, 90, QColor::fromRgb(kBefore));
  });
  QImage shown = DistinctImage(120, 90);
  const QImage picture = shown;
  CWindowTransitionScreen screen(shown, window.backing);
  // Far apart, touching, overlapping, one inside another, and one on the window's edge.
  const std::vector<CRect> areas = {CRect(2, 3, 7, 80),    CRect(100, 0, 104, 90), CRect(30, 40, 60, 50),
                                    CRect(45, 45, 70, 60), CRect(50, 47, 55, 49),  CRect(70, 60, 80, 61),
                                    CRect(110, 85, 120, 90)};
  QRegion expected;
  for (const CRect& a : areas) expected += QRect(a.left, a.top, a.Width(), a.Height());
  window.painted.clear();
  screen.PresentAreas(areas);
  EXPECT_EQ(screen.Presents(), 1);
  ASSERT_EQ(window.painted.size(), 1u) << "one repaint for all the areas";
  EXPECT_EQ(window.painted[0], expected);
  const QImage& backing = window.backing.Image();
  int wrong = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      const QRgb want = expected.contains(QPoint(x, y)) ? picture.pixel(x, y) : kBefore;
      wrong += backing.pixel(x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  // What the window shows is what its image holds.
  const QImage grabbed = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(grabbed.pixel(4, 50), picture.pixel(4, 50));
  EXPECT_EQ(grabbed.pixel(20, 50), kBefore);

  // Nothing to show: no repaint and no present.
  window.painted.clear();
  screen.PresentAreas({});
  screen.PresentAreas(std::vector<CRect>{CRect(5, 5, 5, 9)});
  EXPECT_TRUE(window.painted.empty());
  EXPECT_EQ(screen.Presents(), 1);
}

}  // namespace
