#pragma once
// Packed bitmaps for tests, written field by field: any header size, bit fields, core headers,
// top-down rows and RLE code streams. Pictures are made of distinct colour cells so that a
// misplaced row or column shows.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "foundation/PackedBitmap.h"

namespace dibtest {

struct DibSpec {
  uint32_t headerSize = 40;  // 12 writes a core header
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  uint32_t coloursUsed = 0;
  uint32_t masks[3] = {0, 0, 0};  // written inside the header when it is long enough, else after it
  std::vector<uint32_t> table;    // 0x00RRGGBB
  std::string data;               // the stored rows or the code stream
};

inline std::vector<uint8_t> Dib(const DibSpec& s) {
  corvane::ByteWriter w;
  if (s.headerSize == 12) {
    w.u32le(12);
    w.u16le(static_cast<uint16_t>(s.width));
    w.u16le(static_cast<uint16_t>(s.height));
    w.u16le(1);
    w.u16le(s.bitCount);
    for (uint32_t c : s.table) {
      w.u8(static_cast<uint8_t>(c));
      w.u8(static_cast<uint8_t>(c >> 8));
      w.u8(static_cast<uint8_t>(c >> 16));
    }
  } else {
    w.u32le(s.headerSize);
    w.i32le(s.width);
    w.i32le(s.height);
    w.u16le(1);
    w.u16le(s.bitCount);
    w.u32le(s.compression);
    w.u32le(s.imageSize);
    w.i32le(0);
    w.i32le(0);
    w.u32le(s.coloursUsed);
    w.u32le(0);
    const bool masksInside = s.headerSize >= 52;
    if (s.compression == corvane::kDibBitFields || masksInside)
      for (uint32_t m : s.masks) w.u32le(m);
    if (w.size() < s.headerSize) w.zeros(s.headerSize - w.size());
    for (uint32_t c : s.table) w.u32le(c & 0xFFFFFF);
  }
  w.bytes(s.data);
  return std::vector<uint8_t>(w.str().begin(), w.str().end());
}

// One stored row of 24-bit pixels (0x00RRGGBB), padded.
inline std::string Row24(const std::vector<uint32_t>& pixels) {
  corvane::ByteWriter w;
  for (uint32_t c : pixels) {
    w.u8(static_cast<uint8_t>(c));
    w.u8(static_cast<uint8_t>(c >> 8));
    w.u8(static_cast<uint8_t>(c >> 16));
  }
  while (w.size() % 4) w.u8(0);
  return w.str();
}

// A 24-bit picture of colour(x, y) (0x00RRGGBB), y = 0 the top row, stored bottom-up.
template <class Colour>
DibSpec Picture24Spec(int32_t width, int32_t height, Colour colour) {
  DibSpec s;
  s.width = width;
  s.height = height;
  for (int32_t y = height - 1; y >= 0; --y) {
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < width; ++x) row.push_back(colour(x, y));
    s.data += Row24(row);
  }
  return s;
}

// One stored row of packed indices (1, 4 or 8 bits), padded.
inline std::string RowIndices(const std::vector<uint8_t>& indices, int bits) {
  std::string row((indices.size() * static_cast<size_t>(bits) + 31) / 32 * 4, '\0');
  for (size_t x = 0; x < indices.size(); ++x) {
    const size_t bit = x * static_cast<size_t>(bits);
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | (indices[x] << shift));
  }
  return row;
}

// An RLE8 stream of the rows (bottom row first): a run for each stretch of equal indices, end of
// line after each row, end of bitmap last.
inline std::string Rle8(const std::vector<std::vector<uint8_t>>& rowsFromBottom) {
  std::string out;
  for (const auto& row : rowsFromBottom) {
    for (size_t x = 0; x < row.size();) {
      size_t n = 1;
      while (x + n < row.size() && row[x + n] == row[x] && n < 255) ++n;
      out += static_cast<char>(n);
      out += static_cast<char>(row[x]);
      x += n;
    }
    out += std::string("\0\0", 2);
  }
  out += std::string("\0\1", 2);
  return out;
}

}  // namespace dibtest
