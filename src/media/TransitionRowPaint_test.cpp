#include "media/TransitionRowPaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/TransitionEffects.h"
#include "media/TransitionRects.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

using RowRuns = RegionRowWalker::RowRuns;

// Row y of the region within [from, to) as the pixel test alone makes it.
RowRuns PixelTestRuns(const TransitionRegion& region, int32_t y, int32_t from, int32_t to) {
  RowRuns runs;
  for (int32_t x = from; x < to; ++x) {
    if (!region.Contains(x, y)) continue;
    if (!runs.empty() && runs.back().second == x)
      runs.back().second = x + 1;
    else
      runs.emplace_back(x, x + 1);
  }
  return runs;
}

TransitionRegion Triangle(CPoint a, CPoint b, CPoint c) { return TransitionRegion::Polygon({a, b, c}); }

TransitionRegion CutTo(const TransitionRegion& shape, const CRect& rect) {
  return shape.Combined(RegionCombine::kIntersect, TransitionRegion::Rect(rect));
}

// A corner of `rect` peeled by a across and b up, as the diagonal peel reveals it.
TransitionRegion Corner(const CRect& rect, int32_t a, int32_t b) {
  return CutTo(Triangle({rect.right, rect.bottom}, {rect.right, rect.bottom - b}, {rect.right - a, rect.bottom}), rect);
}

struct WalkCase {
  const char* name;
  TransitionRegion region;
  bool walks;
};

// Rows walked in order, rows skipped, and rows taken again from the top all give the pixel
// test's runs, including where edges pass through pixel centres and where corners lie far out.
TEST(RegionRowWalker, RowsAreThoseOfThePixelTest) {
  const CRect rect(-2, 1, 30, 25);
  const WalkCase cases[] = {
      {"diagonal through centres", Triangle({0, 0}, {8, 8}, {0, 8}), true},
      {"its mirror", Triangle({0, 0}, {8, 0}, {8, 8}), true},
      {"turned the other way", Triangle({0, 8}, {8, 8}, {0, 0}), true},
      {"half-pixel slope", Triangle({1, 2}, {21, 12}, {1, 12}), true},
      {"shallow", Triangle({-4, 3}, {37, 5}, {2, 6}), true},
      {"steep", Triangle({5, -2}, {6, 28}, {4, 27}), true},
      {"flat top", Triangle({2, 2}, {20, 2}, {11, 20}), true},
      {"on one line", Triangle({0, 0}, {10, 5}, {20, 10}), true},
      {"two points", TransitionRegion::Polygon({{0, 0}, {10, 10}}), true},
      {"corner cut to the rectangle", Corner(rect, 12, 9), true},
      {"corner past the rectangle", Corner(rect, 40, 30), true},
      {"band between two corners", Corner(rect, 14, 11).Combined(RegionCombine::kDifference, Corner(rect, 12, 9)), true},
      {"first band", Corner(rect, 3, 2).Combined(RegionCombine::kDifference, TransitionRegion()), true},
      {"rectangle less a triangle",
       TransitionRegion::Rect(CRect(-3, 0, 20, 22)).Combined(RegionCombine::kDifference, Triangle({4, 3}, {16, 20}, {2, 18})), true},
      {"two triangles meeting", CutTo(Triangle({0, 0}, {28, 4}, {6, 24}), rect).Combined(RegionCombine::kIntersect, Triangle({26, 1}, {27, 23}, {-1, 12})),
       true},
      {"cut to a rectangle it misses", CutTo(Triangle({0, 0}, {8, 8}, {0, 8}), CRect(10, 0, 20, 9)), true},
      {"rectangle cut to a rectangle", CutTo(TransitionRegion::Rect(CRect(-3, 4, 12, 30)), rect), true},
      {"rectangle cut to a triangle", TransitionRegion::Rect(CRect(1, 1, 12, 20)).Combined(RegionCombine::kIntersect, Triangle({0, 0}, {16, 3}, {3, 22})), true},
      {"turning flap", CutTo(Triangle({30, 25 - 400000}, {5, 12}, {-2, 25}), rect), true},
      {"flap out of reach", CutTo(Triangle({30, 25 - 90000000}, {5, 12}, {-2, 25}), rect), false},
      {"ellipse", TransitionRegion::Ellipse(CRect(2, 3, 19, 14)), false},
      {"union", Triangle({0, 0}, {8, 8}, {0, 8}).Combined(RegionCombine::kUnion, TransitionRegion::Rect(CRect(10, 2, 14, 6))), false},
      {"four points", TransitionRegion::Polygon({{0, 0}, {9, 1}, {12, 14}, {1, 9}}), false},
  };
  const int32_t from = -6, to = 34;
  for (const WalkCase& c : cases) {
    RegionRowWalker inOrder(c.region), skipping(c.region);
    EXPECT_EQ(inOrder.Walks(), c.walks) << c.name;
    RowRuns runs;
    for (int32_t y = -4; y < 32; ++y) {
      const RowRuns expected = PixelTestRuns(c.region, y, from, to);
      inOrder.Runs(y, from, to, runs);
      ASSERT_EQ(runs, expected) << c.name << " row " << y;
      // A narrower window cuts the same runs.
      if (y % 3 == 0) {
        skipping.Runs(y, 3, 17, runs);
        ASSERT_EQ(runs, PixelTestRuns(c.region, y, 3, 17)) << c.name << " skipping, row " << y;
      }
    }
    for (int32_t y : {20, 2, 3, 4, -1, 12}) {
      skipping.Runs(y, from, to, runs);
      ASSERT_EQ(runs, PixelTestRuns(c.region, y, from, to)) << c.name << " again, row " << y;
    }
  }
}

// Over a picture's rows, edges stepped row after row from the top (long shallow and steep ones,
// corners far off the picture) keep to the pixel test: the steps' carries never drift.
TEST(RegionRowWalker, LongEdgesKeepToThePixelTestDownAPicture) {
  const CRect picture(0, 0, 640, 480);
  const WalkCase cases[] = {
      {"a late peel's corner past two sides", Corner(picture, 1100, 829), true},
      {"a peel's band a pixel or two wide", Corner(picture, 701, 526).Combined(RegionCombine::kDifference, Corner(picture, 698, 523)), true},
      {"a flap turned far up", CutTo(Triangle({640, -1830}, {-550, 151}, {0, 480}), picture), true},
      {"a thin fan between two sweeps",
       CutTo(Triangle({1120, 480}, {857, -241}, {0, 480}), picture)
           .Combined(RegionCombine::kDifference, CutTo(Triangle({1120, 480}, {869, -226}, {0, 480}), picture)),
       true},
  };
  for (const WalkCase& c : cases) {
    RegionRowWalker walker(c.region);
    EXPECT_EQ(walker.Walks(), c.walks) << c.name;
    RowRuns runs;
    for (int32_t y = -2; y < 482; ++y) {
      walker.Runs(y, -10, 650, runs);
      ASSERT_EQ(runs, PixelTestRuns(c.region, y, -10, 650)) << c.name << " row " << y;
    }
  }
}

// A run written at once covers exactly its pixels within the bounds and the picture, whatever its
// width (short ones are written by moves that may overlap), and the changed area is those pixels.
TEST(SurfaceTransitionCanvas, RowRunsOfEveryWidthWriteJustTheirPixels) {
  const corvane::Surface picture = transitiontest::DistinctPicture(48, 12);
  const CRect bounds(2, 1, 42, 9);
  constexpr uint32_t kBefore = 0xFF203040u, kWhite = 0xFFFFFFFFu;
  struct Source {
    const char* name;
    std::optional<CPoint> offset;  // none: white
  };
  const Source sources[] = {
      {"white", std::nullopt},
      {"in place", CPoint{0, 0}},
      {"the picture moved right and down, its left edge within the run", CPoint{6, 1}},
      {"the picture moved left, its right edge within the run", CPoint{-10, 0}},
      {"a row the picture lacks", CPoint{0, 20}},
  };
  for (const Source& source : sources) {
    for (int32_t width = 1; width <= 40; ++width) {
      for (int32_t first : {bounds.left - 2, bounds.left, 7, bounds.right - width, bounds.right - width + 3}) {
        for (int32_t row : {0, 3, 8}) {
          corvane::Surface target(44, 10, kBefore);
          SurfaceTransitionCanvas canvas(target, picture, bounds);
          canvas.ForgetKnownPixels();
          canvas.PaintRowRun(row, first, first + width, source.offset ? &*source.offset : nullptr);
          CRect written;
          for (int32_t y = 0; y < target.height; ++y) {
            for (int32_t x = 0; x < target.width; ++x) {
              uint32_t expected = kBefore;
              const bool inRun = y == row && x >= first && x < first + width && x >= bounds.left && x < bounds.right &&
                                 y >= bounds.top && y < bounds.bottom;
              if (inRun && !source.offset) {
                expected = kWhite;
              } else if (inRun) {
                const int32_t sx = x - source.offset->x, sy = y - source.offset->y;
                if (sx >= 0 && sx < picture.width && sy >= 0 && sy < picture.height) expected = picture.Line(sy)[sx];
              }
              ASSERT_EQ(target.Line(y)[x], expected)
                  << source.name << ", width " << width << " from " << first << " on row " << row << ", pixel " << x << "," << y;
              if (expected != kBefore) written = written.IsRectEmpty() ? CRect(x, y, x + 1, y + 1) : UniteRects(written, CRect(x, y, x + 1, y + 1));
            }
          }
          EXPECT_EQ(canvas.TakeChanged(), written) << source.name << ", width " << width << " from " << first << " on row " << row;
        }
      }
    }
  }
}

// Operations on a canvas, as a frame of an effect asks for them.
using Script = std::function<void(TransitionCanvas&, int frame)>;

struct HeldCase {
  const char* name;
  int frames;
  Script frame;
};

// Copies through clips with white fills between them, held back and painted row by row from the
// last operation on each row, make the picture the operations drawn pixel by pixel in order make,
// at every flush.
TEST(DeferredTransitionCanvas, RowsPaintedFromTheLastOperationBackMakeThePictureInOrder) {
  const corvane::Surface picture = transitiontest::DistinctPicture(33, 26);
  // Partly off the target on the left, so that rows are cut by the bounds too.
  const CRect rect(-2, 1, 31, 27);
  const CRect bounds(0, 1, 31, 27);
  const TransitionRegion disc = TransitionRegion::Ellipse(CRect(3, 4, 25, 20));
  std::map<const TransitionCanvas*, TransitionRegion> revealedBy;
  const HeldCase cases[] = {
      {"peel", 30,
       [&](TransitionCanvas& canvas, int frame) {
         const int32_t a = frame * 4 / 3 + 1, b = frame + 1;
         const TransitionRegion band =
             Corner(rect, a, b).Combined(RegionCombine::kDifference, frame == 0 ? TransitionRegion() : Corner(rect, (frame - 1) * 4 / 3 + 1, frame));
         canvas.SetClip(&band);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0);
         canvas.SetClip(nullptr);
         canvas.FillWhite(CutTo(Triangle({rect.right - a, rect.bottom - b}, {rect.right, rect.bottom - b}, {rect.right - a, rect.bottom}), rect));
       }},
      {"turning flap over a growing fan", 20,
       [&](TransitionCanvas& canvas, int frame) {
         canvas.FillWhite(CutTo(Triangle({rect.right, rect.bottom - 3 * frame}, {rect.left + 30 - frame, rect.bottom - 2 * frame}, {rect.left, rect.bottom}),
                                rect));
         const TransitionRegion fan = CutTo(Triangle({rect.left + 60, rect.bottom}, {rect.left + 40 - 2 * frame, rect.bottom - frame}, {rect.left, rect.bottom}), rect);
         canvas.SetClip(&fan);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0);
         canvas.SetClip(nullptr);
       }},
      {"shifted copies, a clipped fill and whole copies", 12,
       [&](TransitionCanvas& canvas, int frame) {
         const TransitionRegion wedge = Triangle({frame, 0}, {30, 3 + frame}, {4, 26});
         canvas.SetClip(&wedge);
         // From a place that runs off the picture's right and bottom edges.
         canvas.Copy(frame, frame - 3, 20, -14, 8 + frame, 12);
         canvas.FillWhite(TransitionRegion::Rect(CRect(2 * frame, 0, 2 * frame + 9, 30)));
         canvas.SetClip(nullptr);
         if (frame % 5 == 4) canvas.Copy(5, 6, 7, 8, 5, 6);
         canvas.FillWhite(Triangle({frame, 26 - frame}, {31, 20}, {10, 2 + frame}));
       }},
      {"bands of a turning fan, which do not grow one out of the other", 5,
       [&](TransitionCanvas& canvas, int frame) {
         auto fan = [&](int k) {
           const double t = 0.5 * k;
           return CutTo(Triangle({rect.left, rect.bottom}, {rect.left + 24, rect.bottom},
                                 {rect.left + static_cast<int32_t>(24 * std::cos(t)), rect.bottom - static_cast<int32_t>(24 * std::sin(t))}),
                        rect);
         };
         const TransitionRegion band = fan(frame + 1).Combined(RegionCombine::kDifference, fan(frame));
         canvas.SetClip(&band);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0);
         canvas.SetClip(nullptr);
         // Out in the far corner, beyond every fan: it never meets a band.
         canvas.FillWhite(Triangle({rect.right - 4, rect.top}, {rect.right, rect.top}, {rect.right, rect.top + 4}));
       }},
      {"bands each less the shape the one before kept, shrinking now and then", 12,
       [&](TransitionCanvas& canvas, int frame) {
         // As a peel keeps what it revealed: one region handed on from frame to frame.
         TransitionRegion& revealed = revealedBy[&canvas];
         const int32_t grow = (frame % 4 == 3 ? frame - 3 : frame) + 1;
         const TransitionRegion within = Corner(rect, 2 * grow, grow);
         const TransitionRegion band = within.Combined(RegionCombine::kDifference, revealed);
         revealed = within;
         canvas.SetClip(&band);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0);
         canvas.SetClip(nullptr);
         // After a shrink, white over what the band before last revealed, beside what this one
         // keeps: the next band shows the picture there again.
         if (frame % 4 == 3)
           canvas.FillWhite(Triangle({rect.right - 2 * frame, rect.bottom}, {rect.right - 2 * grow, rect.bottom}, {rect.right - 2 * frame, rect.bottom - frame}));
         else
           canvas.FillWhite(TransitionRegion::Rect(CRect(rect.left, rect.top, rect.left + 3, rect.top + 3)));
       }},
      {"grown bands with fills over the band before", 14,
       [&](TransitionCanvas& canvas, int frame) {
         const TransitionRegion band = Corner(rect, 2 * frame + 2, frame + 1).Combined(RegionCombine::kDifference, Corner(rect, 2 * frame, frame));
         canvas.SetClip(&band);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0);
         canvas.SetClip(nullptr);
         canvas.FillWhite(CutTo(Triangle({rect.right - 2 * frame - 3, rect.bottom - frame - 2}, {rect.right, rect.bottom - frame - 2}, {rect.right, rect.bottom}), rect));
       }},
      {"white and copies by turns", 12,
       [&](TransitionCanvas& canvas, int frame) {
         canvas.FillWhite(TransitionRegion::Rect(CRect(0, 2, 24, 22)));
         // Every sixth frame (flushed alone in the last schedule) copies over what the frames
         // before left white.
         const TransitionRegion window =
             TransitionRegion::Rect(frame % 6 == 0 ? CRect(14, 5, 24, 17) : CRect(2 + frame % 2, 4, 8, 17 - frame % 3));
         canvas.SetClip(&window);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0);
         canvas.SetClip(nullptr);
       }},
      {"an ellipse among them", 10,
       [&](TransitionCanvas& canvas, int frame) {
         canvas.SetClip(&disc);
         canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height(), frame, 0);
         canvas.SetClip(nullptr);
         canvas.FillWhite(Corner(rect, 3 * frame, 2 * frame));
       }},
  };
  // Frames a flush, in turn: some flushes hold too few operations to be painted by rows.
  const std::vector<int> schedules[] = {{3}, {7}, {30}, {1, 3, 2}};
  for (const HeldCase& c : cases) {
    for (const std::vector<int>& schedule : schedules) {
      size_t group = 0;
      int inGroup = 0;
      corvane::Surface plain(34, 28, 0xFF203040u), held(34, 28, 0xFF203040u);
      transitiontest::PixelByPixelCanvas plainCanvas(plain, picture, rect);
      SurfaceTransitionCanvas surface(held, picture, rect);
      DeferredTransitionCanvas deferred(surface, bounds, CRect(0, 0, picture.width, picture.height));
      for (int frame = 0; frame < c.frames; ++frame) {
        c.frame(plainCanvas, frame);
        c.frame(deferred, frame);
        if (++inGroup < schedule[group % schedule.size()] && frame != c.frames - 1) continue;
        inGroup = 0;
        ++group;
        deferred.Flush();
        ASSERT_EQ(held.argb, plain.argb) << c.name << " schedule " << schedule.size() << "/" << schedule[0] << " frame " << frame;
      }
      // A whole copy after the held rows: the canvas draws from what the rows hold.
      c.frame(plainCanvas, 0);
      c.frame(deferred, 0);
      deferred.Flush();
      ASSERT_EQ(held.argb, plain.argb) << c.name << " schedule " << schedule.size() << "/" << schedule[0] << " at the end";
    }
  }
}

// A peel's flaps held before the band and flap of a later frame are dropped only when those two
// write every pixel of them again; what is held draws the picture the operations make in order.
TEST(DeferredTransitionCanvas, FlapsUnderALaterCornerAreDropped) {
  const corvane::Surface picture = transitiontest::DistinctPicture(33, 26);
  const CRect rect(-2, 1, 31, 27);
  const CRect bounds(0, 1, 31, 27);
  auto flap = [&](int32_t a, int32_t b) {
    return CutTo(Triangle({rect.right - a, rect.bottom - b}, {rect.right, rect.bottom - b}, {rect.right - a, rect.bottom}), rect);
  };
  auto band = [&](TransitionCanvas& canvas, const TransitionRegion& leftOut, int32_t cutRows) {
    const TransitionRegion clip = Corner(rect, 12, 8).Combined(RegionCombine::kDifference, leftOut);
    canvas.SetClip(&clip);
    canvas.Copy(rect.left, rect.top, rect.Width(), rect.Height() - cutRows, 0, 0);
    canvas.SetClip(nullptr);
  };
  struct DropCase {
    const char* name;
    std::function<void(TransitionCanvas&)> ops;
    size_t held;
  };
  const TransitionRegion small = TransitionRegion::Rect(CRect(20, 20, 30, 26));
  const DropCase cases[] = {
      {"flaps within the corner",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(6, 4));
         c.FillWhite(flap(9, 6));
         band(c, Corner(rect, 3, 2), 0);
         c.FillWhite(flap(12, 8));
       },
       2},
      {"the first band, leaving nothing out",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(12, 8));
         band(c, TransitionRegion(), 0);
         c.FillWhite(flap(12, 8));
       },
       2},
      {"a flap reaching out of the corner",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(14, 8));
         band(c, Corner(rect, 3, 2), 0);
         c.FillWhite(flap(12, 8));
       },
       3},
      {"a flap over what the band leaves out",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(6, 4));
         band(c, Corner(rect, 9, 6), 0);
         c.FillWhite(flap(12, 8));
       },
       3},
      {"a band whose copy stops short of the corner's last rows",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(6, 4));
         band(c, Corner(rect, 3, 2), 3);
         c.FillWhite(flap(12, 8));
       },
       3},
      {"a last flap that misses the band's edge by a row",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(6, 4));
         band(c, Corner(rect, 3, 2), 0);
         c.FillWhite(flap(12, 7));
       },
       3},
      {"a last flap under a clip",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(6, 4));
         band(c, Corner(rect, 3, 2), 0);
         c.SetClip(&small);
         c.FillWhite(flap(12, 8));
         c.SetClip(nullptr);
       },
       3},
      {"a flap cut to another rectangle",
       [&](TransitionCanvas& c) {
         c.FillWhite(CutTo(Triangle({rect.right - 6, rect.bottom - 4}, {rect.right, rect.bottom - 4}, {rect.right - 6, rect.bottom}), bounds));
         band(c, Corner(rect, 3, 2), 0);
         c.FillWhite(flap(12, 8));
       },
       3},
      {"a copy between the flaps ends the look back",
       [&](TransitionCanvas& c) {
         c.FillWhite(flap(6, 4));
         c.Copy(20, 20, 3, 3, 1, 1);
         c.FillWhite(flap(9, 6));
         band(c, Corner(rect, 3, 2), 0);
         c.FillWhite(flap(12, 8));
       },
       4},
  };
  for (const DropCase& c : cases) {
    corvane::Surface plain(34, 28, 0xFF203040u), held(34, 28, 0xFF203040u);
    transitiontest::PixelByPixelCanvas plainCanvas(plain, picture, rect);
    SurfaceTransitionCanvas surface(held, picture, rect);
    DeferredTransitionCanvas deferred(surface, bounds, CRect(0, 0, picture.width, picture.height));
    c.ops(plainCanvas);
    c.ops(deferred);
    EXPECT_EQ(deferred.PendingCount(), c.held) << c.name;
    deferred.Flush();
    ASSERT_EQ(held.argb, plain.argb) << c.name;
  }
}

// The page peels, flushed as a slice of real time flushes them (most of a slice's frames held at
// once), on time and with late frames that double the step, on odd sizes partly off the target,
// show the pixel-by-pixel frames.
TEST(TransitionPlay, PeelsFlushedBySlicesMakeThePixelByPixelFrames) {
  struct Size {
    int32_t w, h;
  };
  const Size sizes[] = {{61, 45}, {44, 63}, {9, 70}};
  const std::set<size_t> lateSchedules[] = {{}, {3, 4, 10, 11, 12, 30}};
  for (const Size& size : sizes) {
    const corvane::Surface picture = transitiontest::DistinctPicture(size.w, size.h);
    const CRect rect(-3, 2, size.w - 3, 2 + size.h);
    for (const std::set<size_t>& late : lateSchedules) {
      for (int32_t type : {15, 16}) {
        for (size_t every : {4u, 23u}) {
          const auto frames = transitiontest::FramesThreeWays(picture, rect, CRect(0, 2, size.w - 3, 2 + size.h), type, late, every);
          for (int way = 1; way < 3; ++way) {
            ASSERT_EQ(frames[way].size(), frames[0].size()) << type;
            for (size_t i = 0; i < frames[0].size(); ++i)
              ASSERT_EQ(frames[way][i].argb, frames[0][i].argb)
                  << "type " << type << " way " << way << " flush " << i << " every " << every << " of " << size.w << "x" << size.h
                  << " late " << late.size();
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace media
