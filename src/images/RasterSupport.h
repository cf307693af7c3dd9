#pragma once
// What every raster decoder shares: the rectangle its GetRect reports (with the pixel-row pointer
// it keeps for painting and printing), header fields written after the block is made, and a whole
// stream read into memory without trusting the length the stream claims.
#include <cstddef>
#include <cstdint>
#include <string>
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

// The one size limit of every picture, whatever its format and depth: sides of 1..kMaxBitmapSide
// and at most kMaxPicturePixels pixels. The image paints every picture through a 32-bit copy,
// so the limit is in pixels; a decoder checks it from the header, before it allocates anything
// of the picture's size, so a small file that claims a huge picture costs nothing.
inline constexpr uint64_t kMaxPicturePixels = 24'000'000;
bool PictureFitsLimits(uint64_t width, uint64_t height);
// The pictures of one page share a budget too: each may be as large as the limit above, but a
// page of several such pictures (small files, every one of them) must not add up to gigabytes.
// Two of the largest pictures fit; with the decoded bitmap and its 32-bit copy at most 8 bytes a
// pixel, a page's pictures stay under 400 MB.
inline constexpr uint64_t kMaxPagePicturePixels = 2 * kMaxPicturePixels;
// While one lives, PictureFitsLimits also refuses a picture of more pixels than `pixels`: the
// image sets what is left of its page's budget around its decoder's load, so every decoder
// checks it from the header, with the same message.
class ScopedPictureAllowance {
 public:
  explicit ScopedPictureAllowance(uint64_t pixels);
  ~ScopedPictureAllowance();
  ScopedPictureAllowance(const ScopedPictureAllowance&) = delete;
  ScopedPictureAllowance& operator=(const ScopedPictureAllowance&) = delete;

 private:
  uint64_t m_saved;
};
// The one message of a picture over the limit: "[name] cannot be shown: the bitmap is too large."
void ReportPictureTooLarge(const std::string& name);

}  // namespace corvane
