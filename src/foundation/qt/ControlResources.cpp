/*
 * Turns resource bytes from the installed lookup into Qt images and cursors. Each load asks the
 * lookup for the bytes, wraps a packed bitmap in a file header if needed, and lets Qt decode the
 * result. A failure at any of these steps ends in a null image, or no cursor.
 */
#include "foundation/qt/ControlResources.h"

#include <QPixmap>

#include "foundation/BitmapHeaders.h"
#include "foundation/BmpFile.h"
#include "foundation/PackedBitmap.h"

namespace {

ControlResourceLookup& Lookup() {
  // Created on first use, so the lookup can be set even during static initialisation.
  static ControlResourceLookup lookup;
  return lookup;
}

std::optional<std::string> Find(ControlResourceKind kind, const std::string& name) {
  if (!Lookup()) return std::nullopt;
  return Lookup()(kind, name);
}

}  // namespace

void SetControlResourceLookup(ControlResourceLookup lookup) { Lookup() = std::move(lookup); }

std::string ResourceNumberName(int id) {
  // Appended: gcc 12 at -O3 reports a false out-of-bounds copy for "#" + text.
  std::string name(1, '#');
  name += std::to_string(id);
  return name;
}

std::string BitmapFileFromPackedDib(const std::string& packed) {
  const corvane::DibBytes dib(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  // A block too short for its header and colour table (or its bit-field masks) makes no file.
  if (corvane::GetDibHeaderSize(dib) < kBitmapInfoHeaderSize || corvane::GetDibBitsOffset(dib) == 0) return {};
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dib);
  return std::string(file.begin(), file.end());
}

QImage LoadControlImage(ControlResourceKind kind, const std::string& name) {
  std::optional<std::string> bytes = Find(kind, name);
  if (!bytes || bytes->empty()) return {};
  std::string data = *bytes;
  const char* format = nullptr;
  if (kind == ControlResourceKind::Bitmap) {
    format = "BMP";
    // A packed bitmap starts with its header size, such as 40, and not with the letters "BM".
    if (data.compare(0, 2, "BM") != 0) data = BitmapFileFromPackedDib(data);
  } else {
    format = "ICO";
  }
  if (data.empty()) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), format);
}

std::optional<QCursor> LoadControlCursor(const std::string& name) {
  const QImage image = LoadControlImage(ControlResourceKind::Cursor, name);
  if (image.isNull()) return std::nullopt;
  // Without a hot spot Qt uses the pixmap's centre, (16, 16) for 32 by 32.
  return QCursor(QPixmap::fromImage(image));
}
