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

}  // namespace

uint8_t Cp1252ToUpper(uint8_t byte) { return kCp1252Upper[byte]; }

std::string Cp1252Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kCp1252Upper[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace platform
