#include "platform/qt/WindowTimers.h"

#include <QTimerEvent>
#include <algorithm>

#include "platform/qt/WindowLifetime.h"

namespace platform {

WindowTimers::WindowTimers(QObject* window, std::function<void(int)> onTick)
    : QObject(window), onTick_(std::move(onTick)) {}

int WindowTimers::Set(int id, int milliseconds) {
  if (id == 0) return 0;
  // QBasicTimer::start on a running timer stops it first: the number keeps one timer.
  timers_[id].start(std::max(milliseconds, 10), Qt::PreciseTimer, this);
  return id;
}

bool WindowTimers::Kill(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  timers_.erase(it);  // a QBasicTimer stops when destroyed
  return true;
}

void WindowTimers::KillAll() { timers_.clear(); }

bool WindowTimers::IsRunning(int id) const { return timers_.count(id) != 0; }

void WindowTimers::timerEvent(QTimerEvent* event) {
  int id = 0;
  for (const auto& [number, timer] : timers_) {
    if (timer.timerId() == event->timerId()) {
      id = number;
      break;
    }
  }
  if (id == 0) return;
  if (IsDisposed(parent())) {
    KillAll();
    return;
  }
  HandlerScope scope(parent());
  // A copy: the handler may set, kill or replace timers, or dispose the window.
  std::function<void(int)> tick = onTick_;
  tick(id);
}

}  // namespace platform
