#pragma once
// Text helpers over single-byte texts. Letter case is folded for the ASCII letters only, as the
// system's own comparisons do.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// printf-style formatting into a string of exactly the needed size (never cut, never overrun).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Puts the prefix before the text. 0 when either is missing or the prefix is empty, else 1.
int InsertAtFront(std::string* text, const char* prefix);
// Appends the character to a non-empty text whose last character differs.
void AppendCharIfMissing(std::string& text, char c);
// Removes the last character of a non-empty text when it is that character.
void RemoveTrailingChar(std::string& text, char c);
// Position of the first occurrence of pattern in text ignoring letter case; -1 when absent or
// when either is missing.
int FindNoCase(const char* text, const char* pattern);
// Fills length bytes with the pattern repeated, the last copy cut short; no terminating zero.
// An empty or missing pattern leaves the buffer untouched.
void FillPattern(void* buffer, const char* pattern, size_t length);
// How often c occurs in the text.
int CountChar(const std::string& text, char c);
// Removes every carriage return and line feed at the end.
void StripTrailingNewlines(std::string& text);
// "1234567" -> "1,234,567"; texts of three characters or fewer come back unchanged.
std::string FormatThousands(const std::string& digits);
// "%s %i %s%s %s", with an "s" after the noun for a count of 2 or more.
std::string FormatCount(const char* text1, int count, const char* noun, const char* text2);
// The bytes as a double-quoted literal with backslash escapes; with wrap, broken into runs of
// 41 then 40 input characters by "\"\n\"".
std::string QuoteText(const void* bytes, size_t length, int wrap);
// Each byte as "%02X", after "\\x" when prefix is 1. With quote 1 the text is double-quoted and
// broken after every 41 bytes by "\"\r\n\""; an empty input gives an empty text.
std::string EscapeBytesHex(const void* bytes, size_t length, int quote, int prefix);
// An HTML-safe file name, in place: blanks become "_" unless kept, "-" becomes "_", ASCII
// letters, digits, blanks and "." stay, ":" and "\\" stay only with keepPath, everything else
// becomes "_"; then the whole name is lower-cased.
void MakeHtmlName(std::string& name, bool keepPath, bool keepBlanks);
// 1 when the last three characters, upper-cased, are AVI, MOV, MPG, FLC or FLI.
int IsVideoFileExt(const std::string& name);

// String arrays.
using CStringArray = std::vector<std::string>;
// Appends to target every string of source that target does not hold (exact comparison);
// nothing when either is missing.
void MergeStringArrays(CStringArray* target, const CStringArray* source);
// The strings of a, less the first occurrence of each string of b.
CStringArray SubtractStringArrays(const CStringArray& a, const CStringArray& b);
// Index of the first equal string; -1 when absent or when the array is missing.
int FindStringInArray(const CStringArray* array, const std::string& text);
// list: extensions separated by ";" (a missing final ";" is supplied). A name's extension is
// the text after its last "."; compared without regard to case. The first keeps only the names
// whose extension is listed, the second removes them.
void KeepFilesByExtension(CStringArray& names, const std::string& list);
void RemoveFilesByExtension(CStringArray& names, const std::string& list);
