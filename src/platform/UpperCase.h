#pragma once
// Letters and their case as Windows-1252 has them, for comparing what a learner typed with the
// answers a course stores and for the words of a book's word index (all Windows-1252 bytes).
// Upper case: the ASCII letters, the small accented letters 0xE0-0xFE (not 0xF7, the division
// sign), and the four small letters whose capitals sit in 0x80-0x9F (0x9A, 0x9C, 0x9E, 0xFF).
// Lower case is its reverse. Letters without a capital in the code page (0xDF, 0xB5) and every
// other byte stay as they are, whatever the process locale says.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

uint8_t Cp1252ToUpper(uint8_t byte);
std::string Cp1252Upper(std::string_view text);
uint8_t Cp1252ToLower(uint8_t byte);
std::string Cp1252Lower(std::string_view text);

// Whether the byte is a letter: the characters of the code page that Unicode counts as letters,
// the ASCII ones, the accented ones of 0xC0-0xFF (not the multiplication and division signs),
// and \x83 \x88 \x8A \x8C \x8E \x9A \x9C \x9E \x9F \xAA \xB5 \xBA.
bool Cp1252IsLetter(uint8_t byte);

}  // namespace platform
