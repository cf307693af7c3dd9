#pragma once
// Helpers of the dialog framework's tests: synthetic mouse and key input, the dialog lines of
// headless answering, and a scope with the global skin loaded or not.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qt/SkinBitmap.h"
#include "platform/MessageBox.h"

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

// The texts of buttons, check boxes and one-line labels among the widget's descendants that the
// control is too small to show whole, as "text (needs W, has w)".
inline std::vector<std::string> ClippedTexts(const QWidget* top) {
  std::vector<std::string> out;
  auto note = [&out](const QString& text, int needs, int has) {
    if (needs > has)
      out.push_back(text.toStdString() + " (needs " + std::to_string(needs) + ", has " + std::to_string(has) + ")");
  };
  for (const QWidget* w : top->findChildren<QWidget*>()) {
    if (w->isHidden()) continue;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      if (button->text().isEmpty()) continue;
      if (qobject_cast<const QPushButton*>(w) != nullptr) {
        // A push button's own size hint asks for a style minimum; only the caption must fit.
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        note(button->text(), button->fontMetrics().horizontalAdvance(caption) + 6, button->width());
      } else {
        note(button->text(), button->sizeHint().width(), button->width());
      }
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (!label->wordWrap() && !label->text().isEmpty() && !label->text().contains(QLatin1Char('\n')))
        note(label->text(), label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
  }
  return out;
}

// The visible direct children that stick out of the widget, as "class name".
inline std::vector<std::string> ControlsOutside(const QWidget* dlg) {
  std::vector<std::string> out;
  for (const QWidget* w : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->isHidden() && !dlg->rect().contains(w->geometry()))
      out.push_back(w->metaObject()->className() + std::string(" ") + w->objectName().toStdString());
  return out;
}

// A scope in which a person answers: CORVANE_AUTO_ANSWER is unset and restored afterwards.
class WithAPerson {
 public:
  WithAPerson() {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
  }
  ~WithAPerson() {
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    platform::autoanswer::Reset();
  }
  WithAPerson(const WithAPerson&) = delete;
  WithAPerson& operator=(const WithAPerson&) = delete;

 private:
  std::optional<std::string> saved_;
};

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
