/*
 * Checks the clipboard in both directions and the capture of a window. Copied bitmaps are compared
 * byte for byte after a paste, pictures set through Qt by depth and colour, and a capture by
 * reading the saved .BMP file back through the parser.
 */
#include "images/qt/DibTransfer.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include "foundation/BmpFile.h"
#include "foundation/DibSurface.h"
#include "foundation/testing/DibPictures.h"
#include "testsupport/TestEnv.h"
#include "images/testing/Colours.h"

namespace {

using colourtest::B;
using colourtest::G;
using colourtest::R;
using colourtest::Y;

// Drops the top byte of each pixel so that only the colour is compared. The order is that of the
// decoded pixels, top row first.
std::vector<uint32_t> Pixels(corvane::DibBytes dib) {
  corvane::DibPixels p;
  EXPECT_EQ(corvane::DecodeDibPixels(dib, 0, &p), corvane::DibError::kNone);
  std::vector<uint32_t> rgb;
  for (uint32_t v : p.argb) rgb.push_back(v & 0xFFFFFF);
  return rgb;
}

}  // namespace

TEST(DibClipboard, ACopiedBitmapPastesBackAsTheSameBlock) {
  // An 8-bit bitmap with a table: the paste keeps its kind, not only its colours.
  dibtest::DibSpec s;
  s.bitCount = 8, s.width = 2, s.height = 2;
  s.table = {R, G, B, Y};
  s.coloursUsed = 4;
  // Rows are stored bottom first: indices 0 and 1, R and G, form the lower row, and 2 and 3, B and
  // Y, the upper. So pixel (0, 0) below is B and pixel (1, 1) is G.
  s.data = dibtest::RowIndices({0, 1}, 8) + dibtest::RowIndices({2, 3}, 8);
  const std::vector<uint8_t> dib = dibtest::Dib(s);
  ASSERT_TRUE(images::SetClipboardDib(dib));
  corvane::CPackedBitmap pasted;
  ASSERT_TRUE(images::GetClipboardDib(&pasted));
  EXPECT_EQ(std::vector<uint8_t>(pasted.Bytes().begin(), pasted.Bytes().end()), dib);
  // Other programs see the same picture (top row first).
  const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
  ASSERT_EQ(image.size(), QSize(2, 2));
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, B);
  EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, G);
  // A block that is no bitmap leaves the clipboard as it was.
  EXPECT_FALSE(images::SetClipboardDib(std::vector<uint8_t>(10, 0)));
  // The earlier bitmap must still paste, since the refused block may not clear the clipboard.
  ASSERT_TRUE(images::GetClipboardDib(&pasted));
  EXPECT_EQ(std::vector<uint8_t>(pasted.Bytes().begin(), pasted.Bytes().end()), dib);
}

TEST(DibClipboard, AnotherProgramsPictureBecomesTwentyFourBitsAndTextIsNone) {
  QImage picture(3, 2, QImage::Format_RGB32);
  const uint32_t cells[2][3] = {{R, G, B}, {Y, R, G}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, 0xFF000000u | cells[y][x]);
  QGuiApplication::clipboard()->setImage(picture);
  corvane::CPackedBitmap pasted;
  ASSERT_TRUE(images::GetClipboardDib(&pasted));
  // The source has 32 bits per pixel, but the paste goes through a surface and comes out as 24.
  EXPECT_EQ(corvane::GetDibBitCount(pasted.Bytes()), 24);
  EXPECT_EQ(Pixels(pasted.Bytes()), (std::vector<uint32_t>{R, G, B, Y, R, G}));
  // Setting text replaces the picture, so there is nothing left to paste.
  QGuiApplication::clipboard()->setText("words");
  EXPECT_FALSE(images::GetClipboardDib(&pasted));
}

TEST(WindowCapture, TheWholeWindowAsItShows) {
  QWidget window;
  window.resize(40, 30);
  // The widget draws nothing of its own; with this set, Qt fills it from the palette's Window
  // colour, giving 1200 equal pixels.
  window.setAutoFillBackground(true);
  QPalette p = window.palette();
  p.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
  window.setPalette(p);
  const std::string path = testenv::MakeTempDir("capture") + "/window.bmp";
  ASSERT_EQ(images::CaptureWindowToBmp(&window, path, 0), 1);
  const std::string bytes = testenv::ReadFileBytes(path);
  corvane::CPackedBitmap dib;
  ASSERT_EQ(corvane::ParseBmpFileImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &dib),
            corvane::BmpParse::kOk);
  EXPECT_EQ(corvane::GetDibWidth(dib.Bytes()), 40);
  EXPECT_EQ(corvane::GetDibHeight(dib.Bytes()), 30);
  EXPECT_EQ(Pixels(dib.Bytes()), std::vector<uint32_t>(40 * 30, 0x204060));
  // With no window there is nothing to save, which shows as 0 where the capture above gave 1.
  EXPECT_EQ(images::CaptureWindowToBmp(nullptr, path, 1), 0);
}
