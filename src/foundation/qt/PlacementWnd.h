#pragma once
// The window with which a new page object is placed: a hatched rectangle of the object's size
// that follows the mouse over the page until a click places it. The right button or Escape
// cancels. Under CORVANE_AUTO_ANSWER nothing follows the mouse: the answer "cancel" cancels and
// any other places the object on the parent's centre.
#include <QWidget>

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "platform/Color.h"

class CPlacementWnd : public QWidget {
 public:
  static constexpr int kWindowId = 7000;

  CPlacementWnd(int width, int height);

  // 0 when some window holds the mouse already; else 1 once the placement ended, with the
  // object's rectangle in the parent's client coordinates in m_placement (empty when cancelled).
  int Run(QWidget* parent);

  CSize Size() const { return {m_width, m_height}; }
  CRect m_placement;
  platform::ColorRef m_hatchColor = platform::MakeColorRef(192, 192, 192);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CentreOn(QPoint point);
  void Finish(bool place);

  int m_width;
  int m_height;
  QWidget* m_parent = nullptr;
  bool m_buttonDown = false;
  bool m_running = false;
};
