/*
 * Turns relayed mouse events into tooltips. A move onto a new tool stores it in m_hot and starts a
 * single-shot timer, which calls PopUp to fetch the text and show it. No tip appears until Create
 * has set a parent, Activate has switched the control on and SetNeedText has supplied a text
 * source.
 */
#include "foundation/qt/ToolTipControl.h"

#include <QToolTip>
#include <QWidget>

#include "platform/qt/Convert.h"

namespace {
constexpr int kDefaultDelayMs = 500;
}

bool IsRelayedMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
}

ToolTipControl::ToolTipControl() {
  m_delay.setSingleShot(true);
  m_delay.setInterval(kDefaultDelayMs);
  connect(&m_delay, &QTimer::timeout, this, [this] { PopUp(); });
}

ToolTipControl::~ToolTipControl() { Hide(); }

bool ToolTipControl::Create(QWidget* parent) {
  if (parent == nullptr) return false;
  m_parent = parent;
  return true;
}

void ToolTipControl::Activate(bool active) {
  m_active = active;
  if (!active) Hide();
}

void ToolTipControl::SetDelayTime(int milliseconds) { m_delay.setInterval(std::max(0, milliseconds)); }

void ToolTipControl::AddTool(QWidget* tool) {
  if (tool && !HasTool(tool)) m_tools.emplace_back(tool);
}

bool ToolTipControl::HasTool(const QWidget* tool) const {
  for (const QPointer<QWidget>& t : m_tools)
    if (t == tool) return true;
  return false;
}

QWidget* ToolTipControl::ToolAt(QWidget* window, const QPoint& globalPos) const {
  // The window itself when it is a tool, else a tool child of it under the point (static texts
  // leave the mouse to their parent but may still be tools).
  for (QWidget* w = window; w; w = w->parentWidget()) {
    if (HasTool(w)) return w;
    if (w == m_parent) break;
  }
  for (const QPointer<QWidget>& t : m_tools) {
    // A destroyed tool leaves a null pointer in the list, which is skipped.
    if (!t || t->isHidden() || t->parentWidget() != window) continue;
    if (t->rect().contains(t->mapFromGlobal(globalPos))) return t;
  }
  return nullptr;
}

void ToolTipControl::RelayEvent(QWidget* window, QEvent::Type type, const QPoint& globalPos) {
  if (!IsCreated()) return;
  ++m_relayed;
  if (!m_active) return;
  // m_hot is kept, so after a click the tip returns only once the mouse has left the tool and
  // entered it again.
  if (type != QEvent::MouseMove) {
    Hide();
    return;
  }
  QWidget* tool = ToolAt(window, globalPos);
  m_lastPos = globalPos;
  // Moves within one tool do not restart the delay, but the tip uses the latest position.
  if (tool == m_hot) return;
  Hide();
  m_hot = tool;
  if (tool) m_delay.start();
}

std::string ToolTipControl::PopUp() {
  m_delay.stop();
  if (!m_active || !m_hot || !m_needText) return {};
  const std::string text = m_needText(m_hot);
  if (text.empty()) return {};
  m_shown = text;
  QToolTip::showText(m_lastPos, platform::ToQString(text), m_hot);
  return text;
}

void ToolTipControl::Hide() {
  m_delay.stop();
  // Qt shares one tooltip across the application, so it is hidden only if this control showed one.
  if (!m_shown.empty()) QToolTip::hideText();
  m_shown.clear();
}
