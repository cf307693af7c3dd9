#include "media/TransitionCanvas.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/Cpu.h"

namespace media {

struct TransitionRegion::Node {
  enum class Kind { kRect, kEllipse, kPolygon, kCombined } kind = Kind::kRect;
  CRect box;
  std::vector<CPoint> points;
  RegionCombine how = RegionCombine::kUnion;
  std::shared_ptr<const Node> left;
  std::shared_ptr<const Node> right;

  bool Contains(int32_t x, int32_t y) const;
  CRect Bounds() const;
  // The run of pixels a convex shape may hold on row y, to within a pixel; false for none.
  bool RowSpan(int32_t y, int32_t& from, int32_t& to) const;
  void Paint(const CRect& area, std::vector<uint8_t>& mask) const;
};

namespace {

bool InBox(const CRect& box, int32_t x, int32_t y) {
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// Pixel centre inside the ellipse that the box bounds.
bool InEllipse(const CRect& box, int32_t x, int32_t y) {
  const double a = (static_cast<double>(box.right) - box.left) / 2;
  const double b = (static_cast<double>(box.bottom) - box.top) / 2;
  if (a <= 0 || b <= 0) return false;
  const double px = (x + 0.5 - (box.left + a)) / a;
  const double py = (y + 0.5 - (box.top + b)) / b;
  return px * px + py * py <= 1.0;
}

// Non-zero winding number around the pixel centre.
bool InPolygon(const std::vector<CPoint>& points, int32_t x, int32_t y) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  int winding = 0;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const CPoint& a = points[i];
    const CPoint& b = points[(i + 1) % n];
    const double cross = (static_cast<double>(b.x) - a.x) * (py - a.y) - (px - a.x) * (static_cast<double>(b.y) - a.y);
    if (a.y <= py) {
      if (b.y > py && cross > 0) ++winding;
    } else if (b.y <= py && cross < 0) {
      --winding;
    }
  }
  return winding != 0;
}

CRect Intersect(const CRect& a, const CRect& b) {
  CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  return r.IsRectEmpty() ? CRect() : r;
}

CRect Unite(const CRect& a, const CRect& b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

// Turns a negative extent into the same pixels with a positive one, on both sides of the copy.
void Normalise(int32_t& at, int32_t& extent, int32_t& from) {
  if (extent < 0) {
    at += extent;
    from += extent;
    extent = -extent;
  }
}

}  // namespace

bool TransitionRegion::Node::Contains(int32_t x, int32_t y) const {
  switch (kind) {
    case Kind::kRect:
      return InBox(box, x, y);
    case Kind::kEllipse:
      return InBox(box, x, y) && InEllipse(box, x, y);
    case Kind::kPolygon:
      return InBox(box, x, y) && InPolygon(points, x, y);
    case Kind::kCombined:
      break;
  }
  const bool inLeft = left && left->Contains(x, y);
  switch (how) {
    case RegionCombine::kUnion:
      return inLeft || (right && right->Contains(x, y));
    case RegionCombine::kDifference:
      return inLeft && !(right && right->Contains(x, y));
    case RegionCombine::kIntersect:
      return inLeft && right && right->Contains(x, y);
  }
  return false;
}

bool TransitionRegion::Node::RowSpan(int32_t y, int32_t& from, int32_t& to) const {
  const double centre = y + 0.5;
  double low = 0, high = 0;
  if (kind == Kind::kEllipse) {
    const double a = (static_cast<double>(box.right) - box.left) / 2;
    const double b = (static_cast<double>(box.bottom) - box.top) / 2;
    if (a <= 0 || b <= 0) return false;
    const double py = (centre - (box.top + b)) / b;
    if (py * py > 1) return false;
    const double half = a * std::sqrt(1 - py * py);
    low = box.left + a - half;
    high = box.left + a + half;
  } else {
    bool any = false;
    for (size_t i = 0; i < points.size(); ++i) {
      const CPoint& p = points[i];
      const CPoint& q = points[(i + 1) % points.size()];
      if (p.y == q.y || centre < std::min(p.y, q.y) || centre > std::max(p.y, q.y)) continue;
      const double x = p.x + (centre - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y);
      low = any ? std::min(low, x) : x;
      high = any ? std::max(high, x) : x;
      any = true;
    }
    if (!any) return false;
  }
  // Pixels whose centres lie between the two crossings.
  const double limit = std::numeric_limits<int32_t>::max() / 2;
  from = static_cast<int32_t>(std::clamp(std::ceil(low - 0.5), -limit, limit));
  to = static_cast<int32_t>(std::clamp(std::floor(high - 0.5), -limit, limit));
  return true;
}

CRect TransitionRegion::Node::Bounds() const {
  if (kind != Kind::kCombined) return box;
  const CRect l = left ? left->Bounds() : CRect();
  const CRect r = right ? right->Bounds() : CRect();
  switch (how) {
    case RegionCombine::kUnion:
      return Unite(l, r);
    case RegionCombine::kDifference:
      return l;
    case RegionCombine::kIntersect:
      return Intersect(l, r);
  }
  return CRect();
}

// Sets the mask (over `area`, cleared by the caller) where the node has its pixels; a combination
// paints its right side over only the part of the area that side can reach.
void TransitionRegion::Node::Paint(const CRect& area, std::vector<uint8_t>& mask) const {
  const size_t stride = static_cast<size_t>(area.Width());
  const CRect reach = Intersect(Bounds(), area);
  auto cell = [&](int32_t x, int32_t y) -> uint8_t& {
    return mask[static_cast<size_t>(y - area.top) * stride + static_cast<size_t>(x - area.left)];
  };
  if (kind == Kind::kEllipse || (kind == Kind::kPolygon && points.size() == 3)) {
    // Convex: each row holds one run, found from the outline and settled on the pixel test.
    for (int32_t y = reach.top; y < reach.bottom; ++y) {
      int32_t from = 0, to = -1;
      if (RowSpan(y, from, to)) {
        from = std::max(from, reach.left);
        to = std::min(to, reach.right - 1);
      } else {
        from = reach.left;
        to = reach.left - 1;
      }
      while (from > reach.left && Contains(from - 1, y)) --from;
      while (to < reach.right - 1 && Contains(to + 1, y)) ++to;
      while (from <= to && !Contains(from, y)) ++from;
      while (to >= from && !Contains(to, y)) --to;
      for (int32_t x = from; x <= to; ++x) cell(x, y) = 1;
    }
    return;
  }
  if (kind != Kind::kCombined) {
    for (int32_t y = reach.top; y < reach.bottom; ++y) {
      for (int32_t x = reach.left; x < reach.right; ++x) {
        if (kind == Kind::kRect || Contains(x, y)) cell(x, y) = 1;
      }
    }
    return;
  }
  if (left) left->Paint(area, mask);
  const CRect other = right ? Intersect(right->Bounds(), area) : CRect();
  std::vector<uint8_t> side(static_cast<size_t>(other.Width()) * static_cast<size_t>(other.Height()), 0);
  if (right && !other.IsRectEmpty()) right->Paint(other, side);
  const size_t sideStride = static_cast<size_t>(other.Width());
  auto inSide = [&](int32_t x, int32_t y) {
    return x >= other.left && x < other.right && y >= other.top && y < other.bottom &&
           side[static_cast<size_t>(y - other.top) * sideStride + static_cast<size_t>(x - other.left)] != 0;
  };
  const CRect touched = how == RegionCombine::kIntersect ? area : other;
  for (int32_t y = touched.top; y < touched.bottom; ++y) {
    for (int32_t x = touched.left; x < touched.right; ++x) {
      uint8_t& m = cell(x, y);
      switch (how) {
        case RegionCombine::kUnion: m = static_cast<uint8_t>(m | (inSide(x, y) ? 1 : 0)); break;
        case RegionCombine::kDifference: m = static_cast<uint8_t>(m & (inSide(x, y) ? 0 : 1)); break;
        case RegionCombine::kIntersect: m = static_cast<uint8_t>(m & (inSide(x, y) ? 1 : 0)); break;
      }
    }
  }
}

TransitionRegion TransitionRegion::Rect(const CRect& box) {
  auto node = std::make_shared<Node>();
  node->box = box.IsRectEmpty() ? CRect() : box;
  TransitionRegion region;
  region.m_node = std::move(node);
  return region;
}

TransitionRegion TransitionRegion::Ellipse(const CRect& box) {
  TransitionRegion region = Rect(box);
  std::const_pointer_cast<Node>(region.m_node)->kind = Node::Kind::kEllipse;
  return region;
}

TransitionRegion TransitionRegion::Polygon(std::vector<CPoint> points) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::kPolygon;
  if (points.size() >= 3) {
    CRect box(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CPoint& p : points) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
    node->box = box;
    node->points = std::move(points);
  }
  TransitionRegion region;
  region.m_node = std::move(node);
  return region;
}

TransitionRegion TransitionRegion::Combined(RegionCombine how, const TransitionRegion& other) const {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::kCombined;
  node->how = how;
  node->left = m_node;
  node->right = other.m_node;
  TransitionRegion region;
  region.m_node = std::move(node);
  return region;
}

bool TransitionRegion::Contains(int32_t x, int32_t y) const { return m_node && m_node->Contains(x, y); }

CRect TransitionRegion::Bounds() const { return m_node ? m_node->Bounds() : CRect(); }

std::vector<uint8_t> TransitionRegion::Mask(const CRect& area) const {
  if (area.IsRectEmpty()) return {};
  std::vector<uint8_t> mask(static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height()), 0);
  if (m_node) m_node->Paint(area, mask);
  return mask;
}

SurfaceTransitionCanvas::SurfaceTransitionCanvas(corvane::Surface& target, const corvane::Surface& source, const CRect& bounds)
    : SurfaceTransitionCanvas(target.argb.data(), target.width, target.width, target.height, source, bounds) {}

SurfaceTransitionCanvas::SurfaceTransitionCanvas(uint32_t* pixels, ptrdiff_t stride, int32_t width, int32_t height,
                                                 const corvane::Surface& source, const CRect& bounds)
    : m_pixels(pixels), m_stride(stride), m_source(source), m_bounds(Intersect(bounds, CRect(0, 0, width, height))) {}

void SurfaceTransitionCanvas::Touched(const CRect& area) {
  if (!area.IsRectEmpty()) m_changed = Unite(m_changed, area);
}

CRect SurfaceTransitionCanvas::TakeChanged() {
  const CRect changed = m_changed;
  m_changed = CRect();
  return changed;
}

bool SurfaceTransitionCanvas::Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  Normalise(x, w, sx);
  Normalise(y, h, sy);
  // The destination pixels whose source pixel exists, within the bounds.
  CRect area = Intersect(CRect(x, y, x + w, y + h), m_bounds);
  area = Intersect(area, CRect(x - sx, y - sy, x - sx + m_source.width, y - sy + m_source.height));
  if (m_hasClip) area = Intersect(area, m_clipArea);
  Touched(area);
  for (int32_t row = area.top; row < area.bottom; ++row) {
    uint32_t* to = Line(row);
    const uint32_t* from = m_source.Line(row - y + sy) + (sx - x);
    if (!m_hasClip) {
      std::memcpy(to + area.left, from + area.left, static_cast<size_t>(area.Width()) * sizeof(uint32_t));
      continue;
    }
    // The area lies within the clip's, so the mask row is read directly.
    const uint8_t* allowed = m_clipMask.data() + static_cast<size_t>(row - m_clipArea.top) * static_cast<size_t>(m_clipArea.Width()) +
                             static_cast<size_t>(area.left - m_clipArea.left);
    for (int32_t col = area.left; col < area.right; ++col) {
      if (allowed[col - area.left] != 0) to[col] = from[col];
    }
  }
  return true;
}

bool SurfaceTransitionCanvas::Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (w < 1 || h < 1 || sw < 1 || sh < 1) return false;
  CRect area = Intersect(CRect(x, y, x + w, y + h), m_bounds);
  if (m_hasClip) area = Intersect(area, m_clipArea);
  Touched(area);
  for (int32_t row = area.top; row < area.bottom; ++row) {
    const int64_t fromY = sy + static_cast<int64_t>(row - y) * sh / h;
    if (fromY < 0 || fromY >= m_source.height) continue;
    const uint32_t* from = m_source.Line(static_cast<int32_t>(fromY));
    uint32_t* to = Line(row);
    for (int32_t col = area.left; col < area.right; ++col) {
      const int64_t fromX = sx + static_cast<int64_t>(col - x) * sw / w;
      if (fromX < 0 || fromX >= m_source.width || !Allowed(col, row)) continue;
      to[col] = from[fromX];
    }
  }
  return true;
}

void SurfaceTransitionCanvas::SetClip(const TransitionRegion* region) {
  m_hasClip = region != nullptr;
  m_clipArea = region ? Intersect(region->Bounds(), m_bounds) : CRect();
  m_clipMask = region ? region->Mask(m_clipArea) : std::vector<uint8_t>();
}

void SurfaceTransitionCanvas::FillWhite(const TransitionRegion& region) {
  CRect area = Intersect(region.Bounds(), m_bounds);
  if (m_hasClip) area = Intersect(area, m_clipArea);
  const std::vector<uint8_t> mask = region.Mask(area);
  const size_t stride = static_cast<size_t>(area.Width());
  Touched(area);
  for (int32_t row = area.top; row < area.bottom; ++row) {
    uint32_t* to = Line(row);
    for (int32_t col = area.left; col < area.right; ++col) {
      if (mask[static_cast<size_t>(row - area.top) * stride + static_cast<size_t>(col - area.left)] != 0 && Allowed(col, row)) {
        to[col] = 0xFFFFFFFFu;
      }
    }
  }
}

void CpuTransitionClock::StartFrame() { m_cpu.Start(); }

uint32_t CpuTransitionClock::WaitFrame(double budgetSeconds) { return m_cpu.WaitSeconds(budgetSeconds); }

namespace {

class SteadyTime : public TransitionTimeSource {
 public:
  int64_t NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void SleepUntilNs(int64_t when) override {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(when)));
  }
};

}  // namespace

TransitionTimeSource& SteadyTransitionTime() {
  static SteadyTime time;
  return time;
}

void PacedTransitionClock::StartFrame() {
  if (m_started) return;
  m_started = true;
  m_dueNs = m_time.NowNs();
  m_shownNs = m_dueNs;
}

void PacedTransitionClock::Present(int64_t now) {
  if (m_present) m_present();
  m_shownNs = now;
}

uint32_t PacedTransitionClock::WaitFrame(double budgetSeconds) {
  m_dueNs += static_cast<int64_t>(std::llround(std::max(budgetSeconds, 0.0) * 1e9));
  const int64_t now = m_time.NowNs();
  if (now >= m_dueNs) {
    if (now - m_shownNs >= m_sliceNs) Present(now);
    return 0;
  }
  const int64_t spare = m_dueNs - now;
  if (m_dueNs - m_shownNs >= m_sliceNs) {
    Present(now);
    m_time.SleepUntilNs(m_dueNs);
    m_shownNs = m_dueNs;
  }
  return static_cast<uint32_t>(std::min<int64_t>(spare, 0xFFFFFFFEll));
}

int32_t ScaleByDouble(double x, int32_t n) {
  const double product = x * n;
  if (!(product == product)) return 0;
  const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(std::clamp(std::trunc(product), -limit, limit));
}

double AspectRatio(const CRect& rect) { return static_cast<double>(rect.Height()) / rect.Width(); }

void TransitionRun::Begin(uint32_t frames) {
  m_frames = frames;
  m_budget = frames != 0 ? m_duration / frames : 0;
}

uint32_t TransitionRun::Wait() {
  m_lastSpare = clock.WaitFrame(m_budget);
  return m_lastSpare;
}

}  // namespace media
