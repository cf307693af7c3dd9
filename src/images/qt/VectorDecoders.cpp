// The image object paints into a plain surface; these adapters wrap the surface's pixels in a
// QImage (no copy) so the QPainter players draw straight into it.
#include "images/qt/VectorDecoders.h"

#include <QImage>
#include <QPainter>
#include <memory>

#include "images/Image.h"
#include "images/qt/MetaFilePicture.h"
#include "images/qt/Plt.h"

namespace images {
namespace {

template <typename Picture>
class CQtVectorDecoder final : public CVectorDecoder {
 public:
  explicit CQtVectorDecoder(CPmtFile* course) : m_picture(course) {}
  int Load(const std::string& path) override { return m_picture.Load(path); }
  int Draw(corvane::Surface& surface, const CRect& rect) override {
    if (surface.Empty()) return 0;
    QImage image(reinterpret_cast<uchar*>(surface.argb.data()), surface.width, surface.height, surface.width * 4,
                 QImage::Format_RGB32);
    QPainter painter(&image);
    return m_picture.Draw(&painter, rect);
  }

 private:
  Picture m_picture;
};

}  // namespace

void InstallVectorDecoders() {
  VectorDecoderMakers& makers = GetVectorDecoderMakers();
  makers.metafile = [](CPmtFile* course) { return std::make_unique<CQtVectorDecoder<CMetaFilePicture>>(course); };
  makers.plot = [](CPmtFile* course) { return std::make_unique<CQtVectorDecoder<CPlt>>(course); };
}

}  // namespace images
