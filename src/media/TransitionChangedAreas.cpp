#include "media/TransitionChangedAreas.h"

#include <algorithm>
#include <limits>

#include "media/TransitionRects.h"

namespace media {

namespace {

// What showing a rectangle costs, in pixels copied: its pixels, a little for each row (a call
// and a cache line begun) and more for the rectangle itself (a drawing call of the window).
constexpr int64_t kRowCost = 8;
constexpr int64_t kRectangleCost = 256;
// Rows join a group while their spans fill at least 4/5 of the group's box, or leave no more
// than this many pixels of it empty.
constexpr int64_t kSlackPixels = 256;
// Rectangles this short are kept as rows.
constexpr int32_t kRowsKeptAsRows = 2;

int64_t ShowCost(const CRect& r) {
  return static_cast<int64_t>(r.Width()) * r.Height() + kRowCost * r.Height() + kRectangleCost;
}

int64_t BoxArea(const CRect& r) { return static_cast<int64_t>(r.Width()) * r.Height(); }

// What showing both as one rectangle costs more than showing each (below 0: less).
int64_t JoinCost(const CRect& a, const CRect& b) { return ShowCost(UniteRects(a, b)) - ShowCost(a) - ShowCost(b); }

// How far the run [left, right) lies beside the box's columns; 0 when they share one.
int32_t ColumnsApart(const CRect& box, int32_t left, int32_t right) { return std::max({box.left - right, left - box.right, 0}); }

}  // namespace

TransitionChangedAreas::TransitionChangedAreas(const CRect& bounds)
    : m_bounds(bounds.IsRectEmpty() ? CRect() : bounds),
      m_rows(static_cast<size_t>(std::max(m_bounds.Height(), 0))),
      m_rowFirst(m_bounds.bottom),
      m_rowEnd(m_bounds.top) {}

void TransitionChangedAreas::AddApart(Spans& s, int32_t left, int32_t right) {
  if (s.r1 <= s.l1) {
    if (left > s.r0) {
      s.l1 = left;
      s.r1 = right;
    } else {
      s.l1 = s.l0;
      s.r1 = s.r0;
      s.l0 = left;
      s.r0 = right;
    }
    return;
  }
  if (left <= s.r1 && right >= s.l1) {
    s.l1 = std::min(s.l1, left);
    s.r1 = std::max(s.r1, right);
    if (s.l1 <= s.r0) {
      s.l0 = std::min(s.l0, s.l1);
      s.r0 = s.r1;
      s.l1 = s.r1 = 0;
    }
    return;
  }
  // A third run: the span nearer to it grows over the gap between them.
  if (right < s.l0)
    s.l0 = left;
  else if (left > s.r1)
    s.r1 = right;
  else if (left - s.r0 <= s.l1 - right)
    s.r0 = right;
  else
    s.l1 = left;
}

void TransitionChangedAreas::Add(const CRect& area) {
  if (area.IsRectEmpty()) return;
  if (area.Height() <= kRowsKeptAsRows) {
    for (int32_t row = area.top; row < area.bottom; ++row) AddRow(row, area.left, area.right);
    return;
  }
  AddRect(area);
}

void TransitionChangedAreas::AddRect(const CRect& area) {
  size_t cheapest = 0;
  int64_t cheapestCost = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < m_rectCount; ++i) {
    CRect& r = m_rects[i];
    const CRect both = UniteRects(r, area);
    if (both == r) return;
    const int64_t cost = ShowCost(both) - ShowCost(r) - ShowCost(area);
    if (cost <= 0) {
      r = both;
      return;
    }
    if (cost < cheapestCost) {
      cheapestCost = cost;
      cheapest = i;
    }
  }
  if (m_rectCount < kMostAreas)
    m_rects[m_rectCount++] = area;
  else
    m_rects[cheapest] = UniteRects(m_rects[cheapest], area);
}

void TransitionChangedAreas::StartOrJoin(int track, int32_t row, int32_t left, int32_t right) {
  const CRect run(left, row, right, row + 1);
  if (m_open[track] >= 0) {
    Group& g = m_groups[static_cast<size_t>(m_open[track])];
    const CRect both = UniteRects(g.box, run);
    const int64_t covered = g.covered + (right - left);
    const int64_t area = BoxArea(both);
    if (covered * 5 >= area * 4 || area - covered <= kSlackPixels) {
      g.box = both;
      g.covered = covered;
      return;
    }
  }
  m_open[track] = static_cast<int>(m_groups.size());
  m_groups.push_back(Group{run, right - left, track});
}

void TransitionChangedAreas::GroupRows() {
  m_groups.clear();
  m_open[0] = m_open[1] = -1;
  for (int32_t row = m_rowFirst; row < m_rowEnd; ++row) {
    Spans& s = m_rows[static_cast<size_t>(row - m_bounds.top)];
    if (s.r0 <= s.l0) continue;
    if (s.l1 < s.r1) {
      StartOrJoin(0, row, s.l0, s.r0);
      StartOrJoin(1, row, s.l1, s.r1);
    } else {
      // One span goes on with the group whose columns it lies nearer to.
      int track = 0;
      if (m_open[1] >= 0) {
        track = m_open[0] < 0 || ColumnsApart(m_groups[static_cast<size_t>(m_open[1])].box, s.l0, s.r0) <
                                     ColumnsApart(m_groups[static_cast<size_t>(m_open[0])].box, s.l0, s.r0)
                    ? 1
                    : 0;
      }
      StartOrJoin(track, row, s.l0, s.r0);
    }
    s = Spans{};
  }
  m_rowFirst = m_bounds.bottom;
  m_rowEnd = m_bounds.top;
}

void TransitionChangedAreas::FewerGroups() {
  while (m_groups.size() > kMostAreas) {
    // Each round joins the cheapest of the neighbours in a track, about as many as are too many.
    m_joinCosts.clear();
    int last[2] = {-1, -1};
    for (size_t i = 0; i < m_groups.size(); ++i) {
      const int track = m_groups[i].track;
      if (last[track] >= 0) m_joinCosts.push_back(JoinCost(m_groups[static_cast<size_t>(last[track])].box, m_groups[i].box));
      last[track] = static_cast<int>(i);
    }
    // Two tracks leave at least size - 2 neighbours, more than the joins wanted.
    const size_t wanted = m_groups.size() - kMostAreas;
    std::nth_element(m_joinCosts.begin(), m_joinCosts.begin() + static_cast<ptrdiff_t>(wanted - 1), m_joinCosts.end());
    const int64_t limit = m_joinCosts[wanted - 1];
    // The cheapest pair joins in this round: either its first group is as it was, or that group
    // took another before.
    size_t kept = 0, joined = 0;
    int lastKept[2] = {-1, -1};
    for (size_t i = 0; i < m_groups.size(); ++i) {
      const Group g = m_groups[i];
      const int before = lastKept[g.track];
      if (before >= 0 && joined < wanted) {
        Group& into = m_groups[static_cast<size_t>(before)];
        if (JoinCost(into.box, g.box) <= limit) {
          into.box = UniteRects(into.box, g.box);
          into.covered += g.covered;
          ++joined;
          continue;
        }
      }
      lastKept[g.track] = static_cast<int>(kept);
      m_groups[kept++] = g;
    }
    m_groups.resize(kept);
  }
}

void TransitionChangedAreas::Tidy() {
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < m_rectCount; ++i) {
      for (size_t j = i + 1; j < m_rectCount; ++j) {
        // One inside the other always costs less as one.
        if (JoinCost(m_rects[i], m_rects[j]) > 0) continue;
        m_rects[i] = UniteRects(m_rects[i], m_rects[j]);
        m_rects[j--] = m_rects[--m_rectCount];
        again = true;
      }
    }
  }
}

void TransitionChangedAreas::Take(std::vector<CRect>& areas) {
  areas.clear();
  if (m_rowFirst < m_rowEnd) {
    GroupRows();
    FewerGroups();
    for (const Group& g : m_groups) AddRect(g.box);
  }
  Tidy();
  areas.assign(m_rects, m_rects + m_rectCount);
  m_rectCount = 0;
}

}  // namespace media
