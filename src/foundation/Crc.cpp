/*
 * Computes the two checksums, both reflected, so bits leave at the low end. The 32-bit one is
 * delegated to zlib, while the 16-bit one folds each byte through a table built here. Buffers and
 * strings share that single-byte step, so data may be folded in pieces by passing the result on.
 */
#include "foundation/Crc.h"

#include <zlib.h>

#include <array>
#include <string>

namespace {

std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Eight single-bit steps per entry: 128 shifts down to 1 in seven, and the eighth leaves the
    // polynomial itself.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  return table;
}

std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001u) : static_cast<uint16_t>(c >> 1);
    table[i] = c;
  }
  return table;
}

}  // namespace

const std::array<uint16_t, 256>& Crc16Table() {
  // Built once, on first call; the reference stays valid until the program ends.
  static const std::array<uint16_t, 256> table = MakeCrc16Table();
  return table;
}

const uint32_t* BuildCrc32Table() {
  static const std::array<uint32_t, 256> table = MakeCrc32Table();
  return table.data();
}

uint32_t Crc32(uint32_t crc, const void* data, size_t length) {
  // zlib's crc32 is the same reflected CRC with the inversions inside it, and runs at memory
  // speed; pages are CRC-tested on every load.
  return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFul, static_cast<const Bytef*>(data), length));
}

uint16_t Crc16Add(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>(((crc >> 8) & 0xFF) ^ Crc16Table()[(crc ^ byte) & 0xFF]);
}

uint16_t Crc16Buffer(const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = Crc16Add(crc, p[i]);
  return crc;
}

uint16_t Crc16AddString(uint16_t crc, const char* text) {
  if (!text) return crc;
  for (const char* c = text; *c; ++c) crc = Crc16Add(crc, static_cast<uint8_t>(*c));
  return crc;
}
