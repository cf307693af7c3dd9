#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct HighByte {
  uint8_t byte;
  char32_t ch;
  const char* utf8;
};

// Every byte of 0x80-0x9F with the character Windows shows for it.
constexpr HighByte kHighBytes[] = {
    {0x80, 0x20AC, "\xE2\x82\xAC"}, {0x81, 0x0081, "\xC2\x81"},     {0x82, 0x201A, "\xE2\x80\x9A"},
    {0x83, 0x0192, "\xC6\x92"},     {0x84, 0x201E, "\xE2\x80\x9E"}, {0x85, 0x2026, "\xE2\x80\xA6"},
    {0x86, 0x2020, "\xE2\x80\xA0"}, {0x87, 0x2021, "\xE2\x80\xA1"}, {0x88, 0x02C6, "\xCB\x86"},
    {0x89, 0x2030, "\xE2\x80\xB0"}, {0x8A, 0x0160, "\xC5\xA0"},     {0x8B, 0x2039, "\xE2\x80\xB9"},
    {0x8C, 0x0152, "\xC5\x92"},     {0x8D, 0x008D, "\xC2\x8D"},     {0x8E, 0x017D, "\xC5\xBD"},
    {0x8F, 0x008F, "\xC2\x8F"},     {0x90, 0x0090, "\xC2\x90"},     {0x91, 0x2018, "\xE2\x80\x98"},
    {0x92, 0x2019, "\xE2\x80\x99"}, {0x93, 0x201C, "\xE2\x80\x9C"}, {0x94, 0x201D, "\xE2\x80\x9D"},
    {0x95, 0x2022, "\xE2\x80\xA2"}, {0x96, 0x2013, "\xE2\x80\x93"}, {0x97, 0x2014, "\xE2\x80\x94"},
    {0x98, 0x02DC, "\xCB\x9C"},     {0x99, 0x2122, "\xE2\x84\xA2"}, {0x9A, 0x0161, "\xC5\xA1"},
    {0x9B, 0x203A, "\xE2\x80\xBA"}, {0x9C, 0x0153, "\xC5\x93"},     {0x9D, 0x009D, "\xC2\x9D"},
    {0x9E, 0x017E, "\xC5\xBE"},     {0x9F, 0x0178, "\xC5\xB8"},
};

TEST(Codepage, EveryByteFrom0x80To0x9FBothWays) {
  ASSERT_EQ(std::size(kHighBytes), 32u);
  for (const HighByte& c : kHighBytes) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
    const std::string one(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.ch);
    EXPECT_EQ(UnicodeToCp1252(c.ch), c.byte);
    EXPECT_EQ(Cp1252ToUtf8(one), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), one);
  }
}

TEST(Codepage, AsciiAndLatin1RangesMapToThemselves) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);

  struct Case {
    const char* bytes;
    const char* utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"Page 1", "Page 1"},
      {"\xA0", "\xC2\xA0"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\xFF", "\xC3\xBF"},
      {"\x93Hi\x94 \x80 5", "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x82\xAC 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8) << c.utf8;
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
  }
  // Zero bytes inside a text are text too.
  EXPECT_EQ(Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Codepage, CharactersWithoutAByteAndMalformedUtf8BecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"\xE2\x82\xAC\xE2\x98\xBA", "\x80?"},      // U+263A has no byte
      {"\xC4\x80", "?"},                          // U+0100, no best-fit guessing
      {"\xF0\x9F\x98\x80x", "?x"},                // beyond the BMP: one mark per character
      {"a\x80z", "a?z"},                          // stray continuation byte
      {"\xC3", "?"},                              // cut short at the end
      {"\xE2\x82", "??"},                         // cut short: each byte marked
      {"\xC0\xAF", "??"},                         // overlong '/'
      {"\xED\xA0\x80", "???"},                    // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},               // beyond U+10FFFF
      {"\xFE", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
  EXPECT_EQ(UnicodeToCp1252(0x263A), -1);
  EXPECT_EQ(UnicodeToCp1252(0x0100), -1);
}

struct CodePageByte {
  int codePage;
  uint8_t byte;
  char32_t ch;
};

// Letters from the published tables of Windows' code pages; bytes a page leaves undefined keep
// their own number, as in 1252.
constexpr CodePageByte kCodePageBytes[] = {
    {1250, 0xE8, 0x010D}, {1250, 0x8A, 0x0160}, {1250, 0xB9, 0x0105}, {1250, 0x81, 0x0081},
    {1251, 0xC0, 0x0410}, {1251, 0xFF, 0x044F}, {1251, 0x88, 0x20AC}, {1252, 0xE9, 0x00E9},
    {1252, 0x80, 0x20AC}, {1253, 0xC1, 0x0391}, {1253, 0xF9, 0x03C9}, {1253, 0xAA, 0x00AA},
    {1254, 0xD0, 0x011E}, {1254, 0xFD, 0x0131}, {1255, 0xE0, 0x05D0}, {1255, 0xA4, 0x20AA},
    {1256, 0xC7, 0x0627}, {1256, 0x81, 0x067E}, {1257, 0xE8, 0x010D}, {1257, 0xC0, 0x0104},
    {1258, 0xD0, 0x0110}, {1258, 0xF5, 0x01A1}, {1258, 0xDE, 0x0303}, {1258, 0xC3, 0x0102},
    {1250, 'a', U'a'},    {1258, 'a', U'a'},
};

TEST(Codepage, OtherCodePagesDecodeTheirLetters) {
  for (const CodePageByte& c : kCodePageBytes) {
    EXPECT_TRUE(IsKnownCodePage(c.codePage));
    EXPECT_EQ(CodePageToUnicode(c.codePage, c.byte), c.ch) << c.codePage << " " << int{c.byte};
    EXPECT_EQ(UnicodeToCodePage(c.codePage, c.ch), c.byte) << c.codePage << " " << int{c.byte};
  }
  // Every byte of every page comes back from its character.
  for (int cp = 1250; cp <= 1258; ++cp)
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(UnicodeToCodePage(cp, CodePageToUnicode(cp, static_cast<uint8_t>(b))), b) << cp << " " << b;
  EXPECT_EQ(UnicodeToCodePage(1251, 0x00E9), -1);
  EXPECT_EQ(UnicodeToCodePage(1253, 0x0410), -1);
  // Numbers that are not single-byte Windows pages read as 1252.
  EXPECT_FALSE(IsKnownCodePage(932));
  EXPECT_EQ(CodePageToUnicode(932, 0x80), char32_t{0x20AC});
}

}  // namespace
}  // namespace platform
