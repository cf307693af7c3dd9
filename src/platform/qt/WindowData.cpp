/*
 * Delivers records between windows as a custom Qt event sent synchronously, so the answer can be
 * read from the event's accepted flag. The layout notice is such a record, sent in turn to each
 * descendant of the main window.
 */
#include "platform/qt/WindowData.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/qt/ChildWindows.h"
#include "platform/qt/WindowLifetime.h"

namespace platform {
namespace {

// A QPointer turns null when the window is destroyed, so MainWindow() does not return a dangling
// pointer.
QPointer<QWidget>& TheMainWindow() {
  static QPointer<QWidget> main;
  return main;
}

}  // namespace

QEvent::Type WindowDataEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

WindowDataEvent::WindowDataEvent(QWidget* sender, uint32_t kind, QByteArray data)
    : QEvent(EventType()), sender_(sender), kind_(kind), data_(std::move(data)) {}

bool SendWindowData(QWidget* target, QWidget* sender, uint32_t kind, const QByteArray& data) {
  if (!target || IsDisposed(target)) return false;
  WindowDataEvent event(sender, kind, data);
  // Qt events start out accepted; clearing the flag makes a target that ignores the record count
  // as not handling it.
  event.setAccepted(false);
  QCoreApplication::sendEvent(target, &event);
  return event.isAccepted();
}

void SetMainWindow(QWidget* window) { TheMainWindow() = window; }

QWidget* MainWindow() { return TheMainWindow().data(); }

int NotifyLayoutChanged(QWidget* sender) {
  QWidget* root = MainWindow();
  if (!root && sender) root = sender->window();
  if (!root) return 0;
  std::vector<QPointer<QWidget>> round;
  for (QWidget* w : DescendantWindows(root)) round.emplace_back(w);
  int reached = 0;
  for (const QPointer<QWidget>& w : round) {
    if (!w || IsDisposed(w)) continue;
    SendWindowData(w, sender, kLayoutChanged);
    // Counts windows the notice was sent to, whether or not they handled it.
    ++reached;
  }
  return reached;
}

}  // namespace platform
