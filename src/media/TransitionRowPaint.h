#pragma once
// Rows of a region taken one after another, top to bottom, at a few additions a row for the
// shapes the page peels are made of: rectangles, triangles, their meetings, and one such shape
// less another. Other regions are taken through TransitionRegion::Runs.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "media/TransitionCanvas.h"

namespace media {

class RegionRowWalker {
 public:
  using RowRuns = std::vector<std::pair<int32_t, int32_t>>;

  explicit RegionRowWalker(const TransitionRegion& region);
  // The runs of row y within [from, to), as TransitionRegion::Runs gives them. Rows asked in
  // order from the top cost a few additions each; any other row costs a few divisions.
  void Runs(int32_t y, int32_t from, int32_t to, RowRuns& out);
  // True when the rows are walked without TransitionRegion::Runs.
  bool Walks() const { return m_walks; }
  // For a region that Walks: the runs of row y within [from, to) into `out`, as Runs gives them
  // (a walked region has at most two a row); their count.
  int WalkedRuns(int32_t y, int32_t from, int32_t to, std::pair<int32_t, int32_t> (&out)[2]);

 private:
  // Where a triangle's edge crosses rows: the first pixel whose centre lies on or right of it,
  // kept with how far the crossing falls short of it, both moving on by constants from one row
  // to the next.
  struct Edge {
    int64_t ax = 0, ay = 0, dx = 0, twoDy = 1;
    int64_t stepQ = 0, stepR = 0;  // 2 dx = stepQ * twoDy + stepR, 0 <= stepR < twoDy
    int64_t row = kNoRow;          // the row `first` is of
    // The first pixel, and by how much the crossing falls short of it (in 1 / twoDy pixel,
    // 0 <= shortBy < twoDy): moving on a row adds 2 dx to the crossing.
    int64_t first = 0, shortBy = 0;
    static constexpr int64_t kNoRow = INT64_MIN;
    void Set(const CPoint& upper, const CPoint& lower);
    // Rows in order take the step alone; any other row starts over with a division.
    int32_t FirstPixelAt(int32_t y) {
      if (y == row + 1) [[likely]] {
        row = y;
        // The carry comes at no steady rhythm: taken without a branch to guess.
        shortBy -= stepR;
        const int64_t carry = shortBy >> 63;  // -1 when short by less than nothing, else 0
        shortBy += twoDy & carry;
        first += stepQ - carry;
      } else if (y != row) {
        StartAt(y);
      }
      return static_cast<int32_t>(first);
    }
    void StartAt(int32_t y);
  };
  struct Part {
    enum class Kind { kEmpty, kRect, kTriangle, kIntersect } kind = Kind::kEmpty;
    CRect box;                  // a triangle's pixels lie within (its own box, or less where cut)
    int32_t middle = 0;         // the row of a triangle's middle corner
    Edge along, upper, lower;   // top to bottom corner, top to middle, middle to bottom
    int left = -1, right = -1;
  };
  // Adds the part that makes `region` one run a row; -1 when it does not.
  int AddOneRunPart(const TransitionRegion& region);
  // The one run of part i on row y: [first, end), empty when end <= first.
  void OneRun(int i, int32_t y, int32_t& first, int32_t& end);
  // OneRun of a meeting of two parts; out of line, as OneRun is inline.
  void MeetingRun(const Part& part, int32_t y, int32_t& first, int32_t& end);

  TransitionRegion m_region;
  std::vector<Part> m_parts;
  int m_keep = -1, m_takeAway = -1;  // the region is m_keep less m_takeAway (-1: nothing)
  bool m_walks = false;
};

// Inline by force: two parts a row for every operation of a slice, and a call each would cost
// about as much as the steps themselves.
[[gnu::always_inline]] inline void RegionRowWalker::OneRun(int i, int32_t y, int32_t& first, int32_t& end) {
  Part& part = m_parts[static_cast<size_t>(i)];
  first = end = 0;
  switch (part.kind) {
    case Part::Kind::kEmpty:
      return;
    case Part::Kind::kRect:
      if (y >= part.box.top && y < part.box.bottom) {
        first = part.box.left;
        end = part.box.right;
      }
      return;
    case Part::Kind::kTriangle: {
      if (y < part.box.top || y >= part.box.bottom) return;
      const int32_t a = part.along.FirstPixelAt(y);
      const int32_t b = (y < part.middle ? part.upper : part.lower).FirstPixelAt(y);
      first = std::max(std::min(a, b), part.box.left);
      end = std::min(std::max(a, b), part.box.right);
      return;
    }
    case Part::Kind::kIntersect:
      MeetingRun(part, y, first, end);
      return;
  }
}

[[gnu::always_inline]] inline int RegionRowWalker::WalkedRuns(int32_t y, int32_t from, int32_t to, std::pair<int32_t, int32_t> (&out)[2]) {
  int32_t a1 = 0, a2 = 0;
  OneRun(m_keep, y, a1, a2);
  a1 = std::max(a1, from);
  a2 = std::min(a2, to);
  if (a1 >= a2) return 0;
  int32_t b1 = 0, b2 = 0;
  if (m_takeAway >= 0) OneRun(m_takeAway, y, b1, b2);
  if (b1 >= b2) {
    out[0] = {a1, a2};
    return 1;
  }
  int count = 0;
  if (a1 < std::min(a2, b1)) out[count++] = {a1, std::min(a2, b1)};
  if (std::max(a1, b2) < a2) out[count++] = {std::max(a1, b2), a2};
  return count;
}

}  // namespace media
