#include "media/TransitionRowPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "media/TransitionRects.h"

namespace media {

namespace {

// Farther out than this, a triangle's corners make products the pixel test no longer holds
// exactly in doubles; such shapes go through TransitionRegion::Runs.
constexpr int32_t kRowWalkReach = 1 << 22;

int64_t RowWalkFloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// (b - a) x (c - a); exact for corners within kRowWalkReach.
int64_t RowPaintCross(const CPoint& a, const CPoint& b, const CPoint& c) {
  return (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(c.y) - a.y) -
         (static_cast<int64_t>(c.x) - a.x) * (static_cast<int64_t>(b.y) - a.y);
}

struct RowPaintTriangle {
  CPoint p[3];
  int64_t Area2() const { return RowPaintCross(p[0], p[1], p[2]); }
};

// A triangle within reach that holds every pixel of the region: the region's own, or that of
// the shape a meeting or a difference keeps pixels of.
bool RowPaintEnclosing(const TransitionRegion& region, RowPaintTriangle& out) {
  switch (region.MadeAs()) {
    case TransitionRegion::Form::kPolygon: {
      const std::vector<CPoint>& points = region.Points();
      if (points.size() != 3) return false;
      for (size_t i = 0; i < 3; ++i) {
        if (std::abs(points[i].x) > kRowWalkReach || std::abs(points[i].y) > kRowWalkReach) return false;
        out.p[i] = points[i];
      }
      return true;
    }
    case TransitionRegion::Form::kCombined:
      if (region.How() == RegionCombine::kIntersect)
        return RowPaintEnclosing(region.Side(false), out) || RowPaintEnclosing(region.Side(true), out);
      return region.How() == RegionCombine::kDifference && RowPaintEnclosing(region.Side(false), out);
    default:
      return false;
  }
}

// A pixel is a triangle's when its centre lies within the closed triangle, and of a centre on the
// outline, only one of two triangles on either side of it takes the pixel (on a row, the left
// crossing's centre is in, the right's out). So when every point of `inner` within the closed
// box `cut` (rectangles' pixels have their centres half a pixel inside) lies within `outer`,
// every pixel of `inner` in the box is one of `outer`'s; and two triangles on either side of a
// line (touching it or not) share none. It is enough that each edge of `outer` has all of
// `inner`, or all of the box, on its inner side.
bool RowPaintConvexHolds(const CPoint* outer, int corners, const RowPaintTriangle& inner, const CRect& cut) {
  if (inner.Area2() == 0) return true;  // no pixels
  const int64_t turn = RowPaintCross(outer[0], outer[1], outer[2]);
  if (turn == 0) return false;
  const CPoint boxCorners[4] = {{cut.left, cut.top}, {cut.right, cut.top}, {cut.right, cut.bottom}, {cut.left, cut.bottom}};
  for (int i = 0; i < corners; ++i) {
    auto inside = [&](const CPoint& c) {
      const int64_t side = RowPaintCross(outer[i], outer[(i + 1) % corners], c);
      return turn > 0 ? side >= 0 : side <= 0;
    };
    if (!std::all_of(inner.p, inner.p + 3, inside) && !std::all_of(boxCorners, boxCorners + 4, inside)) return false;
  }
  return true;
}

bool RowPaintTriangleHolds(const RowPaintTriangle& outer, const RowPaintTriangle& inner, const CRect& cut) {
  return RowPaintConvexHolds(outer.p, 3, inner, cut);
}

// Two triangles that share an edge, their other corners on either side of it, make the pixels of
// the quadrilateral of their four corners: on a row, a centre on the shared edge is the one
// triangle's left crossing and the other's right, so exactly one takes it. When that
// quadrilateral is convex, RowPaintConvexHolds tells whether it holds `inner` within the box.
bool RowPaintHalvesHold(const RowPaintTriangle& a, const RowPaintTriangle& b, const RowPaintTriangle& inner, const CRect& cut) {
  int shared = 0, aOwn = -1, bOwn = -1;
  for (int i = 0; i < 3; ++i) {
    const CPoint* match = std::find(b.p, b.p + 3, a.p[i]);
    if (match == b.p + 3) {
      aOwn = i;
      continue;
    }
    ++shared;
  }
  if (shared != 2) return false;
  for (int j = 0; j < 3; ++j)
    if (std::find(a.p, a.p + 3, b.p[j]) == a.p + 3) bOwn = j;
  if (aOwn < 0 || bOwn < 0) return false;
  const CPoint& s0 = a.p[(aOwn + 1) % 3];
  const CPoint& s1 = a.p[(aOwn + 2) % 3];
  const CPoint& fa = a.p[aOwn];
  const CPoint& fb = b.p[bOwn];
  auto apart = [](int64_t u, int64_t v) { return (u > 0 && v < 0) || (u < 0 && v > 0); };
  if (!apart(RowPaintCross(s0, s1, fa), RowPaintCross(s0, s1, fb)) || !apart(RowPaintCross(fa, fb, s0), RowPaintCross(fa, fb, s1))) return false;
  const CPoint quad[4] = {s0, fa, s1, fb};
  return RowPaintConvexHolds(quad, 4, inner, cut);
}

bool RowPaintTrianglesApart(const RowPaintTriangle& a, const RowPaintTriangle& b) {
  if (a.Area2() == 0 || b.Area2() == 0) return true;
  for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    const bool leftTurn = one->Area2() > 0;
    for (int i = 0; i < 3; ++i) {
      bool beyond = true;
      for (const CPoint& c : other->p) {
        const int64_t side = RowPaintCross(one->p[i], one->p[(i + 1) % 3], c);
        beyond = beyond && (side == 0 || (side > 0) != leftTurn);
      }
      if (beyond) return true;
    }
  }
  return false;
}

// True when the regions surely share no pixel.
bool RowPaintApart(const TransitionRegion& a, const TransitionRegion& b) {
  const CRect ab = a.Bounds(), bb = b.Bounds();
  if (IntersectRects(ab, bb).IsRectEmpty()) return true;
  RowPaintTriangle ta, tb;
  return RowPaintEnclosing(a, ta) && RowPaintEnclosing(b, tb) && RowPaintTrianglesApart(ta, tb);
}

// A triangle cut to a rectangle (every shape of the peels): its corners and the rectangle.
bool RowPaintCut(const TransitionRegion& r, RowPaintTriangle& t, CRect& box) {
  if (r.MadeAs() != TransitionRegion::Form::kCombined || r.How() != RegionCombine::kIntersect) return false;
  const TransitionRegion shape = r.Side(false), rect = r.Side(true);
  box = rect.Box();
  return shape.MadeAs() == TransitionRegion::Form::kPolygon && rect.MadeAs() == TransitionRegion::Form::kRect && RowPaintEnclosing(shape, t);
}

// True when every pixel of `smaller` is surely one of `larger`'s: a triangle cut to a
// rectangle holds another cut to the same rectangle when the triangle holds the other.
bool RowPaintGrown(const TransitionRegion& larger, const TransitionRegion& smaller) {
  if (smaller.MadeAs() == TransitionRegion::Form::kEmpty) return true;
  RowPaintTriangle tl, ts;
  CRect bl, bs;
  if (RowPaintCut(larger, tl, bl) && RowPaintCut(smaller, ts, bs) && bl == bs && RowPaintTriangleHolds(tl, ts, bl)) return true;
  return larger.Holds(smaller);
}

}  // namespace

// A pixel belongs to a triangle when the winding number about its centre (x + 0.5, y + 0.5) is
// not 0: on a row, between the crossings of the two edges that span it, the left crossing's
// centre included and the right's not. The first pixel whose centre lies on or right of the
// edge from (ax, ay) down by (dx, dy) is ax + ceil((dx (2y + 1 - 2ay) - dy) / 2dy).
void RegionRowWalker::Edge::Set(const CPoint& upper, const CPoint& lower) {
  ax = upper.x;
  ay = upper.y;
  dx = static_cast<int64_t>(lower.x) - upper.x;
  twoDy = 2 * (static_cast<int64_t>(lower.y) - upper.y);
  stepQ = RowWalkFloorDiv(2 * dx, twoDy);
  stepR = 2 * dx - stepQ * twoDy;
  row = kNoRow;
}

void RegionRowWalker::Edge::StartAt(int32_t y) {
  const int64_t m = dx * (2 * static_cast<int64_t>(y) + 1 - 2 * ay) - twoDy / 2;
  const int64_t q = RowWalkFloorDiv(m, twoDy), r = m - q * twoDy;
  first = ax + q + (r != 0 ? 1 : 0);
  shortBy = r != 0 ? twoDy - r : 0;
  row = y;
}

RegionRowWalker::RegionRowWalker(const TransitionRegion& region) : m_region(region) {
  m_parts.reserve(8);  // the peels' shapes take a few
  if (region.MadeAs() == TransitionRegion::Form::kCombined && region.How() == RegionCombine::kDifference) {
    m_keep = AddOneRunPart(region.Side(false));
    m_takeAway = AddOneRunPart(region.Side(true));
    m_walks = m_keep >= 0 && m_takeAway >= 0;
  } else {
    m_keep = AddOneRunPart(region);
    m_walks = m_keep >= 0;
  }
}

int RegionRowWalker::AddOneRunPart(const TransitionRegion& region) {
  Part part;
  switch (region.MadeAs()) {
    case TransitionRegion::Form::kEmpty:
      break;
    case TransitionRegion::Form::kRect:
      part.box = region.Box();
      if (!part.box.IsRectEmpty()) part.kind = Part::Kind::kRect;
      break;
    case TransitionRegion::Form::kPolygon: {
      const std::vector<CPoint>& points = region.Points();
      // Fewer points make no pixels; more may make more than one run a row.
      if (points.size() < 3) break;
      if (points.size() > 3) return -1;
      for (const CPoint& p : points)
        if (std::abs(p.x) > kRowWalkReach || std::abs(p.y) > kRowWalkReach) return -1;
      CPoint corner[3] = {points[0], points[1], points[2]};
      std::sort(corner, corner + 3, [](const CPoint& a, const CPoint& b) { return a.y < b.y; });
      if (corner[0].y == corner[2].y) break;
      part.kind = Part::Kind::kTriangle;
      part.box = region.Box();
      part.middle = corner[1].y;
      part.along.Set(corner[0], corner[2]);
      if (corner[0].y < corner[1].y) part.upper.Set(corner[0], corner[1]);
      if (corner[1].y < corner[2].y) part.lower.Set(corner[1], corner[2]);
      break;
    }
    case TransitionRegion::Form::kCombined: {
      if (region.How() != RegionCombine::kIntersect) return -1;
      const int left = AddOneRunPart(region.Side(false));
      const int right = left < 0 ? -1 : AddOneRunPart(region.Side(true));
      if (right < 0) return -1;
      // A shape cut to a rectangle (the peels' every shape) is that shape in a smaller box.
      const Part& a = m_parts[static_cast<size_t>(left)];
      const Part& b = m_parts[static_cast<size_t>(right)];
      const bool aCut = a.kind == Part::Kind::kRect || a.kind == Part::Kind::kTriangle;
      const bool bCut = b.kind == Part::Kind::kRect || b.kind == Part::Kind::kTriangle;
      if ((a.kind == Part::Kind::kRect && bCut) || (b.kind == Part::Kind::kRect && aCut) || a.kind == Part::Kind::kEmpty ||
          b.kind == Part::Kind::kEmpty) {
        Part cut = a.kind == Part::Kind::kRect ? b : a;
        cut.box = IntersectRects(a.box, b.box);
        if (a.kind == Part::Kind::kEmpty || b.kind == Part::Kind::kEmpty || cut.box.IsRectEmpty()) cut = Part();
        m_parts.resize(static_cast<size_t>(left));
        m_parts.push_back(cut);
        return static_cast<int>(m_parts.size()) - 1;
      }
      part.kind = Part::Kind::kIntersect;
      part.left = left;
      part.right = right;
      break;
    }
    case TransitionRegion::Form::kEllipse:
      return -1;
  }
  m_parts.push_back(part);
  return static_cast<int>(m_parts.size()) - 1;
}

void RegionRowWalker::MeetingRun(const Part& part, int32_t y, int32_t& first, int32_t& end) {
  int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  OneRun(part.left, y, a1, a2);
  if (a1 >= a2) return;
  OneRun(part.right, y, b1, b2);
  first = std::max(a1, b1);
  end = std::min(a2, b2);
}

void RegionRowWalker::Runs(int32_t y, int32_t from, int32_t to, RowRuns& out) {
  out.clear();
  if (!m_walks) {
    m_region.Runs(y, from, to, out);
    return;
  }
  std::pair<int32_t, int32_t> runs[2];
  out.assign(runs, runs + WalkedRuns(y, from, to, runs));
}

namespace {

using RowPaintRuns = RegionRowWalker::RowRuns;

// Hands `paint` the parts of [first, end) that no later operation took, then takes the run.
// The first `count` of `taken` are the runs taken so far, in order and apart; the room beyond
// them grows only when they fill it, so that rows cost no calls for it.
template <typename Paint>
void RowPaintUntaken(RowPaintRuns& taken, size_t& count, int32_t first, int32_t end, Paint paint) {
  std::pair<int32_t, int32_t>* t = taken.data();
  size_t i = 0;
  while (i < count && t[i].second < first) ++i;
  size_t j = i;
  int32_t at = first, joinedFirst = first, joinedEnd = end;
  while (j < count && t[j].first <= end) {
    if (t[j].first > at) paint(at, t[j].first);
    at = std::max(at, t[j].second);
    joinedFirst = std::min(joinedFirst, t[j].first);
    joinedEnd = std::max(joinedEnd, t[j].second);
    ++j;
  }
  if (at < end) paint(at, end);
  if (i == j) {
    if (count == taken.size()) {
      taken.resize(2 * count + 4);
      t = taken.data();
    }
    for (size_t k = count; k > i; --k) t[k] = t[k - 1];
    t[i] = {first, end};
    ++count;
    return;
  }
  t[i] = {joinedFirst, joinedEnd};
  const size_t joined = j - i - 1;
  for (size_t k = j; k < count; ++k) t[k - joined] = t[k];
  count -= joined;
}

// True when nothing of `reach` on row y is left to take.
inline bool RowPaintAllTaken(const RowPaintRuns& taken, size_t count, const CRect& reach, int32_t y) {
  if (reach.IsRectEmpty() || y < reach.top || y >= reach.bottom) return true;
  for (size_t i = 0; i < count; ++i)
    if (taken[i].first <= reach.left && taken[i].second >= reach.right) return true;
  return false;
}

// `runs` becomes its meeting with `other`.
void RowPaintMeetRuns(RowPaintRuns& runs, const RowPaintRuns& other, RowPaintRuns& scratch) {
  scratch.clear();
  for (size_t i = 0, j = 0; i < runs.size() && j < other.size();) {
    const int32_t first = std::max(runs[i].first, other[j].first), end = std::min(runs[i].second, other[j].second);
    if (first < end) scratch.emplace_back(first, end);
    if (runs[i].second < other[j].second)
      ++i;
    else
      ++j;
  }
  runs.swap(scratch);
}

using RowPaintRun = std::pair<int32_t, int32_t>;

// RowPaintMeetRuns of a few runs held in place: `out` takes the meeting's runs (at most
// count + otherCount - 1); their count.
size_t RowPaintMeetFew(const RowPaintRun* runs, size_t count, const RowPaintRun* other, size_t otherCount, RowPaintRun* out) {
  size_t made = 0;
  for (size_t i = 0, j = 0; i < count && j < otherCount;) {
    const int32_t first = std::max(runs[i].first, other[j].first), end = std::min(runs[i].second, other[j].second);
    if (first < end) out[made++] = {first, end};
    if (runs[i].second < other[j].second)
      ++i;
    else
      ++j;
  }
  return made;
}

// Farther out than this, corners are not gathered into hulls (their products would not fit).
constexpr int32_t kRowHullReach = 1 << 28;

// Points whose convex hull holds the centre of every pixel of the region; false when some lie
// out of reach.
bool RowPaintHullPoints(const TransitionRegion& region, std::vector<CPoint>& out) {
  switch (region.MadeAs()) {
    case TransitionRegion::Form::kEmpty:
      return true;
    case TransitionRegion::Form::kRect:
    case TransitionRegion::Form::kEllipse: {
      const CRect box = region.Box();
      if (box.IsRectEmpty()) return true;
      out.insert(out.end(), {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}});
      break;
    }
    case TransitionRegion::Form::kPolygon:
      out.insert(out.end(), region.Points().begin(), region.Points().end());
      break;
    case TransitionRegion::Form::kCombined:
      if (region.How() == RegionCombine::kUnion && !RowPaintHullPoints(region.Side(true), out)) return false;
      return RowPaintHullPoints(region.Side(false), out);
  }
  return std::all_of(out.begin(), out.end(),
                     [](const CPoint& p) { return std::abs(p.x) <= kRowHullReach && std::abs(p.y) <= kRowHullReach; });
}

// The convex hull of the points, corners in order (Andrew's monotone chain).
std::vector<CPoint> RowPaintHull(std::vector<CPoint> points) {
  std::sort(points.begin(), points.end(), [](const CPoint& a, const CPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  std::vector<CPoint> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && RowPaintCross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && RowPaintCross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// A hull's sloping edges, each with the rows it spans and where it crosses them.
struct RowHullEdge {
  double top, bottom, x0, y0, slope;
};

std::vector<RowHullEdge> RowPaintHullEdges(const std::vector<CPoint>& hull) {
  std::vector<RowHullEdge> edges;
  for (size_t i = 0; i < hull.size(); ++i) {
    const CPoint& a = hull[i];
    const CPoint& b = hull[(i + 1) % hull.size()];
    if (a.y == b.y) continue;  // no pixel centre lies on a whole row
    edges.push_back({static_cast<double>(std::min(a.y, b.y)), static_cast<double>(std::max(a.y, b.y)), static_cast<double>(a.x),
                     static_cast<double>(a.y), (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y)});
  }
  return edges;
}

// The pixels of row y whose centres may lie within the hull, [first, end); a hair wider than the
// hull, never narrower.
void RowPaintHullRow(const std::vector<RowHullEdge>& edges, int32_t y, int32_t& first, int32_t& end) {
  constexpr double kHullHair = 1e-6;
  const double centre = y + 0.5;
  double low = 0, high = 0;
  bool any = false;
  for (const RowHullEdge& e : edges) {
    if (centre < e.top || centre > e.bottom) continue;
    const double x = e.x0 + (centre - e.y0) * e.slope;
    low = any ? std::min(low, x) : x;
    high = any ? std::max(high, x) : x;
    any = true;
  }
  first = end = 0;
  if (!any) return;
  // Hull corners lie within kRowHullReach, so the crossings fit an int32_t: rounded by the
  // truncating conversion and a comparison, which costs less than std::ceil and std::floor here.
  const double from = low - 0.5 - kHullHair, to = high - 0.5 + kHullHair;
  const auto cutFrom = static_cast<int32_t>(from), cutTo = static_cast<int32_t>(to);
  first = cutFrom + (from > cutFrom ? 1 : 0);
  end = cutTo - (to < cutTo ? 1 : 0) + 1;
}

}  // namespace

bool DeferredTransitionCanvas::PaintByRows() {
  // A frame or two a slice draws as cheaply in order, and keeps what the inner canvas knows of
  // its pixels; hundreds of small copies each touch a few rows and are better drawn one by one.
  constexpr size_t kFewest = 4, kMost = 256;
  // A peel whose flaps were dropped holds a band and a flap, and still pays to paint by rows.
  const bool flapsDropped = m_flapsDropped;
  m_flapsDropped = false;
  if ((m_pending.size() < kFewest && !flapsDropped) || m_pending.size() > kMost) return false;
  auto* surface = dynamic_cast<SurfaceTransitionCanvas*>(&m_inner);
  if (!surface) return false;
  // Copies of growing shapes already write only what is new through the inner canvas; white
  // fills between copies (the peels' flaps) undo that, and there the last writer of each pixel
  // is what pays. A stretch is not one run of one source a row, nor are a dissolve's blocks.
  bool fills = false;
  for (const HeldOp& op : m_pending) {
    if (op.kind == Kind::kStretch || op.kind == Kind::kBlocks) return false;
    fills = fills || op.kind == Kind::kFill;
  }
  if (!fills) return false;

  struct RowOp {
    bool ready = false;
    std::optional<RegionRowWalker> clip, shape;
    bool walked = false;  // every walker it has walks
    RegionRowWalker* walker = nullptr;  // then: the shape's, or the clip's when it has no shape
    CPoint offset;
    bool white = false;
    CRect area;
    CRect reach;  // every pixel this operation and those before it write lies within
    std::vector<CPoint> own;   // points whose hull holds this operation's pixel centres
    bool hulled = false;
    std::vector<RowHullEdge> hull;  // holds the centres of this and every earlier one's, once made
  };
  std::vector<RowOp> ops(m_pending.size());
  CRect reach;
  for (size_t i = 0; i < m_pending.size(); ++i) {
    const HeldOp& held = m_pending[i];
    RowOp& op = ops[i];
    op.white = held.kind == Kind::kFill;
    op.offset = CPoint{held.v[0] - held.v[4], held.v[1] - held.v[5]};
    op.area = held.affected;
    reach = UniteRects(reach, held.affected);
    op.reach = reach;
  }
  // Most operations of a slice lie under later ones on every row: their shapes are worked out
  // only when a row comes to them.
  auto walkers = [&](size_t i) -> RowOp& {
    RowOp& op = ops[i];
    if (op.ready) return op;
    const HeldOp& held = m_pending[i];
    if (held.clipped) op.clip.emplace(held.clip);
    if (held.kind == Kind::kFill) op.shape.emplace(held.fill);
    op.walked = (op.shape || op.clip) && (!op.shape || op.shape->Walks()) && (!op.clip || op.clip->Walks());
    if (op.walked) op.walker = op.shape ? &*op.shape : &*op.clip;
    op.ready = true;
    return op;
  };
  // Points whose hull holds every pixel of the operations up to each one, gathered as far as
  // the hulls are asked for; once one is out of reach, the hulls of it and all after it are
  // left out.
  size_t gathered = 0;
  bool outOfReach = false;
  auto hullable = [&](size_t i) {
    for (; !outOfReach && gathered <= i; ++gathered) {
      const HeldOp& held = m_pending[gathered];
      std::vector<CPoint>& own = ops[gathered].own;
      outOfReach = !(held.kind == Kind::kFill ? RowPaintHullPoints(held.fill, own)
                     : held.clipped           ? RowPaintHullPoints(held.clip, own)
                                              : RowPaintHullPoints(TransitionRegion::Rect(held.affected), own));
      if (outOfReach) break;
    }
    return gathered > i;
  };

  surface->ForgetKnownPixels();
  if (m_whiteRows.size() != static_cast<size_t>(std::max(m_bounds.Height(), 0))) m_whiteRows.assign(static_cast<size_t>(std::max(m_bounds.Height(), 0)), {0, 0});
  RowPaintRuns taken(2 * ops.size() + 4), runs, other, scratch;
  const CRect rows = IntersectRects(reach, m_bounds);
  for (int32_t y = rows.top; y < rows.bottom; ++y) {
    size_t takenCount = 0;
    std::pair<int32_t, int32_t>& white = m_whiteRows[static_cast<size_t>(y - m_bounds.top)];
    std::pair<int32_t, int32_t> newWhite{0, 0};
    bool whiteHit = false;
    auto paint = [&](int32_t from, int32_t to, const CPoint* offset) {
      if (offset) {
        whiteHit = whiteHit || (from < white.second && white.first < to);
        surface->PaintRowRun(y, from, to, offset);
        return;
      }
      if (to - from > newWhite.second - newWhite.first) newWhite = {from, to};
      // What this row still shows white from before need not be filled again.
      if (from < std::min(to, white.first)) surface->PaintRowRun(y, from, std::min(to, white.first), nullptr);
      if (std::max(from, white.second) < to) surface->PaintRowRun(y, std::max(from, white.second), to, nullptr);
    };
    for (size_t i = ops.size(); i-- > 0;) {
      RowOp& op = ops[i];
      if (RowPaintAllTaken(taken, takenCount, op.reach, y)) break;
      // Now and then, and only when the rectangles cannot tell, the hull of everything before
      // tells whether anything is left to take.
      const size_t back = ops.size() - 1 - i;
      if (back >= 2 && (back & (back - 1)) == 0 && hullable(i)) {
        if (!op.hulled) {
          std::vector<CPoint> all;
          for (size_t j = 0; j <= i; ++j) all.insert(all.end(), ops[j].own.begin(), ops[j].own.end());
          op.hull = RowPaintHullEdges(RowPaintHull(std::move(all)));
          op.hulled = true;
        }
        int32_t first = 0, end = 0;
        RowPaintHullRow(op.hull, y, first, end);
        first = std::max(first, op.reach.left);
        end = std::min(end, op.reach.right);
        if (first >= end || RowPaintAllTaken(taken, takenCount, CRect(first, y, end, y + 1), y)) break;
      }
      if (y < op.area.top || y >= op.area.bottom) continue;
      walkers(i);
      // A walked shape has a run or two a row: they are kept off the lists.
      RowPaintRun own[2], met[3];
      const RowPaintRun* rowRuns = own;
      size_t count = 0;
      if (op.walked) {
        count = static_cast<size_t>(op.walker->WalkedRuns(y, op.area.left, op.area.right, own));
        if (op.shape && op.clip && count > 0) {
          RowPaintRun cut[2];
          const int cuts = op.clip->WalkedRuns(y, op.area.left, op.area.right, cut);
          count = RowPaintMeetFew(own, count, cut, static_cast<size_t>(cuts), met);
          rowRuns = met;
        }
      } else {
        if (op.shape) {
          op.shape->Runs(y, op.area.left, op.area.right, runs);
          if (op.clip) {
            op.clip->Runs(y, op.area.left, op.area.right, other);
            RowPaintMeetRuns(runs, other, scratch);
          }
        } else if (op.clip) {
          op.clip->Runs(y, op.area.left, op.area.right, runs);
        } else {
          runs.assign(1, {op.area.left, op.area.right});
        }
        rowRuns = runs.data();
        count = runs.size();
      }
      const CPoint* offset = op.white ? nullptr : &op.offset;
      for (size_t k = 0; k < count; ++k)
        RowPaintUntaken(taken, takenCount, rowRuns[k].first, rowRuns[k].second, [&](int32_t from, int32_t to) { paint(from, to, offset); });
    }
    // The longest run filled here is white now; what was white stays so unless a copy came.
    if (newWhite.first < newWhite.second)
      white = newWhite;
    else if (whiteHit)
      white = {0, 0};
  }
  return true;
}

void DeferredTransitionCanvas::DropFlapsUnder(const HeldOp& op) {
  // A peel's flap and the band of the same frame just before it are the two halves of one
  // corner: the flaps before, within that corner and clear of what the band leaves out, have
  // every pixel written again by the two.
  if (op.kind != Kind::kFill || op.clipped || m_pending.size() < 2) return;
  const HeldOp& band = m_pending.back();
  if (band.kind != Kind::kCopy || !band.clipped || band.clip.MadeAs() != TransitionRegion::Form::kCombined ||
      band.clip.How() != RegionCombine::kDifference)
    return;
  RowPaintTriangle flap, kept;
  CRect box, keptBox;
  if (!RowPaintCut(op.fill, flap, box) || !RowPaintCut(band.clip.Side(false), kept, keptBox) || keptBox != box) return;
  // The band's copy reaches every pixel of its clip there, not only those it kept so far.
  const int32_t* v = band.v;
  const CRect copied = IntersectRects(IntersectRects(CRect(v[0], v[1], v[0] + v[2], v[1] + v[3]), m_bounds),
                                    CRect(v[0] - v[4], v[1] - v[5], v[0] - v[4] + m_source.Width(), v[1] - v[5] + m_source.Height()));
  const CRect written = IntersectRects(box, m_bounds);
  if (!written.IsRectEmpty() && UniteRects(written, copied) != copied) return;
  const TransitionRegion leftOut = band.clip.Side(true);
  const size_t bandAt = m_pending.size() - 1;
  size_t first = bandAt;
  for (; first > 0; --first) {
    const HeldOp& earlier = m_pending[first - 1];
    RowPaintTriangle under;
    CRect underBox;
    if (earlier.kind != Kind::kFill || !RowPaintCut(earlier.fill, under, underBox) || underBox != box ||
        !RowPaintApart(earlier.fill, leftOut) || !RowPaintHalvesHold(flap, kept, under, box))
      break;
  }
  if (first == bandAt) return;
  m_pending.erase(m_pending.begin() + static_cast<ptrdiff_t>(first), m_pending.begin() + static_cast<ptrdiff_t>(bandAt));
  m_flapsDropped = true;
}

void DeferredTransitionCanvas::JoinRevealedBand(HeldOp& op) {
  // A band is what a grown shape adds to the one before: Lo less Ro now, Lp less Rp before.
  // With Rp within Ro within Lp within Lo, the two are Lo less Rp, and drawn after the fills
  // between (which miss the earlier band) they make the same pixels.
  if (op.clip.MadeAs() != TransitionRegion::Form::kCombined || op.clip.How() != RegionCombine::kDifference) return;
  constexpr size_t kFewBetween = 3;
  for (size_t i = m_pending.size(); i-- > 0 && m_pending.size() - i <= kFewBetween + 1;) {
    const HeldOp& prev = m_pending[i];
    if (prev.kind == Kind::kFill) continue;  // each is checked below
    if (prev.kind != Kind::kCopy || !prev.clipped || !std::equal(op.v, op.v + 6, prev.v)) return;
    const TransitionRegion& was = prev.clip;
    if (was.MadeAs() != TransitionRegion::Form::kCombined || was.How() != RegionCombine::kDifference) return;
    const TransitionRegion lo = op.clip.Side(false), ro = op.clip.Side(true), lp = was.Side(false), rp = was.Side(true);
    // A peel takes away the very shape the band before kept; that band's own holding was
    // shown when it was joined.
    const bool sameMiddle = ro.SameAs(lp);
    if (!RowPaintGrown(lo, lp) || (!sameMiddle && !RowPaintGrown(lp, ro))) return;
    if (!(sameMiddle && was.SameAs(m_joinedBand)) && !RowPaintGrown(ro, rp)) return;
    for (size_t j = i + 1; j < m_pending.size(); ++j) {
      const HeldOp& between = m_pending[j];
      if (between.kind != Kind::kFill || !RowPaintApart(between.fill, was)) return;
    }
    op.clip = lo.Combined(RegionCombine::kDifference, rp);
    m_joinedBand = op.clip;
    op.affected = UniteRects(op.affected, prev.affected);
    m_pending.erase(m_pending.begin() + static_cast<ptrdiff_t>(i));
    return;
  }
}

}  // namespace media
