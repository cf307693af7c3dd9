#pragma once
// Palettes, the BMP writer and the capture helpers around the packed bitmap. The display is true
// colour, so its palette size is 0 and pictures get no palettes; the palette builders stay plain
// functions over a bitmap for the few callers that ask.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PackedBitmap.h"

namespace images {

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};
using Palette = std::vector<PaletteEntry>;

// The display's palette size, recorded at start-up: 0 on every display this system runs on.
int32_t GetScreenPaletteSize();
void SetScreenPaletteSize(int32_t size);

// The palette of a picture for the display: none (empty) when the display has no palette or
// the bitmap is empty; else from the colour table (1 to 8 bits) or a quantised one.
Palette CreateDibPalette(corvane::DibBytes dib);
// GetDibNumColors entries of the table; for 16 to 32 bits without a table the fixed 8 x 8 x 4
// colour cube; else none.
Palette CreatePaletteFromColorTable(corvane::DibBytes dib);

// The octree quantiser's palette of a 16, 24 or 32-bit bitmap: at most maxColours entries
// (leaves are folded whenever there are more), colour bits levels (at most 8); empty for other
// bit counts.
Palette CreateOctreePalette(corvane::DibBytes dib, uint32_t maxColours, uint32_t colourBits);

// Writes the packed bitmap as a .BMP file. 1, or 0 for an empty bitmap or a file that cannot be
// made ("Can't create temporary file %s").
int SaveDibFile(const std::string& path, corvane::DibBytes dib);

// A packed bitmap (40-byte header, 32 bits, bottom-up rows) of 0xFFRRGGBB pixels, top row first.
bool MakeRGB32Dib(int32_t width, int32_t height, const uint32_t* argb, corvane::CPackedBitmap* out);

}  // namespace images
