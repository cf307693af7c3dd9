/*
 * Runs the colour conversions over a table of matching stored values, channels and pixels, in both
 * directions, so swapped red and blue fail wherever the two differ.
 */
#include "platform/Color.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct ColorCase {
  ColorRef stored;
  uint8_t r, g, b;
  uint32_t argb;
};

constexpr ColorCase kColors[] = {
    {0x00000000, 0x00, 0x00, 0x00, 0xFF000000},  // black
    {0x00FFFFFF, 0xFF, 0xFF, 0xFF, 0xFFFFFFFF},  // white
    {0x000000FF, 0xFF, 0x00, 0x00, 0xFFFF0000},  // red sits in the low byte
    {0x0000FF00, 0x00, 0xFF, 0x00, 0xFF00FF00},
    {0x00FF0000, 0x00, 0x00, 0xFF, 0xFF0000FF},  // blue in the third byte
    {0x00F14941, 0x41, 0x49, 0xF1, 0xFF4149F1},  // RGB(65, 73, 241)
    {0x00123456, 0x56, 0x34, 0x12, 0xFF563412},
};

TEST(Color, StoredColoursConvertBothWays) {
  for (const ColorCase& c : kColors) {
    SCOPED_TRACE(testing::Message() << std::hex << c.stored);
    EXPECT_EQ(MakeColorRef(c.r, c.g, c.b), c.stored);
    EXPECT_EQ(RedOf(c.stored), c.r);
    EXPECT_EQ(GreenOf(c.stored), c.g);
    EXPECT_EQ(BlueOf(c.stored), c.b);
    EXPECT_EQ(ColorRefToArgb(c.stored), c.argb);
    EXPECT_EQ(ArgbToColorRef(c.argb), c.stored);
  }
}

TEST(Color, PaletteFlagsAndAlphaAreDropped) {
  // The flag byte 0x02 is masked off and the pixel is still opaque; 0x56, the lowest stored byte,
  // is red and moves up to the third.
  EXPECT_EQ(ColorRefToArgb(0x02123456), 0xFF563412u);
  // Alpha 0x80 leaves no trace: the top byte comes back as zero.
  EXPECT_EQ(ArgbToColorRef(0x80563412), 0x00123456u);
  EXPECT_EQ(ArgbToColorRef(0x00000000), 0x00000000u);
}

}  // namespace
}  // namespace platform
