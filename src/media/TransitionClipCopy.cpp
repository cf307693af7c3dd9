// The copy through a clip region, the step every region effect repeats each frame with a shape
// that has grown a little. A clip that holds the last one writes only what it adds: rectangles
// the strips they gained, curves their rows less the last clip's kept runs. Otherwise the rows are
// taken straight from the region, a band of alike rows at a time, and each row writes only what
// it does not show yet; rows that knew what the row before them knew write what it wrote without
// working it out again.
#include <algorithm>
#include <cstring>

#include "media/TransitionCanvas.h"

namespace media {

namespace {

using RowRuns = std::vector<std::pair<int32_t, int32_t>>;

// The pixels of `a` that `b` lacks; both in order and apart, and so is `out`.
void SubtractRowRuns(const RowRuns& a, const RowRuns& b, RowRuns& out) {
  out.clear();
  size_t j = 0;
  for (const auto& [first, end] : a) {
    while (j < b.size() && b[j].second <= first) ++j;
    int32_t at = first;
    for (size_t k = j; k < b.size() && b[k].first < end && at < end; ++k) {
      if (b[k].first > at) out.emplace_back(at, b[k].first);
      at = std::max(at, b[k].second);
    }
    if (at < end) out.emplace_back(at, end);
  }
}

// The pixels of either, runs that touch joined into one.
void UniteRowRuns(const RowRuns& a, const RowRuns& b, RowRuns& out) {
  out.clear();
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const std::pair<int32_t, int32_t>& next = j >= b.size() || (i < a.size() && a[i].first <= b[j].first) ? a[i++] : b[j++];
    if (!out.empty() && next.first <= out.back().second)
      out.back().second = std::max(out.back().second, next.second);
    else
      out.push_back(next);
  }
}

// Copies n pixels; the few pixels a shape grows by on a row are moved in place rather than
// through a call.
inline void CopyPixels(uint32_t* to, const uint32_t* from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n * sizeof(uint32_t));
  } else if (n > 8) {
    std::memcpy(to, from, 32);
    std::memcpy(to + n - 8, from + n - 8, 32);
  } else if (n > 4) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 4, from + n - 4, 16);
  } else if (n > 1) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 2, from + n - 2, 8);
  } else if (n == 1) {
    *to = *from;
  }
}

}  // namespace

void SurfaceTransitionCanvas::CatchUpRows() {
  if (!m_rowsBehind) return;
  m_rowsBehind = false;
  // No row knew white while they fell behind, so the last clip's runs join the copied ones alone.
  const CRect area = [&] {
    const CRect a = m_lastClip.Bounds();
    const CRect& r = m_lastClipReach;
    return CRect(std::max(a.left, r.left), std::max(a.top, r.top), std::min(a.right, r.right), std::min(a.bottom, r.bottom));
  }();
  for (int32_t y = area.top; y < area.bottom;) {
    const int32_t until = std::min(m_lastClip.RowsAlikeUntil(y), area.bottom);
    m_lastClip.Runs(y, area.left, area.right, m_bandRuns);
    for (; y < until; ++y) {
      Runs& have = m_knownCopy[static_cast<size_t>(y - m_bounds.top)];
      UniteRowRuns(have, m_bandRuns, m_rowScratch);
      have.swap(m_rowScratch);
    }
  }
}

void SurfaceTransitionCanvas::WriteRuns(int32_t y, const Runs& runs, CPoint from, int32_t bottom) {
  uint32_t* to = Line(y);
  const uint32_t* source = m_source.Line(y + from.y) + from.x;
  // A shape's edge moves little from row to row: the rows a few below will most likely write
  // where this one does, and their pixels are asked for before they are needed.
  constexpr int32_t kAhead = 6;
  const bool ahead = y + kAhead < bottom;
  for (const auto& [first, end] : runs) {
    if (ahead) {
      __builtin_prefetch(to + kAhead * m_stride + first, 1);
      __builtin_prefetch(source + kAhead * m_source.width + first);
    }
    CopyPixels(to + first, source + first, static_cast<size_t>(end - first));
  }
}

void SurfaceTransitionCanvas::Grown(const CRect& reach) {
  m_lastClip = m_clipRegion;
  m_lastClipReach = reach;
  m_rowsBehind = true;
}

void SurfaceTransitionCanvas::CopyThroughClip(const CRect& reach, CPoint from) {
  const CRect area(std::max(reach.left, m_clipArea.left), std::max(reach.top, m_clipArea.top),
                   std::min(reach.right, m_clipArea.right), std::min(reach.bottom, m_clipArea.bottom));
  // Rows are written top to bottom: what they change is gathered a band of rows at a time.
  TransitionChangedAreas::RowRuns changed(m_changed);
  // While the rows know no white, a clip that holds the last one needs only what it adds; the
  // rows are left behind meanwhile.
  const bool fromNothing = m_lastClip.Bounds().IsRectEmpty();
  const bool grows = m_lastClipShown && !m_whiteKnown && (fromNothing || reach == m_lastClipReach);
  if (grows && m_clipRegion.GrownRects(m_lastClip, m_added)) {
    m_lastRowsKept = false;
    // Strip by strip down its rows: the rows a few below are asked for ahead, in the same columns.
    for (const CRect& added : m_added) {
      const int32_t left = std::max(added.left, area.left), right = std::min(added.right, area.right);
      const int32_t top = std::max(added.top, area.top), bottom = std::min(added.bottom, area.bottom);
      if (left >= right || top >= bottom) continue;
      const size_t count = static_cast<size_t>(right - left);
      constexpr int32_t kAhead = 8;
      for (int32_t y = top; y < bottom; ++y) {
        uint32_t* to = Line(y) + left;
        const uint32_t* source = m_source.Line(y + from.y) + from.x + left;
        if (y + kAhead < bottom) {
          __builtin_prefetch(to + kAhead * m_stride, 1);
          __builtin_prefetch(source + kAhead * m_source.width);
        }
        CopyPixels(to, source, count);
      }
      Touched(CRect(left, top, right, bottom));
    }
    Grown(reach);
    return;
  }
  if (grows && (fromNothing || m_lastRowsKept) && m_clipRegion.Holds(m_lastClip)) {
    // A curve's rows (one or two runs each): the last clip's runs are kept row by row, so each
    // row writes its runs less those and keeps its own.
    if (fromNothing) KeepNoRows();
    bool kept = true;
    for (int32_t y = area.top; y < area.bottom;) {
      const int32_t until = std::min(m_clipRegion.RowsAlikeUntil(y), area.bottom);
      m_clipRegion.Runs(y, area.left, area.right, m_bandRuns);
      const bool fits = m_bandRuns.size() <= 2;
      kept = kept && fits;
      for (; y < until; ++y) {
        KeptRow& row = m_keptRows[static_cast<size_t>(y - m_bounds.top)];
        m_bandHad.assign(row.runs, row.runs + row.count);
        SubtractRowRuns(m_bandRuns, m_bandHad, m_bandWrite);
        if (fits) {
          row.count = static_cast<int32_t>(m_bandRuns.size());
          std::copy(m_bandRuns.begin(), m_bandRuns.end(), row.runs);
        }
        if (m_bandWrite.empty()) continue;
        WriteRuns(y, m_bandWrite, from, area.bottom);
        for (const auto& [first, end] : m_bandWrite) changed.Add(y, first, end);
      }
    }
    m_lastRowsKept = kept;
    Grown(reach);
    return;
  }
  CatchUpRows();
  // The rows of this clip are kept as they are worked out, for a clip grown from it next.
  KeepNoRows();
  bool kept = true;
  for (int32_t y = area.top; y < area.bottom;) {
    const int32_t until = std::min(m_clipRegion.RowsAlikeUntil(y), area.bottom);
    m_clipRegion.Runs(y, area.left, area.right, m_bandRuns);
    const bool fits = m_bandRuns.size() <= 2;
    kept = kept && fits;
    // m_bandHad / m_bandWrite / m_bandHas: the last row worked out in this band, while it lost
    // nothing white.
    bool worked = false;
    for (; y < until; ++y) {
      const size_t index = static_cast<size_t>(y - m_bounds.top);
      if (fits) {
        m_keptRows[index].count = static_cast<int32_t>(m_bandRuns.size());
        std::copy(m_bandRuns.begin(), m_bandRuns.end(), m_keptRows[index].runs);
      }
      Runs& have = m_knownCopy[index];
      Runs& white = m_knownWhite[index];
      const Runs* write = &m_bandWrite;
      if (!white.empty()) {
        // White pixels the copy covers are no longer white.
        SubtractRowRuns(m_bandRuns, have, m_rowWrite);
        write = &m_rowWrite;
        UniteRowRuns(have, m_bandRuns, m_rowScratch);
        have.swap(m_rowScratch);
        SubtractRowRuns(white, m_rowWrite, m_rowScratch);
        white.swap(m_rowScratch);
        worked = false;
      } else if (worked && have == m_bandHad) {
        have = m_bandHas;
      } else {
        SubtractRowRuns(m_bandRuns, have, m_bandWrite);
        UniteRowRuns(have, m_bandRuns, m_bandHas);
        // The last row of a band (a curve's every row) has no row after it to repeat it.
        worked = y + 1 < until;
        if (worked) {
          m_bandHad = have;
          have = m_bandHas;
        } else {
          have.swap(m_bandHas);
        }
      }
      if (write->empty()) continue;
      WriteRuns(y, *write, from, area.bottom);
      for (const auto& [first, end] : *write) changed.Add(y, first, end);
    }
  }
  m_lastClip = m_clipRegion;
  m_lastClipReach = reach;
  m_lastClipShown = true;
  m_lastRowsKept = kept;
}

void SurfaceTransitionCanvas::KeepNoRows() {
  m_keptRows.assign(static_cast<size_t>(std::max(m_bounds.Height(), 0)), KeptRow{});
}

}  // namespace media
