#include "platform/UpperCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Codepage.h"

namespace platform {
namespace {

TEST(UpperCase, Windows1252LettersAndOnlyThem) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"abc xyz", "ABC XYZ"},
      {"ABC 1?[", "ABC 1?["},
      {"\xE0\xE9\xFE", "\xC0\xC9\xDE"},            // a grave, e acute, thorn
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},    // s caron, oe, z caron, y diaeresis
      {"\xF7\xDF\xB5", "\xF7\xDF\xB5"},            // division sign; sharp s and micro have no capital
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1252Upper(c.in), c.out) << c.in;
  // 26 ASCII, 30 accented and 4 letters change, each to a capital that stays.
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    const uint8_t upper = Cp1252ToUpper(static_cast<uint8_t>(b));
    if (upper == b) continue;
    ++changed;
    EXPECT_EQ(Cp1252ToUpper(upper), upper) << b;
    EXPECT_NE(platform::Cp1252ToUnicode(upper), platform::Cp1252ToUnicode(static_cast<uint8_t>(b))) << b;
  }
  EXPECT_EQ(changed, 60);
}

// The letters are the characters of the code page that Unicode counts as letters; the list is
// Python's: [b for b in range(256) if bytes([b]).decode('cp1252', 'ignore').isalpha()].
TEST(UpperCase, Windows1252LettersAreUnicodesLettersAndLowerCaseUndoesUpperCase) {
  const std::vector<int> letters = {
      0x83, 0x88, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6,
      0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8, 0xD9, 0xDA,
      0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
      0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  for (int b = 0; b < 256; ++b) {
    const bool ascii = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    const bool expected = ascii || std::find(letters.begin(), letters.end(), b) != letters.end();
    EXPECT_EQ(Cp1252IsLetter(static_cast<uint8_t>(b)), expected) << b;
  }
  // Python's str.lower() of each capital, encoded again: the pairs that change.
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"ABC xyz 1?[", "abc xyz 1?["},
      {"\xC0\xC9\xDE\xD6\xD8", "\xE0\xE9\xFE\xF6\xF8"},  // A grave, E acute, thorn, O diaeresis, O stroke
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},          // S caron, OE, Z caron, Y diaeresis
      {"\xD7\xDF\xB5\xAA", "\xD7\xDF\xB5\xAA"},          // multiplication sign; letters without a capital
      {"\xDC" "bung GR\xD6\xDF" "ER", "\xFC" "bung gr\xF6\xDF" "er"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1252Lower(c.in), c.out) << c.in;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (Cp1252ToUpper(byte) != byte) {
      EXPECT_EQ(Cp1252ToLower(Cp1252ToUpper(byte)), byte) << b;
    }
    if (Cp1252ToLower(byte) != byte) {
      EXPECT_EQ(Cp1252ToUpper(Cp1252ToLower(byte)), byte) << b;
    }
  }
}

}  // namespace
}  // namespace platform
