#pragma once
// A dialog's companion that lets the user click anywhere: it finds the listed control nearest to
// the mouse, marks it with a one-pixel frame, gives an edit field the focus, and forwards left
// clicks to it, but only when the control under the click is the one the last mouse move had
// already marked. The dialog hands its messages to HandleMessage; SetParent does that by
// watching the dialog's events.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "foundation/NearestControl.h"
#include "foundation/Rect.h"
#include "platform/Color.h"

class COverlay;
class QEvent;
class QPainter;
class QWidget;

class CEZClickManager : public QObject {
 public:
  static constexpr platform::ColorRef kDefaultColour = platform::MakeColorRef(65, 73, 241);

  CEZClickManager();
  CEZClickManager(QWidget* parent, platform::ColorRef colour);
  ~CEZClickManager() override;

  void AddControl(int id);
  int RemoveControl(int id);
  // Every push button, check box and radio button (not group boxes) and every edit field of the
  // parent, in its child order.
  void AddAllControls();
  void SetParent(QWidget* parent);
  void SetColour(platform::ColorRef colour) { m_colour = colour; }

  // Points in the parent's client coordinates.
  QWidget* FindNearest(CPoint point);
  // The nearest control's id; -1 (and nothing changes) when no control qualifies.
  void FindNearestId(CPoint point, int* id);
  QWidget* FindNearestByEdge(CPoint point);

  // The messages of the parent: clicks, moves, cursor requests and painting. True when it
  // forwarded a click.
  bool HandleMessage(QEvent* event);

  void Highlight(QWidget* control);
  void Unhighlight();
  void RedrawCurrent();
  void DrawFrame(QPainter& painter, const CRect& rect) const;

  const std::vector<int>& Controls() const { return m_ids; }
  int CurrentIndex() const { return m_picks.Current(); }
  int PreviousIndex() const { return m_picks.Previous(); }
  // The control whose frame is shown, or null.
  QWidget* Marked() const { return m_marked; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<ControlSpot> Spots(std::vector<QWidget*>& controls) const;
  QWidget* Pick(CPoint point, bool byEdge);
  CRect RectInParent(const QWidget* control) const;
  void ShowFrameOn(QWidget* control);
  QPoint CursorInParent() const;

  std::vector<int> m_ids;
  QPointer<QWidget> m_parent;
  NearestPicks m_picks;
  platform::ColorRef m_colour = kDefaultColour;
  QPointer<QWidget> m_marked;
  QPointer<COverlay> m_overlay;
  bool m_bForwarding = false;
};
