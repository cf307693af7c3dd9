#pragma once
// PNG reader over the PNG library, reading through the course stream. Transparent pixels are
// composed onto the file's background colour, else onto red 31, green 127, blue 255; 16-bit
// samples keep their high byte; grey pictures get a grey ramp; palettes of 2 bits are widened to
// one index a byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"
#include "foundation/Surface.h"

class CPmtFile;

namespace corvane {

class CPng {
 public:
  explicit CPng(CPmtFile* course) : m_course(course) {}

  // 1 when the picture was read, 0 otherwise (the library reports its own errors).
  int Load(const std::string& path);
  CRect GetRect();
  size_t GetDibSize() const { return m_dib.Size(); }
  const CPackedBitmap& Bitmap() const { return m_dib; }
  const uint8_t* Bits() const { return m_bits; }

  // Writes the signature and a header of an empty description to the file; the library refuses
  // such a header, so the result is 0 unless it accepts one. Nothing in the player calls it.
  static int WritePng(const std::string& fileName);

 private:
  CPmtFile* m_course;
  CPackedBitmap m_dib;
  const uint8_t* m_bits = nullptr;
};

// A PNG file in memory (a picture in a document) drawn at the target's size while it decodes,
// each target pixel the mean of the pixels it covers (ReduceAveraging), so that a large picture
// shown small is never whole in memory. Pixels are 0xAARRGGBB with the alpha premultiplied, as
// the file gives them: no background is composed in. `transparent` tells whether the file can
// hold transparent pixels. False, and the target left as it was, when the library refuses the
// file, the picture is over the picture limits, or it is interlaced (its passes need the whole
// picture).
bool DecodePngReduced(std::string_view file, Surface& target, bool* transparent);

}  // namespace corvane
