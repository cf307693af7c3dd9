// Reads arbitrary bytes as a .BMP file the way the image object does: the file header, the
// packed bitmap behind it, its pixels, the 32-bit expansion of RLE8 bitmaps and the file written
// back.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/BmpFile.h"
#include "foundation/DibSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  corvane::CPackedBitmap bitmap;
  if (corvane::ParseBmpFileImage(image, &bitmap) != corvane::BmpParse::kOk) {
    // The bytes as a packed bitmap of their own, as resources and captures hand them over.
    corvane::DibPixels pixels;
    corvane::DecodeDibPixels(image, 0x808080, &pixels);
    return 0;
  }
  corvane::DibPixels pixels;
  if (corvane::DecodeDibPixels(bitmap.Bytes(), 0x808080, &pixels) == corvane::DibError::kNone) {
    volatile uint32_t sink = 0;
    for (uint32_t v : pixels.argb) sink = sink ^ v;
  }
  const uint64_t expanded = corvane::GetRGB32DibSize(bitmap.Bytes());
  if (expanded > 0 && expanded <= (uint64_t{16} << 20)) {
    std::vector<uint8_t> target(static_cast<size_t>(expanded));
    corvane::DecodeRLE8toRGB32(bitmap.Bytes(), target);
  }
  const std::vector<uint8_t> written = corvane::MakeBmpFileImage(bitmap.Bytes());
  corvane::CPackedBitmap again;
  corvane::ParseBmpFileImage(written, &again);
  return 0;
}
