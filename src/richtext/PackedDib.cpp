#include "richtext/PackedDib.h"

#include "foundation/PackedBitmap.h"

namespace richtext {

size_t PackedDibInfoSize(std::string_view dib) {
  // The header, the masks and the colour table end where the pixel rows start.
  return corvane::GetDibBitsOffset(corvane::DibBytes(reinterpret_cast<const uint8_t*>(dib.data()), dib.size()));
}

}  // namespace richtext
