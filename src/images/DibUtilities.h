#pragma once
// Palettes, the BMP writer and the capture helpers around the packed bitmap. The display is true
// colour, so its palette size is 0 and pictures get no palettes; the palette builders stay plain
// functions over a bitmap for the few callers that ask.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/BitmapHeaders.h"
#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"
#include "foundation/Surface.h"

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

// Flags of a palette entry.
inline constexpr uint8_t kPaletteReserved = 0x01;  // kept for animation, never matched by others

// The table of a 1 to 8-bit bitmap with every entry reserved; empty above 256 colours. Of more
// than 236 colours the 236 that occur most in the pixels stay, in table order (the first
// indices are the candidates to drop; each later index replaces the first candidate that occurs
// more often than it).
Palette CreateReducedPalette(corvane::DibBytes dib);
// The colour table's GetDibNumColors entries, flags 0; empty for a bitmap without a table.
Palette CreatePaletteOfDib(corvane::DibBytes dib);

// The 40-byte information header of the bitmap: a core header becomes one (size 40, its width,
// height, planes and bit count, the rest 0); a zero image size becomes row size x height.
// 0 for an empty block or one too short for its header.
int GetDibInfoHeader(corvane::DibBytes dib, BITMAPINFOHEADER* out);

// A screen-format bitmap (the display is true colour, so no palette is asked for) as a packed
// bitmap with a 40-byte header: 24 bits, bottom-up rows, the image size filled in.
bool BitmapToDib(const corvane::Surface& bitmap, corvane::CPackedBitmap* out);

// The rectangle of the screen a capture copies: left and top at least 0, right and bottom at most
// the screen's size.
CRect ClipCaptureRect(const CRect& rect, int32_t screenWidth, int32_t screenHeight);
// A copy of that rectangle of the screen (clipped); false for an empty rectangle or one that
// lies off the screen.
bool CaptureScreenRect(const corvane::Surface& screen, const CRect& rect, corvane::Surface* out);
bool CopyScreenToDib(const corvane::Surface& screen, const CRect& rect, corvane::CPackedBitmap* out);

// An 8-bit RLE8 copy of the bitmap (40-byte header, compression 1, a 256-entry table). A
// bitmap with a colour table keeps it; one without gets the octree palette of its pixels, each
// pixel taking the nearest entry. False for a bitmap that cannot be read.
bool ConvertDibTo8Bit(corvane::DibBytes dib, corvane::CPackedBitmap* out);
// Rows of 8-bit indices (bottom row first, `width` bytes each) as an RLE8 code stream: runs of
// equal bytes, absolute runs of three or more different ones, an end of line after each row
// but the last, then the end of the bitmap.
std::vector<uint8_t> EncodeRle8(const std::vector<uint8_t>& indices, int32_t width, int32_t rows);

// Saves a rectangle of the screen as a .BMP file, made 8-bit RLE8 with `reduce`; the result of
// SaveDibFile (0 for an empty capture).
int SaveScreenRectAsBmp(const std::string& path, const corvane::Surface& screen, int32_t left, int32_t top,
                        int32_t right, int32_t bottom, int reduce);

// Writes the packed bitmap as a .BMP file. 1, or 0 for an empty bitmap or a file that cannot be
// made ("Can't create temporary file %s").
int SaveDibFile(const std::string& path, corvane::DibBytes dib);

// A packed bitmap (40-byte header, 32 bits, bottom-up rows) of 0xFFRRGGBB pixels, top row first.
bool MakeRGB32Dib(int32_t width, int32_t height, const uint32_t* argb, corvane::CPackedBitmap* out);

}  // namespace images
