#pragma once
// Installs the GIF, JPEG, PNG, TIFF and PCX decoders in the raster decoder makers.
#include "images/RasterDecoder.h"

namespace images {
void InstallRasterDecoders();
}  // namespace images
