/*
 * Checks the dialog templates and bitmaps as plain data, without opening a window. The template
 * tests go through the same lookup the dialogs use and then test geometry and id rules on each
 * table entry. The bitmap tests fetch a file image by name, decode it into a DibSection and
 * compare sizes, palette and single pixels. ASSERT guards the steps whose result is used
 * afterwards, because it leaves the test at once, while EXPECT lets the remaining checks run.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "foundation/SkinDib.h"
#include "resources/Bitmaps.h"
#include "resources/DialogTemplates.h"
#include "resources/Resource.h"

TEST(DialogTemplates, FoundByIdWithTheirCaptions) {
  struct Case { int id; const char* caption; };
  const Case cases[] = {{res::IDD_TRANSLATION_EDITOR, "Translation Editor"},
                        {res::IDD_ALERT, "Alert"},
                        {res::IDD_EDIT_TOOL_TIP, "Edit Tool Tip"},
                        {res::IDD_SAVE_BEFORE_CLOSING, "Do you want to Save Before Closing?"},
                        {res::IDD_TOOL_TIP_MANAGER, "Tool Tip Manager"}};
  for (const Case& c : cases) {
    const res::DialogTemplate* t = res::FindDialogTemplate(c.id);
    // Stops the test before the null pointer would be read for its caption; the id is printed to
    // show which case was missing.
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_STREQ(t->caption, c.caption);
  }
  EXPECT_EQ(res::FindDialogTemplate(0), nullptr);
  // One past IDD_TRANSLATION_EDITOR (354), so a lookup that settles for the nearest id instead of
  // an exact match is caught here.
  EXPECT_EQ(res::FindDialogTemplate(355), nullptr);
}

TEST(DialogTemplates, ControlsFitTheirDialogAndKeepDistinctIds) {
  std::set<int> templateIds;
  for (const res::DialogTemplate* pt : res::DialogTemplates()) {
    const res::DialogTemplate& t = *pt;
    EXPECT_TRUE(templateIds.insert(t.id).second) << "template " << t.id << " is in two tables";
    // Compares addresses, not contents: the lookup has to return this very entry. A second entry
    // with the same id in another table would fail here or at the insert above.
    EXPECT_EQ(res::FindDialogTemplate(t.id), pt) << t.id;
    std::set<int> ids;
    for (const res::ControlTemplate& c : t.controls) {
      EXPECT_GE(c.x, 0) << t.id << "/" << c.id;
      // Touching the edge is allowed. The OK button of the fill-in-the-blank window starts at 111,
      // is 24 wide and ends exactly at the dialog width of 135.
      EXPECT_LE(c.x + c.cx, t.cx) << t.id << "/" << c.id;
      // A combo box's height includes its dropped list, so it may pass the bottom edge.
      // IDC_TELEM_ORDER runs from 116 to 176 in a dialog 152 high.
      if (c.kind != res::ControlKind::ComboBox) {
        EXPECT_LE(c.y + c.cy, t.cy) << t.id << "/" << c.id;
      }
      if (c.id != res::IDC_STATIC) {
        EXPECT_TRUE(ids.insert(c.id).second) << t.id << " repeats " << c.id;
      }
    }
  }
}

TEST(DialogTemplates, ConfirmationBoxTemplateAsItWasLaidOut) {
  const res::DialogTemplate* t = res::FindDialogTemplate(res::IDD_CONFIRM_BOX);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->cx, 132);
  EXPECT_EQ(t->cy, 95);
  ASSERT_EQ(t->controls.size(), 3u);
  const res::ControlTemplate& check = t->controls[0];
  EXPECT_EQ(check.id, 644);
  // The extra parentheses are required: the preprocessor would otherwise split the braces at their
  // commas and pass too many macro arguments.
  EXPECT_EQ((std::array{check.x, check.y, check.cx, check.cy}), (std::array{7, 76, 118, 10}));
  EXPECT_EQ(t->controls[1].id, 800);
  EXPECT_EQ(t->controls[2].id, 803);
  EXPECT_EQ((std::array{t->controls[2].x, t->controls[2].y, t->controls[2].cx, t->controls[2].cy}),
            (std::array{43, 7, 74, 23}));
}

TEST(Bitmaps, SkinPiecesAreFourBitImagesOfTheirSizes) {
  ASSERT_EQ(res::SkinPieces().size(), 9u);
  for (const res::SkinPiece& p : res::SkinPieces()) {
    std::span<const uint8_t> image = res::FindBitmapResource(p.name);
    ASSERT_GT(image.size(), 14u) << p.name;
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    skin::DibSection dib;
    ASSERT_TRUE(skin::CreateDibFromFileImage(image, &dib)) << p.name;
    EXPECT_EQ(dib.width, p.size.cx) << p.name;
    EXPECT_EQ(dib.Rows(), p.size.cy) << p.name;
    EXPECT_EQ(dib.bitCount, 4) << p.name;
    std::vector<skin::Rgb> palette;
    // The first 14 bytes are the BMP file header; the palette reader gets the image from the info
    // header onwards.
    ASSERT_TRUE(skin::CreatePaletteFromDib(image.subspan(14), &palette)) << p.name;
    EXPECT_EQ(palette.size(), 16u);
  }
  EXPECT_TRUE(res::FindBitmapResource("NO_SUCH_BITMAP").empty());
}

TEST(Bitmaps, EdgePiecesJoinWithoutASeam) {
  // Copies of an edge piece side by side: the last column leads into the first one as the
  // columns inside the piece do (the trim's studs repeat with a period that divides the length).
  for (const char* name : {"BKG_TOP", "BKG_BOT"}) {
    skin::DibSection dib;
    ASSERT_TRUE(skin::CreateDibFromFileImage(res::FindBitmapResource(name), &dib));
    for (int y = 0; y < dib.Rows(); ++y) EXPECT_EQ(dib.PixelRgb(dib.width - 1, y), dib.PixelRgb(12, y)) << name << y;
  }
  for (const char* name : {"BKG_LFT", "BKG_RT"}) {
    skin::DibSection dib;
    ASSERT_TRUE(skin::CreateDibFromFileImage(res::FindBitmapResource(name), &dib));
    // These pieces are stacked, so rows are compared here instead of columns.
    for (int x = 0; x < dib.width; ++x) EXPECT_EQ(dib.PixelRgb(x, dib.Rows() - 1), dib.PixelRgb(x, 11)) << name << x;
  }
}

TEST(Bitmaps, TabIconsAreARingAndATickedDiscOnBlack) {
  skin::DibSection dib;
  ASSERT_TRUE(skin::CreateDibFromFileImage(res::FindBitmapResource("271"), &dib));
  EXPECT_EQ(dib.width, 30);
  EXPECT_EQ(dib.Rows(), 15);
  EXPECT_EQ(dib.bitCount, 4);
  const uint32_t black = 0, white = 0xFFFFFF;
  // PixelRgb gives 0x00RRGGBB; the trim gold is (190, 150, 52), the gray (128, 128, 128).
  const uint32_t gold = 0xBE9634, gray = 0x808080;
  // Counts the pixels of one colour inside a single 15 x 15 icon; icon 1 starts at column 15. Each
  // comparison adds 1 when true.
  auto count = [&dib](int icon, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) n += dib.PixelRgb(icon * 15 + x, y) == rgb;
    return n;
  };
  for (int icon : {0, 1}) {
    EXPECT_EQ(dib.PixelRgb(icon * 15, 0), black) << "the corners show the tab through";
    EXPECT_EQ(dib.PixelRgb(icon * 15 + 14, 14), black);
  }
  // A loose lower bound: IconPixel makes 68 pixels gray, those between 4.5 and 6.5 from the
  // centre.
  EXPECT_GT(count(0, gray), 20);
  EXPECT_EQ(count(0, gold) + count(0, white), 0);
  EXPECT_EQ(dib.PixelRgb(7, 7), black) << "the ring is hollow";
  // The drawing gives 95: 113 pixels lie within radius 6 and the tick takes 18 of them. The darker
  // rim is a different colour and is not counted.
  EXPECT_GT(count(1, gold), 60);
  EXPECT_GT(count(1, white), 8) << "the tick";
  EXPECT_EQ(count(1, gray), 0);
}
