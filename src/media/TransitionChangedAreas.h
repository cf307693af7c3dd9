#pragma once
// What a transition canvas wrote between two presents, as a few rectangles rather than one box
// about all of it: the strips at both ends of the picture, a wedge, the two arcs of a growing ring
// or the cells of a board would otherwise show nearly the whole picture again every time.
// Rectangles that are touched whole are kept as a short list, joined where showing one
// rectangle costs no more than showing both; runs of single rows (a shape's rows, written one by
// one) are kept as at most two spans for each band of a few rows and grouped into rectangles
// when taken.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

namespace media {

class TransitionChangedAreas {
  // The changed pixels of a band of rows: [l0, r0) and [l1, r1), the first left of the second and
  // apart from it (an empty span has r <= l), on the rows [top, bottom) of the band.
  struct Band {
    int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    int32_t top = 0, bottom = 0;
  };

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
    const int32_t index = (row - m_bounds.top) >> m_bandShift;
    if (row < m_bounds.top || row >= m_bounds.bottom) [[unlikely]] {
      AddBand(index, Band{left, right, 0, 0, row, row + 1});
      return;
    }
    m_anyBands = true;
    Band& b = m_bands[static_cast<size_t>(index)];
    if (b.r0 <= b.l0) {
      b = Band{left, right, 0, 0, row, row + 1};
      return;
    }
    b.top = row < b.top ? row : b.top;
    b.bottom = row >= b.bottom ? row + 1 : b.bottom;
    AddSpan(b, left, right);
  }

  // The runs a loop writes row after row: gathered a band of rows at a time in the loop's own
  // variables, and handed to the set when the rows reach another band and at the end.
  class RowRuns {
   public:
    explicit RowRuns(TransitionChangedAreas& set) : m_set(set) {}
    RowRuns(const RowRuns&) = delete;
    RowRuns& operator=(const RowRuns&) = delete;
    ~RowRuns() { Flush(); }
    void Add(int32_t row, int32_t left, int32_t right) {
      if (left >= right) return;
      const int32_t index = (row - m_set.m_bounds.top) >> m_set.m_bandShift;
      if (index != m_index) {
        Flush();
        m_index = index;
        m_band = Band{left, right, 0, 0, row, row + 1};
        return;
      }
      m_band.top = row < m_band.top ? row : m_band.top;
      m_band.bottom = row >= m_band.bottom ? row + 1 : m_band.bottom;
      AddSpan(m_band, left, right);
    }
    void Flush() {
      if (m_index == kNoBand) return;
      m_set.AddBand(m_index, m_band);
      m_index = kNoBand;
    }

   private:
    static constexpr int32_t kNoBand = INT32_MIN;
    TransitionChangedAreas& m_set;
    int32_t m_index = kNoBand;
    Band m_band;
  };

  bool Empty() const { return m_rectCount == 0 && !m_anyBands; }
  // Rectangles (at most kMostAreas, none empty, perhaps overlapping) that hold every pixel added
  // since the last Take, into `areas`; then nothing is held.
  void Take(std::vector<CRect>& areas);

 private:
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
  static void AddSpan(Band& s, int32_t left, int32_t right) {
    if (left <= s.r0 && right >= s.l0)
      JoinFirst(s, left, right);
    else
      AddApart(s, left, right);
  }
  // A band's runs gathered elsewhere; rows outside the bounds as rectangles of their own.
  void AddBand(int32_t index, const Band& band);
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
  bool m_anyBands = false;  // some band may hold spans
  CRect m_rects[kMostAreas];
  size_t m_rectCount = 0;
  std::vector<Group> m_groups;
  std::vector<int64_t> m_joinCosts;
};

}  // namespace media
