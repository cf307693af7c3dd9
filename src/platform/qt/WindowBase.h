#pragma once
// The base of the system's own windows (page objects, the view, dialogs): WindowBase<QWidget>,
// WindowBase<QDialog> and so on. It gives the window
//   - protection from being deleted while one of its own handlers runs (every event it receives
//     counts as a running handler; see WindowLifetime.h),
//   - timers by fixed number with OnTimer (WindowTimers.h),
//   - records sent by other windows, the layout notice among them, with OnWindowData
//     (WindowData.h).
// A window that also handles commands derives from CommandTarget as well (platform/qt/Commands.h).
#include <QByteArray>
#include <QEvent>
#include <cstdint>

#include "platform/qt/WindowData.h"
#include "platform/qt/WindowLifetime.h"
#include "platform/qt/WindowTimers.h"

class QWidget;

namespace platform {

template <class Base>
class WindowBase : public Base {
 public:
  using Base::Base;

  int SetTimer(int id, int milliseconds) { return Timers().Set(id, milliseconds); }
  bool KillTimer(int id) { return timers_ && timers_->Kill(id); }
  bool IsTimerRunning(int id) const { return timers_ && timers_->IsRunning(id); }

 protected:
  virtual void OnTimer(int id) { (void)id; }
  // Return true when the record was handled.
  virtual bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) {
    (void)sender, (void)kind, (void)data;
    return false;
  }

  bool event(QEvent* event) override {
    HandlerScope scope(this);
    if (event->type() == WindowDataEvent::EventType()) {
      auto* record = static_cast<WindowDataEvent*>(event);
      record->setAccepted(OnWindowData(record->Sender(), record->Kind(), record->Data()));
      return true;
    }
    return Base::event(event);
  }

 private:
  WindowTimers& Timers() {
    if (!timers_) timers_ = new WindowTimers(this, [this](int id) { OnTimer(id); });  // owned as a child
    return *timers_;
  }
  WindowTimers* timers_ = nullptr;
};

}  // namespace platform
