#pragma once
// The program's bitmap resources, each the image of a .BMP file (file header, bitmap
// information, colour table, pixel rows). The skin pieces are drawn here in code at first use:
// 4 bits per pixel with one shared 16-colour table, in the sizes the skin painter expects.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/Size.h"

namespace res {

// The .BMP image of the bitmap of that name; empty when there is none.
std::span<const uint8_t> FindBitmapResource(std::string_view name);

// The skin pieces: name and size.
struct SkinPiece {
  const char* name;
  CSize size;
};
std::span<const SkinPiece> SkinPieces();

// A .BMP file image of a 4-bit picture in the skin's 16 colours (0 black, 11 white); pixel(x, y)
// with y = 0 the top row.
std::vector<uint8_t> MakeBmp4(int width, int height, const std::function<uint8_t(int, int)>& pixel);

}  // namespace res
