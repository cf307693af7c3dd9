#pragma once
// The rules of the object tracker that need no window: the grid of the section Grid that every
// dragged edge snaps to, the permissions to move and to resize, and which cursor code a point
// asks for. The window side (foundation/qt/ObjectTracker.h) adds cursors, the mouse loop and the
// drawing.
#include <cstdint>

#include "foundation/RectTracker.h"

class CGridTracker : public CRectTracker {
 public:
  // The code of a point on a hatched border outside the rectangle.
  static constexpr int kHitHatchedBorder = 9;

  // Snap flag and grid steps from the settings SnapToGrid and GridSize; minimum size 10 x 10;
  // moving and resizing allowed.
  CGridTracker();

  void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { m_rect = {left, top, right, bottom}; }
  void InflateTrackRect(int32_t dx, int32_t dy);
  // The handle size only when it is not 0.
  void Setup(const CRect& rect, CSize minimum, int gridX, int gridY, uint32_t style, int handleSize);

  void SetSnapToGrid(int on) { m_bSnapToGrid = on; }
  int GetSnapToGrid() const { return m_bSnapToGrid; }
  void SetGridSize(int step) { m_nGridX = m_nGridY = step; }
  void SetGridSteps(int x, int y) { m_nGridX = x, m_nGridY = y; }
  int GetGridX() const { return m_nGridX; }
  int GetGridY() const { return m_nGridY; }
  void SetMoveAllowed(int on) { m_bMoveAllowed = on; }
  void SetResizeAllowed(int on) { m_bResizeAllowed = on; }
  int IsMoveAllowed() const { return m_bMoveAllowed; }
  int IsResizeAllowed() const { return m_bResizeAllowed; }
  int GetGridOffsetX() const { return m_nGridOffsetX; }
  int GetGridOffsetY() const { return m_nGridOffsetY; }
  const CRect& GetStartRect() const { return m_rectStart; }

  // 1 on a handle that may be dragged, 2 in the middle when moving is allowed, else 0.
  int HitTestHandles(CPoint point) const;
  // The cursor code for a point (0 to 9, see the hit codes), or -1 when the point hits nothing
  // the tracker lets the user drag.
  int CursorCode(CPoint point) const;

  // The start of a drag: the start rectangle becomes the tracked one, the snap flag and the grid
  // steps are read again from the settings, and the grid offsets are taken from where the
  // tracked window lies in its parent (windowInParent) so that the window lands on the parent's
  // grid.
  void BeginTracking(const CRect& windowInParent);

  void AdjustRect(int hit, CRect* rect) override;

  // The coordinates of the start rectangle that a handle changes; the middle counts as top-left,
  // and an axis the handle leaves alone gives null and the centre.
  void GetStartModifyPointers(int hit, int32_t** px, int32_t** py, int32_t* x, int32_t* y);

  // Where an edge lands: back at its start value when it moved less than a step, else on the
  // grid (truncating toward zero) less the axis' offset. True when it left its start value.
  static bool SnapEdge(int32_t& edge, int32_t start, int step, int offset);
  // The nearest grid line of a coordinate (halves round up for positive coordinates).
  static int32_t RoundToGrid(int32_t value, int step);

 protected:
  // The steps in force: the grid when snapping, else one pixel; never below one pixel.
  int StepX() const;
  int StepY() const;

  int m_nGridX = 1;
  int m_nGridY = 1;
  CRect m_rectStart;
  int m_bResizeAllowed = 1;
  int m_bMoveAllowed = 1;
  int m_bSnapToGrid = 0;
  int m_nGridOffsetX = 0;
  int m_nGridOffsetY = 0;
};
