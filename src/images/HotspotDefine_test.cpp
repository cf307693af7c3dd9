// The authoring tools' mouse work: rectangles and polygons become hotspots, marker drags give
// their rectangle and line direction, the crosshair erases what it drew.
#include "images/HotspotDefine.h"

#include <gtest/gtest.h>

namespace images {

namespace {

// The picture at half the window's size.
CPoint Half(CPoint p) { return CPoint{p.x / 2, p.y / 2}; }

// Runs the whole drag through CHotspotDefinition: begin, press, move, release. The first drag,
// from (30, 40) to (32, 41), is only 2 by 1, so its right and bottom move out to 30 + 5 and 40 +
// 5. The other two run backwards in both directions or in one and come out with their edges in
// order.
TEST(HotspotDefine, DraggedRectanglesAreNormalizedAndAtLeastFivePixels) {
  struct Case {
    CPoint from, to;
    CRect window;  // the rectangle before mapping
  };
  const Case cases[] = {
      {{30, 40}, {32, 41}, CRect(30, 40, 35, 45)},
      {{80, 90}, {20, 10}, CRect(20, 10, 80, 90)},
      {{50, 10}, {10, 60}, CRect(10, 10, 50, 60)},
  };
  for (const Case& c : cases) {
    CHotspotDefinition d;
    CHotspotArray hotspots;
    d.BeginDefineHotspot(CHotspotDefinition::kRectangle, 937);
    EXPECT_EQ(d.RubberBand(), CRect(-1, -1, -1, -1));
    d.ButtonDown(c.from);
    // The last move lies 3 pixels off the release, so in the two larger cases the result is right
    // only if the corner comes from ButtonUp and not from the move before it.
    d.MouseMove(CPoint{c.to.x + 3, c.to.y});
    std::vector<CPoint> band;
    EXPECT_EQ(d.CurrentBand(band), CHotspotDefinition::Band::kRectangle);
    // The band keeps the raw start and pointer position; ordering the edges waits for the release.
    EXPECT_EQ(band, (std::vector<CPoint>{c.from, {c.to.x + 3, c.to.y}}));
    int32_t ended = -1;
    ASSERT_TRUE(d.ButtonUp(c.to, hotspots, [](CPoint p) { return p; }, ended));
    EXPECT_EQ(ended, 937);
    ASSERT_EQ(hotspots.GetSize(), 1);
    const CRect& r = c.window;
    EXPECT_EQ(hotspots.GetAt(0)->Points(), (std::vector<CPoint>{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}));
    EXPECT_FALSE(d.IsDefining());
    EXPECT_EQ(d.RubberBand(), CRect(-1, -1, -1, -1));
    EXPECT_FALSE(d.ButtonDown(CPoint{1, 1})) << "idle again";
  }
}

TEST(HotspotDefine, PolygonsEndWithTheRightButtonMappedToThePicture) {
  CHotspotDefinition d;
  CHotspotArray hotspots;
  // This polygon takes id 0, which is why the drawn one must get id 1 and land at index 1.
  CPointArray earlier;
  earlier.Add(0, 0);
  hotspots.Add(earlier);
  d.BeginDefineHotspot(CHotspotDefinition::kPolygon, 937);
  std::vector<CPoint> band;
  d.ButtonDown(CPoint{10, 10});
  d.MouseMove(CPoint{50, 12});
  EXPECT_EQ(d.CurrentBand(band), CHotspotDefinition::Band::kPolyline);
  EXPECT_EQ(band, (std::vector<CPoint>{{10, 10}, {50, 12}})) << "one point: no way back yet";
  d.ButtonDown(CPoint{50, 10});
  d.ButtonDown(CPoint{50, 60});
  d.MouseMove(CPoint{12, 58});
  d.CurrentBand(band);
  EXPECT_EQ(band, (std::vector<CPoint>{{10, 10}, {50, 10}, {50, 60}, {12, 58}, {10, 10}}));
  int32_t ended = 0;
  EXPECT_TRUE(d.ButtonUp(CPoint{12, 58}, hotspots, Half, ended)) << "a release belongs to the definition";
  EXPECT_EQ(ended, 0);
  // The right button closes the polygon without adding a point: the last pointer position (12, 58)
  // is no corner, and (50, 60) is stored as (25, 30).
  ASSERT_TRUE(d.RightButton(hotspots, Half, ended));
  EXPECT_EQ(ended, 937);
  ASSERT_EQ(hotspots.GetSize(), 2);
  EXPECT_EQ(hotspots.GetAt(1)->Points(), (std::vector<CPoint>{{5, 5}, {25, 5}, {25, 30}}));
  EXPECT_EQ(hotspots.GetAt(1)->m_nId, 1) << "the next id";
  EXPECT_FALSE(d.RightButton(hotspots, Half, ended));
}

TEST(HotspotDefine, MarkerDragsAndTheirLineDirections) {
  CHotspotDefinition d;
  CHotspotArray hotspots;
  d.BeginDefineMarker(971, 3);
  std::vector<CPoint> band;
  d.MouseMove(CPoint{5, 5});
  EXPECT_EQ(d.CurrentBand(band), CHotspotDefinition::Band::kNone) << "no start yet";
  d.ButtonDown(CPoint{10, 50});
  d.MouseMove(CPoint{60, 70});
  EXPECT_EQ(d.CurrentBand(band), CHotspotDefinition::Band::kEllipse);
  int32_t ended = 0;
  d.ButtonUp(CPoint{110, 50}, hotspots, Half, ended);
  EXPECT_EQ(ended, 971);
  // The marker's rectangle stays in window coordinates although Half was passed, and its height of
  // 0 is kept. A marker adds no hotspot.
  EXPECT_EQ(d.MarkerRect(), CRect(10, 50, 110, 50));
  EXPECT_EQ(hotspots.GetSize(), 0);

  struct Case {
    CRect drag;
    int32_t direction;
    CRect rect;
  };
  // Directions count clockwise in eighths from 0 for straight up: 2 is right, 4 down, 6 left, the
  // odd values the diagonals.
  const Case cases[] = {
      {CRect(10, 50, 110, 50), 2, CRect(10, 50, 110, 51)}, {CRect(110, 50, 10, 50), 6, CRect(10, 50, 110, 51)},
      {CRect(40, 90, 10, 20), 7, CRect(10, 20, 40, 90)},   {CRect(40, 20, 10, 90), 5, CRect(10, 20, 40, 90)},
      {CRect(10, 20, 40, 90), 3, CRect(10, 20, 40, 90)},   {CRect(10, 90, 40, 20), 1, CRect(10, 20, 40, 90)},
      {CRect(30, 10, 30, 80), 4, CRect(30, 10, 31, 80)},   {CRect(30, 80, 30, 10), 0, CRect(30, 10, 31, 80)},
  };
  for (const Case& c : cases) {
    // MarkerLineDirection changes its argument: it orders the edges and widens an empty extent to
    // 1, so the drag needs a copy.
    CRect r = c.drag;
    EXPECT_EQ(MarkerLineDirection(r), c.direction) << c.drag.left << "," << c.drag.top << " to " << c.drag.right << "," << c.drag.bottom;
    EXPECT_EQ(r, c.rect);
  }
}

TEST(HotspotDefine, TheCrosshairErasesWhatItDrew) {
  std::vector<CPoint> drawn;
  const auto draw = [&drawn](CPoint p) { drawn.push_back(p); };
  CCrossHair cross;
  cross.Begin(draw, CPoint{10, 20});
  EXPECT_TRUE(cross.IsActive());
  cross.MoveTo(draw, 30, 40);
  cross.End(draw);
  EXPECT_FALSE(cross.IsActive());
  // Drawing at the same point a second time is the erasing, so each position appears twice: once
  // when shown, once when left.
  EXPECT_EQ(drawn, (std::vector<CPoint>{{10, 20}, {10, 20}, {30, 40}, {30, 40}}));
  EXPECT_EQ(cross.Last(), (CPoint{-1, -1}));
}

}  // namespace

}  // namespace images
