/*
 * Routes the parent's mouse and paint events to the nearest listed control. A move picks a control
 * and brings frame and focus to it; a left click picks again and goes on to the control only if
 * that pick repeats the one before; a paint puts back a mark that has been lost. m_picks holds the
 * current and previous pick as positions in m_ids, so they have a meaning only together with that
 * list, and Highlight has to run right after a pick.
 */
#include "foundation/qt/EZClickManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

#include "foundation/qt/Overlay.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace {

bool IsEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

}  // namespace

CEZClickManager::CEZClickManager() = default;

CEZClickManager::CEZClickManager(QWidget* parent, platform::ColorRef colour) : m_colour(colour) { SetParent(parent); }

CEZClickManager::~CEZClickManager() {
  m_ids.clear();
  // The overlay's paint callback captures this, so the overlay must not outlive the manager. The
  // QPointer is null if the overlay is already gone, and deleting null does nothing.
  delete m_overlay.data();
}

void CEZClickManager::AddControl(int id) { m_ids.push_back(id); }

// Removes the first match only; AddControl does not look for duplicates, so an id added twice has
// to be removed twice.
int CEZClickManager::RemoveControl(int id) {
  auto it = std::find(m_ids.begin(), m_ids.end(), id);
  if (it == m_ids.end()) return 0;
  m_ids.erase(it);
  return 1;
}

void CEZClickManager::AddAllControls() {
  if (!m_parent) return;
  // The parent's child order is the order the controls were made in: bottom of the stack first.
  std::vector<QWidget*> children = platform::ChildWindows(m_parent);
  std::reverse(children.begin(), children.end());
  for (QWidget* child : children) {
    const bool button = qobject_cast<QAbstractButton*>(child) != nullptr && qobject_cast<QGroupBox*>(child) == nullptr;
    if (button || IsEdit(child)) AddControl(platform::WindowId(child));
  }
}

// The overlay belongs to the old parent and is dropped; the next mark makes one on the new parent.
// The list of ids is kept, and null just detaches.
void CEZClickManager::SetParent(QWidget* parent) {
  if (m_parent) m_parent->removeEventFilter(this);
  delete m_overlay.data();
  m_parent = parent;
  if (parent) {
    // Moves without a button held reach a window only when it asks for them.
    parent->setMouseTracking(true);
    parent->installEventFilter(this);
  }
}

CRect CEZClickManager::RectInParent(const QWidget* control) const {
  const QPoint at = control->mapTo(m_parent->window(), QPoint(0, 0)) - m_parent->mapTo(m_parent->window(), QPoint(0, 0));
  return {at.x(), at.y(), at.x() + control->width(), at.y() + control->height()};
}

std::vector<ControlSpot> CEZClickManager::Spots(std::vector<QWidget*>& controls) const {
  std::vector<ControlSpot> spots;
  // One entry per id, even for a control that is not found (neither visible nor enabled), so that
  // a winner's position fits spots, controls and m_ids alike.
  for (int id : m_ids) {
    QWidget* control = platform::FindChildWindow(m_parent, id);
    controls.push_back(control);
    ControlSpot spot;
    spot.visible = control != nullptr && control->isVisible();
    spot.enabled = control != nullptr && control->isEnabled();
    if (control) {
      const QPoint at = control->mapToGlobal(QPoint(0, 0));
      spot.rect = {at.x(), at.y(), at.x() + control->width(), at.y() + control->height()};
    }
    spots.push_back(spot);
  }
  return spots;
}

QWidget* CEZClickManager::Pick(CPoint point, bool byEdge) {
  if (!m_parent || m_ids.empty()) return nullptr;
  std::vector<QWidget*> controls;
  const std::vector<ControlSpot> spots = Spots(controls);
  const QPoint screen = m_parent->mapToGlobal(QPoint(point.x, point.y));
  const int winner = byEdge ? NearestByEdge(spots, {screen.x(), screen.y()}) : NearestByCentre(spots, {screen.x(), screen.y()});
  // Recorded even when nothing qualifies, unlike in FindNearestId.
  m_picks.Pick(winner);
  return winner >= 0 ? controls[static_cast<size_t>(winner)] : nullptr;
}

QWidget* CEZClickManager::FindNearest(CPoint point) { return Pick(point, false); }

QWidget* CEZClickManager::FindNearestByEdge(CPoint point) { return Pick(point, true); }

void CEZClickManager::FindNearestId(CPoint point, int* id) {
  if (id == nullptr) return;
  *id = -1;
  if (!m_parent || m_ids.empty()) return;
  std::vector<QWidget*> controls;
  const std::vector<ControlSpot> spots = Spots(controls);
  const QPoint screen = m_parent->mapToGlobal(QPoint(point.x, point.y));
  const int winner = NearestByCentre(spots, {screen.x(), screen.y()});
  // No qualifying control reports none rather than the first entry of the list.
  if (winner < 0) return;
  m_picks.Pick(winner);
  *id = m_ids[static_cast<size_t>(winner)];
}

QPoint CEZClickManager::CursorInParent() const { return m_parent ? m_parent->mapFromGlobal(QCursor::pos()) : QPoint(); }

bool CEZClickManager::HandleMessage(QEvent* event) {
  if (event == nullptr || !m_parent) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A click the control ignores travels back up to the parent: it is not forwarded twice.
      if (mouse->button() != Qt::LeftButton || m_bForwarding) return false;
      const QPoint at = mouse->position().toPoint();
      QWidget* control = FindNearestByEdge({at.x(), at.y()});
      if (control == nullptr || !m_picks.Repeated()) return false;
      // The second press of a double click arrives as its own type; sent on as a plain press, it
      // lets a button count both clicks.
      const QEvent::Type type = event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
      // The real click may lie outside the control, so a point just inside its corner is sent: a
      // button does not count a release that misses it.
      const QPointF local(1, 1);
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent forwarded(type, local, control->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
      m_bForwarding = true;
      QApplication::sendEvent(control, &forwarded);
      m_bForwarding = false;
      return true;
    }
    case QEvent::Paint:
      RedrawCurrent();
      return false;
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      Highlight(FindNearestByEdge({at.x(), at.y()}));
      return false;
    }
    default:
      return false;
  }
}

bool CEZClickManager::eventFilter(QObject* watched, QEvent* event) {
  // The result is dropped and the base returns false, so the parent still gets every event,
  // forwarded clicks included.
  if (watched == m_parent) HandleMessage(event);
  return QObject::eventFilter(watched, event);
}

void CEZClickManager::ShowFrameOn(QWidget* control) {
  m_marked = control;
  if (!m_parent) return;
  if (!m_overlay) {
    // The callback reads m_marked when it paints, so a later change of mark needs only a redraw.
    m_overlay = new COverlay(m_parent, [this](QPainter& p) {
      if (m_marked && m_parent) DrawFrame(p, RectInParent(m_marked));
    });
  }
  m_overlay->DrawNow();
}

void CEZClickManager::Highlight(QWidget* control) {
  if (control == nullptr || m_picks.Current() == m_picks.Previous()) return;
  // Runs before the new control gets focus and mark, because it clears both for the previous pick.
  Unhighlight();
  if (IsEdit(control)) control->setFocus();
  ShowFrameOn(control);
}

void CEZClickManager::Unhighlight() {
  const int previous = m_picks.Previous();
  if (previous < 0 || previous >= static_cast<int>(m_ids.size()) || !m_parent) return;
  QWidget* control = platform::FindChildWindow(m_parent, m_ids[static_cast<size_t>(previous)]);
  if (control && IsEdit(control) && control->hasFocus()) control->clearFocus();
  m_marked = nullptr;
  if (m_overlay) m_overlay->DrawNow();
}

void CEZClickManager::RedrawCurrent() {
  const int current = m_picks.Current();
  if (current < 0 || current >= static_cast<int>(m_ids.size()) || !m_parent) return;
  QWidget* control = platform::FindChildWindow(m_parent, m_ids[static_cast<size_t>(current)]);
  if (control == nullptr) return;
  if (IsEdit(control) && !control->hasFocus()) control->setFocus();
  // Without the comparison each paint of the parent would redraw the overlay again.
  if (m_marked != control) ShowFrameOn(control);
}

void CEZClickManager::DrawFrame(QPainter& p, const CRect& r) const {
  p.save();
  p.setPen(QPen(platform::ToQColor(m_colour), 1));
  // right and bottom are already one past the control, so only left and top move out by one: a
  // control at 20, 120 of 100 x 24 gets a frame from 19, 119 to 120, 144.
  const QPoint a(r.left - 1, r.top - 1), b(r.right, r.top - 1), c(r.right, r.bottom), d(r.left - 1, r.bottom);
  p.drawLine(a, b);
  p.drawLine(b, c);
  p.drawLine(c, d);
  p.drawLine(d, a);
  p.restore();
}
