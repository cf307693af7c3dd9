/*
 * Tracks mouse input while a hotspot or marker is being dragged out, and computes the outline to
 * show meanwhile. A Begin call arms one mode, presses and moves update its rectangle or polygon,
 * and the release or right button disarms it and hands back the command once. A marker drag takes
 * precedence over a hotspot definition, and a left edge of -1 means that no press has come yet.
 * The crosshair and the marker's line direction are separate helpers.
 */
#include "images/HotspotDefine.h"

#include <algorithm>

namespace images {
namespace {

constexpr int32_t kMinimumSide = 5;

CRect Normalized(const CRect& r) {
  return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom));
}

}  // namespace

void CHotspotDefinition::BeginDefineHotspot(int32_t kind, int32_t command) {
  m_newPolygon.Reset();
  m_newPolygon.m_action.m_guid.Create();
  m_nKind = kind;
  m_nCommand = command;
  m_bDefine = 1;
  m_rcBand = CRect(-1, -1, -1, -1);
}

void CHotspotDefinition::BeginDefineMarker(int32_t command, int32_t shape) {
  m_nMarkerCommand = command;
  m_nMarkerShape = shape;
  m_bMarkerDrag = 1;
  m_rcMarker = CRect(-1, -1, -1, -1);
}

bool CHotspotDefinition::ButtonDown(CPoint p) {
  if (m_bMarkerDrag) {
    m_rcMarker = CRect(p.x, p.y, p.x, p.y);
    return true;
  }
  if (!m_bDefine) return false;
  if (m_nKind == kPolygon) {
    // Only the first press sets the band; after that its right and bottom follow the mouse as the
    // polygon's loose end.
    if (m_newPolygon.GetSize() == 0) m_rcBand = CRect(p.x, p.y, p.x, p.y);
    m_newPolygon.Add(p.x, p.y);
  } else {
    m_rcBand = CRect(p.x, p.y, p.x, p.y);
  }
  return true;
}

bool CHotspotDefinition::MouseMove(CPoint p) {
  if (m_bMarkerDrag) {
    // Before the press the move is still taken, but there is no start corner to stretch from.
    if (m_rcMarker.left == -1) return true;
    m_rcMarker.right = p.x;
    m_rcMarker.bottom = p.y;
    return true;
  }
  if (!m_bDefine) return false;
  const bool started = m_nKind == kPolygon ? m_newPolygon.GetSize() > 0 : m_rcBand.left != -1;
  if (started) {
    m_rcBand.right = p.x;
    m_rcBand.bottom = p.y;
  }
  return true;
}

bool CHotspotDefinition::ButtonUp(CPoint p, CHotspotArray& hotspots, const ToPicture& toPicture, int32_t& ended) {
  ended = 0;
  if (m_bMarkerDrag) {
    m_rcMarker.right = p.x;
    m_rcMarker.bottom = p.y;
    // The rectangle is neither reset nor put in order, so MarkerRect still tells where the drag
    // began and ended.
    m_bMarkerDrag = 0;
    ended = m_nMarkerCommand;
    m_nMarkerCommand = 0;
    return true;
  }
  if (!m_bDefine) return false;
  // Releasing the button doesn't end a polygon; it goes on collecting points until the right
  // button.
  if (m_nKind != kRectangle) return true;
  m_rcBand.right = p.x;
  m_rcBand.bottom = p.y;
  CRect r = Normalized(m_rcBand);
  // Applied in window units, before mapping. A drag from (40, 30) to (38, 60) is first ordered to
  // 38..40 across, then widened to 38..43.
  if (r.Width() < kMinimumSide) r.right = r.left + kMinimumSide;
  if (r.Height() < kMinimumSide) r.bottom = r.top + kMinimumSide;
  m_bDefine = 0;
  m_newPolygon.Reset();
  // A rectangle is stored as a four-point polygon, clockwise from the top left, with each corner
  // mapped on its own.
  for (const CPoint corner : {CPoint{r.left, r.top}, CPoint{r.right, r.top}, CPoint{r.right, r.bottom}, CPoint{r.left, r.bottom}}) {
    const CPoint q = toPicture(corner);
    m_newPolygon.Add(q.x, q.y);
  }
  hotspots.Add(m_newPolygon);
  m_rcBand = CRect(-1, -1, -1, -1);
  ended = m_nCommand;
  m_nCommand = 0;
  return true;
}

bool CHotspotDefinition::RightButton(CHotspotArray& hotspots, const ToPicture& toPicture, int32_t& ended) {
  ended = 0;
  if (!m_bDefine || m_nKind != kPolygon) return false;
  m_bDefine = 0;
  for (int32_t i = 0; i < m_newPolygon.GetSize(); ++i) {
    const CPoint q = toPicture(m_newPolygon.GetAt(i));
    // Points were gathered in window coordinates and are replaced in place, so NewPolygon holds
    // picture coordinates from here until the next definition.
    m_newPolygon.SetAt(i, q.x, q.y);
  }
  hotspots.Add(m_newPolygon);
  m_rcBand = CRect(-1, -1, -1, -1);
  ended = m_nCommand;
  m_nCommand = 0;
  return true;
}

CHotspotDefinition::Band CHotspotDefinition::CurrentBand(std::vector<CPoint>& points) const {
  // Cleared first, so kNone always comes with an empty list.
  points.clear();
  if (m_bMarkerDrag) {
    if (m_rcMarker.left == -1) return Band::kNone;
    points = {{m_rcMarker.left, m_rcMarker.top}, {m_rcMarker.right, m_rcMarker.bottom}};
    return m_nMarkerShape == 1 ? Band::kLine : m_nMarkerShape == 3 ? Band::kEllipse : Band::kRectangle;
  }
  if (!m_bDefine) return Band::kNone;
  if (m_nKind == kRectangle) {
    if (m_rcBand.left == -1) return Band::kNone;
    points = {{m_rcBand.left, m_rcBand.top}, {m_rcBand.right, m_rcBand.bottom}};
    return Band::kRectangle;
  }
  if (m_newPolygon.GetSize() == 0) return Band::kNone;
  // From the first point through every point to the mouse, and back to the first from two on.
  points = m_newPolygon.Points();
  points.push_back(CPoint{m_rcBand.right, m_rcBand.bottom});
  if (m_newPolygon.GetSize() >= 2) points.push_back(m_newPolygon.GetAt(0));
  return Band::kPolyline;
}

void CCrossHair::Draw(const std::function<void(CPoint)>& draw, int32_t x, int32_t y, bool reset) {
  if (x == -1 && y == -1) {
    if (reset) {
      // Inverting the same lines again erases them; with no last position there is nothing to
      // erase.
      if (m_nLastX != -1 || m_nLastY != -1) draw(CPoint{m_nLastX, m_nLastY});
      m_nLastX = m_nLastY = -1;
      m_bFresh = true;
      return;
    }
    x = m_nLastX;
    y = m_nLastY;
  }
  draw(CPoint{x, y});
  m_nLastX = x;
  m_nLastY = y;
  m_bFresh = false;
}

void CCrossHair::MoveTo(const std::function<void(CPoint)>& draw, int32_t x, int32_t y) {
  // Erases the old lines before drawing the new: going from (10, 20) to (12, 20) calls draw with
  // each point in that order. A fresh crosshair has nothing to erase.
  if (!m_bFresh) draw(CPoint{m_nLastX, m_nLastY});
  Draw(draw, x, y, false);
}

// Doesn't erase an earlier position, so a crosshair still on show has to be ended first.
void CCrossHair::Begin(const std::function<void(CPoint)>& draw, CPoint at) {
  m_bActive = true;
  Draw(draw, at.x, at.y, false);
}

void CCrossHair::End(const std::function<void(CPoint)>& draw) {
  Draw(draw, -1, -1, true);
  m_bActive = false;
}

// Directions run clockwise in eighths from 0 for up: 2 is right, 4 down, 6 left. A drag from (50,
// 10) to (20, 40) gives 5 and the rectangle (20, 10, 50, 40).
int32_t MarkerLineDirection(CRect& d) {
  int32_t direction;
  if (d.right < d.left) {
    direction = d.top < d.bottom ? 5 : 7;
  } else if (d.left < d.right) {
    direction = d.top < d.bottom ? 3 : 1;
  } else {
    direction = d.top < d.bottom ? 4 : 0;
    d.right += 1;
  }
  // Overrides the diagonal chosen above for a level line. A plain click at (8, 8) was already
  // widened to the right, so it ends as direction 2 with a one-pixel square.
  if (d.top == d.bottom) {
    direction = d.left < d.right ? 2 : 6;
    d.bottom += 1;
  }
  // Must come last, because the order of the corners is what tells the direction.
  d = Normalized(d);
  return direction;
}

}  // namespace images
