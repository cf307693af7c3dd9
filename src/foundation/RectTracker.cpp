/*
 * Places the handles of a resizable rectangle, finds which part a point hits, and moves edges
 * during a drag. The stored rectangle may be inverted, so drawing and hit geometry work on a
 * normalized copy while dragging changes the stored edges; NormalizeHit translates between the
 * two. BeginDrag saves the start point and rectangle, each DragTo computes the new rectangle from
 * them, and EndDrag keeps the result or restores the saved one.
 */
#include "foundation/RectTracker.h"

#include <algorithm>
#include <utility>

namespace {

bool Contains(const CRect& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

CRect Inflated(CRect r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

CRect CRectTracker::Normalized(const CRect& rect) {
  return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
}

// The two enlargements add up: with handles of 6 pixels placed outside and a line border, each
// side grows by 5 + 1 = 6.
CRect CRectTracker::GetTrueRect() const {
  int32_t by = 0;
  if (m_nStyle & (resizeOutside | hatchedBorder)) by += m_nHandleSize - 1;
  if (m_nStyle & (solidLine | dottedLine)) ++by;
  return Inflated(Normalized(m_rect), by);
}

// Bits 0 to 3 are the corners, which are always present. A side handle appears only where the edge
// has space between its corners: with a handle size of 6, a width of 22 shows no top or bottom
// handle and 23 does.
unsigned CRectTracker::GetHandleMask() const {
  unsigned mask = 0x0F;
  const CRect r = Normalized(m_rect);
  const int32_t room = m_nHandleSize * 3 + 4;
  if (r.Width() > room) mask |= (1u << hitTop) | (1u << hitBottom);
  if (r.Height() > room) mask |= (1u << hitRight) | (1u << hitLeft);
  return mask;
}

CRect CRectTracker::GetHandleRect(int hit) const {
  CRect r = Normalized(m_rect);
  if (m_nStyle & (solidLine | dottedLine)) r = Inflated(r, 1);
  const int32_t s = m_nHandleSize;
  // Outside handles sit beyond the rectangle's edges, inside ones within them.
  const int32_t out = (m_nStyle & resizeOutside) ? s : 0;
  // For inside handles of 6 on a rectangle from 0 to 100, the left, middle and right positions are
  // 0, 47 and 94.
  const int32_t xl = r.left - out, xr = r.right + out - s, xm = r.left + (r.Width() - s) / 2;
  const int32_t yt = r.top - out, yb = r.bottom + out - s, ym = r.top + (r.Height() - s) / 2;
  int32_t x = xm, y = ym;
  switch (hit) {
    case hitTopLeft: x = xl, y = yt; break;
    case hitTopRight: x = xr, y = yt; break;
    case hitBottomRight: x = xr, y = yb; break;
    case hitBottomLeft: x = xl, y = yb; break;
    case hitTop: y = yt; break;
    case hitRight: x = xr; break;
    case hitBottom: y = yb; break;
    case hitLeft: x = xl; break;
    // The middle and a miss have no handle; the empty rectangle contains no point.
    default: return {};
  }
  return {x, y, x + s, y + s};
}

int CRectTracker::HitTest(CPoint point) const {
  if (!Contains(GetTrueRect(), point)) return hitNothing;
  const unsigned mask = GetHandleMask();
  // Handles are tested before the middle because inside handles lie within the rectangle. Corners
  // come first in the numbering, so they win over side handles.
  for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
    if ((mask & (1u << hit)) && Contains(GetHandleRect(hit), point)) return hit;
  if (!(m_nStyle & hatchedBorder)) {
    CRect inside = Normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) inside = Inflated(inside, 1);
    if (!Contains(inside, point)) return hitNothing;  // between two outside handles
  }
  return hitMiddle;
}

// Turns the handle the user sees into the stored edge it stands for. With left = 100 and right =
// 20, the handle seen on the left is hitLeft but belongs to the right edge, so hitRight comes
// back. The tables are indexed by hit code and depend on that order; when both axes are inverted,
// both apply, and top left becomes bottom right.
int CRectTracker::NormalizeHit(int hit) const {
  if (hit < hitTopLeft || hit > hitLeft) return hit;
  if (m_rect.right < m_rect.left) {
    static constexpr int kMirrorX[] = {hitTopRight, hitTopLeft, hitBottomLeft, hitBottomRight,
                                       hitTop,      hitLeft,    hitBottom,     hitRight};
    hit = kMirrorX[hit];
  }
  if (m_rect.bottom < m_rect.top) {
    static constexpr int kMirrorY[] = {hitBottomLeft, hitBottomRight, hitTopRight, hitTopLeft,
                                       hitBottom,     hitRight,       hitTop,      hitLeft};
    hit = kMirrorY[hit];
  }
  return hit;
}

// A corner answers true to one horizontal and one vertical test, so dragging it moves two edges.
bool CRectTracker::MovesLeft(int hit) { return hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft; }
bool CRectTracker::MovesRight(int hit) { return hit == hitTopRight || hit == hitBottomRight || hit == hitRight; }
bool CRectTracker::MovesTop(int hit) { return hit == hitTopLeft || hit == hitTopRight || hit == hitTop; }
bool CRectTracker::MovesBottom(int hit) { return hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom; }

void CRectTracker::BeginDrag(int hit, CPoint point) {
  // Any other code becomes hitNothing, which makes DragTo and EndDrag do nothing.
  m_nDragHit = (hit >= hitTopLeft && hit <= hitMiddle) ? hit : hitNothing;
  m_dragStart = point;
  m_dragRect = m_rect;
}

void CRectTracker::DragTo(CPoint point) {
  if (m_nDragHit == hitNothing) return;
  // Measured from the start of the drag, not from the last call, so limits applied on the way
  // leave no error and returning to the start point restores the start rectangle.
  const int32_t dx = point.x - m_dragStart.x, dy = point.y - m_dragStart.y;
  CRect r = m_dragRect;
  const bool middle = m_nDragHit == hitMiddle;
  if (middle || MovesLeft(m_nDragHit)) r.left += dx;
  if (middle || MovesRight(m_nDragHit)) r.right += dx;
  if (middle || MovesTop(m_nDragHit)) r.top += dy;
  if (middle || MovesBottom(m_nDragHit)) r.bottom += dy;
  if (!m_bAllowInvert && !middle) {
    // A dragged edge stops at the opposite one (the orientation of the start is kept).
    const bool flippedX = m_dragRect.right < m_dragRect.left, flippedY = m_dragRect.bottom < m_dragRect.top;
    // A left edge at 10 dragged by 60 against a right edge at 50 would reach 70 and is held at 50.
    if (MovesLeft(m_nDragHit)) r.left = flippedX ? std::max(r.left, r.right) : std::min(r.left, r.right);
    if (MovesRight(m_nDragHit)) r.right = flippedX ? std::min(r.right, r.left) : std::max(r.right, r.left);
    if (MovesTop(m_nDragHit)) r.top = flippedY ? std::max(r.top, r.bottom) : std::min(r.top, r.bottom);
    if (MovesBottom(m_nDragHit)) r.bottom = flippedY ? std::min(r.bottom, r.top) : std::max(r.bottom, r.top);
  }
  // Must follow the stop above, which can leave the edge exactly on the opposite one; the minimum
  // size then pushes it back out.
  AdjustRect(m_nDragHit, &r);
  if (r == m_rect) return;
  const CRect old = m_rect;
  // Stored before the notification, so OnChangedRect finds the new rectangle in place and receives
  // the old one.
  m_rect = r;
  OnChangedRect(old);
}

// True only when a drag was running, was not cancelled and left a different rectangle. Cancelling
// restores the start rectangle without calling OnChangedRect.
bool CRectTracker::EndDrag(bool cancel) {
  if (m_nDragHit == hitNothing) return false;
  m_nDragHit = hitNothing;
  if (cancel) {
    m_rect = m_dragRect;
    return false;
  }
  return !(m_rect == m_dragRect);
}

void CRectTracker::AdjustRect(int hit, CRect* rect) {
  // Moving the whole rectangle does not change its size, so no minimum applies.
  if (rect == nullptr || hit == hitMiddle) return;
  // Keeps the dragged edge far enough from the fixed one, on the side it is on.
  // An edge lying on the fixed one goes to its usual side (left and top before, right and bottom
  // after).
  auto keep = [](int32_t& moving, int32_t fixed, int32_t minimum, int usualSide) {
    // With the fixed edge at 50 and a minimum of 8, an edge at 47 has a span of -3 and goes to 42,
    // while one at 53 goes to 58.
    const int32_t span = moving - fixed;
    if (span >= minimum || span <= -minimum) return;
    const int side = span < 0 ? -1 : (span > 0 ? 1 : usualSide);
    moving = fixed + side * minimum;
  };
  if (MovesLeft(hit)) keep(rect->left, rect->right, m_sizeMin.cx, -1);
  if (MovesRight(hit)) keep(rect->right, rect->left, m_sizeMin.cx, 1);
  if (MovesTop(hit)) keep(rect->top, rect->bottom, m_sizeMin.cy, -1);
  if (MovesBottom(hit)) keep(rect->bottom, rect->top, m_sizeMin.cy, 1);
}
