#pragma once
// The window of a function button until the button's own face arrives: a plain push-button face
// with the caption that passes the learner's clicks to the button, runs the button's one-second
// timer and takes the request to stop and reset (window data number 0).
#include "storage/qt/PageWindows.h"

class CFunctionButton;
class QMouseEvent;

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
