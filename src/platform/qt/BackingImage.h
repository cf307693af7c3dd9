#pragma once
// Drawing that the system does "now", outside a paint event (a blinking marker, a transition
// frame, a button pressed down): Qt lets a window be painted only inside its paint event, so such
// drawing goes to an image the size of the window and the window repaints at once. The window's
// paintEvent shows the image with PaintTo; the image keeps its content until drawn over, and
// grows with the window (new parts transparent).
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <functional>

class QPainter;
class QWidget;

namespace platform {

class BackingImage {
 public:
  explicit BackingImage(QWidget* window);

  // Draws on the image in the window's coordinates, then repaints the window (or just area) before
  // returning. Nothing is shown while the window is hidden, but the drawing stays on the image.
  void DrawNow(const std::function<void(QPainter&)>& draw);
  void DrawNow(const QRect& area, const std::function<void(QPainter&)>& draw);
  // The same for a region of several areas, repainted once.
  void DrawNow(const QRegion& area, const std::function<void(QPainter&)>& draw);

  // From the window's paintEvent: the image over the exposed area.
  void PaintTo(QPainter& painter, const QRect& exposed) const;
  void PaintTo(QPainter& painter, const QRegion& exposed) const;

  const QImage& Image() const { return image_; }
  void Clear();

 private:
  void FitWindow();
  // Draws on the image; true when the window is there to show it.
  bool Draw(const std::function<void(QPainter&)>& draw);
  QPointer<QWidget> window_;
  QImage image_;
};

}  // namespace platform
