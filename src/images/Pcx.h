#pragma once
// PCX reader: 1-bit, 4-bit (one plane, or three or four planes of one bit as EGA files store
// them), 8-bit with the header's 16 colours or the 256-colour tail of version 5, and 24-bit
// colour from three planes of 8 bits.
#include <cstdint>
#include <string>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"

class CPmtFile;

namespace corvane {

class CPcx {
 public:
  // The course is searched first for the name (a picture imported into it), then the disk.
  explicit CPcx(CPmtFile* course = nullptr) : m_course(course) {}

  // 1 when the picture was read, 0 otherwise.
  int Load(const std::string& path);
  CRect GetRect() { return PackedBitmapRectOf(); }
  size_t GetDibSize() const { return m_dib.Size(); }
  const CPackedBitmap& Bitmap() const { return m_dib; }
  const uint8_t* Bits() const { return m_bits; }

  // The colour table used when a file gives none that counts (red, green, blue per entry).
  static const uint8_t kDefaultPalette[16][3];

 private:
  CRect PackedBitmapRectOf();

  CPmtFile* m_course;
  CPackedBitmap m_dib;
  const uint8_t* m_bits = nullptr;
};

}  // namespace corvane
