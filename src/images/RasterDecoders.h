#pragma once
// Installs the GIF, JPEG, PNG, TIFF and PCX decoders in the raster decoder makers.
#include "images/RasterDecoder.h"

namespace images {
void InstallRasterDecoders();

// Installs them for a scope and puts the makers back as they were (for tests).
class ScopedRasterDecoders {
 public:
  ScopedRasterDecoders() : m_saved(GetRasterDecoderMakers()) { InstallRasterDecoders(); }
  ~ScopedRasterDecoders() { GetRasterDecoderMakers() = m_saved; }
  ScopedRasterDecoders(const ScopedRasterDecoders&) = delete;
  ScopedRasterDecoders& operator=(const ScopedRasterDecoders&) = delete;

 private:
  RasterDecoderMakers m_saved;
};
}  // namespace images
