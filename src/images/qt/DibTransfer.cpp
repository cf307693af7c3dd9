/*
 * Moves pictures between Qt and packed bitmaps. Qt images become surfaces in SurfaceOfImage, which
 * serves both pasted pictures and window captures; copying goes the other way and offers one
 * bitmap in two forms, a BMP file image and a QImage.
 */
#include "images/qt/DibTransfer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include "foundation/BmpFile.h"
#include "foundation/DibSurface.h"
#include "images/DibUtilities.h"

namespace images {
namespace {

constexpr char kBmpFormat[] = "image/bmp";

}  // namespace

corvane::Surface SurfaceOfImage(const QImage& image) {
  corvane::Surface out;
  if (image.isNull()) return out;
  // RGB32 gives one 32-bit word per pixel, whatever the source format, so whole lines can be
  // copied. Going line by line keeps the two strides independent.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  out.Resize(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    std::copy(line, line + rgb.width(), out.Line(y));
  }
  return out;
}

bool GetClipboardDib(corvane::CPackedBitmap* out) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return false;
  // The BMP form is tried first because it keeps the bit depth and colour table. If it is there
  // but does not parse, the call fails without trying the picture.
  if (data->hasFormat(kBmpFormat)) {
    const QByteArray file = data->data(kBmpFormat);
    return corvane::ParseBmpFileImage(std::span(reinterpret_cast<const uint8_t*>(file.constData()), static_cast<size_t>(file.size())),
                                      out) == corvane::BmpParse::kOk;
  }
  if (!data->hasImage()) return false;
  return BitmapToDib(SurfaceOfImage(qvariant_cast<QImage>(data->imageData())), out);
}

bool SetClipboardDib(corvane::DibBytes dib) {
  corvane::DibPixels pixels;
  // Decoding comes first, so a bad block returns before the clipboard is touched. The pixels are
  // used again for the QImage below.
  if (corvane::DecodeDibPixels(dib, 0xFFFFFF, &pixels) != corvane::DibError::kNone) return false;
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dib);
  auto* data = new QMimeData;
  data->setData(kBmpFormat, QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())));
  QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
  for (int y = 0; y < pixels.height; ++y)
    std::copy_n(pixels.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width), pixels.width,
                reinterpret_cast<uint32_t*>(image.scanLine(y)));
  data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
  return true;
}

corvane::Surface GrabScreen(QWidget* window) {
  if (window == nullptr) return {};
  QCoreApplication::sendPostedEvents();
  return SurfaceOfImage(window->grab().toImage());
}

int CaptureWindowToBmp(QWidget* window, const std::string& path, int reduce) {
  // A null window gives a default surface here, and the capture then returns 0.
  const corvane::Surface screen = GrabScreen(window);
  return SaveScreenRectAsBmp(path, screen, 0, 0, screen.width, screen.height, reduce);
}

}  // namespace images
