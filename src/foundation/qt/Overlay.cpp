/*
 * Keeps a see-through child stretched over its parent window and passes its paint events to the
 * callback given at construction. A filter on the parent follows its resizes, and DrawNow covers,
 * raises and paints in one call.
 */
#include "foundation/qt/Overlay.h"

#include <QEvent>
#include <QPainter>

COverlay::COverlay(QWidget* window, Painter painter) : QWidget(window), painter_(std::move(painter)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  if (window) {
    setGeometry(window->rect());
    window->installEventFilter(this);
  }
  // A child added to a window that is already visible stays hidden until it is shown.
  show();
}

void COverlay::DrawNow() {
  if (parentWidget()) setGeometry(parentWidget()->rect());
  raise();
  // repaint() paints before it returns, whereas update() would wait for the event loop.
  if (isVisible()) repaint();
}

void COverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (painter_) painter_(p);
}

bool COverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}
