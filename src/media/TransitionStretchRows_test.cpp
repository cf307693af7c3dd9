#include "media/TransitionStretchRows.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/Surface.h"
#include "media/TransitionCanvas.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

// A source row next to memory that cannot be read, after its end or before its start: a row
// drawn with a load past either end faults.
class GuardedRow {
 public:
  GuardedRow(size_t pixels, bool guardAfter) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    m_bytes = ((pixels * sizeof(uint32_t) + page - 1) / page + 1) * page;
    m_base = static_cast<char*>(mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (m_base == MAP_FAILED) return;
    char* guard = guardAfter ? m_base + m_bytes - page : m_base;
    mprotect(guard, page, PROT_NONE);
    pixels_ = guardAfter ? reinterpret_cast<uint32_t*>(guard) - pixels : reinterpret_cast<uint32_t*>(guard + page);
  }
  ~GuardedRow() {
    if (m_base != MAP_FAILED) munmap(m_base, m_bytes);
  }
  GuardedRow(const GuardedRow&) = delete;
  GuardedRow& operator=(const GuardedRow&) = delete;
  uint32_t* pixels_ = nullptr;

 private:
  char* m_base;
  size_t m_bytes;
};

struct ColumnsCase {
  const char* name;
  int32_t first, count, x, w, sx, sw, sourceWidth;
};

// Builds the columns of a case planned for rows at `planned` pixels into a buffer, and draws a row
// there and at another place, and a row again from it, once and to three rows: each holds the
// nearest source pixels, and the guards on both sides show a row that writes past its pixels. The
// row to come next, read ahead, is the source row itself: any load from it past either end faults
// as a load from the row would.
void CheckRows(const ColumnsCase& c, StretchColumns::Method method, size_t planned, const uint32_t* source) {
  std::vector<uint32_t> row(static_cast<size_t>(c.count) + 64, 0x12345678u);
  StretchColumns columns;
  columns.Build(c.first, c.count, c.x, c.w, c.sx, c.sw, c.sourceWidth, row.data() + planned, method);
  ASSERT_EQ(columns.Count(), c.count) << c.name;
  const auto count = static_cast<size_t>(c.count);
  for (const size_t at : {planned, size_t{21}}) {
    std::fill(row.begin(), row.end(), 0x12345678u);
    columns.Row(row.data() + at, source, source);
    for (size_t i = 0; i < count; ++i) {
      const int64_t column = c.sx + static_cast<int64_t>(c.first + static_cast<int32_t>(i) - c.x) * c.sw / c.w;
      ASSERT_EQ(columns.Column(static_cast<int32_t>(i)), column) << c.name << " column " << i;
      ASSERT_EQ(row[i + at], source[column]) << c.name << " method " << static_cast<int>(method) << " planned " << planned
                                             << " at " << at << " column " << i;
    }
    for (size_t i = 0; i < row.size(); ++i) {
      const bool inside = i >= at && i < at + count;
      ASSERT_TRUE(inside || row[i] == 0x12345678u) << c.name << " outside at " << i;
    }
    std::vector<uint32_t> again(row.size(), 0x9ABCDEF0u);
    columns.Repeat(again.data() + 5, row.data() + at);
    for (size_t i = 0; i < again.size(); ++i) {
      const bool inside = i >= 5 && i < 5 + count;
      ASSERT_EQ(again[i], inside ? row[i - 5 + at] : 0x9ABCDEF0u) << c.name << " repeated " << i;
    }
    // Three rows, seven pixels apart beyond a row's width.
    const size_t stride = count + 7;
    std::vector<uint32_t> rows(3 * stride + 10, 0x9ABCDEF0u);
    columns.Repeat(rows.data() + 5, static_cast<ptrdiff_t>(stride), 3, row.data() + at);
    for (size_t i = 0; i < rows.size(); ++i) {
      const bool inside = i >= 5 && (i - 5) % stride < count && (i - 5) / stride < 3;
      ASSERT_EQ(rows[i], inside ? row[(i - 5) % stride + at] : 0x9ABCDEF0u) << c.name << " repeated to three rows " << i;
    }
  }
}

// Each way of drawing a row (vector blocks of one, two or four loads, runs of copies and fills, a
// lookup per pixel) gives the nearest source pixel of every destination column, at the scales
// that pick each of them, with whole blocks, pixels before and after them, and blocks near the
// end of the source row, reading nothing past either end of it; wherever in a cache line the rows
// start, even elsewhere than planned.
TEST(StretchColumns, EveryWayTakesTheNearestSourcePixel) {
  const ColumnsCase cases[] = {
      {"twenty over 640 at the end", 0, 640, 0, 640, 620, 20, 640},
      {"600 over 640, tail", 3, 637, 0, 640, 40, 600, 640},
      {"one to one at the end", 0, 83, 0, 83, 17, 83, 100},
      {"a tenth wider", 5, 201, -4, 220, 0, 200, 200},
      {"halved", 0, 320, 0, 320, 0, 640, 640},
      {"a third less at the end", 1, 96, 0, 100, 1, 150, 146},
      {"quartered", 0, 160, 0, 160, 0, 640, 640},
      {"a fifth, at the end", 3, 61, 0, 64, 20, 320, 340},
      {"near a quarter, at the end", 0, 160, 0, 160, 10, 600, 610},
      {"a tenth", 0, 64, 0, 64, 0, 640, 640},
      {"narrow source, halved", 0, 9, 0, 9, 0, 15, 15},
      {"source of thirty, quartered", 0, 7, 0, 7, 0, 30, 30},
      {"source of seven", 0, 40, 0, 40, 0, 7, 7},
      {"source of one", 2, 19, 0, 30, 0, 1, 1},
      {"fewer than a block", 0, 7, 0, 7, 2, 5, 9},
      {"offset in the source", 0, 64, 10, 64, 300, 37, 340},
      {"left of the start", 0, 50, 30, 40, 90, 41, 200},
      {"far along a very wide stretch", 70000, 40, 0, 80000, 3, 7997, 8000},
      {"a wide stretch in fixed point", 60000, 48, 1, 65536, 0, 65535, 65535},
  };
  const StretchColumns::Method methods[] = {StretchColumns::Method::kBest, StretchColumns::Method::kVectors8,
                                            StretchColumns::Method::kPlain, StretchColumns::Method::kLookup};
  for (const ColumnsCase& c : cases) {
    const auto width = static_cast<size_t>(c.sourceWidth);
    for (const bool guardAfter : {true, false}) {
      GuardedRow guarded(width, guardAfter);
      ASSERT_NE(guarded.pixels_, nullptr);
      for (size_t i = 0; i < width; ++i) guarded.pixels_[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
      for (StretchColumns::Method method : methods) {
        for (const size_t planned : {16u, 19u, 24u}) CheckRows(c, method, planned, guarded.pixels_);
      }
    }
  }
}

struct StretchCase {
  const char* name;
  int32_t x, y, w, h, sx, sy, sw, sh;
};

// Stretches on the canvas, with and without a clip, make exactly the pixels the pixel-by-pixel
// drawing makes: growing, shrinking by up to a half and by more, one to one, off the target and
// the bounds, and from sources partly or wholly outside the picture.
TEST(SurfaceTransitionCanvas, StretchesMakeThePixelByPixelPicture) {
  const corvane::Surface source = transitiontest::DistinctPicture(90, 70);
  const CRect bounds(2, 1, 118, 95);
  const StretchCase cases[] = {
      {"grows from a small middle", 0, 0, 120, 96, 40, 30, 11, 9},
      {"grows by a ratio that repeats rows two and three times", 0, 0, 120, 96, 7, 3, 53, 41},
      {"grows a little", 0, 0, 120, 96, 0, 0, 90, 70},
      {"one to one", 5, 4, 90, 70, 0, 0, 90, 70},
      {"shrinks to two thirds", 10, 10, 60, 47, 0, 0, 90, 70},
      {"shrinks to a fifth", 50, 40, 18, 14, 0, 0, 90, 70},
      {"off the target's left and top", -37, -21, 130, 100, 3, 2, 80, 60},
      {"source off the left and top", 0, 0, 120, 96, -20, -15, 70, 50},
      {"source off the right and bottom", -3, 0, 117, 90, 50, 40, 60, 50},
      {"shrinking, source off two sides", 1, 3, 71, 55, -30, 20, 150, 80},
      {"no source at all", 0, 0, 120, 96, 95, 0, 10, 10},
  };
  const TransitionRegion clip = TransitionRegion::Ellipse(CRect(-10, 5, 100, 90))
                                    .Combined(RegionCombine::kDifference, TransitionRegion::Rect(CRect(30, 30, 50, 60)));
  for (const StretchCase& c : cases) {
    for (const bool clipped : {false, true}) {
      corvane::Surface expected(121, 97, 0xFF203040u), drawn(121, 97, 0xFF203040u);
      transitiontest::PixelByPixelCanvas plain(expected, source, bounds);
      SurfaceTransitionCanvas canvas(drawn, source, bounds);
      for (TransitionCanvas* target : {static_cast<TransitionCanvas*>(&plain), static_cast<TransitionCanvas*>(&canvas)}) {
        target->SetClip(clipped ? &clip : nullptr);
        EXPECT_TRUE(target->Stretch(c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh)) << c.name;
      }
      EXPECT_EQ(drawn.argb, expected.argb) << c.name << (clipped ? " clipped" : "");
      // The area said to have changed holds every pixel that did.
      const CRect changed = canvas.TakeChanged();
      for (int32_t y = 0; y < drawn.height; ++y) {
        for (int32_t x = 0; x < drawn.width; ++x) {
          const bool inside = x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
          ASSERT_TRUE(inside || drawn.At(x, y) == 0xFF203040u) << c.name << " " << x << "," << y;
        }
      }
    }
  }
}

// Held back a slice at a time, a zoom hands the canvas only the slice's last stretch, and the
// area the canvas then reports changed is that stretch's rectangle within the bounds: Zoom Out
// the whole picture, Zoom In the rectangle grown so far.
TEST(TransitionZoom, ASliceDrawsOnlyItsLastStretchAndShowsItsRectangle) {
  const corvane::Surface picture = transitiontest::DistinctPicture(160, 120);
  const CRect rect(0, 0, 160, 120);
  constexpr size_t kSlice = 7;
  auto stretches = [](const transitiontest::RecordingCanvas& canvas) {
    std::vector<CRect> found;
    for (const transitiontest::RecordedOp& op : canvas.ops)
      if (op.kind == transitiontest::RecordedOp::Kind::kStretch) found.emplace_back(op.v[0], op.v[1], op.v[0] + op.v[2], op.v[1] + op.v[3]);
    return found;
  };
  for (const int32_t type : {12, 13}) {
    std::vector<CRect> every;
    {
      corvane::Surface target(160, 120, 0xFF203040u);
      SurfaceTransitionCanvas surface(target, picture, rect);
      transitiontest::RecordingCanvas recording(surface);
      transitiontest::FakeTransitionClock clock;
      TransitionRun run(recording, clock, rect, 0.7);
      RunTransitionEffect(run, type, 3);
      every = stretches(recording);
    }
    ASSERT_GT(every.size(), 5 * kSlice) << type;
    corvane::Surface target(160, 120, 0xFF203040u);
    SurfaceTransitionCanvas surface(target, picture, rect);
    transitiontest::RecordingCanvas recording(surface);
    DeferredTransitionCanvas deferred(recording, rect, rect);
    std::vector<CRect> changed;
    std::vector<std::vector<CRect>> drawn;
    transitiontest::EveryFewFramesClock clock(kSlice, [&] {
      deferred.Flush();
      changed.push_back(surface.TakeChanged());
      drawn.push_back(stretches(recording));
    });
    TransitionRun run(deferred, clock, rect, 0.7);
    RunTransitionEffect(run, type, 3);
    // The flush before frame kSlice * i has drawn i stretches, the last that of frame kSlice * i - 1.
    ASSERT_EQ(drawn.size(), (every.size() + kSlice - 1) / kSlice) << type;
    for (size_t i = 1; i < drawn.size(); ++i) {
      ASSERT_EQ(drawn[i].size(), i) << type;
      const CRect& last = every[kSlice * i - 1];
      EXPECT_EQ(drawn[i].back(), last) << type << " slice " << i;
      const CRect shown(std::max(last.left, 0), std::max(last.top, 0), std::min(last.right, 160), std::min(last.bottom, 120));
      EXPECT_EQ(changed[i], shown) << type << " slice " << i;
    }
    // Zoom Out redraws the whole picture from the first slice on; Zoom In a small middle.
    EXPECT_EQ(changed[1].Width() < 80, type == 13) << type;
  }
}

}  // namespace
}  // namespace media
