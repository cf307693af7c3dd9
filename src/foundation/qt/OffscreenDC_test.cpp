/*
 * Checks the off-screen buffer against small in-memory images that play the screen. The tests
 * follow its life: refusal without a target, the attributes and fill of a new image, transfers and
 * copies, the choice of pixel format, and the change to another target.
 */
#include "foundation/qt/OffscreenDC.h"

#include <gtest/gtest.h>

namespace {

TEST(OffscreenDCTest, SizeWithoutTargetThrowsAndMakesNothing) {
  COffscreenDC dc;
  EXPECT_THROW(dc.SetSize(10, 10), CNotSupportedException);
  EXPECT_TRUE(dc.Image().isNull());
  EXPECT_EQ(dc.Painter(), nullptr);
  // The target is checked before the image, so this throws although there is also nothing to copy.
  EXPECT_THROW(dc.Blit(), CNotSupportedException);
  QImage out;
  EXPECT_EQ(dc.CopyBitmap(&out), 0);
}

TEST(OffscreenDCTest, StartsWithTheTargetsBackgroundAndAttributes) {
  QImage screen(50, 40, QImage::Format_RGB32);
  screen.fill(Qt::white);
  QPainter target(&screen);
  target.setBackground(QColor(10, 20, 30));
  target.setPen(QColor(200, 0, 0));
  QFont font = target.font();
  font.setPixelSize(17);
  target.setFont(font);
  COffscreenDC dc(&target, 20, 10);
  EXPECT_EQ(dc.GetSize(), (CSize{20, 10}));
  EXPECT_EQ(dc.Image().pixel(0, 0) | 0xFF000000u, qRgb(10, 20, 30));
  EXPECT_EQ(dc.Image().pixel(19, 9) | 0xFF000000u, qRgb(10, 20, 30));
  EXPECT_EQ(dc.Painter()->pen().color(), QColor(200, 0, 0));
  EXPECT_EQ(dc.Painter()->font().pixelSize(), 17);
  EXPECT_EQ(dc.Image().format(), screen.format()) << "like the target";

  dc.Painter()->fillRect(0, 0, 5, 5, QColor(0, 255, 0));
  // The destination is 20 by 10, the full image. Screen pixel (40, 25) therefore comes from image
  // pixel (10, 5), outside the green square, and (29, 20) lies one column left of the copied area.
  dc.BlitRect(30, 20, 50, 30);
  EXPECT_EQ(screen.pixel(30, 20) | 0xFF000000u, qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(40, 25) | 0xFF000000u, qRgb(10, 20, 30));
  EXPECT_EQ(screen.pixel(29, 20) | 0xFF000000u, qRgb(255, 255, 255));
  // Starts at image pixel (4, 4), the last green one on the diagonal, so screen (0, 0) turns green
  // and (1, 1), from (5, 5), gets the background.
  dc.BlitTo({0, 0, 3, 3}, {4, 4});
  EXPECT_EQ(screen.pixel(0, 0) | 0xFF000000u, qRgb(0, 255, 0));
  EXPECT_EQ(screen.pixel(1, 1) | 0xFF000000u, qRgb(10, 20, 30));

  QImage copy;
  ASSERT_EQ(dc.CopyBitmap(&copy), 1);
  EXPECT_EQ(copy.size(), QSize(20, 10));
  EXPECT_EQ(copy.pixel(2, 2) | 0xFF000000u, qRgb(0, 255, 0));
}

TEST(OffscreenDCTest, BitmapFormats) {
  QImage screen(10, 10, QImage::Format_RGB32);
  QPainter target(&screen);
  struct Case {
    int planes, bits;
    std::optional<QImage::Format> format;
  };
  // The pair 0 and 0 follows the screen image and so gives RGB32. The last two cases have no
  // format and must be refused.
  const Case cases[] = {{1, 16, QImage::Format_RGB16}, {1, 24, QImage::Format_RGB888},
                        {1, 32, QImage::Format_RGB32}, {0, 0, QImage::Format_RGB32},
                        {1, 8, std::nullopt},          {2, 32, std::nullopt}};
  for (const Case& c : cases) {
    // The image exists from the start, so SetBitmapFormat rebuilds it immediately and a bad format
    // throws from that very call.
    COffscreenDC dc(&target, 4, 4);
    if (c.format) {
      dc.SetBitmapFormat(c.planes, c.bits);
      EXPECT_EQ(dc.Image().format(), *c.format) << c.bits;
    } else {
      EXPECT_THROW(dc.SetBitmapFormat(c.planes, c.bits), CResourceException) << c.bits;
    }
  }
}

TEST(OffscreenDCTest, NewTargetTakesOver) {
  QImage a(10, 10, QImage::Format_RGB32), b(10, 10, QImage::Format_RGB32);
  QPainter pa(&a), pb(&b);
  pa.setBackground(Qt::red);
  pb.setBackground(Qt::blue);
  COffscreenDC dc(&pa, 4, 4);
  dc.SetDC(&pb);
  EXPECT_TRUE(dc.Image().isNull()) << "the old image went with the old target";
  EXPECT_EQ(dc.BackgroundColour(), QColor(Qt::blue));
  // The new target's background shows in an image only after SetSize makes one.
  dc.SetSize(4, 4);
  EXPECT_EQ(dc.Image().pixel(1, 1) | 0xFF000000u, QColor(Qt::blue).rgb());
}

}  // namespace
