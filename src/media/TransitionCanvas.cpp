#include "media/TransitionCanvas.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>

#include "foundation/Cpu.h"
#include "media/TransitionRects.h"

namespace media {

struct TransitionRegion::Node {
  enum class Kind { kRect, kEllipse, kPolygon, kCombined, kRects } kind = Kind::kRect;
  CRect box;
  // The rectangles a union of many holds in one node (kRects), as they were given; `box` bounds them.
  std::vector<CRect> boxes;
  std::vector<CPoint> points;
  // A polygon's sloping edges, made once: the rows they span and where they cross them.
  struct Edge {
    double top, bottom;  // the lower and higher y of the ends
    double x0, y0;       // one end
    double slope;        // x over y
  };
  std::vector<Edge> edges;
  RegionCombine how = RegionCombine::kUnion;
  std::shared_ptr<const Node> left;
  std::shared_ptr<const Node> right;

  bool Contains(int32_t x, int32_t y) const;
  CRect Bounds() const;
  CRect MakeBounds() const;
  CRect bounds;  // made once, when the node is
  // The run of pixels a convex shape may hold on row y, to within a pixel; false for none.
  // `sure` tells that no pixel centre lies within a hair of the outline, so the run is exact.
  bool RowSpan(int32_t y, int32_t& from, int32_t& to, bool& sure) const;
  // The run [first, end) of a convex shape's row y within `reach` (that row of its bounds).
  void ConvexRun(int32_t y, const CRect& reach, int32_t& first, int32_t& end) const;
  // ConvexRun for an ellipse, from its row's two crossings; only where a crossing passes within a
  // hair of a pixel centre is the pixel test asked.
  void EllipseRun(int32_t y, int32_t lo, int32_t hi, int32_t& first, int32_t& end) const;
  // The single run [first, end) of row y within [from, to), for shapes whose rows never hold
  // more than one (rectangles, convex shapes, and where such shapes meet); false for others.
  bool OneRun(int32_t y, int32_t from, int32_t to, int32_t& first, int32_t& end) const;
  // `depth` picks the scratch lists of this level of the walk, so that a walk allocates nothing
  // once its lists have grown.
  void Spans(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out, size_t depth = 0) const;
  int32_t AlikeUntil(int32_t y) const;
  // Appends the runs of every part of a chain of unions.
  void GatherUnion(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out, size_t depth) const;
  bool Holds(const Node* other, int& budget) const;
  // The parts of Contains, Spans, AlikeUntil and Holds for a union of rectangles.
  bool RectsContain(int32_t x, int32_t y) const;
  void RectsSpans(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out) const;
  int32_t RectsAlikeUntil(int32_t y) const;
  bool RectsHold(const Node* other, int& budget) const;
};

namespace {

// Closer than this to a pixel centre, an outline is checked against the pixel test.
constexpr double kHair = 1e-6;

// Lists a walk over a region's rows reuses, one set a level.
struct SpanScratch {
  std::vector<std::pair<int32_t, int32_t>> a, b, part;
  std::vector<int32_t> edges;
};

SpanScratch& ScratchAt(size_t depth) {
  thread_local std::deque<SpanScratch> levels;
  while (levels.size() <= depth) levels.emplace_back();
  return levels[depth];
}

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

bool Inside(const CRect& inner, const CRect& outer) {
  return inner.IsRectEmpty() ||
         (outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right && inner.bottom <= outer.bottom);
}

// Turns a negative extent into the same pixels with a positive one, on both sides of the copy.
void Normalise(int32_t& at, int32_t& extent, int32_t& from) {
  if (extent < 0) {
    at += extent;
    from += extent;
    extent = -extent;
  }
}

// Joins two rows of runs (each in order and apart) by the rule into `out`, in order and apart.
void CombineRuns(const std::vector<std::pair<int32_t, int32_t>>& a, const std::vector<std::pair<int32_t, int32_t>>& b,
                 RegionCombine how, std::vector<std::pair<int32_t, int32_t>>& out, std::vector<int32_t>& edges) {
  out.clear();
  // Most rows hold a run or none on each side: those are joined at once.
  if (a.empty() || b.empty()) {
    if (how == RegionCombine::kUnion || (how == RegionCombine::kDifference && b.empty())) out = a.empty() ? b : a;
    return;
  }
  if (a.size() == 1 && b.size() == 1) {
    const auto [a1, a2] = a.front();
    const auto [b1, b2] = b.front();
    const bool meet = std::max(a1, b1) <= std::min(a2, b2);
    switch (how) {
      case RegionCombine::kUnion:
        if (meet) {
          out.emplace_back(std::min(a1, b1), std::max(a2, b2));
        } else {
          out.push_back(std::min(a.front(), b.front()));
          out.push_back(std::max(a.front(), b.front()));
        }
        return;
      case RegionCombine::kDifference:
        if (a1 < std::min(a2, b1)) out.emplace_back(a1, std::min(a2, b1));
        if (std::max(a1, b2) < a2) out.emplace_back(std::max(a1, b2), a2);
        return;
      case RegionCombine::kIntersect:
        if (std::max(a1, b1) < std::min(a2, b2)) out.emplace_back(std::max(a1, b1), std::min(a2, b2));
        return;
    }
  }
  // Each side's edges already come in order: merged, not sorted.
  edges.clear();
  const size_t na = 2 * a.size(), nb = 2 * b.size();
  auto edge = [](const std::vector<std::pair<int32_t, int32_t>>& runs, size_t k) {
    return k % 2 == 0 ? runs[k / 2].first : runs[k / 2].second;
  };
  for (size_t i = 0, j = 0; i < na || j < nb;) {
    const int32_t v = j >= nb || (i < na && edge(a, i) <= edge(b, j)) ? edge(a, i++) : edge(b, j++);
    if (edges.empty() || edges.back() != v) edges.push_back(v);
  }
  // Walk the edges in order; a pixel is in when the rule says so for its sides.
  size_t ia = 0, ib = 0;
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    const int32_t x = edges[e];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    const bool inA = ia < a.size() && a[ia].first <= x;
    const bool inB = ib < b.size() && b[ib].first <= x;
    bool in = false;
    switch (how) {
      case RegionCombine::kUnion: in = inA || inB; break;
      case RegionCombine::kDifference: in = inA && !inB; break;
      case RegionCombine::kIntersect: in = inA && inB; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().second == x)
      out.back().second = edges[e + 1];
    else
      out.emplace_back(x, edges[e + 1]);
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
    case Kind::kRects:
      return InBox(box, x, y) && RectsContain(x, y);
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

bool TransitionRegion::Node::RowSpan(int32_t y, int32_t& from, int32_t& to, bool& sure) const {
  sure = false;
  const double centre = y + 0.5;
  double low = 0, high = 0;
  if (kind == Kind::kEllipse) {
    const double a = (static_cast<double>(box.right) - box.left) / 2;
    const double b = (static_cast<double>(box.bottom) - box.top) / 2;
    if (a <= 0 || b <= 0) return false;
    const double py = (centre - (box.top + b)) / b;
    if (py * py > 1) {
      sure = py * py - 1 > kHair;
      return false;
    }
    const double half = a * std::sqrt(1 - py * py);
    low = box.left + a - half;
    high = box.left + a + half;
  } else {
    bool any = false;
    for (const Edge& e : edges) {
      if (centre < e.top || centre > e.bottom) continue;
      const double x = e.x0 + (centre - e.y0) * e.slope;
      low = any ? std::min(low, x) : x;
      high = any ? std::max(high, x) : x;
      any = true;
    }
    if (!any) {
      sure = true;
      return false;
    }
  }
  // Pixels whose centres lie between the two crossings.
  const double limit = std::numeric_limits<int32_t>::max() / 2;
  from = static_cast<int32_t>(std::clamp(std::ceil(low - 0.5), -limit, limit));
  to = static_cast<int32_t>(std::clamp(std::floor(high - 0.5), -limit, limit));
  // Far enough from the nearest pixel centre (x + 0.5) that rounding cannot move it across.
  auto clear = [](double edge) {
    const double past = edge - 0.5 - std::floor(edge - 0.5);
    return std::min(past, 1 - past) > kHair;
  };
  sure = clear(low) && clear(high);
  return true;
}

CRect TransitionRegion::Node::Bounds() const { return bounds; }

int32_t TransitionRegion::Node::AlikeUntil(int32_t y) const {
  constexpr int32_t kNever = std::numeric_limits<int32_t>::max();
  if (kind == Kind::kCombined) {
    // A combination's row is made of its sides' rows alone.
    return std::min(left ? left->AlikeUntil(y) : kNever, right ? right->AlikeUntil(y) : kNever);
  }
  // Outside its box a shape has no pixels; a rectangle's rows are alike all the way down.
  if (box.IsRectEmpty() || y >= box.bottom) return kNever;
  if (y < box.top) return box.top;
  if (kind == Kind::kRects) return RectsAlikeUntil(y);
  return kind == Kind::kRect ? box.bottom : y + 1;
}

bool TransitionRegion::Node::RectsContain(int32_t x, int32_t y) const {
  return std::any_of(boxes.begin(), boxes.end(), [&](const CRect& b) { return InBox(b, x, y); });
}

void TransitionRegion::Node::RectsSpans(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out) const {
  for (const CRect& b : boxes) {
    const int32_t first = std::max(b.left, from), end = std::min(b.right, to);
    if (y >= b.top && y < b.bottom && first < end) out.emplace_back(first, end);
  }
  // The rectangles of a row come mostly in order already (cells along a line): sorted by insertion.
  for (size_t i = 1; i < out.size(); ++i) {
    const std::pair<int32_t, int32_t> run = out[i];
    size_t j = i;
    for (; j > 0 && out[j - 1].first > run.first; --j) out[j] = out[j - 1];
    out[j] = run;
  }
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (kept > 0 && out[i].first <= out[kept - 1].second)
      out[kept - 1].second = std::max(out[kept - 1].second, out[i].second);
    else
      out[kept++] = out[i];
  }
  out.resize(kept);
}

int32_t TransitionRegion::Node::RectsAlikeUntil(int32_t y) const {
  int32_t next = std::numeric_limits<int32_t>::max();
  for (const CRect& b : boxes) next = std::min(next, y < b.top ? b.top : y < b.bottom ? b.bottom : next);
  return next;
}

bool TransitionRegion::Node::RectsHold(const Node* other, int& budget) const {
  auto inSome = [this](const CRect& part) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const CRect& b) { return Inside(part, b); });
  };
  if (other->kind == Kind::kRects) {
    // The same rectangles grown where they stand (bars, cells) hold each other one by one.
    const std::vector<CRect>& parts = other->boxes;
    if (parts.size() == boxes.size() && std::equal(parts.begin(), parts.end(), boxes.begin(), Inside)) return true;
    budget -= static_cast<int>(std::min<size_t>(parts.size(), 4096));
    return budget >= 0 && std::all_of(parts.begin(), parts.end(), inSome);
  }
  if (other->kind == Kind::kCombined && other->how == RegionCombine::kUnion)
    return Holds(other->left.get(), budget) && Holds(other->right.get(), budget);
  return inSome(other->bounds);
}

void TransitionRegion::Node::GatherUnion(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out,
                                         size_t depth) const {
  if (y < bounds.top || y >= bounds.bottom || bounds.right <= from || bounds.left >= to) return;
  if (kind == Kind::kCombined && how == RegionCombine::kUnion) {
    if (left) left->GatherUnion(y, from, to, out, depth);
    if (right) right->GatherUnion(y, from, to, out, depth);
    return;
  }
  std::vector<std::pair<int32_t, int32_t>>& part = ScratchAt(depth).part;
  Spans(y, from, to, part, depth + 1);
  out.insert(out.end(), part.begin(), part.end());
}

bool TransitionRegion::Node::Holds(const Node* other, int& budget) const {
  if (!other || other->bounds.IsRectEmpty()) return true;
  // A walk that would take long (deep builds that fail late) says "cannot tell".
  if (bounds.IsRectEmpty() || --budget < 0) return false;
  // The bounds hold every pixel of a region.
  if (kind == Kind::kRect) return Inside(other->bounds, box);
  if (kind == Kind::kRects) return RectsHold(other, budget);
  auto holds = [&budget](const std::shared_ptr<const Node>& side, const Node* part) {
    return side ? side->Holds(part, budget) : !part || part->bounds.IsRectEmpty();
  };
  const bool sameBuild = kind == Kind::kCombined && other->kind == Kind::kCombined && other->how == how;
  if (sameBuild && how == RegionCombine::kUnion && holds(left, other->left.get()) && holds(right, other->right.get()))
    return true;
  if (other->kind == Kind::kCombined && other->how == RegionCombine::kUnion)
    return Holds(other->left.get(), budget) && Holds(other->right.get(), budget);
  switch (kind) {
    case Kind::kRect:
    case Kind::kRects:
    case Kind::kPolygon:
      return false;
    case Kind::kEllipse:
      // About the same centre, an ellipse no narrower and no lower holds every centre the other
      // holds: each term of the pixel test only shrinks.
      return other->kind == Kind::kEllipse && box.left + box.right == other->box.left + other->box.right &&
             box.top + box.bottom == other->box.top + other->box.bottom && box.Width() >= other->box.Width() &&
             box.Height() >= other->box.Height();
    case Kind::kCombined:
      break;
  }
  switch (how) {
    case RegionCombine::kUnion:
      return (left && left->Holds(other, budget)) || (right && right->Holds(other, budget));
    case RegionCombine::kDifference:
      // More, less what is taken away; or less taken away from more.
      if (!left) return false;
      if (sameBuild && left->Holds(other->left.get(), budget) && (!right || (other->right && other->right->Holds(right.get(), budget))))
        return true;
      return left->Holds(other, budget) && (!right || IntersectRects(right->bounds, other->bounds).IsRectEmpty());
    case RegionCombine::kIntersect:
      return left && right && left->Holds(other, budget) && right->Holds(other, budget);
  }
  return false;
}

CRect TransitionRegion::Node::MakeBounds() const {
  if (kind != Kind::kCombined) return box;
  const CRect l = left ? left->Bounds() : CRect();
  const CRect r = right ? right->Bounds() : CRect();
  switch (how) {
    case RegionCombine::kUnion:
      return UniteRects(l, r);
    case RegionCombine::kDifference:
      return l;
    case RegionCombine::kIntersect:
      return IntersectRects(l, r);
  }
  return CRect();
}

void TransitionRegion::Node::EllipseRun(int32_t y, int32_t lo, int32_t hi, int32_t& first, int32_t& end) const {
  first = end = lo;
  lo = std::max(lo, box.left);
  hi = std::min(hi, box.right);
  if (y < box.top || y >= box.bottom || lo >= hi) return;
  // The terms of InEllipse, in its own order, so that every answer here is the pixel test's.
  const double a = (static_cast<double>(box.right) - box.left) / 2;
  const double b = (static_cast<double>(box.bottom) - box.top) / 2;
  const double cx = box.left + a;
  const double py = (y + 0.5 - (box.top + b)) / b;
  const double py2 = py * py;
  // Adding px * px can only keep the sum above 1.
  if (py2 > 1) return;
  const double half = a * std::sqrt(1 - py2);
  // Pixel x is in when its centre x + 0.5 lies past the left crossing. The pixel test is exactly
  // symmetric about the centre (x and left + right - 1 - x give px and -px), so the row ends where
  // its mirror begins.
  const double low = cx - half - 0.5;
  // The box's corners are ints, so the crossing is within reach of a 64-bit floor.
  const auto truncated = static_cast<int64_t>(low);
  const int64_t below = static_cast<double>(truncated) > low ? truncated - 1 : truncated;
  const double past = low - static_cast<double>(below);
  const int64_t twice = static_cast<int64_t>(box.left) + box.right;
  int64_t f = std::max<int64_t>(past > 0 ? below + 1 : below, box.left);
  if (std::min(past, 1 - past) <= kHair) {
    // Within a hair of a pixel centre: settled on the pixel test.
    auto in = [&](int64_t x) {
      const double px = (static_cast<double>(x) + 0.5 - cx) / a;
      return px * px + py2 <= 1.0;
    };
    while (f > box.left && in(f - 1)) --f;
    while (f < twice - f && !in(f)) ++f;
  }
  const int64_t from = std::max<int64_t>(f, lo), to = std::min<int64_t>(twice - f, hi);
  if (from < to) {
    first = static_cast<int32_t>(from);
    end = static_cast<int32_t>(to);
  }
}

void TransitionRegion::Node::ConvexRun(int32_t y, const CRect& reach, int32_t& first, int32_t& end) const {
  if (kind == Kind::kEllipse) {
    EllipseRun(y, reach.left, reach.right, first, end);
    return;
  }
  // Convex: the row holds one run, found from the outline and settled on the pixel test.
  int32_t last = reach.left - 1;
  first = reach.left;
  bool sure = false;
  if (RowSpan(y, first, last, sure)) {
    first = std::max(first, reach.left);
    last = std::min(last, reach.right - 1);
  } else {
    first = reach.left;
    last = reach.left - 1;
  }
  if (!sure) {
    while (first > reach.left && Contains(first - 1, y)) --first;
    while (last < reach.right - 1 && Contains(last + 1, y)) ++last;
    while (first <= last && !Contains(first, y)) ++first;
    while (last >= first && !Contains(last, y)) --last;
  }
  end = std::max(first, last + 1);
}

bool TransitionRegion::Node::OneRun(int32_t y, int32_t from, int32_t to, int32_t& first, int32_t& end) const {
  if (kind == Kind::kEllipse) {
    EllipseRun(y, from, to, first, end);
    return true;
  }
  const bool convex = kind == Kind::kRect || kind == Kind::kEllipse || (kind == Kind::kPolygon && points.size() == 3);
  if (!convex && !(kind == Kind::kCombined && how == RegionCombine::kIntersect)) return false;
  first = end = from;
  const CRect reach = IntersectRects(Bounds(), CRect(from, y, to, y + 1));
  if (kind == Kind::kCombined) {
    // Where both sides hold one run, so does their meeting.
    int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    if (!left || !right) return true;
    if (!left->OneRun(y, from, to, a1, a2) || !right->OneRun(y, from, to, b1, b2)) return false;
    if (std::max(a1, b1) < std::min(a2, b2)) {
      first = std::max(a1, b1);
      end = std::min(a2, b2);
    }
    return true;
  }
  if (reach.IsRectEmpty()) return true;
  if (kind == Kind::kRect) {
    first = reach.left;
    end = reach.right;
    return true;
  }
  ConvexRun(y, reach, first, end);
  return true;
}

// The runs [first, second) of row y within [from, to) where the node has its pixels, in order and
// apart. A combination merges its two sides' runs, so no pixel is visited one by one.
void TransitionRegion::Node::Spans(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out,
                                   size_t depth) const {
  out.clear();
  const CRect reach = IntersectRects(Bounds(), CRect(from, y, to, y + 1));
  if (reach.IsRectEmpty()) return;
  if (kind == Kind::kRect) {
    out.emplace_back(reach.left, reach.right);
    return;
  }
  if (kind == Kind::kRects) {
    RectsSpans(y, reach.left, reach.right, out);
    return;
  }
  if (kind == Kind::kEllipse || (kind == Kind::kPolygon && points.size() == 3)) {
    int32_t first = 0, last = 0;
    ConvexRun(y, reach, first, last);
    if (first < last) out.emplace_back(first, last);
    return;
  }
  if (kind == Kind::kPolygon) {
    for (int32_t x = reach.left; x < reach.right; ++x) {
      if (!Contains(x, y)) continue;
      if (!out.empty() && out.back().second == x)
        out.back().second = x + 1;
      else
        out.emplace_back(x, x + 1);
    }
    return;
  }
  if (left && right && how != RegionCombine::kUnion) {
    // Two sides of one run each (a strip between two outlines, a shape cut to a rectangle) are
    // joined on the spot, without lists.
    int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    if (left->OneRun(y, from, to, a1, a2) && right->OneRun(y, from, to, b1, b2)) {
      if (a1 >= a2) return;
      if (how == RegionCombine::kIntersect) {
        if (std::max(a1, b1) < std::min(a2, b2)) out.emplace_back(std::max(a1, b1), std::min(a2, b2));
        return;
      }
      if (b1 >= b2) {
        out.emplace_back(a1, a2);
        return;
      }
      if (a1 < std::min(a2, b1)) out.emplace_back(a1, std::min(a2, b1));
      if (std::max(a1, b2) < a2) out.emplace_back(std::max(a1, b2), a2);
      return;
    }
  }
  if (how == RegionCombine::kUnion) {
    // Chains of unions (a checkerboard's cells) are taken in one go: every part's runs, sorted
    // and joined.
    GatherUnion(y, from, to, out, depth);
    std::sort(out.begin(), out.end());
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (kept > 0 && out[i].first <= out[kept - 1].second) {
        out[kept - 1].second = std::max(out[kept - 1].second, out[i].second);
      } else {
        out[kept++] = out[i];
      }
    }
    out.resize(kept);
    return;
  }
  SpanScratch& scratch = ScratchAt(depth);
  std::vector<std::pair<int32_t, int32_t>>& a = scratch.a;
  std::vector<std::pair<int32_t, int32_t>>& b = scratch.b;
  a.clear();
  b.clear();
  if (left) left->Spans(y, from, to, a, depth + 1);
  if (right) right->Spans(y, from, to, b, depth + 1);
  CombineRuns(a, b, how, out, scratch.edges);
}

TransitionRegion TransitionRegion::Rect(const CRect& box) {
  auto node = std::make_shared<Node>();
  node->box = box.IsRectEmpty() ? CRect() : box;
  node->bounds = node->box;
  TransitionRegion region;
  region.m_node = std::move(node);
  return region;
}

TransitionRegion TransitionRegion::Rects(std::vector<CRect> boxes) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::kRects;
  std::erase_if(boxes, [](const CRect& b) { return b.IsRectEmpty(); });
  for (const CRect& b : boxes) node->box = UniteRects(node->box, b);
  node->boxes = std::move(boxes);
  // One rectangle or none is the plain rectangle.
  if (node->boxes.size() <= 1) return Rect(node->box);
  node->bounds = node->box;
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
    node->bounds = box;
    node->points = std::move(points);
    const std::vector<CPoint>& pts = node->points;
    node->edges.reserve(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      const CPoint& p = pts[i];
      const CPoint& q = pts[(i + 1) % pts.size()];
      if (p.y == q.y) continue;
      node->edges.push_back({static_cast<double>(std::min(p.y, q.y)), static_cast<double>(std::max(p.y, q.y)),
                             static_cast<double>(p.x), static_cast<double>(p.y),
                             (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y)});
    }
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
  node->bounds = node->MakeBounds();
  TransitionRegion region;
  region.m_node = std::move(node);
  return region;
}

bool TransitionRegion::Contains(int32_t x, int32_t y) const { return m_node && m_node->Contains(x, y); }

bool TransitionRegion::GrownRects(const TransitionRegion& before, std::vector<CRect>& added) const {
  added.clear();
  auto boxesOf = [](const std::shared_ptr<const Node>& node, const CRect*& first, size_t& count) {
    if (!node) return false;
    if (node->kind == Node::Kind::kRects) {
      first = node->boxes.data();
      count = node->boxes.size();
      return true;
    }
    if (node->kind != Node::Kind::kRect) return false;
    first = &node->box;
    count = node->box.IsRectEmpty() ? 0 : 1;
    return true;
  };
  const CRect *now = nullptr, *was = nullptr;
  size_t count = 0, wasCount = 0;
  if (!boxesOf(m_node, now, count)) return false;
  if (!before.m_node || before.m_node->bounds.IsRectEmpty()) {
    added.assign(now, now + count);
    return true;
  }
  if (!boxesOf(before.m_node, was, wasCount) || count != wasCount) return false;
  if (!std::equal(was, was + count, now, Inside)) return false;
  for (size_t i = 0; i < count; ++i) {
    // What a rectangle gained around the one it holds: the rows above and below, then the two sides.
    const CRect& b = now[i];
    const CRect& o = was[i];
    const CRect strips[] = {{b.left, b.top, b.right, o.top}, {b.left, o.bottom, b.right, b.bottom},
                            {b.left, o.top, o.left, o.bottom}, {o.right, o.top, b.right, o.bottom}};
    for (const CRect& strip : strips)
      if (!strip.IsRectEmpty()) added.push_back(strip);
  }
  return true;
}

bool TransitionRegion::Holds(const TransitionRegion& other) const {
  if (!m_node) return !other.m_node || other.m_node->bounds.IsRectEmpty();
  int budget = 4096;
  return m_node->Holds(other.m_node.get(), budget);
}

CRect TransitionRegion::Bounds() const { return m_node ? m_node->Bounds() : CRect(); }

TransitionRegion::Form TransitionRegion::MadeAs() const {
  if (!m_node) return Form::kEmpty;
  switch (m_node->kind) {
    case Node::Kind::kRect: return Form::kRect;
    case Node::Kind::kEllipse: return Form::kEllipse;
    case Node::Kind::kPolygon: return Form::kPolygon;
    case Node::Kind::kCombined: return Form::kCombined;
    // A union of many rectangles shows itself as the union of all but the last and the last.
    case Node::Kind::kRects: return Form::kCombined;
  }
  return Form::kEmpty;
}

CRect TransitionRegion::Box() const { return m_node ? m_node->box : CRect(); }

const std::vector<CPoint>& TransitionRegion::Points() const {
  static const std::vector<CPoint> kNone;
  return m_node ? m_node->points : kNone;
}

RegionCombine TransitionRegion::How() const { return m_node ? m_node->how : RegionCombine::kUnion; }

TransitionRegion TransitionRegion::Side(bool right) const {
  TransitionRegion side;
  if (m_node && m_node->kind == Node::Kind::kRects) {
    const std::vector<CRect>& boxes = m_node->boxes;
    return right ? Rect(boxes.back()) : Rects(std::vector<CRect>(boxes.begin(), boxes.end() - 1));
  }
  if (m_node) side.m_node = right ? m_node->right : m_node->left;
  return side;
}

bool TransitionRegion::TriangleMetWithRect(CPoint (&corners)[3], CRect& box) const {
  if (!m_node || m_node->kind != Node::Kind::kCombined || m_node->how != RegionCombine::kIntersect) return false;
  const Node* shape = m_node->left.get();
  const Node* rect = m_node->right.get();
  if (!shape || !rect || shape->kind != Node::Kind::kPolygon || shape->points.size() != 3 || rect->kind != Node::Kind::kRect) return false;
  std::copy(shape->points.begin(), shape->points.end(), corners);
  box = rect->box;
  return true;
}

int32_t TransitionRegion::RowsAlikeUntil(int32_t y) const {
  return m_node ? std::max(m_node->AlikeUntil(y), y + 1) : std::numeric_limits<int32_t>::max();
}

void TransitionRegion::Runs(int32_t y, int32_t from, int32_t to, std::vector<std::pair<int32_t, int32_t>>& out) const {
  out.clear();
  if (m_node) m_node->Spans(y, from, to, out);
}

std::vector<uint8_t> TransitionRegion::Mask(const CRect& area) const {
  if (area.IsRectEmpty()) return {};
  std::vector<uint8_t> mask(static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height()), 0);
  if (!m_node) return mask;
  std::vector<std::pair<int32_t, int32_t>> runs;
  const size_t stride = static_cast<size_t>(area.Width());
  for (int32_t y = area.top; y < area.bottom; ++y) {
    m_node->Spans(y, area.left, area.right, runs);
    uint8_t* row = mask.data() + static_cast<size_t>(y - area.top) * stride;
    for (const auto& [first, second] : runs) std::memset(row + (first - area.left), 1, static_cast<size_t>(second - first));
  }
  return mask;
}

SurfaceTransitionCanvas::SurfaceTransitionCanvas(corvane::Surface& target, const corvane::Surface& source, const CRect& bounds)
    : SurfaceTransitionCanvas(target.argb.data(), target.width, target.width, target.height, source, bounds) {}

SurfaceTransitionCanvas::SurfaceTransitionCanvas(uint32_t* pixels, ptrdiff_t stride, int32_t width, int32_t height,
                                                 const corvane::Surface& source, const CRect& bounds)
    : m_pixels(pixels),
      m_stride(stride),
      m_source(source),
      m_bounds(IntersectRects(bounds, CRect(0, 0, width, height))),
      m_changed(m_bounds) {}

void SurfaceTransitionCanvas::TouchedBlocks(const TransitionBlock* blocks, size_t count, const CRect& box) {
  constexpr size_t kBlocksOneByOne = 256;
  if (count > kBlocksOneByOne) {
    Touched(box);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    // Cut as CopyBlocks cuts it: by the rows and by the source placed at the block's offset.
    const TransitionBlock& b = blocks[i];
    const int32_t originX = b.area.left - b.sx, originY = b.area.top - b.sy;
    Touched(IntersectRects(IntersectRects(b.area, m_bounds), CRect(originX, originY, originX + m_source.width, originY + m_source.height)));
  }
}

CRect SurfaceTransitionCanvas::TakeChanged() {
  m_changed.Take(m_changedAreas);
  CRect box;
  for (const CRect& area : m_changedAreas) box = UniteRects(box, area);
  return box;
}

void SurfaceTransitionCanvas::StartKnowing() {
  if (m_knowsAnything) return;
  m_knownCopy.resize(static_cast<size_t>(std::max(m_bounds.Height(), 0)));
  m_knownWhite.resize(m_knownCopy.size());
  for (Runs& row : m_knownCopy) row.clear();
  for (Runs& row : m_knownWhite) row.clear();
  m_knowsAnything = true;
  m_whiteKnown = false;
}

void SurfaceTransitionCanvas::ClipRuns(int32_t row, int32_t left, int32_t right, Runs& out) const {
  out.clear();
  if (row < m_clipArea.top || row >= m_clipArea.bottom) return;
  const size_t index = static_cast<size_t>(row - m_clipArea.top);
  for (size_t r = m_clipRowStart[index]; r < m_clipRowStart[index + 1]; ++r) {
    const int32_t first = std::max(m_clipRuns[r].first, left), last = std::min(m_clipRuns[r].second, right);
    if (first < last) out.emplace_back(first, last);
  }
}

template <typename Write>
void SurfaceTransitionCanvas::WriteNew(int32_t row, const Runs& runs, std::vector<Runs>& known, std::vector<Runs>& other,
                                       TransitionChangedAreas::RowRuns& changed, Write write) {
  Runs& have = known[static_cast<size_t>(row - m_bounds.top)];
  Runs& lost = other[static_cast<size_t>(row - m_bounds.top)];
  // Rows of bars and cells repeat: a row that asks for the runs the row before asked for, and
  // knows what that row knew, writes what it wrote and comes to know what it came to know.
  const bool repeats = m_lastRow.valid && lost.empty() && runs == m_lastRow.runs && have == m_lastRow.had;
  if (!repeats) {
    CombineRuns(runs, have, RegionCombine::kDifference, m_rowWrite, m_edges);
    m_lastRow.valid = lost.empty();
    if (m_lastRow.valid) {
      m_lastRow.runs = runs;
      m_lastRow.had = have;
    }
  }
  if (m_rowWrite.empty()) return;
  for (const auto& [first, last] : m_rowWrite) write(first, last);
  for (const auto& [first, last] : m_rowWrite) changed.Add(row, first, last);
  if (repeats) {
    have = m_lastRow.has;
    return;
  }
  CombineRuns(have, m_rowWrite, RegionCombine::kUnion, m_rowScratch, m_edges);
  have.swap(m_rowScratch);
  if (m_lastRow.valid) m_lastRow.has = have;
  if (lost.empty()) return;
  CombineRuns(lost, m_rowWrite, RegionCombine::kDifference, m_rowScratch, m_edges);
  lost.swap(m_rowScratch);
}

bool SurfaceTransitionCanvas::Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  Normalise(x, w, sx);
  Normalise(y, h, sy);
  // The destination pixels whose source pixel exists, within the bounds.
  CRect area = IntersectRects(CRect(x, y, x + w, y + h), m_bounds);
  area = IntersectRects(area, CRect(x - sx, y - sy, x - sx + m_source.width, y - sy + m_source.height));
  if (!m_hasClip) {
    ForgetKnown();
    Touched(area);
    const int32_t width = area.Width();
    const ptrdiff_t fromShift = sx - x;
    if (width == 1) {
      // The strips copy columns a pixel wide down every row: a call to memcpy a row would cost
      // more than the pixel.
      for (int32_t row = area.top; row < area.bottom; ++row) Line(row)[area.left] = m_source.Line(row - y + sy)[fromShift + area.left];
      return true;
    }
    for (int32_t row = area.top; row < area.bottom; ++row) {
      const uint32_t* from = m_source.Line(row - y + sy) + fromShift;
      std::memcpy(Line(row) + area.left, from + area.left, static_cast<size_t>(width) * sizeof(uint32_t));
    }
    return true;
  }
  const CPoint offset{x - sx, y - sy};
  if (!m_knowsAnything || !(offset == m_copyOffset)) {
    // What a copy from elsewhere left is no help to this one.
    StartKnowing();
    for (Runs& row : m_knownCopy) row.clear();
    m_copyOffset = offset;
    // Nothing shows this copy yet: every pixel of no region does.
    m_lastClip = TransitionRegion();
    m_lastClipShown = true;
    m_rowsBehind = false;
  }
  CopyThroughClip(area, CPoint{sx - x, sy - y});
  return true;
}

namespace {
void StretchReach(int32_t at, int32_t extent, int32_t from, int32_t fromExtent, int32_t sourceEnd, int32_t& first, int32_t& last);
}  // namespace

bool SurfaceTransitionCanvas::Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (w < 1 || h < 1 || sw < 1 || sh < 1) return false;
  ForgetKnown();
  MakeClipRuns();
  CRect area = IntersectRects(CRect(x, y, x + w, y + h), m_bounds);
  if (m_hasClip) area = IntersectRects(area, m_clipArea);
  // Only the pixels whose source pixel exists, which lie in one block.
  CRect reach;
  StretchReach(x, w, sx, sw, m_source.width, reach.left, reach.right);
  StretchReach(y, h, sy, sh, m_source.height, reach.top, reach.bottom);
  area = IntersectRects(area, reach);
  Touched(area);
  if (area.IsRectEmpty()) return true;
  // Every row takes the same source columns: found once.
  if (m_hasClip) m_stretchRow.resize(static_cast<size_t>(area.Width()));
  m_stretchColumns.Build(area.left, area.Width(), x, w, sx, sw, m_source.width,
                         m_hasClip ? m_stretchRow.data() : Line(area.top) + area.left);
  if (!m_hasClip) {
    // Source row sy + (row - y) * sh / h, stepped a row at a time without a division; rows at
    // and below y only, as the area lies within the stretch's rectangle.
    const int64_t wholeStep = sh / h, partStep = sh % h;
    int64_t fromY = sy + static_cast<int64_t>(area.top - y) * sh / h;
    int64_t part = static_cast<int64_t>(area.top - y) * sh % h;
    for (int32_t row = area.top; row < area.bottom;) {
      // The rows that take the same source row: drawn once, then repeated whole.
      const int64_t thisY = fromY;
      int32_t rows = 0;
      do {
        ++rows;
        fromY += wholeStep;
        part += partStep;
        if (part >= h) {
          part -= h;
          ++fromY;
        }
      } while (row + rows < area.bottom && fromY == thisY);
      // The next source row drawn is read ahead while this one is drawn.
      const bool more = row + rows < area.bottom && fromY < m_source.height;
      uint32_t* to = Line(row) + area.left;
      m_stretchColumns.Row(to, m_source.Line(static_cast<int32_t>(thisY)), more ? m_source.Line(static_cast<int32_t>(fromY)) : nullptr);
      if (rows > 1) m_stretchColumns.Repeat(to + m_stride, m_stride, rows - 1, to);
      row += rows;
    }
    return true;
  }
  // Through a clip, each source row is stretched once aside and the clip's runs taken from it.
  int64_t lastFromY = -1;
  for (int32_t row = area.top; row < area.bottom; ++row) {
    ClipRuns(row, area.left, area.right, m_rowRuns);
    if (m_rowRuns.empty()) continue;
    const int64_t fromY = sy + static_cast<int64_t>(row - y) * sh / h;
    if (fromY != lastFromY) m_stretchColumns.Row(m_stretchRow.data(), m_source.Line(static_cast<int32_t>(fromY)));
    lastFromY = fromY;
    for (const auto& [first, last] : m_rowRuns)
      std::memcpy(Line(row) + first, m_stretchRow.data() + (first - area.left), static_cast<size_t>(last - first) * sizeof(uint32_t));
  }
  return true;
}

void SurfaceTransitionCanvas::SetClip(const TransitionRegion* region) {
  m_hasClip = region != nullptr;
  m_clipArea = region ? IntersectRects(region->Bounds(), m_bounds) : CRect();
  m_clipRegion = region ? *region : TransitionRegion();
  m_clipRunsMade = false;
}

void SurfaceTransitionCanvas::MakeClipRuns() {
  if (!m_hasClip || m_clipRunsMade) return;
  m_clipRunsMade = true;
  m_clipRuns.clear();
  m_clipRowStart.assign(1, 0);
  const TransitionRegion* region = &m_clipRegion;
  // Rows alike (a rectangle's) are worked out once.
  for (int32_t y = m_clipArea.top; y < m_clipArea.bottom;) {
    region->Runs(y, m_clipArea.left, m_clipArea.right, m_rowRuns);
    for (const int32_t until = std::min(region->RowsAlikeUntil(y), m_clipArea.bottom); y < until; ++y) {
      m_clipRuns.insert(m_clipRuns.end(), m_rowRuns.begin(), m_rowRuns.end());
      m_clipRowStart.push_back(m_clipRuns.size());
    }
  }
}

void SurfaceTransitionCanvas::FillWhite(const TransitionRegion& region) {
  CRect area = IntersectRects(region.Bounds(), m_bounds);
  if (m_hasClip) area = IntersectRects(area, m_clipArea);
  MakeClipRuns();
  StartKnowing();
  // White over the last clip's pixels: they no longer all show the copy.
  CatchUpRows();
  m_lastClipShown = false;
  m_whiteKnown = true;
  m_lastRow.valid = false;
  TransitionChangedAreas::RowRuns changed(m_changed);
  Runs shape, clip;
  for (int32_t row = area.top; row < area.bottom;) {
    region.Runs(row, area.left, area.right, shape);
    for (const int32_t until = std::min(region.RowsAlikeUntil(row), area.bottom); row < until; ++row) {
      const Runs* runs = &shape;
      if (m_hasClip) {
        ClipRuns(row, area.left, area.right, m_rowRuns);
        CombineRuns(shape, m_rowRuns, RegionCombine::kIntersect, clip, m_edges);
        runs = &clip;
      }
      uint32_t* to = Line(row);
      WriteNew(row, *runs, m_knownWhite, m_knownCopy, changed, [&](int32_t first, int32_t last) { std::fill(to + first, to + last, 0xFFFFFFFFu); });
    }
  }
}

namespace {

// Most runs a slice's shapes paint by rows are a few pixels wide, and their widths change from
// row to row: a loop or a call to memcpy or memset costs more than the pixels, and guesses its
// way through the widths. Up to 16 pixels, two moves of a fixed size that may overlap write
// them all (1 to 3 pixels: the first, the middle and the last).
template <int32_t kPixels>
void PaintRunMove(uint32_t* to, const uint32_t* from) {
  uint32_t pixels[kPixels];
  std::memcpy(pixels, from, sizeof(pixels));
  std::memcpy(to, pixels, sizeof(pixels));
}

void PaintRunCopy(uint32_t* to, const uint32_t* from, int32_t n) {
  if (n > 16) {
    std::memcpy(to, from, static_cast<size_t>(n) * sizeof(uint32_t));
  } else if (n >= 8) {
    PaintRunMove<8>(to, from);
    PaintRunMove<8>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    PaintRunMove<4>(to, from);
    PaintRunMove<4>(to + n - 4, from + n - 4);
  } else {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

void PaintRunWhite(uint32_t* to, int32_t n) {
  static constexpr uint32_t kWhite[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                         0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  if (n > 16) {
    std::fill(to, to + n, 0xFFFFFFFFu);
  } else if (n >= 8) {
    PaintRunMove<8>(to, kWhite);
    PaintRunMove<8>(to + n - 8, kWhite);
  } else if (n >= 4) {
    PaintRunMove<4>(to, kWhite);
    PaintRunMove<4>(to + n - 4, kWhite);
  } else {
    to[0] = to[n / 2] = to[n - 1] = 0xFFFFFFFFu;
  }
}

}  // namespace

void SurfaceTransitionCanvas::PaintRowRun(int32_t row, int32_t first, int32_t end, const CPoint* copyOffset) {
  if (row < m_bounds.top || row >= m_bounds.bottom) return;
  first = std::max(first, m_bounds.left);
  end = std::min(end, m_bounds.right);
  const uint32_t* from = nullptr;
  if (copyOffset) {
    const int32_t sourceRow = row - copyOffset->y;
    if (sourceRow < 0 || sourceRow >= m_source.height) return;
    first = std::max(first, copyOffset->x);
    end = std::min(end, copyOffset->x + m_source.width);
    from = m_source.Line(sourceRow) - copyOffset->x;
  }
  if (first >= end) return;
  uint32_t* to = Line(row);
  if (!from)
    PaintRunWhite(to + first, end - first);
  else
    PaintRunCopy(to + first, from + first, end - first);
  TouchedRow(row, first, end);
}

namespace {

// The destination pixels from `at` over `extent` whose source pixel (`from` + offset) exists,
// scanning one axis of a stretch: the source position grows with the destination's, so those
// pixels lie in one piece, whose ends follow from the quotient.
void StretchReach(int32_t at, int32_t extent, int32_t from, int32_t fromExtent, int32_t sourceEnd, int32_t& first, int32_t& last) {
  // The first i in [0, extent] whose source position from + i * fromExtent / extent is at least
  // `bound`: the quotient is at least k = bound - from just when i * fromExtent >= k * extent.
  auto firstReaching = [&](int64_t bound) {
    const int64_t k = bound - from;
    if (k <= 0) return int32_t{0};
    const int64_t i = (k * extent + fromExtent - 1) / fromExtent;
    return static_cast<int32_t>(std::min<int64_t>(i, extent));
  };
  const int32_t begin = firstReaching(0), end = firstReaching(sourceEnd);
  if (begin >= end) {
    first = at + extent;
    last = at;
    return;
  }
  first = at + begin;
  last = at + end;
}

}  // namespace

// Small copies (a dissolve's squares) rarely cover another and come by the thousand a slice:
// they are not worth a look over everything held.
constexpr int64_t kWorthALook = 256;

bool DeferredTransitionCanvas::Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  static_assert(kSmallSquare * kSmallSquare <= kWorthALook, "CopySquare holds blocks that Copy would hold");
  Normalise(x, w, sx);
  Normalise(y, h, sy);
  // The destination pixels within the bounds whose source pixel exists.
  const int32_t left = std::max({x, m_bounds.left, x - sx}), right = std::min({x + w, m_bounds.right, x - sx + m_source.Width()});
  const int32_t top = std::max({y, m_bounds.top, y - sy}), bottom = std::min({y + h, m_bounds.bottom, y - sy + m_source.Height()});
  if (left >= right || top >= bottom) return true;  // writes nothing
  // Strips a few pixels wide are held as blocks too, whatever their length: a slice's strips of
  // one offset are then copied together.
  if (m_clipped || (static_cast<int64_t>(right - left) * (bottom - top) > kWorthALook && right - left > kSmallSquare)) {
    HoldCopy(x, y, w, h, sx, sy, CRect(left, top, right, bottom));
    return true;
  }
  if (!m_blocksOpen) {
    OpenBlocks(CRect(left, top, right, bottom));
  } else {
    m_blocksArea.left = std::min(m_blocksArea.left, left);
    m_blocksArea.top = std::min(m_blocksArea.top, top);
    m_blocksArea.right = std::max(m_blocksArea.right, right);
    m_blocksArea.bottom = std::max(m_blocksArea.bottom, bottom);
  }
  AddBlock(TransitionBlock{CRect(left, top, right, bottom), sx + (left - x), sy + (top - y)});
  return true;
}

void DeferredTransitionCanvas::HoldCopy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, const CRect& affected) {
  HeldOp op{Kind::kCopy, {x, y, w, h, sx, sy, 0, 0}, m_clipped, m_clip, {}, {}, false};
  op.affected = affected;
  Add(std::move(op));
}

void DeferredTransitionCanvas::ExpectSmallCopies(size_t count) {
  // The few operations a slice holds beside them (one stands for each run of blocks) too.
  constexpr size_t kOperations = 16;
  if (m_pending.capacity() < kOperations) {
    const size_t held = m_pending.size();
    m_pending.resize(kOperations);
    m_pending.resize(held);
  }
  if (m_blocks.size() < count) m_blocks.resize(count);
}

void DeferredTransitionCanvas::GrowBlocks() { m_blocks.resize(std::max<size_t>(64, 2 * m_blocks.size())); }

void DeferredTransitionCanvas::OpenBlocks(const CRect& area) {
  const auto first = static_cast<int32_t>(m_blockCount);
  m_pending.push_back(HeldOp{Kind::kBlocks, {first, first, 0, 0, 0, 0, 0, 0}, false, {}, {}, CRect(), false});
  m_blocksOpen = true;
  m_blocksArea = area;
}

void DeferredTransitionCanvas::CloseBlocks() {
  if (!m_blocksOpen) return;
  m_blocksOpen = false;
  HeldOp& run = m_pending.back();
  run.v[1] = static_cast<int32_t>(m_blockCount);
  run.affected = m_blocksArea;
}

bool DeferredTransitionCanvas::Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (w < 1 || h < 1 || sw < 1 || sh < 1) return false;
  HeldOp op{Kind::kStretch, {x, y, w, h, sx, sy, sw, sh}, m_clipped, m_clip, {}, {}, false};
  CRect reach;
  StretchReach(x, w, sx, sw, m_source.Width(), reach.left, reach.right);
  StretchReach(y, h, sy, sh, m_source.Height(), reach.top, reach.bottom);
  op.affected = IntersectRects(reach, m_bounds);
  Add(std::move(op));
  return true;
}

void DeferredTransitionCanvas::SetClip(const TransitionRegion* region) {
  m_clipped = region != nullptr;
  m_clip = region ? *region : TransitionRegion();
}

void DeferredTransitionCanvas::FillWhite(const TransitionRegion& region) {
  HeldOp op{Kind::kFill, {}, m_clipped, m_clip, region, IntersectRects(region.Bounds(), m_bounds), false};
  Add(std::move(op));
}

void DeferredTransitionCanvas::Add(HeldOp op) {
  CloseBlocks();
  if (op.clipped) op.affected = IntersectRects(op.affected, m_clip.Bounds());
  if (op.affected.IsRectEmpty()) return;
  NoteShapes(op);
  op.solid = !op.clipped && op.kind != Kind::kFill;
  if (op.solid && static_cast<int64_t>(op.affected.Width()) * op.affected.Height() > kWorthALook) {
    // Whatever lies wholly under it is overwritten anyway.
    std::erase_if(m_pending, [&](const HeldOp& earlier) { return Inside(earlier.affected, op.affected); });
  } else if (op.kind == Kind::kCopy && op.clipped && !m_pending.empty()) {
    // Only two clipped copies join: an unclipped one has no clip to add and would lose its pixels.
    HeldOp& last = m_pending.back();
    if (last.kind == Kind::kCopy && last.clipped && std::equal(op.v, op.v + 6, last.v)) {
      // The same pixels from the same place: one copy through either clip. A shape that grows
      // frame by frame holds the one before, and the union of the two is the new one alone.
      last.clip = op.clip.Holds(last.clip) ? op.clip : last.clip.Combined(RegionCombine::kUnion, op.clip);
      last.affected = UniteRects(last.affected, op.affected);
      NoteShapes(last);
      return;
    }
    JoinRevealedBand(op);
  }
  DropFlapsUnder(op);
  m_pending.push_back(std::move(op));
}

void DeferredTransitionCanvas::Apply(const HeldOp& op, bool& innerClipped) {
  if (op.clipped || innerClipped) m_inner.SetClip(op.clipped ? &op.clip : nullptr);
  innerClipped = op.clipped;
  const int32_t* v = op.v;
  switch (op.kind) {
    case Kind::kCopy: m_inner.Copy(v[0], v[1], v[2], v[3], v[4], v[5]); break;
    case Kind::kStretch: m_inner.Stretch(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
    case Kind::kFill: m_inner.FillWhite(op.fill); break;
    case Kind::kBlocks: m_inner.CopyBlocks(m_blocks.data() + v[0], static_cast<size_t>(v[1] - v[0])); break;
  }
}

void DeferredTransitionCanvas::Flush() {
  if (m_direct) {
    // The copies made straight to the rows since the last flush; the ones still to come stay
    // in the band they are in.
    m_direct->Wrote(m_directArea);
    m_directArea = m_directBand;
  }
  CloseBlocks();
  if (PaintByRows()) {
    m_pending.clear();
    m_blockCount = 0;
    return;
  }
  bool innerClipped = true;  // not known yet
  if (!m_pending.empty()) m_whiteRows.clear();
  for (const HeldOp& op : m_pending) Apply(op, innerClipped);
  m_inner.SetClip(nullptr);
  m_pending.clear();
  m_blockCount = 0;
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

void PacedTransitionClock::Start() {
  m_started = true;
  m_dueNs = m_time.NowNs();
  m_shownNs = m_dueNs;
  m_readNs = m_dueNs;
}

int64_t PacedTransitionClock::Read() {
  if (m_readsToCome > 0) --m_readsToCome;
  m_unread = 0;
  m_readNs = m_time.NowNs();
  if (m_readNs >= m_dueNs) m_readsToCome = kFramesReadAtStart;
  return m_readNs;
}

void PacedTransitionClock::NewBudget(double budgetSeconds) {
  m_budgetSeconds = budgetSeconds;
  m_budgetNs = static_cast<int64_t>(std::llround(std::max(budgetSeconds, 0.0) * 1e9));
  m_readsToCome = kFramesReadAtStart;
}

void PacedTransitionClock::Present(int64_t now) {
  if (m_present) m_present();
  m_shownNs = now;
}

void PacedTransitionClock::PresentAndSleep(int64_t now) {
  Present(now);
  m_time.SleepUntilNs(m_dueNs);
  m_shownNs = m_dueNs;
  // The reading before the sleep says nothing about the frames after it.
  m_readsToCome = kFramesReadAtStart;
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

}  // namespace media
