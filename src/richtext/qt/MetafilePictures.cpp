/*
 * Registers a painter that plays a picture's stored metafile bytes over the whole target image and
 * reports whether that worked.
 */
#include "richtext/qt/MetafilePictures.h"

#include <QPainter>
#include <span>

#include "images/qt/MetaFilePicture.h"
#include "richtext/qt/TerDisplay.h"

namespace richtext {

void InstallMetafilePictures() {
  SetMetafilePainter([](const PictureData& picture, int32_t kind, QImage& into) {
    if (kind != 1 && kind != 3 && kind != 9) return false;
    // The span borrows the picture's bytes without copying them, so it must not outlive this call.
    const std::span<const uint8_t> bits(reinterpret_cast<const uint8_t*>(picture.image.data()), picture.image.size());
    QPainter painter(&into);
    return DrawMetafileBits(painter, bits, kind == 9, CRect(0, 0, into.width(), into.height())) == 1;
  });
}

}  // namespace richtext
