#include "media/TransitionEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <utility>

#include "foundation/Random.h"
#include "media/TransitionSquares.h"
#include "platform/ThreadPriority.h"

namespace media {

namespace {

// The generator's range: 4^exponent values, 256 (a cell of 16 x 16 squares) unless changed.
struct DissolveRange {
  int32_t exponent = 4;
  uint32_t modulus = 256;
  uint32_t mask = 255;
};
DissolveRange& Range() {
  static DissolveRange range;
  return range;
}
// The odd primes below the modulus; any of them is a valid increment.
constexpr uint32_t kDissolvePrimes[] = {3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,
                                        53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107, 109,
                                        113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181, 191,
                                        193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251};
// How many of those primes lie below 4^exponent, by exponent 0-4.
constexpr int kDissolvePrimeCounts[] = {0, 1, 5, 17, 53};

// Angles in degrees to radians with the constant the effects have always used.
double DegToRad(double degrees) { return degrees * 3.1415 / 180; }

int32_t Trunc(float value) { return static_cast<int32_t>(value); }

// The step of a growing shape: (i + 1) / n in single precision.
float StepRatio(int32_t i, int32_t n) { return static_cast<float>(i + 1) / static_cast<float>(n); }

CPoint Centre(const CRect& r) { return CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// From the centre to a corner, over the integer half extents, truncated.
int32_t HalfDiagonal(const CRect& r) {
  const double hw = r.Width() / 2, hh = r.Height() / 2;
  return static_cast<int32_t>(std::sqrt(hw * hw + hh * hh));
}

// The offsets, steps and slope by which Slide and Wipe bring the picture in from a side or
// corner; a direction outside 0-7 leaves everything 0.
struct SlidePath {
  int32_t ox = 0, oy = 0, sx = 0, sy = 0;
  double k = 0;
};

SlidePath MakeSlidePath(const TransitionRun& run, int32_t direction, int32_t s) {
  const int32_t W = run.W(), H = run.H();
  const double a = AspectRatio(run.rect);
  switch (direction) {
    case 0: return {-W, 0, s, 0, 0};
    case 1: return {-W, -H, s, s, a};
    case 2: return {0, -H, 0, s, 0};
    case 3: return {W, -H, -s, s, -a};
    case 4: return {W, 0, -s, 0, 0};
    case 5: return {W, H, -s, -s, a};
    case 6: return {0, H, 0, -s, 0};
    case 7: return {-W, H, s, -s, -a};
    default: return {};
  }
}

// Moves an offset by its step, never past 0.
int32_t ClampToward0(int32_t offset, int32_t step) {
  if (step > 0) return std::min(offset, 0);
  if (step < 0) return std::max(offset, 0);
  return offset;
}

// Slide moves the picture in; Wipe uncovers it in place. Both end with a frame of the whole
// picture once both offsets have reached 0.
int SlideOrWipe(TransitionRun& run, int32_t direction, int32_t step, bool slide) {
  const int32_t W = run.W(), H = run.H();
  run.Begin(static_cast<uint32_t>(std::max(W, H) / step));
  SlidePath p = MakeSlidePath(run, direction, step);
  bool last = false;
  while (p.ox != 0 || p.oy != 0 || last) {
    run.StartFrame();
    const int32_t ax = std::abs(p.ox), ay = std::abs(p.oy);
    int32_t x, sx, y, sy;
    if (slide) {
      x = p.sx > 0 ? run.rect.left : run.rect.left + p.ox;
      sx = p.sx > 0 ? ax : 0;
      y = p.sy > 0 ? run.rect.top : run.rect.top + p.oy;
      sy = p.sy > 0 ? ay : 0;
    } else {
      x = p.sx < 0 ? run.rect.left + p.ox : run.rect.left;
      sx = p.sx < 0 ? p.ox : 0;
      y = p.sy < 0 ? run.rect.top + p.oy : run.rect.top;
      sy = p.sy < 0 ? p.oy : 0;
    }
    run.canvas.Copy(x, y, W - ax, H - ay, sx, sy);
    if (last) break;
    if (direction == 2 || direction == 6) {
      p.oy += p.sy;
    } else {
      p.ox += p.sx;
      p.oy = ScaleByDouble(p.k, p.ox);
    }
    p.ox = ClampToward0(p.ox, p.sx);
    p.oy = ClampToward0(p.oy, p.sy);
    last = p.ox == 0 && p.oy == 0;
    const uint32_t spare = run.Wait();
    if (slide ? spare < 100 : spare == 0) {
      p.sx *= 2;
      p.sy *= 2;
      run.DoubleBudget();
    }
  }
  return 1;
}

// Strips of e pixels, alternately from the start and from the end of the rows or columns.
int SkipStrips(TransitionRun& run, int32_t e, bool vertical) {
  const int32_t extent = vertical ? run.W() : run.H();
  const int32_t n = extent / e;
  int32_t second;
  if (extent % e == 0) {
    second = n % 2 == 0 ? extent - e : extent - 2 * e;
  } else {
    second = n % 2 == 0 ? (n - 1) * e : n * e;
  }
  run.Begin(static_cast<uint32_t>(extent / e / 2));
  const CRect& r = run.rect;
  for (int32_t first = 0; second > 0 || first < extent; first += 2 * e, second -= 2 * e) {
    run.StartFrame();
    for (int32_t at : {first, second}) {
      const bool ok = vertical ? run.canvas.Copy(r.left + at, r.top, e, run.H(), at, 0)
                               : run.canvas.Copy(r.left, r.top + at, run.W(), e, 0, at);
      if (!ok) return 0;
    }
    run.Wait();
  }
  return 1;
}

bool CopyOutline(TransitionRun& run, int32_t a) {
  const int32_t L = run.rect.left, T = run.rect.top, W = run.W(), H = run.H();
  TransitionCanvas& c = run.canvas;
  return c.Copy(L + a, T + a, W - 2 * a, 1, a, a) && c.Copy(L + a, T + a, 1, H - 2 * a, a, a) &&
         c.Copy(L + a, T + H - a, W - 2 * a + 1, 1, a, H - a) && c.Copy(L + W - a, T + a, 1, H - 2 * a + 1, W - a, a);
}

// The squares of one attempt, drawn on `canvas` and timed by `clock`: the run's, each seen as its
// own class where that class is known, so that the tens of thousands of frames a second make
// direct calls.
template <typename Canvas, typename Clock>
bool DissolveSquares(TransitionRun& run, Canvas& canvas, Clock& clock, int32_t s, uint32_t columns, uint32_t rows) {
  std::vector<CDissolveRandom> cells(static_cast<size_t>(columns) * rows);
  const uint32_t mask = Range().mask;
  const int32_t size = int32_t{1} << s;
  const int32_t left = run.rect.left, top = run.rect.top;
  uint32_t drawn = 0;
  for (uint32_t pass = 0; pass < 256; ++pass) {
    CDissolveRandom* cell = cells.data();
    for (uint32_t row = 0; row < rows; ++row) {
      for (uint32_t column = 0; column < columns; ++column, ++cell) {
        const uint32_t v = cell->Next(mask);
        const int32_t x = static_cast<int32_t>(16 * column + (v & 15)) << s;
        const int32_t y = static_cast<int32_t>(16 * row + (v >> 4)) << s;
        clock.StartFrame();
        if constexpr (std::is_same_v<Canvas, DeferredTransitionCanvas>) {
          canvas.CopySquare(left + x, top + y, size, x, y);
        } else {
          canvas.Copy(left + x, top + y, size, size, x, y);
        }
        ++drawn;
        if (run.WaitOn(clock) == 0 && drawn <= 4) [[unlikely]]
          return false;
      }
    }
  }
  return true;
}

// One attempt of the dissolve with squares of 2^s; false when a late start asks for larger squares.
bool DissolveAttempt(TransitionRun& run, int32_t s) {
  const uint32_t columns = (static_cast<uint32_t>(run.W() >> s) + 15) / 16;
  const uint32_t rows = (static_cast<uint32_t>(run.H() >> s) + 15) / 16;
  run.Begin(columns * rows * 256);
  if (auto* held = dynamic_cast<DeferredTransitionCanvas*>(&run.canvas)) {
    // Over rows, the squares go straight to them frame by frame: none of an attempt meets
    // another, so holding them to the flush would only cost their holding.
    SurfaceTransitionCanvas::Rows direct;
    if (held->OpenDirectRows(direct)) {
      struct Closing {
        DeferredTransitionCanvas& canvas;
        ~Closing() { canvas.CloseDirectRows(); }
      } closing{*held};
      DissolvePlan plan;
      if (plan.Open(direct, run.rect, s, columns, rows)) {
        std::vector<CDissolveRandom> cells(static_cast<size_t>(columns) * rows);
        auto* paced = dynamic_cast<PacedTransitionClock*>(&run.clock);
        const uint32_t mask = Range().mask;
        auto straight = [&]<int32_t Size>() {
          return paced ? DissolveStraight<Size>(run, *held, plan, *paced, cells, mask, columns, rows)
                       : DissolveStraight<Size>(run, *held, plan, run.clock, cells, mask, columns, rows);
        };
        switch (s) {
          case 1: return straight.template operator()<2>();
          case 2: return straight.template operator()<4>();
          case 3: return straight.template operator()<8>();
          case 4: return straight.template operator()<16>();
          default: break;
        }
      }
    }
    // The squares of about a sixtieth of a second wait there between presents. Making their room
    // now keeps its cost out of the first frames, which must not come late for want of memory.
    if (run.Budget() > 0) held->ExpectSmallCopies(static_cast<size_t>(std::min(1.0 / 60 / run.Budget() + 1, 65536.0)));
    if (auto* paced = dynamic_cast<PacedTransitionClock*>(&run.clock)) return DissolveSquares(run, *held, *paced, s, columns, rows);
    return DissolveSquares(run, *held, run.clock, s, columns, rows);
  }
  return DissolveSquares(run, run.canvas, run.clock, s, columns, rows);
}

// Explode and Implode keep a rectangle that follows the growing or shrinking picture.
struct Tracking {
  CRect r;
  bool Reached(const CRect& rect) const { return r.left <= rect.left && r.top <= rect.top; }
};

void DoubleWhenLate(TransitionRun& run, int32_t& sx, int32_t& sy) {
  if (run.WaitLate()) {
    sx *= 2;
    sy *= 2;
    run.DoubleBudget();
  }
}

// The loop of the region effects: each frame copies the whole picture through step i's region.
// A late frame halves the remaining steps at the next odd step, so the shape keeps its place.
int RegionLoop(TransitionRun& run, int32_t n, const std::function<TransitionRegion(int32_t, int32_t)>& build) {
  run.Begin(static_cast<uint32_t>(std::max(n, 0)));
  bool pending = false;
  for (int32_t i = 0; i < n; ++i) {
    run.StartFrame();
    const TransitionRegion region = build(i, n);
    run.canvas.SetClip(&region);
    run.CopyAll();
    run.canvas.SetClip(nullptr);
    const bool late = run.WaitLate();
    if (late || pending) {
      if (i % 2 == 1) {
        n >>= 1;
        i >>= 1;
        run.DoubleBudget();
        pending = false;
      } else {
        pending = true;
      }
    }
  }
  return 1;
}

}  // namespace

CDissolveRandom::CDissolveRandom() {
  const DissolveRange& range = Range();
  m_multiplier = 8 * static_cast<uint32_t>(RandomInt(static_cast<int32_t>(range.modulus / 8))) + 5;
  m_value = static_cast<uint32_t>(RandomInt(static_cast<int32_t>(range.modulus)));
  m_increment = kDissolvePrimes[RandomInt(kDissolvePrimeCounts[range.exponent])];
}

uint32_t CDissolveRandom::Next() { return Next(Range().mask); }

int SetDissolveCellSize(int32_t exponent) {
  if (exponent < 2 || exponent > 4) return 0;
  DissolveRange& range = Range();
  range.exponent = exponent;
  range.modulus = 1u << (2 * exponent);
  range.mask = range.modulus - 1;
  return 1;
}

int SlideBlt(TransitionRun& run, int32_t direction, int32_t step) {
  platform::ScopedThreadPriority priority(platform::kThreadPriorityTimeCritical);
  return SlideOrWipe(run, direction, std::max(step, 1), true);
}

int WipeBlt(TransitionRun& run, int32_t direction, int32_t step) {
  // A step of 0 would give no frame count at all.
  return SlideOrWipe(run, direction, std::max(step, 1), false);
}

int FXSkipHorizontal(TransitionRun& run, int32_t strip) { return SkipStrips(run, std::max(strip, 1), false); }

int FXSkipVertical(TransitionRun& run, int32_t strip) { return SkipStrips(run, std::max(strip, 1), true); }

int FXSkipRectangles(TransitionRun& run) {
  const int32_t m = std::min(run.W(), run.H());
  const int32_t q = (m / 2 + 1) % 2 != 0 ? m / 2 + 1 : m / 2 + 2;
  run.Begin(static_cast<uint32_t>(m / 4));
  for (int32_t o = 0, p = q; o <= q; o += 2, p -= 2) {
    run.StartFrame();
    if (!CopyOutline(run, o)) return 0;
    if (p >= 0 && !CopyOutline(run, p)) return 0;
    run.Wait();
  }
  return 1;
}

int CrossFadeBlt(TransitionRun& run) {
  // Each late start doubles the squares; once the grid has no cells the effect ends.
  for (int32_t s = 1; s < 31; ++s) {
    if (DissolveAttempt(run, s)) break;
  }
  return 1;
}

int InterlaceEight(TransitionRun& run) {
  const int32_t H = run.H();
  const int32_t base = ((H + 8) / 8) * 8;
  const int32_t lines = (H + 16) / 8;
  run.Begin(static_cast<uint32_t>(H / 2));
  static constexpr int32_t kDown[] = {0, 3, 6, 1};
  static constexpr int32_t kUp[] = {4, 7, 2, 5};
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t j = 0; j < lines; ++j) {
      run.StartFrame();
      for (int32_t y : {kDown[pass] + 8 * j, base + kUp[pass] - 8 * j}) {
        if (y < H && !run.canvas.Copy(run.rect.left, run.rect.top + y, run.W(), 1, 0, y)) return 0;
      }
      run.Wait();
    }
  }
  return 1;
}

int ExplodeBlt(TransitionRun& run, int32_t step) {
  const int32_t s = std::max(step, 1);
  const CRect& R = run.rect;
  run.Begin(static_cast<uint32_t>(run.W() / s));
  int32_t dx = 0, dy = 0, prev = 0, sx = s, sy = s;
  const double k = -AspectRatio(R);
  const CPoint c = Centre(R);
  const int32_t hx = run.W() / 2, hy = run.H() / 2;
  Tracking t{CRect(c.x, c.y, c.x, c.y)};
  TransitionCanvas& cv = run.canvas;
  while (!t.Reached(R)) {
    run.StartFrame();
    cv.Copy(c.x - dx, c.y - dy, 2 * dx, dy - prev, hx - dx, hy - dy);
    cv.Copy(c.x - dx, c.y + dy, 2 * dx, prev - dy, hx - dx, hy + dy);
    DoubleWhenLate(run, sx, sy);
    run.StartFrame();
    cv.Copy(c.x + dx, c.y - dy, sx, 2 * dy + sy, hx + dx, hy - dy);
    cv.Copy(c.x - dx, c.y - dy, sx, 2 * dy, hx - dx, hy - dy);
    dx += sx;
    prev = dy;
    dy = -ScaleByDouble(k, dx);
    t.r.left = std::max(t.r.left - sx, R.left);
    t.r.right = std::min(t.r.right + sx, R.right);
    t.r.top = std::max(c.y + ScaleByDouble(k, dx), R.top);
    t.r.bottom = std::min(c.y - ScaleByDouble(k, dx), R.bottom);
    DoubleWhenLate(run, sx, sy);
  }
  run.CopyAll();
  return 1;
}

int ImplodeBlt(TransitionRun& run, int32_t step) {
  const int32_t s = std::max(step, 1);
  const CRect& R = run.rect;
  const int32_t L = R.left, T = R.top, W = run.W(), H = run.H();
  run.Begin(static_cast<uint32_t>(W / s));
  int32_t dx = 0, dy = 0, prev = 0, sx = s, sy = s;
  const double k = -AspectRatio(R);
  const CPoint c = Centre(R);
  CRect t = R;
  TransitionCanvas& cv = run.canvas;
  while (!(t.left == c.x && t.right == c.x && t.top == c.y && t.bottom == c.y)) {
    run.StartFrame();
    cv.Copy(L + dx, T + dy, W - 2 * dx + 1, prev - dy, dx, dy);
    cv.Copy(L + dx, T + H - dy + 1, W - 2 * dx + 1, dy - prev, dx, H - dy + 1);
    DoubleWhenLate(run, sx, sy);
    run.StartFrame();
    cv.Copy(L + W - dx, T + prev, sx, H - 2 * prev + 1, W - dx, prev);
    cv.Copy(L + dx, T + prev, sx, H - 2 * prev + 1, dx, prev);
    dx += sx;
    prev = dy;
    dy = -ScaleByDouble(k, dx);
    t.right = std::max(t.right - sx, c.x);
    t.left = std::min(t.left + sx, c.x);
    t.top = std::min(c.y - ScaleByDouble(k, dx), c.y);
    t.bottom = std::max(c.y + ScaleByDouble(k, dx), c.y);
    DoubleWhenLate(run, sx, sy);
  }
  run.CopyAll();
  return 1;
}

int ZoomRectBlt(TransitionRun& run, const CRect& destination, const CRect& from, const CRect& to, int32_t step) {
  const int32_t s = std::max(step, 1);
  const int32_t edgesFrom[4] = {from.left, from.top, from.right, from.bottom};
  const int32_t edgesTo[4] = {to.left, to.top, to.right, to.bottom};
  int32_t n = 0;
  for (int e = 0; e < 4; ++e) n = std::max(n, std::abs(edgesTo[e] - edgesFrom[e]));
  int32_t count = (n + s - 1) / s + 1;
  run.Begin(static_cast<uint32_t>(count));
  double current[4], increment[4] = {0, 0, 0, 0};
  for (int e = 0; e < 4; ++e) {
    current[e] = edgesFrom[e] + 0.5;
    if (count > 1) increment[e] = static_cast<double>(edgesTo[e] - edgesFrom[e]) / (count - 1);
  }
  const CRect& D = destination;
  for (;;) {
    run.StartFrame();
    const int32_t l = static_cast<int32_t>(current[0]), t = static_cast<int32_t>(current[1]);
    const int32_t r = static_cast<int32_t>(current[2]), b = static_cast<int32_t>(current[3]);
    if (!run.canvas.Stretch(D.left, D.top, D.Width() + 1, D.Height() + 1, l, t, r - l + 1, b - t + 1)) return 0;
    if (--count == 0) return 1;
    if (run.WaitLate() && count > 1) {
      run.DoubleBudget();
      count = (count + 1) / 2;
      for (int e = 0; e < 4; ++e) increment[e] = (edgesTo[e] - current[e]) / count;
    }
    for (int e = 0; e < 4; ++e) current[e] += increment[e];
  }
}

int ZoomOutBlt(TransitionRun& run, int32_t step) {
  const int32_t left = (run.W() - 19) / 2, top = (run.H() - 19) / 2;
  return ZoomRectBlt(run, run.rect, CRect(left, top, left + 19, top + 19), CRect(0, 0, run.W(), run.H()), step);
}

int ZoomInBlt(TransitionRun& run, int32_t step) {
  int32_t s = std::max(step, 1);
  const CRect& R = run.rect;
  const int32_t n = std::max(std::abs((run.W() - 20) / 2), std::abs((run.H() - 20) / 2));
  run.Begin(static_cast<uint32_t>(n / s + 1));
  platform::ScopedThreadPriority priority(platform::kThreadPriorityTimeCritical);
  const double ratio = AspectRatio(R);
  const CPoint c = Centre(R);
  int32_t hx = 10;
  int32_t hy = -ScaleByDouble(-ratio, 20) / 2;
  CRect g(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
  for (int counter = 2; counter-- > 0;) {
    run.StartFrame();
    run.canvas.Stretch(g.left, g.top, g.Width(), g.Height(), 0, 0, run.W(), run.H());
    if (run.WaitLate()) {
      s *= 2;
      run.DoubleBudget();
    }
    hx += s;
    hy = -ScaleByDouble(-ratio, hx);
    g.left = std::max(g.left - s, R.left);
    g.right = std::min(g.right + s, R.right);
    g.top = std::max(c.y - hy, R.top);
    g.bottom = std::min(c.y + hy, R.bottom);
    if (!(g == R)) ++counter;
  }
  return 1;
}

int BandSlideBlt(TransitionRun& run, int32_t step) {
  int32_t s = std::max(step, 1);
  const CRect& R = run.rect;
  const int32_t W = run.W(), H = run.H();
  run.Begin(static_cast<uint32_t>(W / s + 1));
  const int32_t band = H / 7;
  for (int32_t u = 0; u < W;) {
    run.StartFrame();
    const int32_t r = u + s > W ? W - u : s;
    for (int32_t i = 0; i < 7; ++i) {
      const int32_t top = i * band;
      const int32_t height = i == 6 ? H - 6 * band : band;
      if (i % 2 == 0) {
        run.canvas.Copy(R.left + u, R.top + top, r, height, u, top);
      } else {
        run.canvas.Copy(R.right - u, R.top + top, -r, height, W - u, top);
      }
    }
    if (run.WaitLate()) {
      run.DoubleBudget();
      s *= 2;
    }
    u += r;
  }
  return 1;
}

TransitionRegion RadarWedgeRegion(const CRect& rect, int32_t i, int32_t n, bool clockwise) {
  const int32_t step = 360 / n;
  int32_t a1, a2;
  if (clockwise) {
    a1 = 270 + step * i;
    a2 = 270 + step * (i + 1);
    if (a1 > 360) a1 -= 360;
    if (a2 > 360) a2 -= 360;
  } else {
    a1 = 270 - step * i;
    a2 = 270 - step * (i + 1);
    if (a1 < 0) a1 += 360;
    if (a2 < 0) a2 += 360;
  }
  const double hw = rect.Width() / 2, hh = rect.Height() / 2;
  const double r = static_cast<int32_t>(2 * std::sqrt(hw * hw + hh * hh));  // past every corner
  const CPoint c = Centre(rect);
  auto at = [&](int32_t degrees) {
    const double rad = DegToRad(degrees);
    return CPoint{c.x + static_cast<int32_t>(std::cos(rad) * r), c.y + static_cast<int32_t>(std::sin(rad) * r)};
  };
  return TransitionRegion::Polygon({c, at(a1), at(a2)});
}

TransitionRegion CircleRegion(const CRect& rect, int32_t i, int32_t n, bool outward) {
  const float f = StepRatio(i, n);
  const CPoint c = Centre(rect);
  const int32_t r0 = HalfDiagonal(rect);
  if (outward) {
    const int32_t r = Trunc(static_cast<float>(r0) * f);
    const CRect box(c.x - r, c.y - r, c.x + r, c.y + r);
    return r == 0 ? TransitionRegion::Rect(box) : TransitionRegion::Ellipse(box);
  }
  const int32_t inset = Trunc(static_cast<float>(r0) * f);
  const CRect square(c.x - r0, c.y - r0, c.x + r0, c.y + r0);
  const CRect inner(square.left + inset, square.top + inset, square.right - inset, square.bottom - inset);
  return TransitionRegion::Rect(square).Combined(RegionCombine::kDifference, TransitionRegion::Ellipse(inner));
}

TransitionRegion BarsRegion(const CRect& rect, int32_t i, int32_t n, bool vertical) {
  const float f = StepRatio(i, n);
  const float b = static_cast<float>(vertical ? rect.Width() : rect.Height()) / 6.0f;
  std::vector<CRect> bars;
  bars.reserve(6);
  for (int k = 0; k < 6; ++k) {
    const int32_t start = Trunc(static_cast<float>(k) * b);
    const int32_t end = start + Trunc(b * f) + 1;
    bars.push_back(vertical ? CRect(rect.left + start, rect.top, rect.left + end, rect.bottom)
                            : CRect(rect.left, rect.top + start, rect.right, rect.top + end));
  }
  return TransitionRegion::Rects(std::move(bars));
}

TransitionRegion SplitRegion(const CRect& rect, int32_t i, int32_t n, bool vertical, bool inward) {
  const int32_t t = Trunc(static_cast<float>(n) * StepRatio(i, n));
  const CPoint c = Centre(rect);
  const CRect& r = rect;
  if (vertical && inward) {
    return TransitionRegion::Rect(CRect(r.left, r.top, r.left + t + 1, r.bottom))
        .Combined(RegionCombine::kUnion, TransitionRegion::Rect(CRect(r.right - t, r.top, r.right, r.bottom)));
  }
  if (vertical) return TransitionRegion::Rect(CRect(c.x - t, r.top, c.x + t, r.bottom));
  if (inward) {
    return TransitionRegion::Rect(CRect(r.left, r.top, r.right, r.top + t + 1))
        .Combined(RegionCombine::kUnion, TransitionRegion::Rect(CRect(r.left, r.bottom - t, r.right, r.bottom)));
  }
  return TransitionRegion::Rect(CRect(r.left, c.y - t, r.right, c.y + t));
}

TransitionRegion CheckerboardRegion(const CRect& rect, int32_t i, int32_t n, bool down) {
  const float f = StepRatio(i, n);
  std::vector<CRect> boxes;
  // Lines of cells along the growth; every other line is shifted back by half a cell and has one
  // cell more.
  const int lines = down ? 12 : 10;
  const int cellsPerLine = 6;
  const float along = static_cast<float>(down ? rect.Height() : rect.Width()) / 6.0f;
  boxes.reserve(static_cast<size_t>(lines * (cellsPerLine + 1)));
  const float across = static_cast<float>(down ? rect.Width() : rect.Height()) / static_cast<float>(lines);
  for (int line = 0; line < lines; ++line) {
    const bool shifted = line % 2 == 1;
    const int cells = shifted ? cellsPerLine + 1 : cellsPerLine;
    const int32_t side = Trunc(static_cast<float>(line) * across);
    for (int cell = 0; cell < cells; ++cell) {
      const int32_t start = Trunc(static_cast<float>(cell) * along) - (shifted ? Trunc(along / 2) : 0);
      const int32_t grown = start + Trunc(along * f) + 1;
      const int32_t width = Trunc(across) + 1;
      boxes.push_back(down ? CRect(rect.left + side, rect.top + start, rect.left + side + width, rect.top + grown)
                           : CRect(rect.left + start, rect.top + side, rect.left + grown, rect.top + side + width));
    }
  }
  return TransitionRegion::Rects(std::move(boxes));
}

int RadarBlt(TransitionRun& run, int32_t steps, bool clockwise) {
  return RegionLoop(run, steps, [&](int32_t i, int32_t n) { return RadarWedgeRegion(run.rect, i, n, clockwise); });
}

int CircleBlt(TransitionRun& run, bool outward) {
  return RegionLoop(run, HalfDiagonal(run.rect),
                    [&](int32_t i, int32_t n) { return CircleRegion(run.rect, i, n, outward); });
}

int BarsBlt(TransitionRun& run, bool vertical) {
  return RegionLoop(run, (vertical ? run.W() : run.H()) / 6,
                    [&](int32_t i, int32_t n) { return BarsRegion(run.rect, i, n, vertical); });
}

int SplitBlt(TransitionRun& run, bool vertical, bool inward) {
  return RegionLoop(run, (vertical ? run.W() : run.H()) / 2,
                    [&](int32_t i, int32_t n) { return SplitRegion(run.rect, i, n, vertical, inward); });
}

int CheckerboardBlt(TransitionRun& run, bool down) {
  return RegionLoop(run, (down ? run.H() : run.W()) / 6,
                    [&](int32_t i, int32_t n) { return CheckerboardRegion(run.rect, i, n, down); });
}

namespace {

// Copies the picture through the part of `shown` (within the rectangle) that `revealed` did not
// hold yet, so white flaps of earlier frames are overwritten only where the picture reaches;
// `revealed` becomes that part. `whole` is the rectangle as a region, made once for all frames.
void RevealBand(TransitionRun& run, const TransitionRegion& shown, const TransitionRegion& whole, TransitionRegion& revealed) {
  const TransitionRegion within = shown.Combined(RegionCombine::kIntersect, whole);
  const TransitionRegion band = within.Combined(RegionCombine::kDifference, revealed);
  revealed = within;
  run.canvas.SetClip(&band);
  run.CopyAll();
  run.canvas.SetClip(nullptr);
}

void FillFlap(TransitionRun& run, std::vector<CPoint> triangle, const TransitionRegion& whole) {
  run.canvas.FillWhite(TransitionRegion::Polygon(std::move(triangle)).Combined(RegionCombine::kIntersect, whole));
}

}  // namespace

int PagePeelBlt(TransitionRun& run, int32_t step) {
  int32_t s = std::max(step, 1);
  const CRect& r = run.rect;
  const int32_t W = run.W(), H = run.H();
  const int32_t m = std::min(W, H);
  run.Begin(static_cast<uint32_t>(2 * m / s));
  const double q = static_cast<double>(std::max(W, H)) / m;
  const TransitionRegion whole = TransitionRegion::Rect(r);
  TransitionRegion revealed;
  double d = 0;
  do {
    run.StartFrame();
    d += s;
    const int32_t a = W < H ? static_cast<int32_t>(d) : ScaleByDouble(d * q, 1);
    const int32_t b = W < H ? ScaleByDouble(d * q, 1) : static_cast<int32_t>(d);
    RevealBand(run, TransitionRegion::Polygon({{r.right, r.bottom}, {r.right, r.bottom - b}, {r.right - a, r.bottom}}), whole, revealed);
    FillFlap(run, {{r.right - a, r.bottom - b}, {r.right, r.bottom - b}, {r.right - a, r.bottom}}, whole);
    if (run.WaitLate()) {
      s *= 2;
      run.DoubleBudget();
    }
  } while (d <= 2.0 * m);
  return 1;
}

int PagePeel2Blt(TransitionRun& run, int32_t step) {
  constexpr double kAngleStep = 0.01;
  const CRect& r = run.rect;
  const int32_t W = run.W();
  const int32_t D = W + run.H();
  int32_t s = std::max(step, 1);
  run.Begin(static_cast<uint32_t>(static_cast<int32_t>(1.57075 / kAngleStep) / s));
  const TransitionRegion whole = TransitionRegion::Rect(r);
  TransitionRegion revealed;
  double theta = 0;
  for (;;) {
    run.StartFrame();
    theta += s * kAngleStep;
    FillFlap(run, {{r.right, r.bottom - ScaleByDouble(std::tan(theta), W)},
                   {r.left + ScaleByDouble(std::cos(2 * theta), W), r.bottom - ScaleByDouble(std::sin(2 * theta), W)},
                   {r.left, r.bottom}},
             whole);
    const int32_t reach = ScaleByDouble(std::cos(theta), D);
    RevealBand(run, TransitionRegion::Polygon({{r.left + D, r.bottom}, {r.left + reach, r.bottom - ScaleByDouble(std::sin(theta), D)}, {r.left, r.bottom}}),
               whole, revealed);
    if (run.WaitLate()) {
      s *= 2;
      run.DoubleBudget();
    }
    // Past a right angle the edge has swept the picture; a step doubled past half a turn ends too.
    if (reach < 0 || theta >= 3.1415) break;
  }
  return 1;
}

int RunTransitionEffect(TransitionRun& run, int32_t type, int32_t direction) {
  int result = 1;
  // An empty rectangle has no proportions to grow and nothing to show.
  if (run.W() > 0 && run.H() > 0) {
    switch (type) {
      case 1: result = SlideBlt(run, direction, -1); break;
      case 2: result = WipeBlt(run, direction, -1); break;
      case 3: result = FXSkipHorizontal(run, 1); break;
      case 4: result = FXSkipVertical(run, 1); break;
      case 5: result = FXSkipRectangles(run); break;
      case 6: result = CrossFadeBlt(run); break;
      case 7: result = InterlaceEight(run); break;
      case 8: result = ExplodeBlt(run, 1); break;
      case 9: result = ImplodeBlt(run, 1); break;
      case 10: result = RadarBlt(run, 72, true); break;
      case 11: result = RadarBlt(run, 72, false); break;
      case 12: result = ZoomOutBlt(run, 1); break;
      case 13: result = ZoomInBlt(run, 1); break;
      case 14: result = BandSlideBlt(run, 1); break;
      case 15: result = PagePeelBlt(run, 1); break;
      case 16: result = PagePeel2Blt(run, 1); break;
      case 17: result = CircleBlt(run, false); break;
      case 18: result = CircleBlt(run, true); break;
      case 19: result = BarsBlt(run, true); break;
      case 20: result = BarsBlt(run, false); break;
      case 21: result = SplitBlt(run, true, true); break;
      case 22: result = SplitBlt(run, true, false); break;
      case 23: result = SplitBlt(run, false, true); break;
      case 24: result = SplitBlt(run, false, false); break;
      case 25: result = CheckerboardBlt(run, false); break;
      case 26: result = CheckerboardBlt(run, true); break;
      default: break;  // no effect: the copy below shows the picture
    }
  }
  run.CopyAll();
  return result;
}

namespace {

// The time as an effect sees it. Once the player is ending it stands far past any frame's due
// time: every frame left is late and waits for nothing, so the effect sheds what it sheds when
// late and ends on the exact picture at once. A long sleep wakes every while to look; a short one
// is the source's own, with no reading of the time added.
class EndableTransitionTime final : public TransitionTimeSource {
 public:
  explicit EndableTransitionTime(TransitionTimeSource& time) : m_time(time) {}
  int64_t NowNs() override {
    if (TransitionsEndAtOnce()) return kEndedNs;
    m_lastNs = m_time.NowNs();
    return m_lastNs;
  }
  void SleepUntilNs(int64_t when) override {
    while (!TransitionsEndAtOnce()) {
      if (when - m_lastNs <= kLookEveryNs) {
        m_time.SleepUntilNs(when);
        return;
      }
      m_time.SleepUntilNs(m_lastNs + kLookEveryNs);
      if (NowNs() >= when) return;
    }
  }

 private:
  // About 73 years of nanoseconds: past any due time, and far from overflowing when frames are
  // counted on from it.
  static constexpr int64_t kEndedNs = INT64_MAX / 4;
  static constexpr int64_t kLookEveryNs = 100'000'000;
  TransitionTimeSource& m_time;
  int64_t m_lastNs = 0;
};

}  // namespace

int PlayTransition(CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect, double duration,
                   int32_t type, int32_t direction, TransitionTimeSource& sourceTime, int64_t sliceNs) {
  EndableTransitionTime time(sourceTime);
  SurfaceTransitionCanvas canvas(screen.Pixels(), screen.Stride(), screen.Width(), screen.Height(), source, rect);
  // Only what a slice ends with is shown, so the slice's operations wait for its end.
  const CRect bounds(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, screen.Width()),
                    std::min(rect.bottom, screen.Height()));
  DeferredTransitionCanvas deferred(canvas, bounds, CRect(0, 0, source.width, source.height));
  // The areas a slice changed reach the screen together, each a rectangle of its own: the box
  // about them may hold far more than changed.
  std::vector<CRect> changed;
  auto present = [&] {
    deferred.Flush();
    canvas.TakeChangedAreas(changed);
    if (!changed.empty()) screen.PresentAreas(changed);
  };
  PacedTransitionClock clock(time, present, sliceNs);
  TransitionRun run(deferred, clock, rect, duration);
  const int result = RunTransitionEffect(run, type, direction);
  present();
  return result;
}

void InstallTransitionEffects() {
  SetTransitionPlayer([](CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect, double duration,
                         int32_t type, int32_t direction) {
    return PlayTransition(screen, source, rect, duration, type, direction, SteadyTransitionTime());
  });
}

}  // namespace media
