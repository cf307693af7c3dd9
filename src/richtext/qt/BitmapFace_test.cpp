/*
 * Builds a two-pixel bitmap file by hand, gives it to a tracking button as its face, and checks
 * the colours of the normal face and of its disabled twin. Each test works in its own temporary
 * folder. The second test loads a readable file first, then an absent or shortened one, and
 * expects a single message and the old face still in place.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <string>

#include "foundation/testing/ScopedAnswers.h"
#include "richtext/qt/TrackingButton.h"
#include "testsupport/TestEnv.h"

namespace richtext {
namespace {

// A 2 x 1 BMP file of 1 bit per pixel: red, then green.
std::string TwoPixelBmp() {
  // The sizes add up as 14 bytes of file header, 40 of info header, 8 of palette and 4 of pixels:
  // 66 in all, with the pixels starting at 62.
  std::string b;
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  b += "BM";
  u32(66), u32(0), u32(62);
  u32(40), u32(2), u32(1), u16(1), u16(1), u32(0), u32(4), u32(0), u32(0), u32(2), u32(0);
  // The length is given because the bytes hold zeros. Entries are stored blue, green, red, spare,
  // so 00 00 FF 00 is red.
  b += std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
  // 0x40 is 01 in its top two bits: palette entry 0, then entry 1. A row is padded to four bytes.
  b += std::string("\x40\x00\x00\x00", 4);
  return b;
}

// Alpha is forced to 0xFF, as qRgb sets it, so that a comparison depends on colour alone.
QRgb PixelOf(const QPixmap& p, int x, int y) { return p.toImage().pixel(x, y) | 0xFF000000u; }

TEST(BitmapFaceTest, FileGivesTheFaceAndItsGrayTwin) {
  const std::string dir = testenv::MakeTempDir("face");
  const std::string path = dir + "/go.bmp";
  ASSERT_TRUE(testenv::WriteFileBytes(path, TwoPixelBmp()));
  struct Case {
    uint32_t style;
    QRgb first, second;
  };
  const Case cases[] = {
      {0x4B, qRgb(77, 77, 77), qRgb(153, 153, 153)},
      {0x4B | trackbutton::kGrayTwoLevels, qRgb(0, 0, 0), qRgb(255, 255, 255)},
      {0x4B | trackbutton::kGrayFourLevels, qRgb(128, 128, 128), qRgb(192, 192, 192)},
  };
  for (const Case& c : cases) {
    QWidget page;
    CTrackingButton button(&page, 0, c.style);
    EXPECT_EQ(button.SetBitmapFacesFromFile(nullptr, path), 1);
    ASSERT_EQ(button.FaceBitmap().size(), QSize(2, 1));
    EXPECT_EQ(PixelOf(button.FaceBitmap(), 0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(PixelOf(button.FaceBitmap(), 1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(PixelOf(button.DisabledBitmap(), 0, 0), c.first) << std::hex << c.style;
    EXPECT_EQ(PixelOf(button.DisabledBitmap(), 1, 0), c.second) << std::hex << c.style;
    EXPECT_EQ(button.FaceSize(), CSize(2, 1));
  }
}

TEST(BitmapFaceTest, UnreadableFileSaysSoAndKeepsTheFaces) {
  const std::string dir = testenv::MakeTempDir("face");
  std::string cut = TwoPixelBmp();
  // Forty bytes end inside the info header, which runs to byte 54, so neither palette nor pixels
  // are left.
  cut.resize(40);
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/cut.bmp", cut));
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/good.bmp", TwoPixelBmp()));
  for (const std::string& name : {dir + "/missing.bmp", dir + "/cut.bmp"}) {
    QWidget page;
    CTrackingButton button(&page, 0, 0x4B);
    ASSERT_EQ(button.SetBitmapFacesFromFile(nullptr, dir + "/good.bmp"), 1);
    // Capturing starts after the good load, so the one box counted belongs to the failing call.
    testing_support::CapturedMessages messages;
    EXPECT_EQ(button.SetBitmapFacesFromFile(nullptr, name), 0) << name;
    ASSERT_EQ(messages.boxes.size(), 1u) << name;
    EXPECT_EQ(messages.boxes[0].text, "Could not open Bitmap");
    EXPECT_EQ(button.FaceBitmap().size(), QSize(2, 1));
  }
}

}  // namespace
}  // namespace richtext
