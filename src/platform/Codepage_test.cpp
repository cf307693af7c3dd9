#include "platform/Codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <sys/stat.h>

#include <fstream>

#include "testsupport/TestEnv.h"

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

// Course texts that name files: what each reading of the name finds, on a real folder whose
// names are made here in UTF-8 by the C library's converter, not by the program's table.

void MakeFileNamed(const std::string& path) { std::ofstream(path) << "x"; }

TEST(CourseFileNames, CandidatesAreTheUtf8FormThenTheOwnBytes) {
  const std::string texts[] = {"plain.avi", "\xDC" "bung.avi", "Sch\xFC" "ler/Ergebnisse", "\x80 5 \x93Preis\x94.txt",
                               "/abs/Bild-\xFC.bmp"};
  for (const std::string& text : texts) {
    const std::string utf8 = testenv::IconvCp1252ToUtf8(text);
    ASSERT_FALSE(utf8.empty()) << text;
    const std::vector<std::string> names = FileNameCandidates(text);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), utf8);
    if (utf8 == text)
      EXPECT_EQ(names.size(), 1u) << utf8;
    else
      EXPECT_EQ(names, (std::vector<std::string>{utf8, text})) << utf8;
  }
}

TEST(CourseFileNames, TheFileOnDiskIsFoundUnderEitherName) {
  const std::string dir = testenv::MakeTempDir("names");
  const std::string text = dir + "/\xDC" "bung.avi";
  const std::string utf8 = testenv::IconvCp1252ToUtf8(text);
  // Nothing there: the name a new file gets is the one the desktop shows.
  EXPECT_EQ(CourseTextToFileName(text), utf8);
  // Only the author's bytes there (copied from a Windows machine): those are found.
  MakeFileNamed(text);
  EXPECT_EQ(CourseTextToFileName(text), text);
  // Both there: the desktop's name first.
  MakeFileNamed(utf8);
  EXPECT_EQ(CourseTextToFileName(text), utf8);
  ::unlink(text.c_str());
  EXPECT_EQ(CourseTextToFileName(text), utf8);
  // A folder counts as well.
  const std::string folder = dir + "/Sch\xFC" "ler";
  ASSERT_EQ(::mkdir(testenv::IconvCp1252ToUtf8(folder).c_str(), 0700), 0);
  EXPECT_EQ(CourseTextToFileName(folder), testenv::IconvCp1252ToUtf8(folder));
}

// UTF-8 to Windows-1252 by the C library's converter; "" when it cannot convert.
std::string IconvUtf8ToCp1252(const std::string& utf8) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8, out(utf8.size() + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

TEST(CourseFileNames, AFileNameIsShownAsTheDesktopShowsIt) {
  // Names as the desktop writes them: each reads back as the course text of the same letters.
  for (const char* shown : {"\xC3\x9C" "bung", "Kurse/Sch\xC3\xBC" "ler/\xC3\x9C" "bung.vcc", "\xE2\x82\xAC 5", "plain"}) {
    const std::string expected = IconvUtf8ToCp1252(shown);
    ASSERT_FALSE(expected.empty()) << shown;
    EXPECT_EQ(FileNameToCourseText(shown), expected) << shown;
  }
  // A name kept from the author's machine is no UTF-8: its bytes are the course's letters.
  EXPECT_EQ(FileNameToCourseText("Sch\xFCler/\xC3\x9C" "bung"), "Sch\xFCler/" + IconvUtf8ToCp1252("\xC3\x9C" "bung"));
  // A letter the code page lacks cannot be shown among course texts.
  EXPECT_EQ(FileNameToCourseText("\xC5\x81" "odz"), "?odz");
}

// For a window title: a UTF-8 name stays as it is (a letter the code page lacks included), and each
// byte of a name from the author's machine reads as its Windows-1252 character, as the desktop's
// converter reads it.
TEST(CourseFileNames, AFileNameForATitleKeepsUtf8AndReadsOtherBytesAsTheCodePage) {
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"\xC3\x9C" "bung.vcc", "\xC3\x9C" "bung.vcc"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"\xDC" "bung.vcc", testenv::IconvCp1252ToUtf8("\xDC" "bung.vcc")},
      {"Sch\xFCler/\xC3\x9C" "bung", testenv::IconvCp1252ToUtf8("Sch\xFCler/") + "\xC3\x9C" "bung"},
      {"\x80 5 \xC3", testenv::IconvCp1252ToUtf8("\x80 5 \xC3")},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.shown.empty()) << c.name;
    EXPECT_EQ(FileNameToShownUtf8(c.name), c.shown) << c.name;
  }
}

// What the C library's converter makes of one character under C.UTF-8, transliterating.
std::string TransliteratedByIconv(char32_t ch) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return "(no C.UTF-8)";
  const locale_t old = uselocale(utf8);
  std::string out;
  if (iconv_t cd = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-32LE"); cd != reinterpret_cast<iconv_t>(-1)) {
    char in[4] = {static_cast<char>(ch & 0xFF), static_cast<char>((ch >> 8) & 0xFF), static_cast<char>((ch >> 16) & 0xFF), 0};
    char buffer[16] = {};
    char* inPtr = in;
    char* outPtr = buffer;
    size_t inLeft = 4, outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
      out.assign(buffer, sizeof buffer - outLeft);
    iconv_close(cd);
  }
  uselocale(old);
  freelocale(utf8);
  return out;
}

TEST(CourseFileNames, LettersWithoutAByteFallBackAsTheCLibraryTransliterates) {
  std::vector<char32_t> letters;
  for (char32_t ch = 0x100; ch < 0x180; ++ch) letters.push_back(ch);
  for (char32_t ch = 0x218; ch < 0x21C; ++ch) letters.push_back(ch);
  for (char32_t ch : letters) {
    if (UnicodeToCp1252(ch) >= 0) continue;
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(ch));
    std::string expected = TransliteratedByIconv(ch);
    // Hungarian's double acute reads better as the diaeresis the code page has than as no mark.
    if (ch == 0x150 || ch == 0x151 || ch == 0x170 || ch == 0x171)
      expected = TransliteratedByIconv(ch == 0x150 ? 0xD6 : ch == 0x151 ? 0xF6 : ch == 0x170 ? 0xDC : 0xFC);
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected, "?");
    EXPECT_EQ(std::string(Cp1252Fallback(ch)), expected);
  }
  // Other scripts have nothing near.
  for (char32_t ch : {char32_t{0x416}, char32_t{0x3A9}, char32_t{0x4E2D}}) EXPECT_TRUE(Cp1252Fallback(ch).empty());
}

TEST(CourseFileNames, ANameIsRecordedReadablyAndSaysWhatBecameOfIt) {
  struct Case {
    const char* typed;
    const char* recorded;
    bool replaced, lost;
  };
  const Case cases[] = {
      {"M\xC3\xBCller", "M\xFCller", false, false},
      {"\xC5\x81ukasz", "Lukasz", true, false},
      {"\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Z\xF3lc", true, false},
      {"Erd\xC5\x91s", "Erd\xF6s", true, false},
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "????", false, true},
      {"A\xFF" "B", "A?B", false, true},
  };
  for (const Case& c : cases) {
    bool replaced = true, lost = true;
    EXPECT_EQ(Utf8ToCp1252Readable(c.typed, replaced, lost), c.recorded) << c.typed;
    EXPECT_EQ(replaced, c.replaced) << c.typed;
    EXPECT_EQ(lost, c.lost) << c.typed;
  }
}

}  // namespace
}  // namespace platform
