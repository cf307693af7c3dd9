#pragma once
// Upper case as Windows-1252 has it, for comparing what a learner typed with the answers a
// course stores (both are Windows-1252 bytes): the ASCII letters, the small accented letters
// 0xE0-0xFE (not 0xF7, the division sign), and the four small letters whose capitals sit in
// 0x80-0x9F (0x9A, 0x9C, 0x9E, 0xFF). Letters without a capital in the code page (0xDF, 0xB5)
// and every other byte stay as they are, whatever the process locale says.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

uint8_t Cp1252ToUpper(uint8_t byte);
std::string Cp1252Upper(std::string_view text);

}  // namespace platform
