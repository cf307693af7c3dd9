#pragma once
// The three headers of the device-independent bitmap format as stored records, and value
// wrappers that start from well-defined contents. Records are read and written field by field,
// little-endian, never by copying memory.
#include <cstddef>
#include <cstdint>

#include "foundation/ByteReader.h"

struct BITMAPCOREHEADER {
  uint32_t bcSize = 0;
  uint16_t bcWidth = 0;
  uint16_t bcHeight = 0;
  uint16_t bcPlanes = 0;
  uint16_t bcBitCount = 0;
  friend bool operator==(const BITMAPCOREHEADER&, const BITMAPCOREHEADER&) = default;
};

struct BITMAPFILEHEADER {
  uint16_t bfType = 0;
  uint32_t bfSize = 0;
  uint16_t bfReserved1 = 0;
  uint16_t bfReserved2 = 0;
  uint32_t bfOffBits = 0;
  friend bool operator==(const BITMAPFILEHEADER&, const BITMAPFILEHEADER&) = default;
};

struct BITMAPINFOHEADER {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
  friend bool operator==(const BITMAPINFOHEADER&, const BITMAPINFOHEADER&) = default;
};

// Stored sizes of the records.
inline constexpr size_t kBitmapCoreHeaderSize = 12;
inline constexpr size_t kBitmapFileHeaderSize = 14;
inline constexpr size_t kBitmapInfoHeaderSize = 40;
// "BM"
inline constexpr uint16_t kBitmapFileType = 0x4D42;

// Each reads one record at the reader's position (false, record untouched, when too few bytes
// remain: the reader then turns bad there and says how many were missing) or appends one.
bool ReadHeader(corvane::ByteReader& in, BITMAPCOREHEADER& out);
bool ReadHeader(corvane::ByteReader& in, BITMAPFILEHEADER& out);
bool ReadHeader(corvane::ByteReader& in, BITMAPINFOHEADER& out);
void WriteHeader(corvane::ByteWriter& out, const BITMAPCOREHEADER& h);
void WriteHeader(corvane::ByteWriter& out, const BITMAPFILEHEADER& h);
void WriteHeader(corvane::ByteWriter& out, const BITMAPINFOHEADER& h);

// One wrapper per header: constructed reset (or as a copy), Assign copies a record (all fields,
// the size or type field included), Reset puts back the defaults: size 12 / type "BM" / size 40,
// everything else 0.
template <class Header>
class CBitmapHeaderWrapper {
 public:
  CBitmapHeaderWrapper() { Reset(); }
  CBitmapHeaderWrapper(const CBitmapHeaderWrapper& other) : m_header(other.m_header) {}
  explicit CBitmapHeaderWrapper(const Header& header) : m_header(header) {}
  virtual ~CBitmapHeaderWrapper() { Reset(); }

  virtual void Assign(const Header* header) {
    if (header != nullptr && header != &m_header) m_header = *header;
  }
  virtual void AssignFrom(const CBitmapHeaderWrapper* other) { Assign(other ? &other->m_header : nullptr); }
  virtual void Reset();
  CBitmapHeaderWrapper& operator=(const CBitmapHeaderWrapper& other) {
    AssignFrom(&other);
    return *this;
  }

  Header& Get() { return m_header; }
  const Header& Get() const { return m_header; }

  bool Read(corvane::ByteReader& in) { return ReadHeader(in, m_header); }
  void Write(corvane::ByteWriter& out) const { WriteHeader(out, m_header); }

 protected:
  Header m_header;
};

template <>
void CBitmapHeaderWrapper<BITMAPCOREHEADER>::Reset();
template <>
void CBitmapHeaderWrapper<BITMAPFILEHEADER>::Reset();
template <>
void CBitmapHeaderWrapper<BITMAPINFOHEADER>::Reset();

class CBitmapCoreHeader : public CBitmapHeaderWrapper<BITMAPCOREHEADER> {
 public:
  using CBitmapHeaderWrapper::CBitmapHeaderWrapper;
  using CBitmapHeaderWrapper::operator=;
};
class CBitmapFileHeader : public CBitmapHeaderWrapper<BITMAPFILEHEADER> {
 public:
  using CBitmapHeaderWrapper::CBitmapHeaderWrapper;
  using CBitmapHeaderWrapper::operator=;
};
class CBitmapInfoHeader : public CBitmapHeaderWrapper<BITMAPINFOHEADER> {
 public:
  using CBitmapHeaderWrapper::CBitmapHeaderWrapper;
  using CBitmapHeaderWrapper::operator=;
};
