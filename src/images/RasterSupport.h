#pragma once
// What every raster decoder shares: the rectangle its GetRect reports (with the pixel-row pointer
// it keeps for painting and printing), header fields written after the block is made, and a whole
// stream read into memory without trusting the length the stream claims.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"

class CFile;

namespace corvane {

// Offsets of the information header's fields that decoders fill in after CreateInfo.
inline constexpr size_t kDibXResolutionField = 24;
inline constexpr size_t kDibYResolutionField = 28;
inline constexpr size_t kDibColorsUsedField = 32;
inline constexpr size_t kDibColorsImportantField = 36;

// Largest picture file read whole into memory.
inline constexpr size_t kMaxPictureFileBytes = kMaxBitmapBytes;

// (0, 0, width, height) of the bitmap, storing its pixel rows in bits; an empty rectangle and a
// null pointer without a bitmap.
CRect PackedBitmapRect(const CPackedBitmap& dib, const uint8_t*& bits);

// Overwrites one 32-bit header field; nothing when the block is shorter than the header.
void SetDibField32(CPackedBitmap& dib, size_t offset, uint32_t value);

// Reads from the stream's position to its end; false (and out empty) past kMaxPictureFileBytes.
bool ReadWholeStream(CFile& file, std::vector<uint8_t>& out);

// True when width x height pixels of bitCount bits fit the bitmap limits.
bool BitmapFitsLimits(uint64_t width, uint64_t height, uint32_t bitCount);

}  // namespace corvane
