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
// Bands join a group while their spans fill at least 4/5 of the group's box, or leave no more
// than this many pixels of it empty.
constexpr int64_t kSlackPixels = 256;
// Rectangles this short are kept as rows.
constexpr int32_t kRowsKeptAsRows = 2;
// The rows are held in at most this many bands.
constexpr int32_t kMostBands = 128;

int64_t ShowCost(const CRect& r) {
  return static_cast<int64_t>(r.Width()) * r.Height() + kRowCost * r.Height() + kRectangleCost;
}

// What showing both as one rectangle costs more than showing each (below 0: less).
int64_t JoinCost(const CRect& a, const CRect& b) { return ShowCost(UniteRects(a, b)) - ShowCost(a) - ShowCost(b); }

}  // namespace

TransitionChangedAreas::TransitionChangedAreas(const CRect& bounds) : m_bounds(bounds.IsRectEmpty() ? CRect() : bounds) {
  while ((m_bounds.Height() >> m_bandShift) > kMostBands) ++m_bandShift;
  m_bands.resize(static_cast<size_t>((m_bounds.Height() + (1 << m_bandShift) - 1) >> m_bandShift));
}

void TransitionChangedAreas::AddBand(int32_t index, const Band& band) {
  if (index < 0 || static_cast<size_t>(index) >= m_bands.size() || band.top < m_bounds.top || band.bottom > m_bounds.bottom) {
    AddRect(CRect(band.l0, band.top, band.r0, band.bottom));
    if (band.l1 < band.r1) AddRect(CRect(band.l1, band.top, band.r1, band.bottom));
    return;
  }
  m_anyBands = true;
  Band& b = m_bands[static_cast<size_t>(index)];
  if (b.r0 <= b.l0) {
    b = band;
    return;
  }
  b.top = std::min(b.top, band.top);
  b.bottom = std::max(b.bottom, band.bottom);
  AddSpan(b, band.l0, band.r0);
  if (band.l1 < band.r1) AddSpan(b, band.l1, band.r1);
}

void TransitionChangedAreas::AddApart(Band& s, int32_t left, int32_t right) {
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
    // It lies right of the first span (else it would meet it), so the spans stay apart.
    s.l1 = std::min(s.l1, left);
    s.r1 = std::max(s.r1, right);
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

void TransitionChangedAreas::GroupBands() {
  m_groups.clear();
  // The group each track is growing, while it grows; m_groups takes it once it is done.
  struct Open {
    int32_t left, top, right, bottom;
    int64_t covered;
    bool open;
  } open[2] = {{0, 0, 0, 0, 0, false}, {0, 0, 0, 0, 0, false}};
  auto startOrJoin = [&](int track, const Band& b, int32_t left, int32_t right) {
    Open& g = open[track];
    const int64_t pixels = static_cast<int64_t>(right - left) * (b.bottom - b.top);
    if (g.open) {
      const int32_t l = std::min(g.left, left), r = std::max(g.right, right), t = std::min(g.top, b.top), e = std::max(g.bottom, b.bottom);
      const int64_t area = static_cast<int64_t>(r - l) * (e - t);
      const int64_t covered = g.covered + pixels;
      if (covered * 5 >= area * 4 || area - covered <= kSlackPixels) {
        g = Open{l, t, r, e, covered, true};
        return;
      }
      m_groups.push_back(Group{CRect(g.left, g.top, g.right, g.bottom), g.covered, track});
    }
    g = Open{left, b.top, right, b.bottom, pixels, true};
  };
  for (Band& b : m_bands) {
    if (b.r0 <= b.l0) continue;
    if (b.l1 < b.r1) {
      startOrJoin(0, b, b.l0, b.r0);
      startOrJoin(1, b, b.l1, b.r1);
    } else if (!open[1].open) {
      startOrJoin(0, b, b.l0, b.r0);
    } else {
      // One span goes on with the group whose columns it lies nearer to.
      const int32_t toRight = std::max({open[1].left - b.r0, b.l0 - open[1].right, 0});
      const int32_t toLeft = std::max({open[0].left - b.r0, b.l0 - open[0].right, 0});
      startOrJoin(!open[0].open || toRight < toLeft ? 1 : 0, b, b.l0, b.r0);
    }
    b = Band{};
  }
  for (int track = 0; track < 2; ++track)
    if (open[track].open) m_groups.push_back(Group{CRect(open[track].left, open[track].top, open[track].right, open[track].bottom), open[track].covered, track});
  m_anyBands = false;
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
  if (m_anyBands) {
    GroupBands();
    FewerGroups();
    for (const Group& g : m_groups) AddRect(g.box);
  }
  Tidy();
  areas.assign(m_rects, m_rects + m_rectCount);
  m_rectCount = 0;
}

}  // namespace media
