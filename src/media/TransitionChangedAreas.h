#pragma once
// What a transition canvas wrote between two presents, as a few rectangles rather than one box
// about all of it: the strips at both ends of the picture, a wedge, the two arcs of a growing ring
// or the cells of a board would otherwise show nearly the whole picture again every time.
// Rectangles that are touched whole are kept as a short list, joined where showing one
// rectangle costs no more than showing both; runs of single rows (a shape's rows, written one by
// one) are kept as at most two spans a row and grouped into rectangles when taken.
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
    m_rowFirst = row < m_rowFirst ? row : m_rowFirst;
    m_rowEnd = row >= m_rowEnd ? row + 1 : m_rowEnd;
    Spans& s = m_rows[static_cast<size_t>(row - m_bounds.top)];
    if (s.r0 <= s.l0) {
      s.l0 = left;
      s.r0 = right;
    } else if (left <= s.r0 && right >= s.l0) {
      JoinFirst(s, left, right);
    } else {
      AddApart(s, left, right);
    }
  }

  bool Empty() const { return m_rectCount == 0 && m_rowFirst >= m_rowEnd; }
  // Rectangles (at most kMostAreas, none empty, perhaps overlapping) that hold every pixel added
  // since the last Take, into `areas`; then nothing is held.
  void Take(std::vector<CRect>& areas);

 private:
  // A row's changed pixels: [l0, r0) and [l1, r1), the first left of the second and apart from it;
  // an empty span has r <= l.
  struct Spans {
    int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
  };
  // Rows grouped into one rectangle while taking: `covered` counts the pixels of their spans;
  // `track` says whether it took rows' left (0) or right (1) spans.
  struct Group {
    CRect box;
    int64_t covered;
    int track;
  };

  static void JoinFirst(Spans& s, int32_t left, int32_t right) {
    s.l0 = left < s.l0 ? left : s.l0;
    s.r0 = right > s.r0 ? right : s.r0;
    if (s.l1 < s.r1 && s.r0 >= s.l1) {
      s.r0 = s.r1 > s.r0 ? s.r1 : s.r0;
      s.l1 = s.r1 = 0;
    }
  }
  // A run apart from the first span: the second span, or joined to the nearer span.
  static void AddApart(Spans& s, int32_t left, int32_t right);
  void AddRect(const CRect& area);
  // The rows' spans into groups (m_groups), and the rows emptied.
  void GroupRows();
  void StartOrJoin(int track, int32_t row, int32_t left, int32_t right);
  // Joins groups that follow each other in a track until at most kMostAreas are left.
  void FewerGroups();
  // Joins rectangles of the list that one would show more cheaply than two.
  void Tidy();

  CRect m_bounds;
  std::vector<Spans> m_rows;  // one per row of the bounds
  int32_t m_rowFirst, m_rowEnd;  // the rows that may hold spans
  CRect m_rects[kMostAreas];
  size_t m_rectCount = 0;
  std::vector<Group> m_groups;
  int m_open[2] = {-1, -1};  // the group each track is growing, while grouping
  std::vector<int64_t> m_joinCosts;
};

}  // namespace media
