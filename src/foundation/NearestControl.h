#pragma once
// How the click manager picks the control a click anywhere in a dialog is meant for: the nearest
// visible, enabled control of its list, measured from the control's centre or from its edges,
// and the memory of the last two picks that decides whether a click is forwarded (only when the
// pick at the click is the one the last mouse move already marked).
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

struct ControlSpot {
  CRect rect;  // in screen coordinates
  bool visible = true;
  bool enabled = true;
};

// Squared distance from the point to the rectangle's centre (integer halves).
int64_t CentreDistance(const CRect& rect, CPoint point);
// 0 inside; the straight gap when the point is level with the rectangle on one axis; otherwise
// the distance to the nearest corner, truncated.
int64_t EdgeDistance(const CRect& rect, CPoint point);

// The index of the visible, enabled spot with the smallest distance, the first on a tie; -1
// when none qualifies.
int NearestByCentre(const std::vector<ControlSpot>& spots, CPoint point);
int NearestByEdge(const std::vector<ControlSpot>& spots, CPoint point);

// The last two picks, as list indexes (-1 none).
class NearestPicks {
 public:
  // A pick: the current one becomes the previous one; the winner (when there is one) becomes
  // current. Returns the winner or -1.
  int Pick(int winner) {
    m_previous = m_current;
    if (winner >= 0) m_current = winner;
    return winner;
  }
  // A click is forwarded only when it picked what the previous pick had already found.
  bool Repeated() const { return m_current >= 0 && m_current == m_previous; }
  int Current() const { return m_current; }
  int Previous() const { return m_previous; }
  void Reset() { m_current = m_previous = -1; }

 private:
  int m_current = -1;
  int m_previous = -1;
};
