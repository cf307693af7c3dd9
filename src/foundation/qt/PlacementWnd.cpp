/*
 * Lets the user place an object by moving a hatched window of its size over a parent. Run blocks
 * in a nested event loop while the parent holds the mouse and keyboard, and the event filter on
 * the parent moves the window and decides when to stop. Finish records the window's geometry as
 * the placement, or leaves the placement reset on a cancel, and quits the loop. When automatic
 * answers are active, no loop is run.
 */
#include "foundation/qt/PlacementWnd.h"

#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "foundation/qt/QtRect.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace {

// Gives Finish access to the loop on Run's stack; null when no placement is running.
QEventLoop*& Loop() {
  static QEventLoop* loop = nullptr;
  return loop;
}
}  // namespace

CPlacementWnd::CPlacementWnd(int width, int height) : m_width(width), m_height(height) {}

void CPlacementWnd::CentreOn(QPoint point) { move(point - QPoint(m_width / 2, m_height / 2)); }

// Returns 0 when it could not start: no parent, or a widget already has the mouse. A cancelled run
// also returns 1, so the outcome has to be read from m_placement.
int CPlacementWnd::Run(QWidget* parent) {
  if (parent == nullptr || QWidget::mouseGrabber() != nullptr) return 0;
  m_parent = parent;
  m_placement = CRect();
  m_buttonDown = false;
  setParent(parent);
  platform::SetWindowId(this, kWindowId);
  resize(m_width, m_height);
  const QPoint centre = parent->rect().center();
  CentreOn(centre);
  if (platform::autoanswer::Active()) {
    // Nobody moves the mouse: "cancel" cancels, any other answer places the object where the
    // window starts, on the parent's centre.
    const std::string answer = platform::autoanswer::Next();
    const bool place = answer != "cancel";
    platform::autoanswer::Log(std::string("dialog: Placement -> ") + (place ? "ok" : "cancel"));
    if (place) m_placement = ToCRect(geometry());
    hide();
    return 1;
  }
  show();
  raise();
  parent->installEventFilter(this);
  // Moves without a button held reach the parent only while it tracks the mouse.
  const bool tracking = parent->hasMouseTracking();
  parent->setMouseTracking(true);
  // The parent takes the input, so positions arrive in its coordinates, the same ones that move()
  // uses for this child.
  parent->grabMouse();
  parent->grabKeyboard();
  QCursor::setPos(parent->mapToGlobal(centre));

  // The nested loop can process the destruction of the parent, which deletes this child too. The
  // check after exec() then returns without touching either of them.
  QPointer<CPlacementWnd> self(this);
  QEventLoop loop;
  Loop() = &loop;
  m_running = true;
  loop.exec();
  Loop() = nullptr;
  if (!self) return 1;
  parent->setMouseTracking(tracking);
  parent->removeEventFilter(this);
  // Finish has normally released both already; this covers a loop that ended some other way.
  if (QWidget::mouseGrabber() == parent) parent->releaseMouse();
  if (QWidget::keyboardGrabber() == parent) parent->releaseKeyboard();
  hide();
  return 1;
}

void CPlacementWnd::Finish(bool place) {
  if (!m_running) return;
  // Cleared before the grabs are released, so events caused by the release cannot finish the run a
  // second time.
  m_running = false;
  if (place) m_placement = ToCRect(geometry());
  if (m_parent && QWidget::mouseGrabber() == m_parent) m_parent->releaseMouse();
  if (m_parent && QWidget::keyboardGrabber() == m_parent) m_parent->releaseKeyboard();
  if (Loop()) Loop()->quit();
}

bool CPlacementWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_parent || !m_running) return QWidget::eventFilter(watched, event);
  // Losing the mouse to another window cancels.
  if (QWidget::mouseGrabber() != m_parent) {
    Finish(false);
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseMove:
      CentreOn(static_cast<QMouseEvent*>(event)->position().toPoint());
      repaint();
      return true;
    case QEvent::MouseButtonPress: {
      const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
      // Remembers that the press came during this run. The release of a click that opened the
      // placement therefore does not place the object at once.
      if (button == Qt::LeftButton) m_buttonDown = true;
      if (button == Qt::RightButton) Finish(false);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_buttonDown) Finish(true);
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Finish(false);
      return true;  // other keys are dropped
    default: return QWidget::eventFilter(watched, event);
  }
}

void CPlacementWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.fillRect(rect(), QBrush(platform::ToQColor(m_hatchColor), Qt::BDiagPattern));
  // An etched edge: a dark line with a light one inside it.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(r);
  p.setPen(palette().color(QPalette::Light));
  p.drawRect(r.adjusted(1, 1, -1, -1));
}
