#pragma once
// A dissolve's squares copied straight to the rows, frame by frame, rather than held until the
// slice is shown. Within one attempt every square is copied once, all from the one place (the
// picture's corner on the rectangle's), so no two squares of a slice meet and holding them would
// buy nothing but the cost of holding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "media/TransitionCanvas.h"
#include "media/TransitionEffects.h"

namespace media {

// Where the squares of the passes land (one square from each cell a pass, cells in order), worked
// out a pass ahead so that a frame can ask for the rows of a square some frames before it copies it.
class DissolvePlan {
 public:
  // One square: offsets of its first target pixel from the rows' first and of its first source
  // pixel from the source's first, and 0 when it is whole, else kCut with the width and height
  // of the part within the rows and the picture (either may be 0: nothing to copy).
  struct Square {
    int32_t to, from;
    uint32_t cut;
  };
  static constexpr uint32_t kCut = 0x80000000u;
  // Squares asked for this many frames ahead: scattered squares miss the cache one after
  // another, and a large picture's rows come from memory, which needs that many to cover its wait.
  static constexpr uint32_t kAhead = 40;

  // False when the squares of 2^s pixels cannot go this way (too large, or the rows too far apart
  // for the offsets); `rect` is the run's rectangle, on which the picture's corner lies.
  bool Open(const SurfaceTransitionCanvas::Rows& rows, const CRect& rect, int32_t s, uint32_t columns, uint32_t cellRows);
  // Works out pass `pass`'s squares from the cells' generators (in cell order, as the frames
  // draw them), into the room of that pass; the room holds two passes.
  void Plan(uint32_t pass, std::vector<CDissolveRandom>& cells, uint32_t mask);
  // The room: the attempt's `index`-th square (counting every pass) is at Room()[index & SlotMask()].
  const Square* Room() const { return m_squares.data(); }
  uint32_t SlotMask() const { return m_slotMask; }
  // The target pixels the cell row's squares can write.
  const CRect& Band(uint32_t cellRow) const { return m_bands[cellRow]; }
  // Copies a cut square.
  void CopyCut(const Square& square) const;

  uint32_t* pixels = nullptr;
  ptrdiff_t stride = 0;
  const uint32_t* source = nullptr;
  ptrdiff_t sourceStride = 0;

 private:
  CRect m_reach;  // where squares may write: the rows within the bounds, and the picture
  int32_t m_left = 0, m_top = 0, m_s = 1;
  uint32_t m_columns = 0, m_cellRows = 0, m_cells = 0;
  // The cells whose every square lies within m_reach: columns [m_wholeColumns[0], [1]) of the
  // cell rows [m_wholeRows[0], [1]).
  uint32_t m_wholeColumns[2] = {0, 0}, m_wholeRows[2] = {0, 0};
  std::vector<Square> m_squares;  // a power of two holding two passes
  uint32_t m_slotMask = 0;
  std::vector<CRect> m_bands;
  // For the whole cells: the offsets of each cell's first square, and of square v within its cell
  // (the generator's value v places it at column v & 15, row v >> 4).
  std::vector<int32_t> m_cellTo, m_cellFrom;
  int32_t m_placeTo[256] = {}, m_placeFrom[256] = {};
};

// One square of Size x Size pixels, each row one fixed-size move.
template <int32_t Size>
[[gnu::always_inline]] inline void CopyDissolveSquare(uint32_t* to, const uint32_t* from, ptrdiff_t stride, ptrdiff_t sourceStride) {
  for (int32_t row = 0; row < Size; ++row) std::memcpy(to + row * stride, from + row * sourceStride, Size * sizeof(uint32_t));
}

// The frames of one dissolve attempt with squares of Size pixels copied straight to the rows:
// the same frames, squares, clock calls and restart rule as the squares held by the canvas.
// False when a late start asks for larger squares.
template <int32_t Size, typename Clock>
bool DissolveStraight(TransitionRun& run, DeferredTransitionCanvas& held, DissolvePlan& plan, Clock& clock,
                      std::vector<CDissolveRandom>& cells, uint32_t mask, uint32_t columns, uint32_t cellRows) {
  plan.Plan(0, cells, mask);
  // Held here, where no copy can be thought to change them.
  uint32_t* const pixels = plan.pixels;
  const uint32_t* const source = plan.source;
  const ptrdiff_t stride = plan.stride, sourceStride = plan.sourceStride;
  const auto rowBytes = static_cast<uintptr_t>(stride) * sizeof(uint32_t), sourceRowBytes = static_cast<uintptr_t>(sourceStride) * sizeof(uint32_t);
  const DissolvePlan::Square* const squares = plan.Room();
  const uint32_t slots = plan.SlotMask();
  const uint32_t total = 256 * columns * cellRows;
  // One square: the rows of one some squares ahead asked for, then the copy.
  auto copy = [&](uint32_t index) {
    // Written out here: a helper would look free of effects and be dropped. A square's first
    // pixels lie in the rows and the picture; its second row may lie past the last (a cut
    // square), so its place is worked out as a number.
    const DissolvePlan::Square& ahead = squares[(index + DissolvePlan::kAhead) & slots];
    const auto to = reinterpret_cast<uintptr_t>(pixels + ahead.to), from = reinterpret_cast<uintptr_t>(source + ahead.from);
    __builtin_prefetch(reinterpret_cast<const void*>(to), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(to + rowBytes), 1);
    __builtin_prefetch(reinterpret_cast<const void*>(from));
    __builtin_prefetch(reinterpret_cast<const void*>(from + sourceRowBytes));
    const DissolvePlan::Square& square = squares[index & slots];
    if (square.cut == 0) [[likely]] {
      CopyDissolveSquare<Size>(pixels + square.to, source + square.from, stride, sourceStride);
    } else {
      plan.CopyCut(square);
    }
  };
  uint32_t index = 0, rowEnd = 0, pass = 0, row = 0;
  while (index < total) {
    if (index == rowEnd) {
      // A cell row starts, and with the first a pass: the next pass is worked out.
      if (row == cellRows) {
        row = 0;
        ++pass;
      }
      if (row == 0 && pass + 1 < 256) plan.Plan(pass + 1, cells, mask);
      held.WritingWithin(plan.Band(row));
      rowEnd += columns;
      ++row;
    }
    if constexpr (std::is_same_v<Clock, PacedTransitionClock>) {
      // The frames the clock would let pass unseen need not be shown to it one by one.
      const uint32_t quiet = std::min(clock.QuietFrames(run.Budget()), rowEnd - index);
      if (quiet > 0) {
        for (const uint32_t end = index + quiet; index < end; ++index) copy(index);
        run.WaitQuietly(clock, quiet);
        continue;
      }
    }
    clock.StartFrame();
    copy(index);
    if (run.WaitOn(clock) == 0 && index < 4) [[unlikely]]
      return false;
    ++index;
  }
  return true;
}

}  // namespace media
