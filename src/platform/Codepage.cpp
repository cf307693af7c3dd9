/*
 * Converts single-byte Windows text to and from Unicode and UTF-8. Code page 1252 is worked out
 * from a small table here, while the others from 1250 to 1258 get a 256-entry table, filled
 * through iconv on first use and kept. All conversions from UTF-8 to 1252 run through FromUtf8,
 * whose arguments decide what becomes of stray bytes and of characters 1252 lacks. The file name
 * functions build on these, since a name on disk may be UTF-8 or the raw course bytes.
 */
#include "platform/Codepage.h"

#include <iconv.h>
#include <sys/stat.h>

#include <array>
#include <mutex>

namespace platform {
namespace {

// 0x80-0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// For example U+20AC takes the last branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    // The table holds nothing beyond the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 when it is malformed (overlong,
// surrogate, beyond U+10FFFF, cut short or a stray continuation byte).
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& ch) {
  // The caller must pass i below text.size(). On failure ch may hold a partial value, so the
  // length has to be tested first.
  const auto b0 = static_cast<uint8_t>(text[i]);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    ch = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, min = 0x80, ch = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, ch = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, ch = b0 & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (b & 0x3F);
  }
  // The smallest value allowed for the length catches overlong forms: C1 81 decodes to 0x41, which
  // is below 0x80 and is refused.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return len;
}

// Kept bytes do not count as lost, so only the first choice sets that flag for a stray byte.
enum StrayByte { kStrayByteLost, kStrayByteKept };

// UTF-8 as Windows-1252. A byte outside a sequence becomes '?' or stays the byte it is; a
// character without a byte of its own becomes its near letter (with `nearLetters`) or '?'.
// `replaced` and `lost` tell whether either happened.
std::string FromUtf8(std::string_view utf8, StrayByte stray, bool nearLetters, bool& replaced, bool& lost) {
  replaced = lost = false;
  std::string out;
  // This is enough for the whole result: a stray byte gives one byte, and the two-letter
  // replacements stand for characters that take two bytes in UTF-8.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t ch = 0;
    const size_t len = DecodeUtf8(utf8, i, ch);
    if (len == 0) {
      out += stray == kStrayByteKept ? utf8[i] : kCp1252Unmappable;
      lost = lost || stray == kStrayByteLost;
      // Only one byte is skipped, so decoding picks up again at the very next one: E2 41 gives '?'
      // and then 'A', not a single '?'.
      ++i;
      continue;
    }
    i += len;
    if (const int byte = UnicodeToCp1252(ch); byte >= 0) {
      out += static_cast<char>(byte);
    } else if (const std::string_view near = nearLetters ? Cp1252Fallback(ch) : std::string_view(); !near.empty()) {
      out += near;
      replaced = true;
    } else {
      out += kCp1252Unmappable;
      lost = true;
    }
  }
  return out;
}

}  // namespace

// The table maps bytes 1252 leaves undefined, such as 0x81, to the same number, so all 256 bytes
// have distinct characters and survive a round trip through UnicodeToCp1252.
char32_t Cp1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// U+0080 itself gives -1, because byte 0x80 belongs to U+20AC.
int UnicodeToCp1252(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == ch) return 0x80 + i;
  return -1;
}

namespace {

using CodePageTable = std::array<char32_t, 256>;
constexpr int kFirstCodePage = 1250;
constexpr int kLastCodePage = 1258;

// One byte through the C library's converter; the control character of the same number when the
// code page leaves the byte undefined (or the converter is missing).
char32_t ConvertByte(iconv_t cd, uint8_t byte) {
  char in = static_cast<char>(byte);
  unsigned char out[8] = {};
  char* inp = &in;
  size_t inLeft = 1;
  char* outp = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  // Returns the converter to its initial state, as one descriptor serves all the bytes and an
  // earlier one may have failed or left a letter pending.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  // A converter that composes characters (1258) holds a letter back until it is flushed.
  if (done != static_cast<size_t>(-1)) iconv(cd, nullptr, nullptr, &outp, &outLeft);
  // Fewer than four bytes written means no whole UTF-32 character came out.
  if (done == static_cast<size_t>(-1) || sizeof out - outLeft < 4) return byte;
  // Put together byte by byte because the converter was asked for little-endian output, whatever
  // the machine's own order.
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// The page must lie within 1250 to 1258, since the index is not checked; callers ask
// IsKnownCodePage first. Each page has its own once flag, so threads wait only for the page they
// need, and the returned reference stays valid because the tables are static.
const CodePageTable& TableOf(int codePage) {
  static std::array<CodePageTable, kLastCodePage - kFirstCodePage + 1> tables;
  static std::array<std::once_flag, kLastCodePage - kFirstCodePage + 1> built;
  const size_t index = static_cast<size_t>(codePage - kFirstCodePage);
  std::call_once(built[index], [&] {
    CodePageTable& table = tables[index];
    if (codePage == 1252) {
      for (int b = 0; b < 256; ++b) table[static_cast<size_t>(b)] = Cp1252ToUnicode(static_cast<uint8_t>(b));
      return;
    }
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      // The ASCII half never goes through iconv. If the converter could not be opened, the upper
      // half is read as 1252, so 0x80 becomes U+20AC.
      table[byte] = b < 0x80 || cd == reinterpret_cast<iconv_t>(-1) ? Cp1252ToUnicode(byte) : ConvertByte(cd, byte);
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  });
  return tables[index];
}

}  // namespace

bool IsKnownCodePage(int codePage) { return codePage >= kFirstCodePage && codePage <= kLastCodePage; }

char32_t CodePageToUnicode(int codePage, uint8_t byte) {
  // An unknown code page is treated as 1252 rather than refused; UnicodeToCodePage does the same.
  if (!IsKnownCodePage(codePage) || codePage == 1252) return Cp1252ToUnicode(byte);
  return TableOf(codePage)[byte];
}

int UnicodeToCodePage(int codePage, char32_t ch) {
  if (!IsKnownCodePage(codePage) || codePage == 1252) return UnicodeToCp1252(ch);
  if (ch < 0x80) return static_cast<int>(ch);
  const CodePageTable& table = TableOf(codePage);
  // Searches upwards, so the lowest byte wins if two share a character.
  for (int b = 0x80; b < 256; ++b)
    if (table[static_cast<size_t>(b)] == ch) return b;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// Empty and pure ASCII text both count as UTF-8.
bool IsUtf8(std::string_view bytes) {
  char32_t ch = 0;
  for (size_t i = 0, len = 0; i < bytes.size(); i += len)
    if ((len = DecodeUtf8(bytes, i, ch)) == 0) return false;
  return true;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  bool replaced = false, lost = false;
  return FromUtf8(utf8, kStrayByteLost, false, replaced, lost);
}

// The UTF-8 spelling comes first and the raw bytes second. ASCII text is the same in both and
// gives one name, so the list is never empty: "abc" gives one candidate, the single byte E9 gives
// C3 A9 and then E9.
std::vector<std::string> FileNameCandidates(std::string_view text) {
  std::vector<std::string> names{Cp1252ToUtf8(text)};
  if (names.front() != text) names.emplace_back(text);
  return names;
}

std::string CourseTextToFileName(std::string_view text) {
  std::vector<std::string> names = FileNameCandidates(text);
  for (std::string& name : names) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link whose target is missing still counts as an
    // existing name.
    if (::lstat(name.c_str(), &st) == 0) return std::move(name);
  }
  // With no match on disk, as for a file about to be created, the UTF-8 spelling is used.
  return std::move(names.front());
}

// Stray bytes are kept so that a name stored as raw 1252 comes back unchanged and
// CourseTextToFileName can find it again as its second candidate.
std::string FileNameToCourseText(std::string_view name) {
  bool replaced = false, lost = false;
  return FromUtf8(name, kStrayByteKept, false, replaced, lost);
}

// Valid sequences are copied whole, including characters 1252 lacks, and each stray byte is read
// as 1252, so the result is always valid UTF-8: a lone E9 becomes C3 A9.
std::string FileNameToShownUtf8(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    char32_t ch = 0;
    const size_t len = DecodeUtf8(name, i, ch);
    if (len == 0) {
      AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(name[i])));
      ++i;
    } else {
      out.append(name.substr(i, len));
      i += len;
    }
  }
  return out;
}

namespace {

// U+0100-U+017F (Latin Extended-A).
constexpr std::string_view kLatinExtendedA[] = {
    "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",  //
    "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",  //
    "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",  //
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "q", "L", "l", "L", "l", "L", "l", "L",  //
    "l", "L", "l", "N", "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",  //
    "\xD6", "\xF6", "\x8C", "\x9C", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",  //
    "\x8A", "\x9A", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",  //
    "\xDC", "\xFC", "U", "u", "W", "w", "Y", "y", "\x9F", "Z", "z", "Z", "z", "\x8E", "\x9E", "s",  //
};
// U+0218-U+021B (the letters with a comma below).
constexpr std::string_view kCommaBelow[] = {"S", "s", "T", "t"};
// The letters are found by position, so a dropped or extra entry would shift all those after it;
// this stops the build instead.
static_assert(std::size(kLatinExtendedA) == 0x80);

}  // namespace

// The result is in 1252 bytes, not UTF-8: U+0150 gives the byte D6. An empty view means there is
// no near letter.
std::string_view Cp1252Fallback(char32_t ch) {
  if (ch >= 0x100 && ch < 0x180) return kLatinExtendedA[ch - 0x100];
  if (ch >= 0x218 && ch < 0x21C) return kCommaBelow[ch - 0x218];
  return {};
}

// Both flags are overwritten on each call, so a caller converting several texts has to combine
// them itself.
std::string Utf8ToCp1252Readable(std::string_view utf8, bool& replaced, bool& lost) {
  return FromUtf8(utf8, kStrayByteLost, true, replaced, lost);
}

}  // namespace platform
