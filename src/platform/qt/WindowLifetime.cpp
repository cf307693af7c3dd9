/*
 * Keeps a disposed window in existence until no handler in its tree is on the stack. HandlerScope
 * pushes and pops the running list; DisposeWindow either schedules the deletion or parks the
 * window in the waiting list, which each ending scope checks again. Scopes must end in reverse
 * order of their start, since the destructor pops whatever entry is last.
 */
#include "platform/qt/WindowLifetime.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace platform {
namespace {

constexpr char kDisposedProperty[] = "corvaneDisposed";

// The windows whose handlers are on the stack, innermost last (user-interface thread only).
std::vector<QPointer<QObject>>& Running() {
  static std::vector<QPointer<QObject>> running;
  return running;
}
// Disposed windows that wait for their handlers to return.
std::vector<QPointer<QWidget>>& Waiting() {
  static std::vector<QPointer<QWidget>> waiting;
  return waiting;
}

bool IsWithin(const QObject* object, const QObject* root) {
  for (; object; object = object->parent())
    if (object == root) return true;
  return false;
}

bool HasRunningHandler(const QObject* root) {
  for (const QPointer<QObject>& r : Running())
    if (r && IsWithin(r.data(), root)) return true;
  return false;
}

void DeleteWhatNoLongerRuns() {
  std::vector<QPointer<QWidget>>& waiting = Waiting();
  for (size_t i = 0; i < waiting.size();) {
    QPointer<QWidget> w = waiting[i];
    if (w && HasRunningHandler(w)) {
      ++i;
      continue;
    }
    // Erasing moves the next entry to index i, so i stays; a window already destroyed elsewhere is
    // dropped here too.
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    if (w) w->deleteLater();
  }
}

}  // namespace

HandlerScope::HandlerScope(QObject* window) { Running().emplace_back(window); }

HandlerScope::~HandlerScope() {
  // Popped first, or the ending handler would still count as running.
  Running().pop_back();
  if (!Waiting().empty()) DeleteWhatNoLongerRuns();
}

void DisposeWindow(QWidget* window) {
  if (!window || window->property(kDisposedProperty).toBool()) return;
  window->setProperty(kDisposedProperty, true);
  window->hide();
  if (HasRunningHandler(window))
    Waiting().emplace_back(window);
  else
    window->deleteLater();
}

bool IsDisposed(const QObject* object) {
  for (; object; object = object->parent())
    if (object->property(kDisposedProperty).toBool()) return true;
  return false;
}

}  // namespace platform
