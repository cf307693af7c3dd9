#include "platform/UpperCase.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
