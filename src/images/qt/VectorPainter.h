#pragma once
// Plays a vector picture's command list with QPainter. The target rectangle's left and top are
// the origin and its width and height the viewport extent, as the picture's callers hand them
// over (border, border, width, height).
#include <QImage>
#include <QRect>
#include <cstdint>
#include <span>

#include "images/VectorPicture.h"

class QPainter;

namespace corvane {

// Plays the picture; false (and nothing drawn, the painter untouched) for an empty picture.
bool PlayVectorPicture(QPainter& painter, const VectorPicture& picture, const QRect& target);

// The bitmaps of DIB records, every kind the shared DIB reader knows (1 to 32 bits, bit fields,
// RLE4 and RLE8, top-down rows). Pixels a compressed bitmap skips are transparent, so they leave
// what lies beneath. A block that makes no bitmap gives a null image and the record draws nothing.
QImage DibToImage(std::span<const uint8_t> dib);

// Keeps the last rendering, so a repaint of the same target is one copy.
class VectorRenderCache {
 public:
  bool Draw(QPainter& painter, const VectorPicture& picture, const QRect& target);
  void Clear() { m_image = {}; m_target = {}; }
  const QImage& Image() const { return m_image; }

 private:
  QImage m_image;
  QRect m_target;
};

}  // namespace corvane
