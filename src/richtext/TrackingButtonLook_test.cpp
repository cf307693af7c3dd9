/*
 * Checks the button look as exact numbers, without drawing anything. Tests with several inputs
 * walk a table of cases, their styles written in hex so that a row shows the bits it sets. The
 * bitmap tests build their input byte by byte with TwoColourBitmap and OneRowBitmap, and the
 * offsets they patch or read back follow from the layout those helpers write. For several refused
 * inputs the bytes are copied first and compared afterwards, to show that a refusal writes
 * nothing.
 */
#include "richtext/TrackingButtonLook.h"

#include <gtest/gtest.h>

#include <vector>

namespace trackbutton {
namespace {

TEST(TrackingButtonLookTest, FrameStateAtRestAndPressed) {
  struct Case {
    uint32_t style;
    bool pressed;
    uint32_t state;
  };
  const Case cases[] = {
      {0x49, false, 0},       {0x49, true, 0x200},     // normal: raised, pushed
      {0x89, false, 0x200},   {0x89, true, 0x4000},    // sunken: pushed, flat
      {0x209, false, 0x4000}, {0x209, true, 0x4200},   // flat: flat, flat and pushed
      {0x109, false, 0},      {0x109, true, 0x200},    // outline alone answers a press as normal
  };
  // The styles share the low bits 0x9, auto-size and image above, and differ only in the frame
  // bit.
  for (const Case& c : cases) {
    EXPECT_EQ(FrameStateFor(c.style, c.pressed), c.state) << std::hex << c.style << " " << c.pressed;
    LayoutInput in;
    in.item = CRect(0, 0, 100, 40);
    in.style = c.style;
    in.pressed = c.pressed;
    // The layout has to hand on the state FrameStateFor gives; the item's size plays no part in
    // it.
    EXPECT_EQ(ComputeLayout(in).frameState, c.state);
  }
}

TEST(TrackingButtonLookTest, FrameColoursReverseWhenPushed) {
  // 0x123456 differs from all the fixed button colours, so finding it in a ring shows that it came
  // from the argument. Raised and pushed frames must ignore it.
  const FrameColours raised = FrameColoursFor(kFrameRaised, 0x123456);
  const FrameColours pushed = FrameColoursFor(kFramePushed, 0x123456);
  EXPECT_EQ(raised.outer, (FrameRing{kColourHighlight, kColourDarkShadow}));
  EXPECT_EQ(raised.inner, (FrameRing{kColourLight, kColourShadow}));
  EXPECT_EQ(pushed.outer, (FrameRing{kColourDarkShadow, kColourHighlight}));
  EXPECT_EQ(pushed.inner, (FrameRing{kColourShadow, kColourLight}));
  // Flat: a shadow line and the face inside; pressed, two shadow lines.
  EXPECT_EQ(FrameColoursFor(kFrameFlat, 0x123456).inner, (FrameRing{0x123456, 0x123456}));
  EXPECT_EQ(FrameColoursFor(kFrameFlat, 0x123456).outer, (FrameRing{kColourShadow, kColourShadow}));
  EXPECT_EQ(FrameColoursFor(kFrameFlat | kFramePushed, 0x123456).inner, (FrameRing{kColourShadow, kColourShadow}));
}

TEST(TrackingButtonLookTest, PressedCaptionMovesTwoPixelsRightAndDown) {
  // Item 100 x 40, caption 40 x 16: centred at (30, 12).
  for (uint32_t frame : {0x40u, 0x80u, 0x200u}) {
    for (bool pressed : {false, true}) {
      LayoutInput in;
      in.item = CRect(0, 0, 100, 40);
      // 0x9 is auto-size and image above. No face is loaded, so the image bit does not move the
      // caption: it sits at the centre (50, 20) less half its size, (20, 8).
      in.style = 0x9 | frame;
      in.pressed = pressed;
      in.caption = CSize(40, 16);
      const Layout l = ComputeLayout(in);
      const int32_t shift = pressed ? 2 : 0;
      EXPECT_EQ(l.captionPos, (CPoint{30 + shift, 12 + shift})) << frame;
      EXPECT_TRUE(l.drawFrame);
      // These rectangles are the same at rest and pressed; only the contents move. The fill leaves
      // out the 2-pixel frame and the focus rectangle lies 2 further in.
      EXPECT_EQ(l.frameRect, CRect(0, 0, 100, 40));
      EXPECT_EQ(l.fillRect, CRect(2, 2, 98, 38));
      EXPECT_EQ(l.focusRect, CRect(4, 4, 96, 36));
    }
  }
}

TEST(TrackingButtonLookTest, OutlineAndNoFrameChangeTheRectangles) {
  struct Case {
    uint32_t style;
    bool outline, frame;
    CRect frameRect, fill;
  };
  const Case cases[] = {
      {0x149, true, true, CRect(1, 1, 99, 39), CRect(3, 3, 97, 37)},
      {0x29, false, false, CRect(0, 0, 100, 40), CRect(0, 0, 100, 40)},
  };
  // With the outline the item loses 1 pixel on each side and then 2 more for the frame, so the
  // fill starts at 3. Style 0x29 has no frame and fills the item to its edge.
  for (const Case& c : cases) {
    LayoutInput in;
    in.item = CRect(0, 0, 100, 40);
    in.style = c.style;
    const Layout l = ComputeLayout(in);
    EXPECT_EQ(l.outline, c.outline);
    if (c.outline) {
      EXPECT_EQ(l.outlineRect, CRect(0, 0, 100, 40));
    }
    EXPECT_EQ(l.drawFrame, c.frame);
    EXPECT_EQ(l.frameRect, c.frameRect);
    EXPECT_EQ(l.fillRect, c.fill);
  }
}

TEST(TrackingButtonLookTest, PictureFaceSitsInTheCornerAndHidesTheCaption) {
  struct Case {
    uint32_t style;
    bool pressed;
    CPoint pos;
    CRect face;
  };
  // Face 64 x 48 in an item of 70 x 54.
  const Case cases[] = {
      {0x405B, false, {2, 2}, CRect(6, 6, 58, 42)},
      {0x405B, true, {4, 4}, CRect(8, 8, 60, 44)},
      {0x407B, false, {0, 0}, CRect(0, 0, 64, 48)},  // no frame: the corner of the item, not inset
  };
  // 0x405B combines picture, bitmap, fixed layout, image above, normal frame and auto-size. From
  // the corner (2, 2) the face window runs from 2 + 4 = 6 to 2 + 64 - 8 = 58 across and to 2 + 48
  // - 8 = 42 down. 0x407B adds the no-frame bit, which wins although the normal-frame bit is still
  // set.
  for (const Case& c : cases) {
    LayoutInput in;
    in.item = CRect(0, 0, 70, 54);
    in.style = c.style;
    in.pressed = c.pressed;
    in.caption = CSize(30, 14);
    in.image = CSize(64, 48);
    in.hasPicture = true;
    const Layout l = ComputeLayout(in);
    EXPECT_TRUE(l.hasFace);
    EXPECT_EQ(l.imagePos, c.pos) << std::hex << c.style;
    EXPECT_EQ(l.faceWindowRect, c.face);
    EXPECT_FALSE(l.drawCaption);
  }
  // Without a picture loaded the face bits alone make no face.
  LayoutInput none;
  none.item = CRect(0, 0, 70, 54);
  none.style = 0x405B;
  EXPECT_FALSE(ComputeLayout(none).hasFace);
}

TEST(TrackingButtonLookTest, BitmapFaceAboveTheCaption) {
  // Item 100 x 80, bitmap 32 x 32 above a caption 40 x 16: together 48 high, centred.
  LayoutInput in;
  // Half the height is 8 + 16 = 24 and half the width is the image's 16, so from the centre (50,
  // 40) the image starts at (34, 16). The caption follows at y 16 + 32 = 48, centred on its own
  // width at x 50 - 20 = 30.
  in.item = CRect(0, 0, 100, 80);
  in.style = 0x4B;
  in.caption = CSize(40, 16);
  in.image = CSize(32, 32);
  in.hasBitmap = true;
  const Layout l = ComputeLayout(in);
  EXPECT_EQ(l.imagePos, (CPoint{34, 16}));
  EXPECT_EQ(l.captionPos, (CPoint{30, 48}));
  EXPECT_TRUE(l.drawCaption);
}

TEST(TrackingButtonLookTest, AutoSize) {
  struct Case {
    uint32_t style;
    CSize window, caption, image;
    CSize delta;
    CSize sized;
  };
  const Case cases[] = {
      // A caption wider than the button: caption width + 5; the height already fits.
      {0x49, {100, 30}, {150, 16}, {0, 0}, {-55, 0}, {155, 30}},
      {0x49, {100, 30}, {151, 40}, {0, 0}, {-56, -15}, {156, 45}},
      // It never shrinks.
      {0x49, {200, 60}, {50, 16}, {0, 0}, {0, 0}, {200, 60}},
      // The fixed layout fits the image exactly, margin 1 with a frame and 0 without.
      {0x405B, {100, 100}, {50, 16}, {64, 48}, {35, 51}, {65, 49}},
      {0x407B, {100, 100}, {50, 16}, {64, 48}, {36, 52}, {64, 48}},
      {0x405B, {20, 20}, {50, 16}, {64, 48}, {-45, -29}, {65, 49}},
      // The image beside the caption.
      {0x4045, {50, 20}, {40, 16}, {32, 30}, {-27, -15}, {77, 35}},
  };
  // In the fixed layout 100 - 1 - 64 gives 35, a window that shrinks. In the last row image and
  // caption are 72 wide and 30 high together, so 50 - 5 - 72 = -27 and 20 - 5 - 30 = -15.
  for (const Case& c : cases) {
    const CSize delta = AutoSizeDelta(c.style, c.window, c.caption, c.image);
    EXPECT_EQ(delta, c.delta) << std::hex << c.style << std::dec << " " << c.window.cx;
    const CRect sized = AutoSizedRect(CRect(10, 20, 10 + c.window.cx, 20 + c.window.cy), delta);
    EXPECT_EQ(CSize(sized.Width(), sized.Height()), c.sized);
    // A second pass leaves the window where it is.
    EXPECT_EQ(AutoSizeDelta(c.style, c.sized, c.caption, c.image), CSize(0, 0));
  }
}

TEST(TrackingButtonLookTest, AutoSizeGrowsEvenlyAroundTheCentre) {
  // -55 splits into -27 on the left and -28 on the right: 10 - 27 = -17 and 110 + 28 = 138. -10
  // splits evenly, 5 pixels to each side.
  EXPECT_EQ(AutoSizedRect(CRect(10, 20, 110, 50), CSize(-55, -10)), CRect(-17, 15, 138, 55));
  // A positive delta moves the edges inward: 35 gives 17 and 18, 51 gives 25 and 26, so right and
  // bottom end at 82 and 74.
  EXPECT_EQ(AutoSizedRect(CRect(0, 0, 100, 100), CSize(35, 51)), CRect(17, 25, 82, 74));
}

TEST(TrackingButtonLookTest, GrayLevels) {
  struct Case {
    uint8_t r, g, b;
    uint32_t style;
    uint8_t gray;
  };
  // The gray rows sit on the edges of the levels: 127 and 128 for two levels, 63 and 64 for four.
  // Full red has the gray 77, which becomes 0 with two levels and 128 with four.
  const Case cases[] = {
      {255, 255, 255, 0, 255}, {255, 0, 0, 0, 77},       {0, 255, 0, 0, 153},     {0, 0, 255, 0, 25},
      {100, 100, 100, 0, 100}, {255, 0, 0, 0x10000, 0},  {0, 255, 0, 0x10000, 255}, {128, 128, 128, 0x10000, 255},
      {127, 127, 127, 0x10000, 0}, {0, 0, 255, 0x20000, 0}, {255, 0, 0, 0x20000, 128}, {0, 255, 0, 0x20000, 192},
      {200, 200, 200, 0x20000, 255}, {64, 64, 64, 0x20000, 128}, {63, 63, 63, 0x20000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrayOf(c.r, c.g, c.b, c.style), c.gray) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " " << c.style;
}

TEST(TrackingButtonLookTest, TransparentColourOrder) {
  // Each style adds a bit to the one before, so the results show which bit wins when several are
  // set.
  EXPECT_EQ(TransparentColourOf(0), 0x000000u);
  EXPECT_EQ(TransparentColourOf(0x100000), 0x808080u);
  EXPECT_EQ(TransparentColourOf(0x300000), 0xC0C0C0u);
  EXPECT_EQ(TransparentColourOf(0x700000), 0xFFFFFFu);
}

TEST(TrackingButtonLookTest, GrayColourTableKeepsTheTransparentEntry) {
  const platform::ColorRef red = platform::MakeColorRef(255, 0, 0), green = platform::MakeColorRef(0, 255, 0);
  struct Case {
    uint32_t style;
    std::vector<platform::ColorRef> expected;
  };
  // Red has the gray 77 and green 153; two levels make them 0 and 255, four levels 128 and 192.
  // The keep bit compares these reduced grays, and a match leaves the original colour in the
  // table.
  const Case cases[] = {
      {0, {platform::MakeColorRef(77, 77, 77), platform::MakeColorRef(153, 153, 153)}},
      // Four levels: red is 128, the transparent gray: kept only with 0x40000.
      {0x20000 | 0x100000, {0x808080, platform::MakeColorRef(192, 192, 192)}},
      {0x20000 | 0x100000 | 0x40000, {red, platform::MakeColorRef(192, 192, 192)}},
      // Two levels: green is white, the transparent colour.
      {0x10000 | 0x400000 | 0x40000, {0x000000, green}},
      // Black transparent: red in two levels is black and is kept.
      {0x10000 | 0x40000, {red, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    std::vector<platform::ColorRef> table = {red, green};
    GrayColourTable(table, c.style);
    EXPECT_EQ(table, c.expected) << std::hex << c.style;
  }
}

// A 2-colour packed bitmap: header, table (red, green), one row of pixels.
std::vector<uint8_t> TwoColourBitmap(bool core) {
  std::vector<uint8_t> b;
  // Low byte first, as the header fields are little-endian.
  auto u16 = [&](uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  if (core) {
    // The core header takes 12 bytes: its size, then width 8, height 1, planes and bit count in 16
    // bits each. Its table entries are blue, green, red without a fourth byte.
    u32(12), u16(8), u16(1), u16(1), u16(1);
    b.insert(b.end(), {0, 0, 255, 0, 255, 0});
  } else {
    u32(40), u32(8), u32(1), u16(1), u16(1);
    // Six more 32-bit fields bring the 16 bytes written so far to the full 40.
    for (int i = 0; i < 6; ++i) u32(0);
    b.insert(b.end(), {0, 0, 255, 0, 0, 255, 0, 0});
  }
  // 0xAA holds the indexes 1, 0, 1, 0 and so on; three zero bytes pad the row to 4.
  b.insert(b.end(), {0xAA, 0, 0, 0});
  return b;
}

TEST(TrackingButtonLookTest, GrayPackedBitmapGraysTheTableInPlace) {
  for (bool core : {false, true}) {
    std::vector<uint8_t> b = TwoColourBitmap(core);
    ASSERT_TRUE(GrayPackedBitmap(b, 0));
    // The table begins right after the header. Red must turn into three bytes of 77 and green into
    // three of 153.
    const size_t start = core ? 12 : 40, size = core ? 3 : 4;
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(b[start + c], 77) << core;
      EXPECT_EQ(b[start + size + c], 153) << core;
    }
    // The pixel row keeps its bytes: graying changes colours, not indexes.
    EXPECT_EQ(b.back() == 0 && b[b.size() - 4] == 0xAA, true);
  }
}

TEST(TrackingButtonLookTest, GrayPackedBitmapRefusesWhatItCannotGray) {
  std::vector<uint8_t> truncated = TwoColourBitmap(false);
  truncated.resize(40 + 7);  // the second entry lacks its last byte
  const std::vector<uint8_t> before = truncated;
  EXPECT_FALSE(GrayPackedBitmap(truncated, 0));
  EXPECT_EQ(truncated, before);

  std::vector<uint8_t> trueColour = TwoColourBitmap(false);
  // Byte 14 is the low byte of the bit count: size, width and height take 12 bytes and the planes
  // 2. At 24 bits the lookup refuses.
  trueColour[14] = 24;
  const std::vector<uint8_t> before24 = trueColour;
  EXPECT_FALSE(GrayPackedBitmap(trueColour, 0));
  EXPECT_EQ(trueColour, before24);

  // Too few bytes even for the 4-byte header size.
  std::vector<uint8_t> tiny = {40, 0, 0};
  EXPECT_FALSE(GrayPackedBitmap(tiny, 0));
  std::vector<uint8_t> oddHeader = TwoColourBitmap(false);
  // 20 is neither the core header's 12 nor at least the 40 of an information header.
  oddHeader[0] = 20;
  EXPECT_FALSE(GrayPackedBitmap(oddHeader, 0));
}

// A packed bitmap of one row with an information header, its colour table and its pixels.
std::vector<uint8_t> OneRowBitmap(uint16_t bits, const std::vector<platform::ColorRef>& table,
                                  const std::vector<uint8_t>& row) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(40), u32(static_cast<uint32_t>(row.size())), u32(1), u16(1), u16(bits);
  for (int i = 0; i < 6; ++i) u32(0);
  // The table needs all 2 to the power of bits entries. Those the caller leaves out become white,
  // so that they cannot count as black and start a recolouring.
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const platform::ColorRef c = i < table.size() ? table[i] : 0xFFFFFF;
    b.insert(b.end(), {platform::BlueOf(c), platform::GreenOf(c), platform::RedOf(c), 0});
  }
  std::vector<uint8_t> packedRow((row.size() * bits + 31) / 32 * 4, 0);
  const size_t perByte = 8 / bits;
  // The first pixel goes into the high bits: 1, 2, 0, 3, 1 at 4 bits becomes 0x12, 0x03, 0x10 and
  // one zero byte of padding.
  for (size_t x = 0; x < row.size(); ++x)
    packedRow[x / perByte] |= static_cast<uint8_t>(row[x] << (8 - bits * (x % perByte + 1)));
  b.insert(b.end(), packedRow.begin(), packedRow.end());
  return b;
}

platform::ColorRef EntryOf(const std::vector<uint8_t>& b, size_t i) {
  // Fits only a 40-byte header with 4-byte entries, which is what OneRowBitmap writes. The bytes
  // lie blue first.
  return platform::MakeColorRef(b[40 + 4 * i + 2], b[40 + 4 * i + 1], b[40 + 4 * i]);
}

TEST(TrackingButtonLookTest, RecolourBlackEntriesGivesTheShadowLook) {
  const platform::ColorRef red = 0x0000FF, green = 0x00FF00;
  struct Case {
    uint16_t bits;
    std::vector<platform::ColorRef> table;
    std::vector<uint8_t> row;
    std::vector<platform::ColorRef> after;
  };
  const Case cases[] = {
      // The first black pixel at x 2 grays its entry and that of x 0; x 3 does the same for x 1.
      {4, {0, red, green, 0}, {1, 2, 0, 3, 1}, {0xC0C0C0, 0x808080, 0x808080, 0xC0C0C0}},
      // A black pixel at the start of a row has none two places before it.
      {1, {0xFFFFFF, 0}, {1, 0, 1}, {0xFFFFFF, 0xC0C0C0}},
      {8, {red, 0, green}, {0, 2, 1, 1}, {0x808080, 0xC0C0C0, green}},
  };
  // In the third case x 2 finds entry 1 black, which turns it 0xC0C0C0 and entry 0, used at x 0,
  // 0x808080. At x 3 entry 1 is no longer black, so entry 2, used at x 1, stays green.
  for (const Case& c : cases) {
    std::vector<uint8_t> b = OneRowBitmap(c.bits, c.table, c.row);
    ASSERT_TRUE(RecolourBlackEntries(b));
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(EntryOf(b, i), c.after[i]) << c.bits << " entry " << i;
  }
}

TEST(TrackingButtonLookTest, RecolourRefusesShortPixels) {
  // Three pixels of 4 bits are padded to a row of 4 bytes, and dropping one leaves 3. The first
  // pixel is black, so a length test made only during the walk would come after the table had
  // changed.
  std::vector<uint8_t> b = OneRowBitmap(4, {0, 0xFF}, {0, 1, 0});
  b.pop_back();
  const std::vector<uint8_t> before = b;
  EXPECT_FALSE(RecolourBlackEntries(b));
  EXPECT_EQ(b, before);
  // A height far beyond the bytes.
  std::vector<uint8_t> tall = OneRowBitmap(8, {0}, {0, 0});
  // Bytes 8 to 11 are the height, now 0x7FFFFFFF, while the pixels make up a single row.
  tall[8] = 0xFF, tall[9] = 0xFF, tall[10] = 0xFF, tall[11] = 0x7F;
  EXPECT_FALSE(RecolourBlackEntries(tall));
  // 3 bits per pixel is no packing of whole pixels into bytes.
  std::vector<uint8_t> threeBits = OneRowBitmap(4, {0}, {0, 0, 0, 0, 0, 0, 0, 0});
  // The table lookup accepts 3 bits and finds its 8 entries, so the refusal has to come from the
  // test for whole pixels per byte.
  threeBits[14] = 3;
  const std::vector<uint8_t> threeBefore = threeBits;
  EXPECT_FALSE(RecolourBlackEntries(threeBits));
  EXPECT_EQ(threeBits, threeBefore);
  // No pixels in a row: the claimed rows are not walked and nothing changes.
  std::vector<uint8_t> empty = OneRowBitmap(8, {0}, {});
  // The height is huge again, but the width is 0. Entry 0 is black, so a walk that touched a pixel
  // would show in the table.
  empty[8] = 0xFF, empty[9] = 0xFF, empty[10] = 0xFF, empty[11] = 0x7F;
  const std::vector<uint8_t> emptyBefore = empty;
  EXPECT_TRUE(RecolourBlackEntries(empty));
  EXPECT_EQ(empty, emptyBefore);
}

TEST(TrackingButtonLookTest, CaptionsByActionId) {
  struct Case {
    int32_t id;
    const char* caption;
  };
  // The ids without a caption cover gaps among the low ids, both sides of the groups at 256 and
  // 512, and a negative id.
  const Case cases[] = {
      {0, "&Jump"},    {1, "&Jump"},   {2, "&Text"},    {10, "&Text"},   {3, "&Audio"},   {4, "&Audio"},
      {5, "&Video"},   {13, "&Video"}, {6, "&App"},     {8, "&Image"},   {12, "&DOC"},    {21, "&Web"},
      {256, "&First"}, {257, "&Prev"}, {258, "&Next"},  {259, "&Last"},  {512, "&Exit"},  {513, "&TOC"},
      {514, "&Dialog"}, {515, "&Close"}, {7, ""},       {9, ""},         {11, ""},        {14, ""},
      {255, ""},       {260, ""},      {511, ""},       {516, ""},       {-1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionForActionId(c.id), c.caption) << c.id;
}

TEST(TrackingButtonLookTest, BorderCodes) {
  struct Case {
    int32_t border;
    uint32_t bit;
  };
  const Case cases[] = {{1, 0x200}, {2, 0x80}, {3, 0x100}, {4, 0x20}, {7, 0x40}, {0, 0x40}, {-1, 0x40}, {5, 0x40}};
  // 0x3E0 sets all five frame bits at once, so a bit left over from the old style would show.
  for (const Case& c : cases) {
    EXPECT_EQ(BorderStyleBit(c.border), c.bit) << c.border;
    // The border's bit replaces whatever frame the style had.
    EXPECT_EQ(FaceStyleFor(0x49 | 0x3E0, c.border, "") & kFrameBits, c.bit);
  }
}

TEST(TrackingButtonLookTest, FaceStyleFollowsTheFaceFile) {
  struct Case {
    uint32_t style;
    int32_t border;
    const char* face;
    uint32_t result;
  };
  const Case cases[] = {
      {0x49, 0, "", 0x49},
      {0x405B, 2, "", 0x89},
      {0x49, 0, "title.bmp", 0x405B},
      {0x49, 1, "clip.AVI", 0xC21B},
      {0xC05B, 0, "logo.gif", 0x405B},
      {0xC05B, 0, "", 0x8049},  // without a face file the video bit stays as it was
  };
  // Border 2 without a face file takes 0x405B to 0x401B, then 0x409B, and clearing 0x4012 leaves
  // 0x89. For logo.gif the video bit goes, since the file is not a video: 0xC05B becomes 0x405B.
  for (const Case& c : cases) EXPECT_EQ(FaceStyleFor(c.style, c.border, c.face), c.result) << c.face;
}

TEST(TrackingButtonLookTest, MetafileFacesGetNoGrayCopy) {
  struct Case {
    const char* file;
    bool gray;
  };
  const Case cases[] = {{"a.wmf", false}, {"B.EMF", false}, {"plot.Plt", false}, {"d.bmp", true},
                        {"e.gif", true},  {"mf", true},      {"", true}};
  // The extension counts in upper, lower and mixed case. The last two names are shorter than three
  // characters and so are compared whole.
  for (const Case& c : cases) EXPECT_EQ(FaceGetsGrayCopy(c.file), c.gray) << c.file;
}

TEST(TrackingButtonLookTest, TenthsOfPointAtTheDpi) {
  struct Case {
    int32_t pixels, dpi, tenths;
  };
  // 72 x height / dpi is taken whole before it is scaled by 10.
  const Case cases[] = {{13, 96, 90}, {-16, 96, 120}, {11, 96, 80}, {16, 120, 90}, {12, 0, 0}};
  // 16 pixels at 120 dpi are 1152 / 120 = 9.6 points, taken as 9, hence 90. -16 counts like 16:
  // 1152 / 96 = 12, hence 120. A dpi of 0 gives 0 instead of a division by zero.
  for (const Case& c : cases) EXPECT_EQ(TenthsOfPoint(c.pixels, c.dpi), c.tenths) << c.pixels << "@" << c.dpi;
}

}  // namespace
}  // namespace trackbutton
