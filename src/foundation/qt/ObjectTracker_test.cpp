/*
 * Checks the tracker's cursors, its modal drag and its drawing, with images and real widgets.
 * Track blocks until the drag ends, so a test queues its events on a zero-delay timer beforehand,
 * and they are sent from inside the tracker's own loop. The drawing tests compare single pixels
 * against the expected pattern.
 */
#include "foundation/qt/ObjectTracker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "foundation/Settings.h"

namespace {

// The grid values are set after the settings are loaded, so the expected positions rest on a step
// of 5 with snapping on.
class ObjectTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAppSettings();
    g_GridSnapToGrid = 1;
    g_GridGridSize = 5;
  }
  void TearDown() override { UnloadAppSettings(); }
};

TEST_F(ObjectTrackerTest, CursorsByHitCode) {
  QWidget window;
  window.resize(200, 100);
  CObjectTracker t;
  t.SetRect(10, 10, 110, 60);
  t.m_nStyle = CRectTracker::hatchedBorder | CRectTracker::resizeInside;
  struct Case {
    CPoint p;
    int result;
    std::optional<Qt::CursorShape> shape;
  };
  // The rectangle spans x 10 to 110 and y 10 to 60. The point (7, 35) lies 3 pixels left of it, in
  // the hatched border: a hit, but one that leaves the cursor alone.
  const Case cases[] = {
      {{11, 11}, 1, Qt::SizeFDiagCursor}, {{108, 11}, 1, Qt::SizeBDiagCursor}, {{60, 11}, 1, Qt::SizeVerCursor},
      {{11, 35}, 1, Qt::SizeHorCursor},   {{60, 35}, 1, Qt::SizeAllCursor},
      {{7, 35}, 1, std::nullopt},  // the hatched border's own cursor is not among the resources
      {{150, 90}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // Resetting to a shape that no case expects from the tracker shows whether the call changed
    // the cursor.
    window.setCursor(Qt::IBeamCursor);
    EXPECT_EQ(t.SetCursorAt(&window, CObjectTracker::HTCLIENT, c.p), c.result) << c.p.x << "," << c.p.y;
    EXPECT_EQ(window.cursor().shape(), c.shape.value_or(Qt::IBeamCursor)) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(t.SetCursorAt(&window, 2, {60, 35}), 0) << "only over the client area";
  // The same corner point gave 1 above; with resizing disallowed it counts as nothing to drag.
  t.SetResizeAllowed(0);
  EXPECT_EQ(t.SetCursorAt(&window, CObjectTracker::HTCLIENT, {11, 11}), 0);
  EXPECT_EQ(t.CursorFor(CGridTracker::kHitHatchedBorder), nullptr);
}

// Sends the events of a drag once the tracker's loop runs.
void AfterStart(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

// Delivers the event synchronously through the application, where the drag loop's filter picks it
// up. The global position has to be right, because that is the one the filter reads.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(ObjectTrackerTest, DragLandsTheWindowOnTheParentGrid) {
  QWidget parent;
  parent.resize(400, 300);
  auto* tracked = new QWidget(&parent);
  tracked->setGeometry(12, 20, 100, 60);
  parent.show();
  CObjectTracker t;
  t.SetRect(0, 0, 100, 60);
  t.m_nStyle = CRectTracker::resizeInside;
  // Queued before Track is called, because Track does not return until the release arrives. The
  // drag starts at (50, 30), so the moves amount to (2, 0) and then (8, 1).
  AfterStart([tracked] {
    Send(tracked, QEvent::MouseMove, {52, 30});  // less than a step: nothing moves
    Send(tracked, QEvent::MouseMove, {58, 31});
    Send(tracked, QEvent::MouseButtonRelease, {58, 31}, Qt::LeftButton);
  });
  EXPECT_EQ(t.Track(tracked, {50, 30}, false, &parent), 1);
  // The window starts at x 12, which is 2 past the grid line at 10. Moving its left side by 3
  // brings it to 15, the next line; y 20 is on a line already, and a move of 1 leaves it there.
  EXPECT_EQ(t.GetGridOffsetX(), 2);
  EXPECT_EQ(t.m_rect, (CRect{3, 0, 103, 60}));
  EXPECT_EQ((12 + t.m_rect.left) % 5, 0);
  EXPECT_EQ(t.TrackedWindow(), tracked);
  EXPECT_EQ(t.ClipWindow(), &parent);
}

TEST_F(ObjectTrackerTest, EscapeCancelsAndAMissDoesNotTrack) {
  QWidget parent;
  auto* tracked = new QWidget(&parent);
  tracked->setGeometry(0, 0, 100, 60);
  parent.show();
  CObjectTracker t;
  t.SetRect(0, 0, 100, 60);
  // The move would shift the rectangle by (30, 20), so finding it unchanged afterwards proves that
  // Escape undid the drag.
  AfterStart([tracked] {
    Send(tracked, QEvent::MouseMove, {80, 50});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(tracked, &escape);
  });
  EXPECT_EQ(t.Track(tracked, {50, 30}, false, &parent), 0);
  EXPECT_EQ(t.m_rect, (CRect{0, 0, 100, 60}));
  // No events are queued for these two calls: if either entered the loop, the test would hang
  // instead of failing.
  EXPECT_EQ(t.Track(tracked, {300, 300}, false, &parent), 0);
  EXPECT_EQ(t.Track(tracked, {50, 30}, false, nullptr), 0);
}

// Forces the alpha byte to opaque so that the pixel can be compared with a qRgb value.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

TEST_F(ObjectTrackerTest, SelectionFrameMarchesOnePixelPerDraw) {
  QWidget window;
  window.resize(40, 30);
  QImage image(40, 30, QImage::Format_RGB32);
  CObjectTracker t;
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  for (int draw = 0; draw < 2; ++draw) {
    // Green is neither frame colour, so any pixel still green was not painted.
    image.fill(Qt::green);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBackground(Qt::white);
    t.DrawSelectionFrame(&window, &p);
    p.end();
    // Top edge: four pixels of the text colour, four of the background, shifted by the phase.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(At(image, x, 0), ((x - draw) & 7) < 4 ? black : white) << draw << " " << x;
    EXPECT_EQ(At(image, 20, 1), At(image, 20, 0));
    EXPECT_EQ(At(image, 20, 2), qRgb(0, 255, 0)) << "two pixels deep";
    // Left edge: from its brush origin 4 - phase, four background rows then four text rows.
    for (int y = 2; y < 28; ++y)
      EXPECT_EQ(At(image, 0, y), ((y - (4 - draw)) & 7) < 4 ? white : black) << draw << " " << y;
  }
  EXPECT_EQ(t.SelectionFrame().Phase(), 2);
  // Six more draws take the phase from 2 to 8, which wraps to 0. The window is not shown, so the
  // overlay skips its repaint, yet the phase still advances.
  for (int i = 0; i < 6; ++i) t.DrawSelectionFrame(&window, nullptr);
  EXPECT_EQ(t.SelectionFrame().Phase(), 0);
  EXPECT_EQ(t.SelectionFrame().Rect(), (CRect{0, 0, 40, 30}));
}

TEST_F(ObjectTrackerTest, FrameWithoutAPainterShowsOverTheWindowAtOnce) {
  QWidget window;
  window.resize(40, 30);
  // The child covers the whole window and fills its background, so the dashes can be seen only if
  // the overlay lies above it.
  auto* child = new QWidget(&window);
  child->setGeometry(0, 0, 40, 30);
  child->setAutoFillBackground(true);
  window.show();
  CObjectTracker t;
  t.DrawSelectionFrame(&window, nullptr);
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(At(shot, 0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(At(shot, 4, 0), qRgb(255, 255, 255));
}

TEST_F(ObjectTrackerTest, DrawsHandlesInside) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  CObjectTracker t;
  t.SetRect(5, 5, 55, 35);
  t.m_nStyle = CRectTracker::resizeInside;
  QPainter p(&image);
  t.Draw(p);
  p.end();
  // The right and bottom sides are exclusive, so (54, 34) is the last pixel inside; (6, 6) and
  // (53, 33) fall in opposite corner handles, and the centre must stay white.
  EXPECT_EQ(At(image, 6, 6), qRgb(0, 0, 0));
  EXPECT_EQ(At(image, 53, 33), qRgb(0, 0, 0));
  EXPECT_EQ(At(image, 30, 20), qRgb(255, 255, 255));
}

}  // namespace
