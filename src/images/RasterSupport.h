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
// and at most kMaxPicturePixels pixels, enough for the largest camera photographs (50 million
// pixels). A decoder checks it from the header, before it allocates anything of the picture's
// size, so a small file that claims a huge picture costs nothing.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{50} << 20;
// A decoder that scales while it decodes (JPEG) keeps only the reduced picture: that one meets
// the limits above, while the picture in the file may have up to kMaxReducedPicturePixels (the
// 200-megapixel modes of phones), within the same sides.
inline constexpr uint64_t kMaxReducedPicturePixels = uint64_t{256} << 20;
bool ReducedPictureFitsLimits(uint64_t width, uint64_t height);
// The pictures of one page share a budget of the bytes they keep, so that a page of several
// large pictures (small files, every one of them) cannot add up to gigabytes. A picture drawn
// smaller than its size keeps only what is drawn, so the budget is charged with what each
// picture really keeps once it is shown; while it decodes, a picture needs what its decoder
// says a pixel costs (kPictureBytesPerPixel: a bitmap of up to 32 bits and its 32-bit painted
// copy) times its full size, and a picture that would need more than a whole page's budget is
// too large wherever it is shown (an animation composed in true colour needs 16 bytes a pixel, so
// its screen may have about 26 million pixels). An animation is charged from its first frame with
// the most its frames will keep, so that it never needs more of the budget while it plays.
inline constexpr uint64_t kMaxPagePictureBytes = uint64_t{400} << 20;
inline constexpr uint32_t kPictureBytesPerPixel = 8;
bool PictureFitsLimits(uint64_t width, uint64_t height, uint32_t bytesPerPixel = kPictureBytesPerPixel);
// The same limits, the page's budget asked for `pageBytes` instead of the size times bytesPerPixel:
// for a decoder that knows better what it will keep (0: nothing more than was granted before).
bool PictureFitsLimits(uint64_t width, uint64_t height, uint32_t bytesPerPixel, uint64_t pageBytes);
// While one lives, PictureFitsLimits also refuses a picture that would need more bytes than
// `bytes`: the image sets what is left of its page's budget around its decoder's load, so every
// decoder checks it from the header. A picture refused by that budget alone is no picture too
// large: ReportPictureTooLarge then says nothing and the scope remembers it, so that the page
// says once that its pictures together need too much.
class ScopedPictureAllowance {
 public:
  explicit ScopedPictureAllowance(uint64_t bytes);
  ~ScopedPictureAllowance();
  ScopedPictureAllowance(const ScopedPictureAllowance&) = delete;
  ScopedPictureAllowance& operator=(const ScopedPictureAllowance&) = delete;
  bool PageRefused() const { return m_pageRefused; }

 private:
  friend void ReportPictureTooLarge(const std::string& name);
  uint64_t m_saved;
  ScopedPictureAllowance* m_outer;
  bool m_pageRefused = false;
};
// A decoder's passing need for a picture, beside what it keeps (a progressive JPEG's coefficients):
// false above kMaxBitmapBytes.
bool PictureWorkFits(uint64_t bytes);
// While one lives, every decoder stops at its first check of the limits that the picture does not
// meet, or at the check of what it would keep (the last one before it allocates anything of the
// picture's size), and shows no message: Checked() and Fits() then say whether the player would
// show the picture at the size the decoder was asked to show it, without decoding it (the course
// builder asks so of a picture at its line). Width() and Height() are the size first checked.
class ScopedPictureSizeProbe {
 public:
  ScopedPictureSizeProbe();
  ~ScopedPictureSizeProbe();
  ScopedPictureSizeProbe(const ScopedPictureSizeProbe&) = delete;
  ScopedPictureSizeProbe& operator=(const ScopedPictureSizeProbe&) = delete;
  bool Checked() const { return m_checked; }
  bool Fits() const { return m_fits; }
  uint64_t Width() const { return m_width; }
  uint64_t Height() const { return m_height; }
  // Records a check: whether it stops the decoder.
  bool Stops(uint64_t width, uint64_t height, bool fits, bool last);

 private:
  ScopedPictureSizeProbe* m_outer;
  bool m_checked = false, m_fits = true;
  uint64_t m_width = 0, m_height = 0;
};
// The one message of a picture over the limit: "[name] cannot be shown: the bitmap is too large."
// (nothing when the page's budget refused the picture, see above).
void ReportPictureTooLarge(const std::string& name);
// The page's message when its budget refused pictures.
void ReportPageBudgetExceeded();

}  // namespace corvane
