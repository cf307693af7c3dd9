/*
 * Paints video frames and a play bar in a Qt widget, and turns Qt's events into calls on the
 * CMCIWnd it is attached to. Mouse presses, moves and timers go in through m_owner; the owner
 * drives the window through the CMciSite overrides, such as MoveTo, Post and DestroySite. m_owner
 * becomes null once either side lets go, so the event handlers test it before use. A second,
 * simpler widget paints a back end's frames over an image window and leaves the mouse to that
 * window.
 */
#include "media/qt/MciWindow.h"

#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/Dialogs.h"
#include "platform/qt/WindowLifetime.h"

namespace media {

namespace {

uint32_t KeyFlags(const QMouseEvent* e) {
  // The key-state flags of a mouse message: buttons 1, 2, 0x10; Shift 4, Control 8.
  uint32_t keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= 0x1;
  if (e->buttons() & Qt::RightButton) keys |= 0x2;
  if (e->buttons() & Qt::MiddleButton) keys |= 0x10;
  if (e->modifiers() & Qt::ShiftModifier) keys |= 0x4;
  if (e->modifiers() & Qt::ControlModifier) keys |= 0x8;
  return keys;
}

CPoint PointOf(const QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  return CPoint{p.x(), p.y()};
}

// Draws the part of a picture that the window shows into a target rectangle.
void DrawPicture(QPainter& painter, const QRect& target, const QImage& frame, const CRect& source) {
  if (frame.isNull() || target.isEmpty()) return;
  QRect from = frame.rect();
  // An empty source means the whole frame. Otherwise it is clipped to the frame: a 100 by 80 frame
  // with source (50,40)-(150,120) leaves 50 by 40 pixels, stretched over the whole target.
  if (!source.IsRectEmpty()) from = QRect(source.left, source.top, source.Width(), source.Height()).intersected(frame.rect());
  painter.drawImage(target, frame, from);
}

}  // namespace

CMciWindow::CMciWindow(QWidget* parent, CMCIWnd& owner, std::unique_ptr<CVideoBackend> backend)
    : platform::WindowBase<QWidget>(parent), m_owner(&owner), m_backend(std::move(backend)) {
  // Qt no longer erases the background, so paintEvent has to fill the whole client area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The right button brings the window's own menu; the parent's must not follow it.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // The callback holds a guarded pointer, which turns null when the window is destroyed, so a late
  // frame does nothing.
  QPointer<CMciWindow> self(this);
  m_backend->onFrame = [self] {
    if (self) self->update();
  };
  owner.AttachSite(this);
}

CMciWindow::~CMciWindow() {
  // Frames stop first. m_owner is cleared before the owner is told, so that a call it makes back
  // into this window finds no owner. After DestroySite or Detach there is nobody left to tell.
  m_backend->onFrame = nullptr;
  if (CMCIWnd* owner = m_owner) {
    m_owner = nullptr;
    owner->AttachSite(nullptr);
  }
}

QRect CMciWindow::PictureArea() const {
  QRect area = rect();
  // QRect's bottom is inclusive: in a window 240 high, a bar of 28 would leave rows 0 to 211 for
  // the picture and start at 212.
  if (m_owner && m_owner->HasPlayBar()) area.setBottom(area.bottom() - CMCIWnd::kPlayBarHeight);
  return area;
}

void CMciWindow::MoveTo(const CRect& rect, bool repaint) {
  // A mover takes over the whole job, repaint included; the widget's own geometry is not touched
  // here.
  if (m_mover) {
    m_mover(rect, repaint);
    return;
  }
  setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  if (repaint) update();
}

CRect CMciWindow::GetPlace() const {
  const QRect g = geometry();
  // Right and bottom are exclusive, as MoveTo expects: x 10 and width 100 give 110, where
  // QRect::right() would say 109.
  return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

// Runs the call later from the event loop. The tests are made on delivery, so a call still queued
// when the owner lets go is dropped silently.
void CMciWindow::Post(std::function<void()> call) {
  QPointer<CMciWindow> self(this);
  QMetaObject::invokeMethod(
      this, [self, call = std::move(call)] {
        if (self && self->m_owner && !platform::IsDisposed(self.data())) call();
      },
      Qt::QueuedConnection);
}

void CMciWindow::DestroySite() {
  // With m_owner cleared the destructor will not call the owner again. Deletion waits for the
  // event loop, so a handler of this window that led here can still return.
  m_owner = nullptr;
  m_backend->Close();
  hide();
  deleteLater();
}

void CMciWindow::CommandParent() {
  // A button parent acts as if clicked; other parents have no command of their own.
  if (auto* button = qobject_cast<QAbstractButton*>(parentWidget())) button->click();
}

void CMciWindow::ForwardMouse(MciMouse message, uint32_t keys, CPoint point) {
  QWidget* parent = parentWidget();
  if (!parent) return;
  // These defaults describe a move, for which Qt expects NoButton; presses and releases replace
  // both.
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (message) {
    case MciMouse::kLButtonDown: type = QEvent::MouseButtonPress, button = Qt::LeftButton; break;
    case MciMouse::kLButtonUp: type = QEvent::MouseButtonRelease, button = Qt::LeftButton; break;
    case MciMouse::kRButtonDown: type = QEvent::MouseButtonPress, button = Qt::RightButton; break;
    case MciMouse::kRButtonUp: type = QEvent::MouseButtonRelease, button = Qt::RightButton; break;
    case MciMouse::kMouseMove: break;
  }
  Qt::MouseButtons buttons;
  if (keys & 0x1) buttons |= Qt::LeftButton;
  if (keys & 0x2) buttons |= Qt::RightButton;
  Qt::KeyboardModifiers modifiers;
  if (keys & 0x4) modifiers |= Qt::ShiftModifier;
  if (keys & 0x8) modifiers |= Qt::ControlModifier;
  // The point stays in this window's own client coordinates, as the parent is told.
  const QPointF local(point.x, point.y);
  QMouseEvent event(type, local, mapToGlobal(local), button, buttons, modifiers);
  // The event is delivered synchronously, so it can live on the stack.
  QCoreApplication::sendEvent(parent, &event);
}

// Blocks until the menu closes. A dismissed menu gives 0, so an item with id 0 could not be told
// from no choice.
int CMciWindow::TrackMenu(const std::vector<MciMenuItem>& items, CPoint point) {
  QMenu menu(this);
  for (const auto& [id, text] : items) menu.addAction(QString::fromLatin1(text.c_str()))->setData(id);
  QAction* chosen = platform::RunMenu(menu, mapToGlobal(QPoint(point.x, point.y)));
  return chosen ? chosen->data().toInt() : 0;
}

void CMciWindow::OnTimer(int id) {
  if (m_owner && !platform::IsDisposed(this)) m_owner->OnTimer(id);
}

bool CMciWindow::OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) {
  // The reset runs only while an owner is attached; the base class gets the message either way.
  if (kind == 0 && m_owner && m_reset) m_reset();
  return platform::WindowBase<QWidget>::OnWindowData(sender, kind, data);
}

void CMciWindow::paintEvent(QPaintEvent*) {
  if (platform::IsDisposed(this)) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QRect area = PictureArea();
  if (m_owner) DrawPicture(painter, area, m_backend->Frame(), m_owner->GetCropRect());
  if (!m_owner || !m_owner->HasPlayBar()) return;
  // The play bar: a play or stop button, then the track with the position's thumb.
  const QRect bar(0, area.bottom() + 1, width(), CMCIWnd::kPlayBarHeight);
  painter.fillRect(bar, palette().window());
  const QRect button(bar.left() + 2, bar.top() + 2, bar.height() - 4, bar.height() - 4);
  painter.setPen(palette().color(QPalette::WindowText));
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, hence the -1.
  painter.drawRect(button.adjusted(0, 0, -1, -1));
  painter.setBrush(palette().color(QPalette::WindowText));
  // A filled square offers to stop, a triangle offers to play.
  if (m_owner->IsPlaying()) {
    painter.drawRect(button.adjusted(6, 6, -7, -7));
  } else {
    const QPoint tri[3] = {button.topLeft() + QPoint(7, 5), button.bottomLeft() + QPoint(7, -5),
                           QPoint(button.right() - 5, button.center().y())};
    painter.drawPolygon(tri, 3);
  }
  const QRect track(button.right() + 8, bar.center().y() - 2, bar.right() - button.right() - 16, 4);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(track);
  const int64_t duration = m_backend->Duration();
  // Without a known duration there is no thumb, and no division by zero. On a track 200 wide,
  // position 2500 of 10000 puts the thumb's centre 50 pixels in.
  if (duration > 0 && track.width() > 0) {
    const int x = track.left() + static_cast<int>(track.width() * m_backend->Position() / duration);
    painter.fillRect(QRect(x - 3, bar.top() + 4, 6, bar.height() - 8), palette().color(QPalette::Button));
    painter.drawRect(QRect(x - 3, bar.top() + 4, 6, bar.height() - 8));
  }
}

// Needs a non-null m_owner, which mousePressEvent has tested.
void CMciWindow::OnPlayBar(QPoint at) {
  if (at.x() < CMCIWnd::kPlayBarHeight) {
    if (m_owner->IsPlaying())
      m_owner->Stop();
    else
      m_owner->Play();
  } else {
    const int left = CMCIWnd::kPlayBarHeight + 6, right = width() - 8;
    const int64_t duration = m_backend->Duration();
    if (right > left && duration > 0) {
      // Clamping makes a press beside the track mean its start or end. With 200 pixels of track
      // and 10000 ms, a press 50 pixels in gives 2500 ms, which is then converted to a frame
      // number for Seek.
      const int64_t ms = duration * std::clamp(at.x() - left, 0, right - left) / (right - left);
      m_owner->Seek(static_cast<int32_t>(MsToFrames(ms, m_backend->FrameRate())));
    }
  }
  update();
}

void CMciWindow::mousePressEvent(QMouseEvent* event) {
  if (!m_owner || platform::IsDisposed(this)) return;
  const QPoint at = event->position().toPoint();
  // Presses on the bar, whatever the button, stay here and never reach the owner.
  if (m_owner->HasPlayBar() && at.y() > PictureArea().bottom()) {
    if (event->button() == Qt::LeftButton) OnPlayBar(at);
    return;
  }
  // button() names a single button, so at most one of these calls runs and m_owner is not used
  // again after it.
  if (event->button() == Qt::LeftButton) m_owner->OnLButtonDown(KeyFlags(event), PointOf(event));
  if (event->button() == Qt::RightButton) m_owner->OnRButtonDown(KeyFlags(event), PointOf(event));
}

void CMciWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_owner || platform::IsDisposed(this)) return;
  if (m_owner->HasPlayBar() && event->position().toPoint().y() > PictureArea().bottom()) return;
  if (event->button() == Qt::LeftButton) m_owner->OnLButtonUp(KeyFlags(event), PointOf(event));
  if (event->button() == Qt::RightButton) m_owner->OnRButtonUp(KeyFlags(event), PointOf(event));
}

void CMciWindow::mouseMoveEvent(QMouseEvent* event) {
  // Unlike presses and releases, moves over the play bar do reach the owner.
  if (m_owner && !platform::IsDisposed(this)) m_owner->OnMouseMove(KeyFlags(event), PointOf(event));
}

// The back end is kept by reference and has to outlive this view. As a child of the image window,
// the view is placed in that window's coordinates, starting at 0,0.
CAviView::CAviView(QWidget* image, CVideoBackend& backend) : QWidget(image), m_backend(backend) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(image->rect());
  image->installEventFilter(this);
  backend.SetView(this);
  show();
}

bool CAviView::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base filter returns false, so the image window still handles
  // its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void CAviView::paintEvent(QPaintEvent*) {
  const QImage frame = m_backend.Frame();
  if (frame.isNull()) return;
  QPainter painter(this);
  // Right and bottom of the destination are used as width and height, not as edges: {10, 20, 100,
  // 50} draws 100 by 50 pixels at (10,20).
  if (const CRect* d = m_backend.Destination())
    painter.drawImage(QRect(d->left, d->top, d->right, d->bottom), frame);
  else
    painter.drawImage(rect(), frame);
}

}  // namespace media
