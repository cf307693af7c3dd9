#pragma once
// 32-bit little-endian fields at places the caller has already bounded (a fixed header image, a
// record whose size was checked): for the hot paths that read and write such fields one at a
// time, where a ByteReader's cursor and failure state would cost more than the field. Anything
// read from a file at an offset not yet checked goes through ByteReader. The compiler makes
// each of these a single load or store.
#include <cstdint>

namespace corvane {

inline uint32_t LoadU32le(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

inline void StoreU32le(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace corvane
