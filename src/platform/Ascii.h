#pragma once
// Letter case, letters and hexadecimal digits of single-byte texts. Only the ASCII letters have a
// case here: course texts are Windows-1252 bytes, and the system's own comparisons (names,
// keys, extensions) never fold the bytes above 127, whatever the process locale says.
#include <cstddef>
#include <string>
#include <string_view>

namespace ascii {

inline constexpr char kHexUpper[] = "0123456789ABCDEF";
inline constexpr char kHexLower[] = "0123456789abcdef";

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }
constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToUpper(c);
  return out;
}
inline std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToLower(c);
  return out;
}

// Below, above or equal to zero as a sorts before, after or with b when letters are folded to
// lower case; bytes compare unsigned and a prefix sorts first.
constexpr int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(ToLower(a[i]));
    const unsigned char cb = static_cast<unsigned char>(ToLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// The value of a hexadecimal digit in either case; -1 for any other character.
constexpr int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Appends the byte as two hexadecimal digits from the given table.
inline void AppendHex(std::string& out, unsigned char byte, const char* digits = kHexUpper) {
  out += digits[byte >> 4];
  out += digits[byte & 15];
}
// Every byte that escape() picks as "%XX" (upper-case digits), the others as they are.
template <typename Pred>
std::string PercentEscape(std::string_view s, Pred escape) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (escape(b)) {
      out += '%';
      AppendHex(out, b);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ascii
