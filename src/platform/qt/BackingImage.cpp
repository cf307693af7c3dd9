/*
 * Draws into an off-screen image and has the window show it. Each DrawNow goes through Draw, which
 * fits the image to the window, runs the callback on it and reports whether a repaint can be
 * shown. The repaint calls the window's paintEvent before returning, and PaintTo copies the
 * exposed part from there.
 */
#include "platform/qt/BackingImage.h"

#include <QPainter>
#include <QWidget>

namespace platform {

BackingImage::BackingImage(QWidget* window) : window_(window) { FitWindow(); }

void BackingImage::FitWindow() {
  if (!window_) return;
  const qreal ratio = window_->devicePixelRatioF();
  const QSize wanted = window_->size() * ratio;
  if (!image_.isNull() && image_.width() >= wanted.width() && image_.height() >= wanted.height() &&
      image_.devicePixelRatio() == ratio)
    return;
  // Neither side shrinks: at ratio 1, a 100x80 image for a window now 120x60 becomes 120x80.
  QImage grown(wanted.expandedTo(image_.size()), QImage::Format_ARGB32_Premultiplied);
  grown.setDevicePixelRatio(ratio);
  grown.fill(Qt::transparent);
  if (!image_.isNull()) {
    QPainter p(&grown);
    p.drawImage(QPoint(0, 0), image_);
  }
  image_ = std::move(grown);
}

void BackingImage::DrawNow(const std::function<void(QPainter&)>& draw) { DrawNow(QRect(), draw); }

void BackingImage::DrawNow(const QRect& area, const std::function<void(QPainter&)>& draw) {
  if (!Draw(draw)) return;
  if (area.isNull())
    window_->repaint();
  else
    window_->repaint(area);
}

void BackingImage::DrawNow(const QRegion& area, const std::function<void(QPainter&)>& draw) {
  // An empty region repaints nothing, whereas a null rectangle means the whole window.
  if (Draw(draw) && !area.isEmpty()) window_->repaint(area);
}

bool BackingImage::Draw(const std::function<void(QPainter&)>& draw) {
  FitWindow();
  if (image_.isNull()) return false;
  {
    QPainter painter(&image_);
    draw(painter);
  }
  return window_ && window_->isVisible();
}

void BackingImage::PaintTo(QPainter& painter, const QRect& exposed) const {
  if (image_.isNull()) return;
  const qreal ratio = image_.devicePixelRatio();
  // The source rectangle counts image pixels: at ratio 2, a 20x20 area at (10, 10) reads 40x40
  // from (20, 20).
  const QRect source(exposed.topLeft() * ratio, exposed.size() * ratio);
  painter.drawImage(exposed, image_, source);
}

void BackingImage::PaintTo(QPainter& painter, const QRegion& exposed) const {
  // Area by area: a painter clipped to a region of several would walk the whole box about them.
  for (const QRect& area : exposed) PaintTo(painter, area);
}

void BackingImage::Clear() { image_.fill(Qt::transparent); }

}  // namespace platform
