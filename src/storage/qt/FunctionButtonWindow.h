#pragma once
// The window of a function button until the button's own face arrives: a plain push-button face
// with the caption that passes the learner's clicks to the button, runs the button's one-second
// timer and takes the request to stop and reset (window data number 0).
#include "storage/qt/PageWindows.h"

#include "storage/PageObjects.h"

class QMouseEvent;

// What every window of a function button does with its timer and the records sent to it, so
// that the placeholder and the button's own face behave alike.
namespace functionbutton {

template <class Window>
void StartTimer(Window& window) {
  window.SetTimer(CFunctionButton::kTimerId, CFunctionButton::kTimerPeriod);
}

inline void OnTimer(CFunctionButton& button, int id) {
  if (id == CFunctionButton::kTimerId) button.OnTimer();
}

// Any record starts the timer again; record 0 also stops and resets the action.
template <class Window>
bool OnWindowData(Window& window, CFunctionButton& button, uint32_t kind) {
  StartTimer(window);
  if (kind == 0) button.OnStopAndReset();
  return false;
}

}  // namespace functionbutton

class CFunctionButtonPlaceholder : public CPlaceholderWindow {
 public:
  // The button owns the window (through its page window), so it outlives every event here.
  CFunctionButtonPlaceholder(QWidget* parent, CFunctionButton& button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void OnTimer(int id) override;
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override;

 private:
  CFunctionButton& m_button;
  bool m_bPressed = false;
};
