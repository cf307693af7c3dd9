#pragma once
// TIFF reader: the whole file is read into memory and the TIFF library reads it from there
// ("MemSource") as 32-bit RGBA, stored bottom-up as blue, green, red, alpha.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/PackedBitmap.h"
#include "foundation/Rect.h"

class CPmtFile;
struct tiff;

namespace corvane {

class CTiff {
 public:
  explicit CTiff(CPmtFile* course) : m_course(course) {}

  // 1 when the picture was read (a file cut short shows the rows that arrived, grey below); 0
  // when the file cannot be opened, the library cannot open it, the bitmap does not fit, or a
  // damaged or cut file holds nothing to show (said once).
  int Load(const std::string& path);
  CRect GetRect();
  size_t GetDibSize() const { return m_dib.Size(); }
  const CPackedBitmap& Bitmap() const { return m_dib; }
  const uint8_t* Bits() const { return m_bits; }

 private:
  CPmtFile* m_course;
  CPackedBitmap m_dib;
  const uint8_t* m_bits = nullptr;
};

// What a TIFF whose directory or every strip was lost is said to be, after "[name] cannot be
// shown: ".
inline constexpr const char* kTiffDamagedText = "the file is cut short or damaged";

// The library's client over bytes in memory, read-only; null when the library refuses them. The
// bytes must outlive the handle.
tiff* OpenTiffFromMemory(const uint8_t* data, size_t size);

// The memory source's procedures, open for tests: positions stay within 0..size.
struct TiffMemorySource {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
};
size_t TiffMemoryRead(TiffMemorySource& source, void* buffer, size_t count);
uint64_t TiffMemorySeek(TiffMemorySource& source, int64_t offset, int origin);

}  // namespace corvane
