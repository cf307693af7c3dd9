#include "media/TransitionStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Surface.h"
#include "media/TransitionCanvas.h"
#include "media/testing/TransitionTestSupport.h"

namespace media {
namespace {

// Columns `width` wide, `step` apart, of the rows [top, bottom), from `x` on `count` times
// (leftwards for a negative step), each from the source pixel `shift` columns to its left.
void AddColumns(std::vector<TransitionBlock>& blocks, int32_t x, int32_t top, int32_t bottom, int32_t width, int32_t step,
                int32_t count, int32_t shift = 0) {
  for (int32_t i = 0; i < count; ++i, x += step) blocks.push_back({CRect(x, top, x + width, bottom), x - shift, top});
}

struct StripsCase {
  const char* name;
  std::function<void(std::vector<TransitionBlock>&)> make;
  int32_t joined;  // blocks after joining, or -1 where the strips are not joined
};

// Blocks of one call drawn at once, joined or not, make the pixels the copies one by one make:
// columns that meet or overlap, of the same rows, from both sides, cut by the bounds and the
// picture; strips of other rows, strips apart, strips from different offsets (whose order
// decides), a square first, and more strips than are worth joining. The area said to have
// changed is the blocks' union within the bounds and the picture.
TEST(TransitionStrips, SideBySideStripsDrawWhatTheirCopiesDraw) {
  const StripsCase cases[] = {
      {"a band slide's bands, a column a frame from either side",
       [](auto& b) {
         for (int32_t frame = 0; frame < 9; ++frame) {
           AddColumns(b, frame, 0, 10, 1, 1, 1);
           AddColumns(b, 39 - frame, 10, 20, 1, 1, 1);
           AddColumns(b, frame, 20, 30, 1, 1, 1);
         }
       },
       3},
      {"two wide, one apart, overlapping", [](auto& b) { AddColumns(b, 4, 2, 27, 2, 1, 12); }, 1},
      {"a gap between two runs",
       [](auto& b) {
         AddColumns(b, 3, 1, 20, 1, 1, 3);
         AddColumns(b, 8, 1, 20, 1, 1, 4);
       },
       2},
      {"the same columns of other rows",
       [](auto& b) {
         AddColumns(b, 5, 0, 10, 1, 1, 2);
         AddColumns(b, 5, 10, 20, 1, 1, 2);
         AddColumns(b, 5, 4, 15, 1, 1, 2);
         AddColumns(b, 7, 0, 10, 1, 1, 2);
       },
       3},
      {"off the bounds and past the picture",
       [](auto& b) {
         AddColumns(b, -3, -4, 9, 1, 1, 6);
         AddColumns(b, 44, 8, 33, 1, -1, 7);
       },
       2},
      {"from another offset over each other",
       [](auto& b) {
         AddColumns(b, 5, 0, 12, 2, 1, 2);
         AddColumns(b, 6, 0, 12, 2, 1, 2, 3);
       },
       -1},
      {"a square first",
       [](auto& b) {
         b.push_back({CRect(10, 10, 12, 12), 10, 10});
         AddColumns(b, 0, 0, 20, 1, 1, 10);
       },
       -1},
      {"a slice of columns a pixel wide, two apart from both ends, copied row after row",
       [](auto& b) {
         AddColumns(b, 2, 0, 30, 1, 2, 8);
         AddColumns(b, 41, 0, 30, 1, -2, 8);
       },
       16},
      {"columns two apart row after row, off the rows, the bounds and the picture",
       [](auto& b) { AddColumns(b, -3, -4, 40, 1, 3, 16); }, 16},
      {"columns two apart, one of them of other rows", [](auto& b) {
         AddColumns(b, 3, 0, 20, 1, 2, 5);
         AddColumns(b, 13, 2, 20, 1, 2, 1);
       },
       6},
      {"more strips apart than are joined",
       [](auto& b) {
         AddColumns(b, 0, 3, 25, 1, 2, 21);
         AddColumns(b, 1, 0, 12, 1, 2, 20);
       },
       -1},
  };
  const corvane::Surface source = transitiontest::DistinctPicture(40, 30);
  const CRect bounds(1, 1, 43, 33);  // wider and taller than the picture, inside the 45 x 35 rows
  for (const StripsCase& c : cases) {
    std::vector<TransitionBlock> blocks;
    c.make(blocks);
    std::vector<TransitionBlock> joined;
    const bool joins = JoinSideBySideStrips(blocks.data(), blocks.size(), joined);
    EXPECT_EQ(joins, c.joined >= 0) << c.name;
    if (joins) {
      EXPECT_EQ(static_cast<int32_t>(joined.size()), c.joined) << c.name;
    }
    corvane::Surface one(45, 35, 0xFF203040u), all(45, 35, 0xFF203040u);
    transitiontest::PixelByPixelCanvas oneCanvas(one, source, bounds);
    SurfaceTransitionCanvas allCanvas(all, source, bounds);
    CRect changed(bounds.right, bounds.bottom, bounds.left, bounds.top);
    for (const TransitionBlock& b : blocks) {
      oneCanvas.Copy(b.area.left, b.area.top, b.area.Width(), b.area.Height(), b.sx, b.sy);
      // Within the bounds, and within the picture placed where this block places it.
      const int32_t left = std::max({b.area.left, bounds.left, b.area.left - b.sx});
      const int32_t right = std::min({b.area.right, bounds.right, b.area.left - b.sx + source.width});
      const int32_t top = std::max({b.area.top, bounds.top, b.area.top - b.sy});
      const int32_t bottom = std::min({b.area.bottom, bounds.bottom, b.area.top - b.sy + source.height});
      if (left >= right || top >= bottom) continue;
      changed = CRect(std::min(changed.left, left), std::min(changed.top, top), std::max(changed.right, right),
                      std::max(changed.bottom, bottom));
    }
    allCanvas.CopyBlocks(blocks.data(), blocks.size());
    EXPECT_EQ(all.argb, one.argb) << c.name;
    EXPECT_EQ(allCanvas.TakeChanged(), changed) << c.name;
  }
}

}  // namespace
}  // namespace media
