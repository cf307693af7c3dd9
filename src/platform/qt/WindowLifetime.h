#pragma once
// Windows that go away while their own code runs. A button's handler can send a command that
// closes the page, and the page owns the button: deleting the button there would pull it from
// under its own feet, also when the handler is waiting in a message box while a timer closes the
// page. So a window is never deleted directly: DisposeWindow hides it at once and deletes it once
// no handler of it or of its children is running any more. A disposed window is gone for the rest
// of the system: it is not found by id, gets no notices, timers or posted calls.
//
// The layer marks handlers as running for its own deliveries (commands, posted calls, timers,
// notices); WindowBase (WindowBase.h) marks every event of a window. Code that calls into a window
// from elsewhere can mark it with a HandlerScope.
#include <memory>

class QObject;
class QWidget;

namespace platform {

class HandlerScope {
 public:
  explicit HandlerScope(QObject* window);
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

void DisposeWindow(QWidget* window);
// True for a disposed window and for everything inside one.
bool IsDisposed(const QObject* object);

// Owning pointer for windows that an object of the system keeps (a page and its object windows).
struct WindowDisposer {
  void operator()(QWidget* window) const { DisposeWindow(window); }
};
template <class W>
using WindowPtr = std::unique_ptr<W, WindowDisposer>;

}  // namespace platform
