/*
 * Turns the rectangle a mouse drag asks for into one whose dragged edges lie on a grid or back at
 * their start values. BeginTracking has to run first: it stores the start rectangle, reads the
 * settings again and derives the grid offsets. AdjustRect then sends each edge the handle moves
 * through SnapEdge, which measures from that start rectangle, and lets the start follow an edge
 * that has moved. Hit tests and cursor codes depend on the tracked rectangle, the style and the
 * two permissions instead.
 */
#include "foundation/GridTracker.h"

#include <cstdlib>

#include "foundation/Settings.h"

namespace {
// A grid step below one pixel (a damaged or hand-edited profile) would divide by zero.
int Sane(int step) { return step < 1 ? 1 : step; }
}  // namespace

CGridTracker::CGridTracker() {
  m_sizeMin = {10, 10};
  m_bSnapToGrid = g_GridSnapToGrid.GetValue();
  m_nGridX = m_nGridY = g_GridGridSize.GetValue();
}

void CGridTracker::InflateTrackRect(int32_t dx, int32_t dy) {
  m_rect.left -= dx, m_rect.right += dx;
  m_rect.top -= dy, m_rect.bottom += dy;
}

// Grid steps given here last until BeginTracking reads them from the settings again.
void CGridTracker::Setup(const CRect& rect, CSize minimum, int gridX, int gridY, uint32_t style, int handleSize) {
  m_rect = rect;
  m_sizeMin = minimum;
  m_nGridX = gridX, m_nGridY = gridY;
  m_nStyle = style;
  if (handleSize != 0) m_nHandleSize = handleSize;
}

int CGridTracker::StepX() const { return m_bSnapToGrid ? Sane(m_nGridX) : 1; }
int CGridTracker::StepY() const { return m_bSnapToGrid ? Sane(m_nGridY) : 1; }

int CGridTracker::HitTestHandles(CPoint point) const {
  const int hit = HitTest(point);
  if (hit >= hitTopLeft && hit <= hitLeft) return m_bResizeAllowed ? 1 : 0;
  if (hit == hitMiddle) return m_bMoveAllowed ? 2 : 0;
  return 0;
}

int CGridTracker::CursorCode(CPoint point) const {
  int hit = HitTest(point);
  if (hit == hitNothing) return -1;
  hit = NormalizeHit(hit);
  if (hit <= hitLeft && !m_bResizeAllowed) return -1;
  if (hit == hitMiddle) {
    if (!m_bMoveAllowed) return -1;
    const CRect r = Normalized(m_rect);
    // HitTest also reports the middle for a point on a hatched border, so the rectangle itself,
    // without its right and bottom edges, tells the two apart.
    const bool inside = point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
    if (!inside && (m_nStyle & hatchedBorder)) return kHitHatchedBorder;
  }
  return hit;
}

int32_t CGridTracker::RoundToGrid(int32_t value, int step) {
  step = Sane(step);
  // With step 5, 12 gives 14 / 5 * 5 = 10 and 13 gives 15; -3 gives 0, since the division
  // truncates toward zero.
  return (value + (step >> 1)) / step * step;
}

void CGridTracker::BeginTracking(const CRect& windowInParent) {
  m_rectStart = m_rect;
  m_bSnapToGrid = g_GridSnapToGrid.GetValue();
  m_nGridX = m_nGridY = g_GridGridSize.GetValue();
  if (m_bSnapToGrid) {
    m_nGridOffsetX = windowInParent.left - RoundToGrid(windowInParent.left, m_nGridX);
    m_nGridOffsetY = windowInParent.top - RoundToGrid(windowInParent.top, m_nGridY);
  } else {
    m_nGridOffsetX = m_nGridOffsetY = 0;
  }
}

bool CGridTracker::SnapEdge(int32_t& edge, int32_t start, int step, int offset) {
  step = Sane(step);
  // The difference is taken in 64 bits so that edges far apart cannot overflow it.
  if (std::abs(static_cast<int64_t>(edge) - start) < step) {
    edge = start;
    return false;
  }
  // With step 5 and offset 2, 107 becomes 105 - 2 = 103, which in a window at 12 is 115 in the
  // parent.
  edge = edge / step * step - offset;
  return true;
}

void CGridTracker::AdjustRect(int hit, CRect* rect) {
  if (rect == nullptr) return;
  CRect& r = *rect;
  if (hit == hitMiddle) {
    if (!m_bMoveAllowed) {
      r = m_rectStart;
      return;
    }
    // The size has to be read before SnapEdge changes left and top; an axis that goes back takes
    // its far edge from the start instead.
    const int32_t width = r.Width(), height = r.Height();
    if (SnapEdge(r.left, m_rectStart.left, StepX(), m_nGridOffsetX))
      r.right = r.left + width;
    else
      r.right = m_rectStart.right;
    if (SnapEdge(r.top, m_rectStart.top, StepY(), m_nGridOffsetY))
      r.bottom = r.top + height;
    else
      r.bottom = m_rectStart.bottom;
    m_rectStart = r;
    return;
  }
  if (!m_bResizeAllowed) {
    r = m_rectStart;
    return;
  }
  auto x = [&](int32_t& e, int32_t s) { return SnapEdge(e, s, StepX(), m_nGridOffsetX); };
  auto y = [&](int32_t& e, int32_t s) { return SnapEdge(e, s, StepY(), m_nGridOffsetY); };
  // For a corner the vertical edge goes first and its result is dropped, so the start follows only
  // when the horizontal edge moved.
  bool lastMoved = false;
  switch (hit) {
    case hitTopLeft: y(r.top, m_rectStart.top), lastMoved = x(r.left, m_rectStart.left); break;
    case hitTopRight: y(r.top, m_rectStart.top), lastMoved = x(r.right, m_rectStart.right); break;
    case hitBottomRight: y(r.bottom, m_rectStart.bottom), lastMoved = x(r.right, m_rectStart.right); break;
    case hitBottomLeft: y(r.bottom, m_rectStart.bottom), lastMoved = x(r.left, m_rectStart.left); break;
    case hitTop: lastMoved = y(r.top, m_rectStart.top); break;
    case hitRight: lastMoved = x(r.right, m_rectStart.right); break;
    case hitBottom: lastMoved = y(r.bottom, m_rectStart.bottom); break;
    case hitLeft: lastMoved = x(r.left, m_rectStart.left); break;
    default: return;
  }
  if (lastMoved) m_rectStart = r;
}

// The pointers lead into m_rectStart itself, so writing through them changes what the next
// SnapEdge measures from.
void CGridTracker::GetStartModifyPointers(int hit, int32_t** px, int32_t** py, int32_t* x, int32_t* y) {
  if (hit == hitMiddle) hit = hitTopLeft;
  int32_t* ex = MovesLeft(hit) ? &m_rectStart.left : MovesRight(hit) ? &m_rectStart.right : nullptr;
  int32_t* ey = MovesTop(hit) ? &m_rectStart.top : MovesBottom(hit) ? &m_rectStart.bottom : nullptr;
  if (px) *px = ex;
  if (py) *py = ey;
  if (x) *x = ex ? *ex : m_rectStart.left + (m_rectStart.right - m_rectStart.left) / 2;
  if (y) *y = ey ? *ey : m_rectStart.top + (m_rectStart.bottom - m_rectStart.top) / 2;
}
