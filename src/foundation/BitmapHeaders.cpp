/*
 * Converts the three bitmap headers between records and little-endian bytes and gives each wrapper
 * its defaults. The order and widths of the calls in a ReadHeader are the stored layout, and the
 * matching WriteHeader has to repeat them exactly, or written headers would not read back. Reset
 * is specialised for each record because the field that gets a value other than 0 differs.
 */
#include "foundation/BitmapHeaders.h"

bool ReadHeader(corvane::ByteReader& in, BITMAPCOREHEADER& out) {
  // Testing the whole size first keeps out untouched on short input; the skip, which cannot
  // succeed here, makes the reader record the failure.
  if (!in.has(kBitmapCoreHeaderSize)) return in.skip(kBitmapCoreHeaderSize);
  out.bcSize = in.u32le();
  out.bcWidth = in.u16le();
  out.bcHeight = in.u16le();
  out.bcPlanes = in.u16le();
  out.bcBitCount = in.u16le();
  return in.ok();
}

bool ReadHeader(corvane::ByteReader& in, BITMAPFILEHEADER& out) {
  if (!in.has(kBitmapFileHeaderSize)) return in.skip(kBitmapFileHeaderSize);
  out.bfType = in.u16le();
  // Stored at offset 2, directly after the 2-byte type, where a struct in memory would usually
  // have padding.
  out.bfSize = in.u32le();
  out.bfReserved1 = in.u16le();
  out.bfReserved2 = in.u16le();
  out.bfOffBits = in.u32le();
  return in.ok();
}

bool ReadHeader(corvane::ByteReader& in, BITMAPINFOHEADER& out) {
  if (!in.has(kBitmapInfoHeaderSize)) return in.skip(kBitmapInfoHeaderSize);
  out.biSize = in.u32le();
  out.biWidth = in.i32le();
  // Signed, so that a negative height such as -158 survives.
  out.biHeight = in.i32le();
  out.biPlanes = in.u16le();
  out.biBitCount = in.u16le();
  out.biCompression = in.u32le();
  out.biSizeImage = in.u32le();
  out.biXPelsPerMeter = in.i32le();
  out.biYPelsPerMeter = in.i32le();
  out.biClrUsed = in.u32le();
  out.biClrImportant = in.u32le();
  return in.ok();
}

void WriteHeader(corvane::ByteWriter& out, const BITMAPCOREHEADER& h) {
  out.u32le(h.bcSize);
  out.u16le(h.bcWidth);
  out.u16le(h.bcHeight);
  out.u16le(h.bcPlanes);
  out.u16le(h.bcBitCount);
}

void WriteHeader(corvane::ByteWriter& out, const BITMAPFILEHEADER& h) {
  out.u16le(h.bfType);
  out.u32le(h.bfSize);
  out.u16le(h.bfReserved1);
  out.u16le(h.bfReserved2);
  out.u32le(h.bfOffBits);
}

void WriteHeader(corvane::ByteWriter& out, const BITMAPINFOHEADER& h) {
  out.u32le(h.biSize);
  out.i32le(h.biWidth);
  out.i32le(h.biHeight);
  out.u16le(h.biPlanes);
  out.u16le(h.biBitCount);
  out.u32le(h.biCompression);
  out.u32le(h.biSizeImage);
  out.i32le(h.biXPelsPerMeter);
  out.i32le(h.biYPelsPerMeter);
  out.u32le(h.biClrUsed);
  out.u32le(h.biClrImportant);
}

template <>
void CBitmapHeaderWrapper<BITMAPCOREHEADER>::Reset() {
  m_header = {};
  m_header.bcSize = static_cast<uint32_t>(kBitmapCoreHeaderSize);
}
template <>
void CBitmapHeaderWrapper<BITMAPFILEHEADER>::Reset() {
  m_header = {};
  m_header.bfType = kBitmapFileType;
}
template <>
void CBitmapHeaderWrapper<BITMAPINFOHEADER>::Reset() {
  m_header = {};
  m_header.biSize = static_cast<uint32_t>(kBitmapInfoHeaderSize);
}
