// Reads arbitrary bytes as a WMF: every bound of the reader must hold, whatever the records claim.
#include <cstddef>
#include <cstdint>
#include <span>

#include "images/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::VectorPicture pic = corvane::ReadWmf(std::span<const uint8_t>(data, size));
  // Every command must point inside the picture's own tables.
  for (const corvane::VecCommand& c : pic.commands) {
    if (c.first + static_cast<uint64_t>(c.count) > pic.points.size()) __builtin_trap();
  }
  return 0;
}
