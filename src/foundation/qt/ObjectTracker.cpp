/*
 * Turns mouse input into moves and resizes of a tracker's rectangle, and paints the tracker and a
 * dashed window frame. A drag is modal: Track passes the window's place to the grid, hit-tests the
 * point and starts the drag, then a nested event loop filters the application's events and feeds
 * positions to DragTo until EndDrag gives the result. The dashed frame is independent of the drag;
 * it keeps a phase that moves on with successive draws, and paints through the caller's painter or
 * through an overlay child of the window.
 */
#include "foundation/qt/ObjectTracker.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/SelectionFrame.h"
#include "foundation/qt/ControlResources.h"
#include "foundation/qt/Overlay.h"
#include "foundation/qt/QtRect.h"

namespace {

// Reads just the even bytes, one per row, with the top bit as the leftmost pixel. A row byte of
// 0xF0 would leave x 0 to 3 at index 0 and set x 4 to 7 to index 1.
QBitmap PatternBitmap(const std::array<uint8_t, 16>& rows) {
  // Opaque (index 1) where the pattern's bit is clear: those pixels take the text colour.
  QImage image(8, 8, QImage::Format_Mono);
  image.setColorCount(2);
  // White for 0 and black for 1 is QBitmap's own convention, so the conversion keeps the indices
  // as they were set.
  image.setColor(0, qRgb(255, 255, 255));
  image.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image.setPixel(x, y, (rows[y * 2] & (0x80 >> x)) ? 0 : 1);
  return QBitmap::fromImage(image);
}

// The drag's modal loop: mouse and key events anywhere in the application drive it.
class DragLoop : public QObject {
 public:
  DragLoop(CRectTracker& tracker, QWidget* tracked) : tracker_(tracker), tracked_(tracked) {}

  int Run() {
    qApp->installEventFilter(this);
    loop_.exec();
    qApp->removeEventFilter(this);
    return result_;
  }

 protected:
  // Returning true swallows the event, so no widget reacts to the mouse or to key presses during
  // the drag. Everything else passes, paint events included, which lets the update() requested
  // after a move show while the loop still runs.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The event may be addressed to any object in the application, so its local position is no
        // use; the global one is mapped into the tracked window. The pointer is null if that
        // window was deleted meanwhile.
        const QPoint p = tracked_ ? tracked_->mapFromGlobal(e->globalPosition().toPoint()) : QPoint();
        tracker_.DragTo({p.x(), p.y()});
        if (tracked_) tracked_->update();
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) Finish(false);
        return true;
      }
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) Finish(true);
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Finish(true);
        return true;
      default:
        return false;
    }
  }

 private:
  // The result is stored before quit(), since Run returns it once exec() comes back.
  void Finish(bool cancel) {
    result_ = tracker_.EndDrag(cancel) ? 1 : 0;
    loop_.quit();
  }
  CRectTracker& tracker_;
  QPointer<QWidget> tracked_;
  QEventLoop loop_;
  int result_ = 0;
};

}  // namespace

CSelectionFrame::CSelectionFrame()
    : m_horizontal(PatternBitmap(kSelectionPatternHorizontal)), m_vertical(PatternBitmap(kSelectionPatternVertical)) {}

CSelectionFrame::~CSelectionFrame() { DeleteBitmaps(); }

// Null bitmaps make HasBitmaps false, which turns painting off. The overlay's callback captures
// this frame, so the overlay must not outlive it. If its window was destroyed first, the QPointer
// is already null and the delete does nothing; a second call is harmless for the same reason.
void CSelectionFrame::DeleteBitmaps() {
  m_horizontal = QBitmap();
  m_vertical = QBitmap();
  delete m_overlay.data();
}

void CSelectionFrame::Paint(QPainter& p, const QColor& text, const QColor& background) const {
  if (!HasBitmaps()) return;
  for (const SelectionFrameEdge& e : SelectionFrameEdges(m_rect, m_nDrawnPhase)) {
    // The background colour under the pattern, then the pattern's text-coloured pixels.
    const QRect area = ToQRect(e.area);
    p.fillRect(area, background);
    QBrush brush(text, e.vertical ? m_vertical : m_horizontal);
    // Shifts the 8 by 8 tile so that it starts at the edge's own origin; this is what makes the
    // dashes move with the phase.
    brush.setTransform(QTransform::fromTranslate(e.brushOrigin.x, e.brushOrigin.y));
    p.fillRect(area, brush);
  }
}

void CSelectionFrame::Draw(QWidget* window, QPainter* painter) {
  if (window == nullptr) return;
  m_rect = {0, 0, window->width(), window->height()};
  // The overlay can be asked to repaint long after this call, when m_nPhase has already moved on.
  // Painting from the kept phase shows the same dashes again.
  m_nDrawnPhase = m_nPhase;
  if (painter != nullptr) {
    const QColor background = painter->background().color();
    Paint(*painter, painter->pen().color(), background.isValid() ? background : QColor(Qt::white));
  } else if (HasBitmaps()) {
    // An overlay belongs to one window, so another window needs a new one. It is also null when
    // the previous window was destroyed along with its children.
    if (m_overlay == nullptr || m_overlay->parentWidget() != window) {
      delete m_overlay.data();
      m_overlay = new COverlay(window, [this](QPainter& p) { Paint(p, Qt::black, Qt::white); });
    }
    m_overlay->DrawNow();
  }
  m_nPhase = NextSelectionPhase(m_nPhase);
}

CObjectTracker::CObjectTracker() {
  m_cursors[hitTopLeft] = m_cursors[hitBottomRight] = QCursor(Qt::SizeFDiagCursor);
  m_cursors[hitTopRight] = m_cursors[hitBottomLeft] = QCursor(Qt::SizeBDiagCursor);
  m_cursors[hitTop] = m_cursors[hitBottom] = QCursor(Qt::SizeVerCursor);
  m_cursors[hitRight] = m_cursors[hitLeft] = QCursor(Qt::SizeHorCursor);
  m_cursors[hitMiddle] = QCursor(Qt::SizeAllCursor);
  m_cursors[kHitHatchedBorder] = LoadControlCursor(ResourceNumberName(kHatchedBorderCursor));
}

CObjectTracker::~CObjectTracker() { m_selectionFrame.DeleteBitmaps(); }

// The pointer refers into m_cursors, so it is valid only while the tracker lives.
const QCursor* CObjectTracker::CursorFor(int code) const {
  if (code < 0 || code >= static_cast<int>(m_cursors.size()) || !m_cursors[code]) return nullptr;
  return &*m_cursors[code];
}

int CObjectTracker::SetCursor(QWidget* window, int hitTest) {
  if (window == nullptr) return 0;
  const QPoint p = window->mapFromGlobal(QCursor::pos());
  return SetCursorAt(window, hitTest, {p.x(), p.y()});
}

int CObjectTracker::SetCursorAt(QWidget* window, int hitTest, CPoint point) {
  if (hitTest != HTCLIENT || window == nullptr) return 0;
  const int code = CursorCode(point);
  if (code < 0) return 0;
  // A draggable code without a cursor still returns 1, and the window keeps the cursor it has.
  if (const QCursor* cursor = CursorFor(code)) window->setCursor(*cursor);
  return 1;
}

int CObjectTracker::Track(QWidget* tracked, CPoint point, bool allowInvert, QWidget* clip) {
  if (tracked == nullptr || clip == nullptr) return 0;
  m_pTrackedWnd = tracked;
  m_pClipWnd = clip;
  // The tracked window's origin in the clip window's coordinates, found through their common
  // top-level window. A 100 by 60 child at (12, 20) of the clip window gives BeginTracking the
  // rectangle {12, 20, 112, 80}.
  const QPoint at = tracked->mapTo(clip->window(), QPoint(0, 0)) - clip->mapTo(clip->window(), QPoint(0, 0));
  BeginTracking({at.x(), at.y(), at.x() + tracked->width(), at.y() + tracked->height()});
  const int hit = HitTest(point);
  // A miss leaves before any loop starts, but the two windows and the grid position have been set
  // by then.
  if (hit == hitNothing) return 0;
  m_bAllowInvert = allowInvert;
  BeginDrag(NormalizeHit(hit), point);
  DragLoop loop(*this, tracked);
  return loop.Run();
}

void CObjectTracker::Draw(QPainter& p) const {
  p.save();
  const CRect r = Normalized(m_rect);
  // drawRect outlines one pixel more than the given width and height, hence the - 1. For {5, 5,
  // 55, 35} the box is 49 by 29 at (5, 5) and its outline runs through columns 5 and 54; the frame
  // line below is widened to columns 4 and 55, just outside.
  const QRect box(r.left, r.top, r.Width() - 1, r.Height() - 1);
  if (m_nStyle & (solidLine | dottedLine)) {
    p.setPen(QPen(Qt::black, 1, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(-1, -1, 1, 1));
  }
  if (m_nStyle & (hatchedBorder | hatchInside)) {
    const int s = m_nHandleSize - 1;
    const QRect outer = (m_nStyle & hatchInside) ? box : box.adjusted(-s, -s, s, s);
    const QRect inner = (m_nStyle & hatchInside) ? box.adjusted(s, s, -s, -s) : box;
    // The inner save and restore confine the ring clip to the hatching; otherwise the handles
    // drawn next would be clipped to it too.
    p.save();
    QRegion ring = QRegion(outer.adjusted(0, 0, 1, 1)).subtracted(QRegion(inner.adjusted(0, 0, 1, 1)));
    p.setClipRegion(ring);
    p.fillRect(outer, QBrush(Qt::black, Qt::BDiagPattern));
    p.restore();
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    // Bit n of the mask stands for hit code n.
    const unsigned mask = GetHandleMask();
    for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
      if (mask & (1u << hit)) p.fillRect(ToQRect(GetHandleRect(hit)), Qt::black);
  }
  p.restore();
}
