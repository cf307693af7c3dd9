// The colour-table work on a button face's packed bitmap, on any bytes: the first four choose
// the graying style, the rest are the bitmap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "richtext/TrackingButtonLook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t style = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  std::vector<uint8_t> gray(data + 4, data + size);
  trackbutton::GrayPackedBitmap(gray, style);
  std::vector<uint8_t> recoloured(data + 4, data + size);
  trackbutton::RecolourBlackEntries(recoloured);
  return 0;
}
