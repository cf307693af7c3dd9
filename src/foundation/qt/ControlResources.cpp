#include "foundation/qt/ControlResources.h"

#include <QPixmap>

#include "foundation/BitmapHeaders.h"

namespace {

ControlResourceLookup& Lookup() {
  static ControlResourceLookup lookup;
  return lookup;
}

std::optional<std::string> Find(ControlResourceKind kind, const std::string& name) {
  if (!Lookup()) return std::nullopt;
  return Lookup()(kind, name);
}

}  // namespace

void SetControlResourceLookup(ControlResourceLookup lookup) { Lookup() = std::move(lookup); }

std::string ResourceNumberName(int id) { return "#" + std::to_string(id); }

std::string BitmapFileFromPackedDib(const std::string& packed) {
  corvane::ByteReader in(packed);
  CBitmapInfoHeader info;
  if (!info.Read(in)) return {};
  const BITMAPINFOHEADER& h = info.Get();
  if (h.biSize < kBitmapInfoHeaderSize || h.biSize > packed.size()) return {};
  // The colour table: as many entries as the header says are used, else all of the bit depth's.
  size_t colours = h.biClrUsed;
  if (colours == 0 && h.biBitCount <= 8) colours = size_t{1} << h.biBitCount;
  const size_t masks = h.biCompression == 3 ? 12 : 0;  // the three masks of a bit-field bitmap
  size_t table = 0, offset = 0;
  if (!corvane::CheckedMul(colours, 4, table) || !corvane::CheckedAdd(h.biSize, table, offset) ||
      !corvane::CheckedAdd(offset, masks, offset) || !corvane::CheckedAdd(offset, kBitmapFileHeaderSize, offset))
    return {};
  if (offset - kBitmapFileHeaderSize > packed.size() || packed.size() > UINT32_MAX - kBitmapFileHeaderSize) return {};
  CBitmapFileHeader file;
  file.Get().bfSize = static_cast<uint32_t>(packed.size() + kBitmapFileHeaderSize);
  file.Get().bfOffBits = static_cast<uint32_t>(offset);
  corvane::ByteWriter out;
  file.Write(out);
  out.bytes(packed);
  return out.str();
}

QImage LoadControlImage(ControlResourceKind kind, const std::string& name) {
  std::optional<std::string> bytes = Find(kind, name);
  if (!bytes || bytes->empty()) return {};
  std::string data = *bytes;
  const char* format = nullptr;
  if (kind == ControlResourceKind::Bitmap) {
    format = "BMP";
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
  return QCursor(QPixmap::fromImage(image));
}
