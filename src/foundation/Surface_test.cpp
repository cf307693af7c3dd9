#include "foundation/Surface.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A pixel of four channels, each given.
uint32_t Pixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Each target pixel of a reduction is the rounded mean of the block of source pixels it covers,
// channel by channel; a reduction by a share that does not divide gives blocks of both sizes, and
// an enlargement repeats pixels.
TEST(Surface, ReductionsAverageTheBlocksTheyCover) {
  // 4 x 2 source: two 2 x 2 blocks.
  const uint32_t source[8] = {Pixel(255, 0, 10, 200),   Pixel(255, 255, 20, 201), Pixel(0, 1, 2, 3), Pixel(0, 1, 2, 3),
                              Pixel(255, 255, 30, 202), Pixel(255, 0, 41, 203),   Pixel(8, 9, 10, 11), Pixel(8, 9, 10, 11)};
  Surface halved(2, 1);
  ReduceAveraging(halved, source, 4, 2, 4);
  // (0 + 255 + 255 + 0) / 4 = 127.5 rounds up; (10 + 20 + 30 + 41) / 4 = 25.25; (200..203) = 201.5.
  EXPECT_EQ(halved.At(0, 0), Pixel(255, 128, 25, 202));
  EXPECT_EQ(halved.At(1, 0), Pixel(4, 5, 6, 7));

  // Rows of a stride wider than the picture: the pixels past the width never count.
  const uint32_t strided[6] = {Pixel(0, 10, 10, 10), Pixel(0, 30, 30, 30), 0xFFFFFFFFu,
                               Pixel(0, 50, 50, 50), Pixel(0, 70, 70, 70), 0xFFFFFFFFu};
  Surface one(1, 1);
  ReduceAveraging(one, strided, 2, 2, 3);
  EXPECT_EQ(one.At(0, 0), Pixel(0, 40, 40, 40));

  // Three columns into two: the first target column covers column 0, the second columns 1 and 2.
  const uint32_t three[3] = {Pixel(0, 90, 0, 0), Pixel(0, 10, 0, 0), Pixel(0, 20, 0, 0)};
  Surface two(2, 1);
  ReduceAveraging(two, three, 3, 1, 3);
  EXPECT_EQ(two.At(0, 0), Pixel(0, 90, 0, 0));
  EXPECT_EQ(two.At(1, 0), Pixel(0, 15, 0, 0));

  // Two pixels drawn four wide: each repeats.
  Surface wide(4, 1);
  ReduceAveraging(wide, three, 2, 1, 3);
  EXPECT_EQ(wide.At(0, 0), three[0]);
  EXPECT_EQ(wide.At(1, 0), three[0]);
  EXPECT_EQ(wide.At(2, 0), three[1]);
  EXPECT_EQ(wide.At(3, 0), three[1]);
}

}  // namespace
}  // namespace corvane
