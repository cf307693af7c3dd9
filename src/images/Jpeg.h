#pragma once
// JPEG reader and writer over the JPEG library. The reader reduces grey and colour pictures to
// 256 colours (two passes, Floyd-Steinberg dithering) in an 8-bit bitmap, turns CMYK and YCCK
// pictures into a 24-bit one, and reads through the course stream; the writer stores a packed bitmap as a baseline JPEG. The comment tools read and insert
// comment markers without decoding the picture.
#include <cstdint>
#include <string>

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
};

// The text of the file's comment markers (each ending in a new line), and the description of
// its frame; both empty after a message when the file is not a readable JPEG.
std::string JPGReadComment(const std::string& path);
std::string JPGReadInfo(const std::string& path);
// Copies input to output with the comment inserted before the frame; 1 on success.
int JPGInsertComment(const std::string& input, const std::string& output, const std::string& comment);

}  // namespace corvane
