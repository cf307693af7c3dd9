#pragma once
// Timers of one window by fixed number, as the system uses them: setting a number that is running
// replaces that timer (new period, counted from now), killing stops it, and a tick calls the
// window's handler with the number. Ticks arrive in any event loop, also while a modal dialog or
// message box is open, so a handler may be entered again from inside itself. Periods below 10 ms
// are raised to 10 ms. A disposed window (WindowLifetime.h) gets no ticks.
#include <QBasicTimer>
#include <QObject>
#include <functional>
#include <map>

namespace platform {

class WindowTimers : public QObject {
 public:
  // Owned by window (a child object); onTick runs for each tick.
  WindowTimers(QObject* window, std::function<void(int id)> onTick);

  // Returns id, or 0 when id is 0 (not a valid number).
  int Set(int id, int milliseconds);
  bool Kill(int id);  // false when it was not running
  void KillAll();
  bool IsRunning(int id) const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  std::function<void(int)> onTick_;
  std::map<int, QBasicTimer> timers_;
};

}  // namespace platform
