#pragma once
// Helpers of the dialog framework's tests: synthetic mouse and key input, the dialog lines of
// headless answering, and a scope with the global skin loaded or not.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qt/SkinBitmap.h"

namespace dialog_testing {

inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint local = QPoint(2, 2)) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
  QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void SendKey(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The "dialog: ..." lines of captured standard error.
inline std::vector<std::string> DialogLines(const std::string& err, const std::string& prefix = "dialog: ") {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

class SkinLoaded {
 public:
  explicit SkinLoaded(bool loaded) {
    if (loaded)
      LoadSkinBitmaps();
    else
      UnloadSkinBitmaps();
  }
  ~SkinLoaded() { UnloadSkinBitmaps(); }
};

}  // namespace dialog_testing
