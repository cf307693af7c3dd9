/*
 * Paints the group box itself instead of leaving it to the style. Each paint measures the caption,
 * has LayOutGroupFrame place it and split the frame into highlight and shadow lines, then draws
 * the caption and both sets of lines.
 */
#include "foundation/qt/GroupFrame.h"

#include <QFontMetrics>
#include <QPainter>

#include "foundation/GroupFrame.h"
#include "foundation/qt/QtRect.h"

CGroupFrame::CGroupFrame(QWidget* parent) : CGroupFrame(QString(), parent) {}

// The two line colours are taken from the palette once, here; the caption's colour is read at each
// paint.
CGroupFrame::CGroupFrame(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), m_highlight(palette().color(QPalette::Light)), m_shadow(palette().color(QPalette::Dark)) {}

void CGroupFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics metrics(font());
  const QString caption = title();
  const CSize extent{metrics.horizontalAdvance(caption), metrics.height()};
  const GroupFrameLayout layout = LayOutGroupFrame({0, 0, width(), height()}, extent, m_nStyle);

  const CRect& c = layout.caption;
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(ToQRect(c), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
             caption);
  auto draw = [&p](const std::vector<FrameLine>& lines, const QColor& colour) {
    p.setPen(QPen(colour, 1));
    for (const FrameLine& l : lines) {
      // Lines end before their last point, as the frame's coordinates are meant.
      const int dx = (l.to.x > l.from.x) - (l.to.x < l.from.x), dy = (l.to.y > l.from.y) - (l.to.y < l.from.y);
      if (dx == 0 && dy == 0) continue;
      // drawLine includes its end point, so the end steps back by one: 0 to 10 paints 0 to 9, and
      // 10 to 0 paints 10 to 1.
      p.drawLine(l.from.x, l.from.y, l.to.x - dx, l.to.y - dy);
    }
  };
  draw(layout.highlight, m_highlight);
  draw(layout.shadow, m_shadow);
}
