#pragma once
// JPEG reader and writer over the JPEG library. The reader keeps colour pictures at full depth in
// a 24-bit bitmap (CMYK and YCCK ones turned into red, green and blue) and grey ones in an 8-bit
// bitmap of 256 greys, decodes at 1/2, 1/4 or 1/8 of the size when the picture is shown that
// small, turns it as its Exif orientation says, and reads through the course stream or from
// bytes in memory; the writer stores a packed bitmap as a baseline
// JPEG. The comment tools read and insert comment markers without decoding the picture.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"

class CPmtFile;

namespace corvane {

class CJpeg {
 public:
  explicit CJpeg(CPmtFile* course) : m_course(course) {}
  ~CJpeg() { FreeBuffers(); }

  // 1 when the picture was read, 0 otherwise (after a message).
  int Load(const std::string& path);
  // The picture from bytes in memory (a picture inside a document), without a message: 1 when
  // read, 0 when the bytes are no readable JPEG, -1 when the picture is larger than the limits
  // every picture meets (RasterSupport.h) allow at the shown size.
  int LoadBytes(std::string_view bytes);
  // The size the next loads are shown at (0 x 0: the full size): the bitmap is then decoded at the
  // smallest of 1/1, 1/2, 1/4 and 1/8 of the picture that still covers it.
  void SetShownSize(uint32_t width, uint32_t height) { m_shownWidth = width, m_shownHeight = height; }
  // The picture's own size as it is shown (turned), whatever size it was decoded at; 0 x 0
  // before a load.
  uint32_t FullWidth() const { return m_fullWidth; }
  uint32_t FullHeight() const { return m_fullHeight; }
  void FreeBuffers();
  CRect GetRect();
  size_t GetDibSize() const { return m_dib.Size(); }
  const CPackedBitmap& Bitmap() const { return m_dib; }
  const uint8_t* Bits() const { return m_bits; }
  uint16_t BitCount() const { return m_bitCount; }

  // Writes an 8-, 16-, 24- or 32-bit packed bitmap as a JPEG file of that quality; 1 when written.
  static int WriteJpeg(const std::string& fileName, DibBytes dib, int quality);

 private:
  CPmtFile* m_course;
  CPackedBitmap m_dib;
  const uint8_t* m_bits = nullptr;
  uint16_t m_bitCount = 0;
  uint32_t m_shownWidth = 0, m_shownHeight = 0;
  uint32_t m_fullWidth = 0, m_fullHeight = 0;
};

// The orientation an Exif marker's body ("Exif", two zeros, then a TIFF header and its first
// directory) gives the picture: 1 to 8 as the tag says, 1 when it has none or cannot be read.
int ExifOrientation(std::string_view app1);

// The text of the file's comment markers (each ending in a new line), and the description of
// its frame; both empty after a message when the file is not a readable JPEG.
std::string JPGReadComment(const std::string& path);
std::string JPGReadInfo(const std::string& path);
// Copies input to output with the comment inserted before the frame; 1 on success.
int JPGInsertComment(const std::string& input, const std::string& output, const std::string& comment);

}  // namespace corvane
