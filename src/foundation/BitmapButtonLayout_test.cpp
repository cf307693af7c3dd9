/*
 * Pins the button arithmetic to numbers worked out by hand, without creating a window. The layout
 * tests call LayOutParts on item rectangles that start at the origin and compare positions and
 * sizes; the focus test hands such a layout on to FocusRect. State, grey and text rules run
 * through tables whose rows hold the input next to the expected result. Each test builds its own
 * values, so their order does not matter.
 */
#include "foundation/BitmapButtonLayout.h"

#include <gtest/gtest.h>

namespace bitmapbutton {
namespace {

// The caption frame takes 13 + 6 = 19 of the 20 rows and leaves 1 for the image frame. Less the
// margin of 6 that would be -5, so the image height is held at 0.
TEST(BitmapButtonLayoutTest, ShortButtonCutsTheImageFrameToWhatIsLeft) {
  // 20 high, a 16-pixel icon and a caption 13 high, centred.
  const Layout l = LayOutParts({0, 0, 80, 20}, {16, 16}, {40, 13}, kCenter | kVCenter, {});
  EXPECT_EQ(l.captionFrame.cy, 19);
  EXPECT_EQ(l.imageFrame.cy, 1);
  EXPECT_EQ(l.image.Height(), 0);
  EXPECT_EQ(l.caption.Height(), 13);
}

TEST(BitmapButtonLayoutTest, CaptionWiderThanTheButtonIsCutToTheWidthLessTen) {
  struct Case {
    int32_t width;
    int32_t captionWidth;
  };
  // Widths 10 and 4 lie at and below the text margin of 10: the first leaves exactly 0, the second
  // would give -6 without the lower bound.
  const Case cases[] = {{60, 50}, {10, 0}, {4, 0}};
  for (const Case& c : cases) {
    const Layout l = LayOutParts({0, 0, c.width, 60}, {16, 16}, {200, 13}, kCenter | kVCenter, {});
    EXPECT_EQ(l.captionFrame.cx, c.width);
    EXPECT_EQ(l.caption.Width(), c.captionWidth) << c.width;
    EXPECT_GE(l.caption.Width(), 0);
  }
}

TEST(BitmapButtonLayoutTest, AlignmentBitsPlaceImageAndCaption) {
  // 100 x 60, image 16 x 16 (frame 22 x 22), caption 30 x 13 (frame 40 x 19).
  struct Case {
    uint32_t style;
    CPoint image, caption;
  };
  // At the right the image frame starts at 100 - 22 = 78 and the image 3 further in, at 81; the
  // caption starts at 100 - 40 + 5 = 65. The last row has no alignment bits and has to match the
  // fully centred one.
  const Case cases[] = {
      {kLeft | kTop, {3, 3}, {5, 22}},
      {kRight | kTop, {81, 3}, {65, 22}},
      {kCenter | kTop, {42, 3}, {35, 22}},
      {kCenter | kBottom, {42, 41}, {35, 25}},
      {kCenter | kVCenter, {42, 12}, {35, 31}},
      {0, {42, 12}, {35, 31}},
  };
  for (const Case& c : cases) {
    const Layout l = LayOutParts({0, 0, 100, 60}, {16, 16}, {30, 13}, c.style, {});
    EXPECT_EQ((CPoint{l.image.left, l.image.top}), c.image) << std::hex << c.style;
    EXPECT_EQ((CPoint{l.caption.left, l.caption.top}), c.caption) << std::hex << c.style;
    EXPECT_EQ(l.image.Width(), 16);
    EXPECT_EQ(l.caption.Width(), 30);
  }
}

// Measures only the shift against a layout at rest: 1 for a press, -1 for a hot link, and none
// once that link is disabled. The image is checked across and the caption down.
TEST(BitmapButtonLayoutTest, PressAndHotLinkLookMoveBothParts) {
  const Layout rest = LayOutParts({0, 0, 100, 60}, {16, 16}, {30, 13}, kCenter, {});
  State pressed;
  pressed.pressed = true;
  State hotLink;
  hotLink.linkLook = hotLink.hot = true;
  State hotLinkDisabled = hotLink;
  hotLinkDisabled.disabled = true;
  struct Case {
    State s;
    int d;
  };
  for (const Case& c : {Case{pressed, 1}, Case{hotLink, -1}, Case{hotLinkDisabled, 0}}) {
    const Layout l = LayOutParts({0, 0, 100, 60}, {16, 16}, {30, 13}, kCenter, c.s);
    EXPECT_EQ(l.image.left - rest.image.left, c.d);
    EXPECT_EQ(l.caption.top - rest.caption.top, c.d);
  }
}

TEST(BitmapButtonLayoutTest, NoCaptionGivesAnEmptyCaptionRectangle) {
  // Zero width means no area even with a height of 13, so the caption must not reserve room: the
  // image centres on its own frame and starts at 22.
  const Layout l = LayOutParts({0, 0, 100, 60}, {16, 16}, {0, 13}, kCenter, {});
  EXPECT_TRUE(l.caption.IsRectEmpty());
  EXPECT_EQ(l.captionFrame, (CSize{0, 0}));
  EXPECT_EQ(l.image.top, (60 - 22) / 2 + 3);
}

TEST(BitmapButtonLayoutTest, FitSizeStacksImageAndCaption) {
  // The wider frame sets the width and the heights add up: max(22, 40) by 22 + 19. An empty image
  // still keeps its margin, hence 6 x 6 in the last case.
  EXPECT_EQ(ComputeFitSize({16, 16}, {30, 13}), (CSize{40, 41}));
  EXPECT_EQ(ComputeFitSize({32, 32}, {10, 13}), (CSize{38, 57}));
  EXPECT_EQ(ComputeFitSize({16, 16}, {0, 0}), (CSize{22, 22}));
  EXPECT_EQ(ComputeFitSize({0, 0}, {0, 0}), (CSize{6, 6}));
}

TEST(BitmapButtonLayoutTest, StateChoosesImageAndFace) {
  struct Case {
    bool pressed, disabled, hot, hotTracking, framedWhenCold, linkLook;
    int count;
    int image;
    Face face;
  };
  // The row that is disabled, hot and hot tracking at once shows that disabling cancels the hot
  // frame: it expects Fill, not Push. The last row shows the link look overruling disabled for
  // image and face alike.
  const Case cases[] = {
      {false, false, false, false, true, false, 3, 0, Face::Push},
      {true, false, false, false, true, false, 3, 0, Face::Pushed},
      {false, true, false, false, true, false, 3, 2, Face::PushInactive},
      // A 24-bit image has no grey image: disabled falls back to 0, cold shows the embossed one.
      {false, true, false, false, true, false, 2, 0, Face::PushInactive},
      {false, false, false, true, true, false, 2, 1, Face::Push},
      {false, false, false, true, true, false, 3, 1, Face::Push},
      {false, false, false, true, false, false, 3, 1, Face::Fill},
      {false, false, true, true, false, false, 3, 0, Face::Push},
      {false, true, true, true, false, false, 3, 2, Face::Fill},
      {false, true, false, false, true, true, 3, 0, Face::Background},
  };
  for (const Case& c : cases) {
    State s;
    s.pressed = c.pressed, s.disabled = c.disabled, s.hot = c.hot, s.hotTracking = c.hotTracking;
    s.framedWhenCold = c.framedWhenCold, s.linkLook = c.linkLook;
    // The address difference is the row's index, so a failure names its row.
    EXPECT_EQ(ImageIndex(s, c.count), c.image) << &c - cases;
    EXPECT_EQ(FaceOf(s), c.face) << &c - cases;
  }
}

TEST(BitmapButtonLayoutTest, FocusRectangles) {
  const Layout l = LayOutParts({0, 0, 100, 60}, {16, 16}, {30, 13}, kCenter | kVCenter, {});
  State s;
  EXPECT_EQ(FocusRect(l, s), (CRect{3, 3, 97, 57}));
  s.pressed = true;
  // The layout was made without a press; the shift by 1 comes from the state passed to FocusRect.
  EXPECT_EQ(FocusRect(l, s), (CRect{4, 4, 98, 58}));
  s = {};
  s.linkLook = true;
  // Image 16 x 16: shrunk by (16 - 6) / 2 = 5 and (16 - 5) / 2 = 5.
  EXPECT_EQ(FocusRect(l, s), (CRect{l.image.left + 5, l.image.top + 5, l.image.right - 5, l.image.bottom - 5}));
}

TEST(BitmapButtonLayoutTest, GreyLevelsByLuminance) {
  struct Case {
    uint8_t r, g, b, grey;
  };
  // Several rows sit on either side of the first threshold, 64: green 106 gives luminance 63 and
  // green 107 gives 64, and red 211 and 212 do the same. Grey 224 lands exactly on the start of
  // the top level.
  const Case cases[] = {{0, 0, 0, 0},          {0, 106, 0, 0},        {0, 107, 0, 128},  {255, 0, 0, 128}, {211, 0, 0, 0},
                        {0, 0, 255, 0},        {212, 0, 0, 128},        {128, 128, 128, 128},
                        {200, 200, 200, 192},  {224, 224, 224, 255},  {255, 255, 255, 255}};
  for (const Case& c : cases) EXPECT_EQ(GreyLevel(c.r, c.g, c.b), c.grey) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(BitmapButtonLayoutTest, GreyTableLeavesTheTransparentColour) {
  const platform::ColorRef magenta = platform::MakeColorRef(255, 0, 255);
  std::vector<platform::ColorRef> table = {platform::MakeColorRef(255, 255, 255), magenta,
                                           platform::MakeColorRef(0, 0, 128)};
  ASSERT_TRUE(GreyColourTable(table, magenta));
  EXPECT_EQ(table[0], platform::MakeColorRef(255, 255, 255));
  EXPECT_EQ(table[1], magenta);
  // Blue has the smallest weight: 25 * 128 / 255 = 12 lies below 64, so dark blue turns black.
  EXPECT_EQ(table[2], platform::MakeColorRef(0, 0, 0));
  std::vector<platform::ColorRef> none = {magenta};
  ASSERT_TRUE(GreyColourTable(none, -1));
  EXPECT_EQ(none[0], platform::MakeColorRef(128, 128, 128));  // (77*255 + 25*255) / 255 = 102
  // 257 is the smallest size that is refused, and the entry must still be magenta afterwards.
  std::vector<platform::ColorRef> tooMany(257, magenta);
  EXPECT_FALSE(GreyColourTable(tooMany, -1));
  EXPECT_EQ(tooMany[0], magenta);
}

TEST(BitmapButtonLayoutTest, CaptionTextHelpers) {
  struct Case {
    const char* text;
    const char* caption;
    const char* tip;
  };
  // A leading line feed means an empty caption with a tip, and a third line belongs to neither
  // part.
  const Case cases[] = {{"OK", "OK", ""},
                        {"&Add\nAdds a line", "&Add", "Adds a line"},
                        {"\nonly a tip", "", "only a tip"},
                        {"a\nb\nc", "a", "b"},
                        {"", "", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionOf(c.text), c.caption);
    EXPECT_EQ(TipOf(c.text), c.tip);
  }
  EXPECT_EQ(JoinCaptionAndTip("Go", ""), "Go");
  EXPECT_EQ(JoinCaptionAndTip("Go", "Next page"), "Go\nNext page");
  // The lone ampersands at the start and the end vanish, while the pair leaves one.
  EXPECT_EQ(StripAccelerators("&Save && Exit&"), "Save & Exit");
}

TEST(BitmapButtonLayoutTest, LongDragSwallowsTheButtonUp) {
  // The limit itself does not swallow the button-up yet; one millisecond more does.
  EXPECT_FALSE(DragSwallowsButtonUp(333));
  EXPECT_TRUE(DragSwallowsButtonUp(334));
}

}  // namespace
}  // namespace bitmapbutton
