#pragma once
// Readers of Windows metafiles into the command list of VectorPicture. Both read from memory
// (the caller has read the file through the course stream) and never trust a stored size: the
// metafile's size field, each record's size, point and polygon counts and object indices are
// checked against the bytes that are there. A record that breaks a bound ends the picture with
// what was read before it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "images/VectorPicture.h"

namespace corvane {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr uint32_t kEmfHeaderRecord = 1;

// A placeable or plain WMF; an empty picture when the header is short or its type is neither
// 1 (memory) nor 2 (disk).
VectorPicture ReadWmf(std::span<const uint8_t> bytes);
// An EMF; an empty picture unless the first record is the header record (type 1).
VectorPicture ReadEmf(std::span<const uint8_t> bytes);

// EMF's UTF-16 text as UTF-8 (the picture keeps its texts as UTF-8; 8-bit records are Windows-1252).
std::string Utf16LeToUtf8(std::string_view bytes);

}  // namespace corvane
