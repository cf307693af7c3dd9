#pragma once
// Drawing over a window "now", on top of its children: a transparent child that covers the
// window, lets every mouse event through, and paints what its owner says. Controls that mark
// something over a dialog (the click manager's frame, the marching dashes of a selection) use it,
// since nothing may be painted on a window outside its own paint event.
#include <QWidget>
#include <functional>

class COverlay : public QWidget {
 public:
  using Painter = std::function<void(QPainter&)>;
  COverlay(QWidget* window, Painter painter);

  // Covers the window again, goes on top and repaints before returning.
  void DrawNow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Painter painter_;
};
