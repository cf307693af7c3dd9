#pragma once
// The authoring tools' mouse work on an image: defining a hotspot as a rectangle (press, drag,
// release) or a polygon (a press for each point, the right button to end), dragging a marker's
// area, and the crosshair. The state and the decisions live here; the window draws the rubber
// band this reports in its inverting mode and hands the end of a definition to its owner. Only
// the Hotspot and Marker dialogs start these, and nothing in the player opens them.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Rect.h"
#include "images/Hotspots.h"

namespace images {

class CHotspotDefinition {
 public:
  enum Kind : int32_t { kRectangle = 0, kPolygon = 1 };
  // The marker drag's outline by shape: 1 a line, 3 an ellipse, any other a rectangle.
  enum class Band { kNone, kPolyline, kRectangle, kLine, kEllipse };

  // Maps a window point to the picture (the image's WindowToImage).
  using ToPicture = std::function<CPoint(CPoint)>;

  // Starts a hotspot definition of the kind; the command goes to the owner when it ends.
  void BeginDefineHotspot(int32_t kind, int32_t command);
  void BeginDefineMarker(int32_t command, int32_t shape);
  bool IsDefining() const { return m_bDefine || m_bMarkerDrag; }

  // Mouse input while defining (window coordinates); each answers whether the definition took
  // it. A finished hotspot is added to the array, mapped to the picture; `ended` then holds the
  // command to send to the owner (0: none).
  bool ButtonDown(CPoint p);
  bool MouseMove(CPoint p);
  bool ButtonUp(CPoint p, CHotspotArray& hotspots, const ToPicture& toPicture, int32_t& ended);
  bool RightButton(CHotspotArray& hotspots, const ToPicture& toPicture, int32_t& ended);

  // What the window draws now, inverted over the picture, and its points.
  Band CurrentBand(std::vector<CPoint>& points) const;
  // The rubber band's rectangle (start corner, last position; all -1 when idle), the marker
  // drag's, and the polygon under definition.
  const CRect& RubberBand() const { return m_rcBand; }
  const CRect& MarkerRect() const { return m_rcMarker; }
  const CPointArray& NewPolygon() const { return m_newPolygon; }
  int32_t Kind() const { return m_nKind; }

 private:
  BOOL m_bDefine = 0;
  int32_t m_nKind = kRectangle;
  int32_t m_nCommand = 0;
  CRect m_rcBand{-1, -1, -1, -1};
  CPointArray m_newPolygon;
  BOOL m_bMarkerDrag = 0;
  int32_t m_nMarkerCommand = 0;
  int32_t m_nMarkerShape = 0;
  CRect m_rcMarker{-1, -1, -1, -1};
};

// The crosshair of the authoring tools: a vertical and a horizontal line through a point, drawn
// inverted so that drawing twice erases. The image's mouse handler that would move it is
// switched off, so the player never draws it.
class CCrossHair {
 public:
  virtual ~CCrossHair() = default;
  // Draws at (x, y), or at the last position for -1, -1; with reset and -1, -1 the last
  // position is forgotten. draw receives the point to invert lines through.
  void Draw(const std::function<void(CPoint)>& draw, int32_t x, int32_t y, bool reset);
  void MoveTo(const std::function<void(CPoint)>& draw, int32_t x, int32_t y);
  void Begin(const std::function<void(CPoint)>& draw, CPoint at);
  void End(const std::function<void(CPoint)>& draw);
  bool IsActive() const { return m_bActive; }
  CPoint Last() const { return CPoint{m_nLastX, m_nLastY}; }

 private:
  int32_t m_nLastX = -1;
  int32_t m_nLastY = -1;
  bool m_bFresh = true;
  bool m_bActive = false;
};

// The line direction of a marker dragged from (x1, y1) to (x2, y2), and the drag rectangle made
// whole (a vertical or horizontal line gets one pixel of width).
int32_t MarkerLineDirection(CRect& drag);

}  // namespace images
