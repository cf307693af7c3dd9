// The copy through a clip region, the step every region effect repeats each frame with a shape
// that has grown a little. The rows are taken straight from the region, a band of alike rows at a
// time, and each row writes only what it does not show yet; rows that knew what the row before
// them knew write what it wrote without working it out again.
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

}  // namespace

void SurfaceTransitionCanvas::CopyThroughClip(const CRect& area, CPoint from) {
  int32_t writtenLeft = area.right, writtenRight = area.left, writtenTop = area.bottom, writtenBottom = area.top;
  for (int32_t y = area.top; y < area.bottom;) {
    const int32_t until = std::min(m_clipRegion.RowsAlikeUntil(y), area.bottom);
    m_clipRegion.Runs(y, area.left, area.right, m_bandRuns);
    // m_bandHad / m_bandWrite / m_bandHas: the last row worked out in this band, while it lost
    // nothing white.
    bool worked = false;
    for (; y < until; ++y) {
      const size_t index = static_cast<size_t>(y - m_bounds.top);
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
        m_bandHad = have;
        have = m_bandHas;
        worked = true;
      }
      if (write->empty()) continue;
      uint32_t* to = Line(y);
      const uint32_t* source = m_source.Line(y + from.y) + from.x;
      // A shape's edge moves little from row to row: the rows a few below will most likely
      // write where this one does, and their pixels are asked for before they are needed.
      constexpr int32_t kAhead = 6;
      const bool ahead = y + kAhead < area.bottom;
      for (const auto& [first, end] : *write) {
        if (ahead) {
          __builtin_prefetch(to + kAhead * m_stride + first, 1);
          __builtin_prefetch(source + kAhead * m_source.width + first);
        }
        std::memcpy(to + first, source + first, static_cast<size_t>(end - first) * sizeof(uint32_t));
      }
      writtenLeft = std::min(writtenLeft, write->front().first);
      writtenRight = std::max(writtenRight, write->back().second);
      writtenTop = std::min(writtenTop, y);
      writtenBottom = y + 1;
    }
  }
  Touched(CRect(writtenLeft, writtenTop, writtenRight, writtenBottom));
}

}  // namespace media
