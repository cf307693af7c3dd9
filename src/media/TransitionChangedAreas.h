#pragma once
// What a transition canvas wrote between two presents, as a few rectangles rather than one box
// about all of it: the strips at both ends of the picture, a wedge, the two arcs of a growing ring
// or the cells of a board would otherwise show nearly the whole picture again every time.
// Rectangles that are touched whole are kept as a short list, joined where showing one
// rectangle costs no more than showing both; runs of single rows (a shape's rows, written one by
// one) are kept as at most two spans for each band of a few rows and grouped into rectangles
// when taken.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

namespace media {

class TransitionChangedAreas {
 public:
  // At most this many rectangles come out of one Take.
  static constexpr size_t kMostAreas = 16;

  // `bounds`: where the rows are kept (a canvas writes nowhere else).
  explicit TransitionChangedAreas(const CRect& bounds);

  // Every pixel of `area` may have changed.
  void Add(const CRect& area);
  // The pixels [left, right) of `row` may have changed. Called for every run a canvas writes, so
  // it stays a few comparisons.
  void AddRow(int32_t row, int32_t left, int32_t right) {
    if (left >= right) return;
    if (row < m_bounds.top || row >= m_bounds.bottom) [[unlikely]] {
      AddRect(CRect(left, row, right, row + 1));
      return;
    }
    const int32_t index = (row - m_bounds.top) >> m_bandShift;
    m_bandFirst = index < m_bandFirst ? index : m_bandFirst;
    m_bandEnd = index >= m_bandEnd ? index + 1 : m_bandEnd;
    Band& b = m_bands[static_cast<size_t>(index)];
    if (b.r0 <= b.l0) {
      b = Band{left, right, 0, 0, row, row + 1};
      return;
    }
    b.top = row < b.top ? row : b.top;
    b.bottom = row >= b.bottom ? row + 1 : b.bottom;
    if (left <= b.r0 && right >= b.l0)
      JoinFirst(b, left, right);
    else
      AddApart(b, left, right);
  }

  bool Empty() const { return m_rectCount == 0 && m_bandFirst >= m_bandEnd; }
  // Rectangles (at most kMostAreas, none empty, perhaps overlapping) that hold every pixel added
  // since the last Take, into `areas`; then nothing is held.
  void Take(std::vector<CRect>& areas);

 private:
  // The changed pixels of a band of rows: [l0, r0) and [l1, r1), the first left of the second and
  // apart from it (an empty span has r <= l), on the rows [top, bottom) of the band.
  struct Band {
    int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    int32_t top = 0, bottom = 0;
  };
  // Bands grouped into one rectangle while taking: `covered` counts the pixels of their spans;
  // `track` says whether it took bands' left (0) or right (1) spans.
  struct Group {
    CRect box;
    int64_t covered;
    int track;
  };

  static void JoinFirst(Band& s, int32_t left, int32_t right) {
    s.l0 = left < s.l0 ? left : s.l0;
    s.r0 = right > s.r0 ? right : s.r0;
    if (s.l1 < s.r1 && s.r0 >= s.l1) {
      s.r0 = s.r1 > s.r0 ? s.r1 : s.r0;
      s.l1 = s.r1 = 0;
    }
  }
  // A run apart from the first span: the second span, or joined to the nearer span.
  static void AddApart(Band& s, int32_t left, int32_t right);
  void AddRect(const CRect& area);
  // The bands' spans into groups (m_groups), and the bands emptied.
  void GroupBands();
  // Joins groups that follow each other in a track until at most kMostAreas are left.
  void FewerGroups();
  // Joins rectangles of the list that one would show more cheaply than two.
  void Tidy();

  CRect m_bounds;
  // The rows of the bounds in bands of 2^m_bandShift, no more than about a hundred bands: a band
  // is finer than the rectangles that come out, and taking them stays cheap.
  int m_bandShift = 0;
  std::vector<Band> m_bands;
  int32_t m_bandFirst, m_bandEnd;  // the bands that may hold spans
  CRect m_rects[kMostAreas];
  size_t m_rectCount = 0;
  std::vector<Group> m_groups;
  std::vector<int64_t> m_joinCosts;
};

}  // namespace media
