#include "foundation/Geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

TEST(RectHelpers, OriginSizeAndSnap) {
  CRect r(10, 20, 110, 70);
  CRect& same = RectToOrigin(r);
  EXPECT_EQ(&same, &r);
  EXPECT_EQ(r, CRect(0, 0, 100, 50));

  CRect s(10, 20, 110, 70);
  EXPECT_EQ(RectToSize(s), CRect(10, 20, 100, 50));

  struct Case {
    CRect in;
    int32_t gx, gy;
    CRect out;
  } cases[] = {
      {{13, 27, 19, 99}, 5, 10, {10, 20, 15, 90}},
      {{-13, -27, -1, 0}, 5, 10, {-10, -20, 0, 0}},  // toward zero, not down
      {{13, 27, 19, 99}, 0, 10, {13, 20, 19, 90}},    // a zero step leaves that axis
      {{13, 27, 19, 99}, 1, 1, {13, 27, 19, 99}},
  };
  for (const Case& c : cases) {
    CRect v = c.in;
    SnapRect(v, c.gx, c.gy);
    EXPECT_EQ(v, c.out);
  }
}

TEST(PointInPolygon, EvenOddRuleWithHalfOpenEdges) {
  const CPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A U shape: the notch between x 10 and 20 above y 10 is outside.
  const CPoint u[] = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  struct Case {
    const CPoint* poly;
    int count;
    int32_t x, y;
    int inside;
  } cases[] = {
      {square, 4, 5, 0, 1},  {square, 4, 5, 10, 0}, {square, 4, 5, 5, 1},  {square, 4, 0, 5, 1},
      {square, 4, 10, 5, 0}, {square, 4, 15, 5, 0}, {square, 4, -1, 5, 0}, {u, 8, 15, 20, 0},
      {u, 8, 5, 20, 1},      {u, 8, 25, 20, 1},      {u, 8, 15, 5, 1},      {u, 8, 35, 5, 0},
      {square, 0, 5, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInPolygon(c.count, c.poly, c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(PointInPolygon(4, nullptr, 5, 5), 0);
}

struct FitCase {
  const char* what;
  CRect frame, source, target, rect;
  int stretch, centre, aspect;
  CRect expected;
};

TEST(FitRect, MapsByEachDisplayMode) {
  // A 100 x 50 picture shown in a 400 x 400 window: picture to window (frame = source = picture).
  const CRect pic(0, 0, 100, 50), win(0, 0, 400, 400), pt(10, 20, 100, 50);
  const CRect small(0, 0, 60, 30);
  const FitCase cases[] = {
      {"plain, bottom aligned", pic, pic, win, pt, 0, 0, 0, {10, 370, 100, 400}},
      {"aspect alone is plain", pic, pic, win, pt, 0, 0, 1, {10, 370, 100, 400}},
      {"stretch", pic, pic, win, pt, 1, 0, 0, {40, 160, 400, 400}},
      {"stretch ignores centre", pic, pic, win, pt, 1, 1, 0, {40, 160, 400, 400}},
      {"centre unscaled", pic, pic, win, pt, 0, 1, 0, {160, 195, 250, 225}},
      {"centre with aspect", pic, pic, win, pt, 0, 1, 1, {160, 195, 250, 225}},
      {"centre, window smaller", pic, pic, small, pt, 0, 1, 0, {10, 0, 100, 30}},
      // A picture whose origin is not at 0: the centring shifts are negative and odd, and each
      // halving drops its remainder toward zero (-39 gives -19, -9 gives -4).
      {"centre, negative odd shifts halved toward zero", pic, CRect(40, 20, 100, 50), CRect(0, 0, 61, 41), CRect(),
       0, 1, 0, {-19, -4, -19, -4}},
      {"keep aspect", pic, pic, win, pt, 1, 0, 1, {40, 80, 400, 200}},
      {"keep aspect, centred vertically", pic, pic, win, pt, 1, 1, 1, {40, 180, 400, 300}},
      {"keep aspect, centred horizontally", CRect(0, 0, 50, 100), CRect(0, 0, 50, 100), win,
       CRect(10, 20, 50, 100), 1, 1, 1, {140, 80, 300, 400}},
      // Window to picture: frame = window, source = target = picture.
      {"window to picture, truncated toward zero", CRect(0, 0, 200, 100), pic, pic, CRect(-3, -3, 7, 7), 1, 0, 0,
       {-1, -1, 3, 3}},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(FitRect(c.frame, c.source, c.target, c.rect, c.stretch, c.centre, c.aspect), c.expected) << c.what;
}

TEST(FitRect, UnsizedSourceIsAStretched320By240PictureWhateverTheModes) {
  const CRect frame(0, 0, 640, 480), unsized(0, 0, 0xFFFF, 0xFFFF), target(0, 0, 320, 480), pt(100, 100, 640, 480);
  const CRect expected(50, 100, 320, 480);
  for (int stretch : {0, 1})
    for (int centre : {0, 1})
      for (int aspect : {0, 1})
        EXPECT_EQ(FitRect(frame, unsized, target, pt, stretch, centre, aspect), expected)
            << stretch << centre << aspect;
  // Only both edges at 0xFFFF mark an unsized picture.
  EXPECT_NE(FitRect(frame, CRect(0, 0, 0xFFFF, 240), target, pt, 0, 1, 1), expected);
}

TEST(FitRect, LeavesTheCommonScaleBehind) {
  FitRect(CRect(0, 0, 100, 50), CRect(0, 0, 100, 50), CRect(0, 0, 400, 300), CRect(), 1, 1, 1);
  EXPECT_DOUBLE_EQ(GetFitScale(), 4.0);
  FitRect(CRect(0, 0, 100, 50), CRect(0, 0, 100, 50), CRect(0, 0, 150, 300), CRect(), 1, 0, 1);
  EXPECT_DOUBLE_EQ(GetFitScale(), 1.5);
}

TEST(FitRect, DegenerateFrameOrPictureGivesLimitsNotGarbage) {
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  // A window of no size: the scale is 0, so every non-zero coordinate runs off to a limit and
  // 0 / 0 gives 0.
  CRect r = FitRect(CRect(0, 0, 0, 0), CRect(0, 0, 100, 50), CRect(0, 0, 100, 50), CRect(0, 5, 10, 20), 1, 0, 0);
  EXPECT_EQ(r, CRect(0, kMax, kMax, kMax));
  // A picture of no size.
  r = FitRect(CRect(0, 0, 100, 100), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0), CRect(1, 1, 2, 2), 1, 1, 1);
  EXPECT_EQ(r, CRect(0, 0, 0, 0));
}

TEST(ScaleLayoutRect, ScalesEdgesAndKeepsADropDownsHeight) {
  struct Case {
    CRect stored;
    int32_t bw, bh, w, h;
    bool keep;
    CRect out;
  } cases[] = {
      {{10, 20, 110, 70}, 200, 100, 400, 300, false, {20, 60, 220, 210}},
      {{10, 20, 110, -25}, 200, 100, 400, 300, true, {20, 60, 220, 85}},  // height 25 kept
      {{3, 3, 7, 7}, 10, 10, 15, 15, false, {4, 4, 10, 10}},             // integer division
      {{10, 20, 110, 70}, 0, 100, 400, 300, false, {10, 20, 110, 70}},   // no base yet
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleLayoutRect(c.stored, c.bw, c.bh, c.w, c.h, c.keep), c.out);
}

}  // namespace
