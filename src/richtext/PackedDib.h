#pragma once
// A packed bitmap (header, colour table, bits) as a picture font keeps it: the header and colour
// table as its information bytes, the bits as its image bytes.
#include <string>
#include <string_view>

namespace richtext {

// The size of the header and colour table at the start of a packed bitmap; 0 when the bytes do
// not hold them whole.
size_t PackedDibInfoSize(std::string_view dib);

}  // namespace richtext
