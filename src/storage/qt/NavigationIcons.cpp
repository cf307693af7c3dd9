/*
 * Draws the navigation images in code, each on a transparent 16 by 16 pixmap, so the coordinates
 * below run from 0 to 15. Page and Book draw the shapes that several kinds share, told apart by
 * colour.
 */
#include "storage/qt/NavigationIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

void Page(QPainter& p, const QColor& fill) {
  p.setPen(QColor(64, 64, 64));
  p.setBrush(fill);
  // The step from (10, 1) to (13, 4) cuts off the top right corner.
  p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
  p.setPen(QColor(128, 128, 128));
  for (int y = 5; y <= 11; y += 3) p.drawLine(5, y, 11, y);
}

void Book(QPainter& p, const QColor& cover) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(cover);
  p.drawRect(2, 2, 11, 12);
  p.setBrush(Qt::white);
  p.drawRect(4, 3, 8, 2);
  p.setPen(cover.darker(160));
  // drawRect's outline has its left edge at x = 2, so this darker spine lies just inside it.
  p.drawLine(3, 3, 3, 13);
}

}  // namespace

QIcon NavigationIcon(NavIcon kind) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  switch (kind) {
    case NavIcon::kCourse:
      Book(p, QColor(150, 40, 40));
      p.setPen(QColor(40, 40, 40));
      p.drawLine(1, 15, 14, 15);
      break;
    case NavIcon::kBook: Book(p, QColor(30, 70, 160)); break;
    case NavIcon::kChapter:
      p.setPen(QColor(120, 90, 10));
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(1, 4, 14, 10);
      p.drawRect(1, 2, 6, 2);
      break;
    case NavIcon::kPage: Page(p, Qt::white); break;
    // Nothing is drawn, so the icon is fully transparent but still 16 pixels wide.
    case NavIcon::kTopicNone: break;
    case NavIcon::kTopic: Page(p, QColor(255, 255, 210)); break;
    case NavIcon::kBookmark:
      p.setPen(QColor(120, 20, 20));
      p.setBrush(QColor(210, 40, 40));
      p.drawPolygon(QPolygon({QPoint(4, 1), QPoint(12, 1), QPoint(12, 15), QPoint(8, 11), QPoint(4, 15)}));
      break;
  }
  return QIcon(pixmap);
}
