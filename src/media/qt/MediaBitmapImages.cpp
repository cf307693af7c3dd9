/*
 * Loads a named BMP resource and makes its top left colour transparent, for a whole picture or for
 * each square of a strip; a resource that is not found ends as a null pixmap or an empty list.
 */
#include "media/qt/MediaBitmapImages.h"

#include <QBitmap>
#include <QImage>

#include "resources/Bitmaps.h"
#include "resources/MediaBitmaps.h"

namespace media {

namespace {

QPixmap TransparentPixmap(const QImage& image) {
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
  return pixmap;
}

QImage ResourceImage(const char* bitmapName) {
  const std::span<const uint8_t> bytes = res::FindBitmapResource(bitmapName);
  QImage image;
  if (!bytes.empty()) image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
  return image;
}

}  // namespace

QList<QIcon> TreeImages(const char* bitmapName) {
  const QImage strip = ResourceImage(bitmapName);
  QList<QIcon> icons;
  // Only whole squares count: a strip 50 wide gives three icons of 16. Each takes its background
  // from its own first pixel.
  for (int x = 0; x + res::kTreeImageSize <= strip.width(); x += res::kTreeImageSize)
    icons << QIcon(TransparentPixmap(strip.copy(x, 0, res::kTreeImageSize, res::kTreeImageSize)));
  return icons;
}

QPixmap TabIcon(const char* bitmapName) { return TransparentPixmap(ResourceImage(bitmapName)); }

}  // namespace media
