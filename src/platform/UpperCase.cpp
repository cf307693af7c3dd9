/*
 * Maps Windows-1252 bytes to upper or lower case and tells letters from other bytes, each by one
 * lookup in a 256-entry table. The tables are built at compile time in sequence: lower case is the
 * upper table reversed, and the letter table draws on both.
 */
#include "platform/UpperCase.h"

#include <array>

namespace platform {
namespace {

constexpr std::array<uint8_t, 256> MakeCp1252UpperTable() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) table[static_cast<size_t>(b)] = static_cast<uint8_t>(b - 0x20);
  for (int b = 0xE0; b <= 0xFE; ++b)
    if (b != 0xF7) table[static_cast<size_t>(b)] = static_cast<uint8_t>(b - 0x20);
  table[0x9A] = 0x8A;
  table[0x9C] = 0x8C;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  return table;
}

constexpr std::array<uint8_t, 256> kCp1252Upper = MakeCp1252UpperTable();

constexpr std::array<uint8_t, 256> MakeCp1252LowerTable() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
  for (int b = 0; b < 256; ++b) {
    const uint8_t upper = kCp1252Upper[static_cast<size_t>(b)];
    // Only changed pairs are reversed: a maps to A, so the entry for A becomes a. This needs each
    // capital to have a single small letter, or the later one would win.
    if (upper != b) table[upper] = static_cast<uint8_t>(b);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kCp1252Lower = MakeCp1252LowerTable();

constexpr std::array<bool, 256> MakeCp1252LetterTable() {
  std::array<bool, 256> table{};
  // A byte that changes in either direction has a case partner and so is a letter.
  for (size_t b = 0; b < 256; ++b) table[b] = kCp1252Upper[b] != b || kCp1252Lower[b] != b;
  // The letters without a case partner in the code page: f with hook, modifier circumflex, the
  // feminine and masculine ordinals, micro sign, sharp s.
  for (int b : {0x83, 0x88, 0xAA, 0xB5, 0xBA, 0xDF}) table[static_cast<size_t>(b)] = true;
  return table;
}

constexpr std::array<bool, 256> kCp1252Letter = MakeCp1252LetterTable();

}  // namespace

uint8_t Cp1252ToUpper(uint8_t byte) { return kCp1252Upper[byte]; }

std::string Cp1252Upper(std::string_view text) {
  std::string out(text);
  // char may be signed: 0xE9 could be -23, and the cast makes it index 233.
  for (char& c : out) c = static_cast<char>(kCp1252Upper[static_cast<uint8_t>(c)]);
  return out;
}

uint8_t Cp1252ToLower(uint8_t byte) { return kCp1252Lower[byte]; }

std::string Cp1252Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kCp1252Lower[static_cast<uint8_t>(c)]);
  return out;
}

bool Cp1252IsLetter(uint8_t byte) { return kCp1252Letter[byte]; }

}  // namespace platform
