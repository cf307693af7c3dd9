#pragma once
// Course and system texts are single-byte Windows-1252 and stay bytes inside the program. These
// are the one conversion to and from Unicode: UTF-8 for files and terminals here, QString at the
// Qt boundary (platform/qt/Convert.h), both over the same table.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same number, as Windows itself decodes them, so every byte string
// survives a round trip.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The character a byte stands for.
char32_t Cp1252ToUnicode(uint8_t byte);
// The byte of a character, -1 when Windows-1252 has none for it.
int UnicodeToCp1252(char32_t ch);

// The byte that stands for a character that has none of its own.
inline constexpr char kCp1252Unmappable = '?';

// Windows' other single-byte code pages, 1250 (Central European) to 1258 (Vietnamese), for texts
// that name theirs (RTF documents). Their tables come from the C library's converters; 1252 is
// the table above. Bytes a code page leaves undefined map to the control character of the same
// number, as for 1252.
bool IsKnownCodePage(int codePage);
// The character a byte stands for in a known code page (1252 for any other number).
char32_t CodePageToUnicode(int codePage, uint8_t byte);
// The byte of a character in a known code page, -1 when it has none.
int UnicodeToCodePage(int codePage, char32_t ch);

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters without a byte, and each byte of a malformed UTF-8 sequence, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace platform
