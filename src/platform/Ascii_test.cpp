/*
 * Checks that case folding stops at ASCII, that comparison orders folded unsigned bytes, and that
 * the hexadecimal helpers agree in both directions.
 */
#include "platform/Ascii.h"

#include <gtest/gtest.h>

#include <string>

// Bytes above 127 (here Windows-1252 'é' 0xE9 and 'É' 0xC9) keep their case.
TEST(Ascii, FoldsOnlyTheAsciiLetters) {
  // The characters @ [ ` { sit directly before and after the two letter ranges, so a bound off by
  // one would change them.
  EXPECT_EQ(ascii::Upper("abz AZ09_@[`{\xE9"), "ABZ AZ09_@[`{\xE9");
  EXPECT_EQ(ascii::Lower("ABZ az09_@[`{\xC9"), "abz az09_@[`{\xC9");
  EXPECT_TRUE(ascii::IsLetter('q'));
  EXPECT_FALSE(ascii::IsLetter('@'));
  EXPECT_FALSE(ascii::IsLetter('\xE9'));
  EXPECT_TRUE(ascii::IsAlnum('7'));
  EXPECT_FALSE(ascii::IsAlnum('-'));
}

TEST(Ascii, ComparesWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // The accented pair gives 1 because 0xE9 is above 0xC9 as unsigned bytes and neither is folded.
  const Case cases[] = {
      {"Section", "SECTION", 0}, {"", "", 0},      {"abc", "ABD", -1},    {"abd", "ABC", 1},
      {"ab", "ABC", -1},         {"abc", "AB", 1}, {"\xE9", "\xC9", 1},   {"a_", "A^", 1},
      {"Z", "[", 1},  // letters fold to lower case before they are compared: "z" after "["
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int got = ascii::CompareNoCase(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so only its sign is tested.
    EXPECT_EQ((got > 0) - (got < 0), c.order);
    EXPECT_EQ(ascii::EqualNoCase(c.a, c.b), c.order == 0);
  }
}

TEST(Ascii, HexDigitsBothWays) {
  EXPECT_EQ(ascii::HexValue('0'), 0);
  EXPECT_EQ(ascii::HexValue('9'), 9);
  EXPECT_EQ(ascii::HexValue('a'), 10);
  EXPECT_EQ(ascii::HexValue('F'), 15);
  EXPECT_EQ(ascii::HexValue('g'), -1);
  EXPECT_EQ(ascii::HexValue('G'), -1);
  EXPECT_EQ(ascii::HexValue('/'), -1);
  std::string out;
  ascii::AppendHex(out, 0xA5);
  // 0x0F shows that the leading zero is written.
  ascii::AppendHex(out, 0x0F, ascii::kHexLower);
  EXPECT_EQ(out, "A50f");
  EXPECT_EQ(ascii::PercentEscape("a b%\xFF", [](unsigned char c) { return c == ' ' || c == '%' || c > 127; }),
            "a%20b%25%FF");
}
