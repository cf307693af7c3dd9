#pragma once
// The .BMP file: a 14-byte file header ("BM", total size, two reserved fields, pixel offset)
// before a packed bitmap. One reader for every .BMP the program opens (pictures of a course, its
// own bitmap resources, the skins) and one writer for the captures.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/DibSurface.h"
#include "foundation/PackedBitmap.h"

namespace corvane {

enum class BmpParse {
  kOk,
  kShort,         // fewer than 14 bytes: no message
  kNotBmp,        // no "BM": "[%s] is not a valid BMP, DIB or RLE file."
  kObsoleteCore,  // a header size below 12 or from 13 to 15
  kInvalid,       // a header the pixels cannot be made from (the DibError says why)
};

// Makes the packed bitmap from a file image. The block is everything behind the file header, as
// much of it as the header's total size (or, when the image size disagrees with it, image size +
// pixel offset) asks for and the image holds: a short file leaves its missing rows zero. A pixel
// offset that leaves a gap after the colour table is honoured (the gap is dropped); one that
// points into the header or the table is ignored. On a refusal `where` (when given) says where the
// file goes wrong, as DamageWhere gives it with file offsets.
BmpParse ParseBmpFileImage(std::span<const uint8_t> image, CPackedBitmap* out, DibError* why = nullptr,
                           std::string* where = nullptr);

// The file image of a packed bitmap: the file header with the pixel offset where the rows really
// start, then the block (its total size kept to image size + pixel offset when that lies within
// 32 bytes of the block's). Empty for an empty block or one too large for the file header.
std::vector<uint8_t> MakeBmpFileImage(DibBytes dib);

}  // namespace corvane
