#pragma once
// The geometry of a rectangle that the user moves and resizes with the mouse: eight handles on
// its corners and sides, hit codes, and the drag arithmetic that the window side feeds with mouse
// positions. Every step of a drag ends in AdjustRect, which derived trackers override to impose
// their own rules (a grid, permissions).
#include <cstdint>

#include "foundation/Rect.h"
#include "foundation/Size.h"

class CRectTracker {
 public:
  enum StyleFlags : uint32_t {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  // Hit codes: the corners clockwise from top-left, then the sides clockwise from the top.
  enum TrackerHit : int {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker() = default;
  CRectTracker(const CRect& rect, uint32_t style) : m_rect(rect), m_nStyle(style) {}
  virtual ~CRectTracker() = default;

  // The rectangle with its left and right, top and bottom in order.
  static CRect Normalized(const CRect& rect);
  // The area the tracker covers on screen: the rectangle with its outside handles or hatched
  // border and its frame line.
  CRect GetTrueRect() const;
  // Bit n set: handle n is shown. The corners always; the side handles when the side is long
  // enough to hold three handles and a gap.
  virtual unsigned GetHandleMask() const;
  // The square of a handle, for the hit code as the user sees it (top-left is the upper left
  // corner on screen whatever the rectangle's orientation).
  CRect GetHandleRect(int hit) const;
  // The code under the point as the user sees it: a handle, the middle (inside, or on a
  // hatched border), or hitNothing.
  int HitTest(CPoint point) const;
  // Turns a code as seen on screen into the handle of the stored rectangle, which may be
  // inverted (its right left of its left, its bottom above its top); the mapping is its own
  // inverse.
  int NormalizeHit(int hit) const;
  int GetHandleSize() const { return m_nHandleSize; }

  // A drag of the handle that hit names (after NormalizeHit), starting at point.
  void BeginDrag(int hit, CPoint point);
  // The mouse is at point: the dragged edges follow it, the rectangle is kept from turning
  // inside out unless inversion is allowed, then AdjustRect has the last word.
  void DragTo(CPoint point);
  bool IsDragging() const { return m_nDragHit != hitNothing; }
  int DragHit() const { return m_nDragHit; }
  // Ends the drag; cancel puts the rectangle back where the drag began. True when the drag was
  // completed and left the rectangle somewhere else.
  bool EndDrag(bool cancel);

  // Called for every step of a drag with the rectangle the mouse asks for. The base keeps the
  // dragged edges at least the minimum size apart.
  virtual void AdjustRect(int hit, CRect* rect);
  // Called after the rectangle changed during a drag.
  virtual void OnChangedRect(const CRect& oldRect) { (void)oldRect; }

  CRect m_rect;
  uint32_t m_nStyle = 0;
  CSize m_sizeMin{8, 8};
  int m_nHandleSize = 6;
  bool m_bAllowInvert = false;

 protected:
  // Which edges a handle moves.
  static bool MovesLeft(int hit);
  static bool MovesRight(int hit);
  static bool MovesTop(int hit);
  static bool MovesBottom(int hit);

 private:
  int m_nDragHit = hitNothing;
  CPoint m_dragStart;
  CRect m_dragRect;
};
