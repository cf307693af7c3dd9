/*
 * Formats, searches and rewrites strings and string arrays. FormatText goes through VFormatText,
 * which measures the result before writing it, and FormatCount and QuoteText build on that. The
 * two public extension filters share FilterByExtension and differ only in a flag. Pointer
 * arguments are checked for null before use.
 */
#include "foundation/TextUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/Ascii.h"

namespace {

// The extensions of a ";"-separated list, upper-cased; empty entries name nothing.
std::vector<std::string> ExtensionList(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // Empty entries fall out on the way: "AVI;;MOV" gives AVI and MOV.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.push_back(ascii::Upper(list.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

bool HasListedExtension(const std::string& name, const std::vector<std::string>& exts) {
  size_t dot = name.rfind('.');
  // A name without a dot counts as unlisted: KeepFilesByExtension drops it, RemoveFilesByExtension
  // leaves it.
  if (dot == std::string::npos) return false;
  std::string ext = ascii::Upper(name.substr(dot + 1));
  return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

void FilterByExtension(CStringArray& names, const std::string& list, bool keepListed) {
  std::vector<std::string> exts = ExtensionList(list);
  // Erases a name when its listed state differs from the wanted one.
  std::erase_if(names, [&](const std::string& n) { return HasListedExtension(n, exts) != keepListed; });
}

}  // namespace

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormatText(format, args);
  va_end(args);
  return out;
}

std::string VFormatText(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  va_list again;
  // The measuring call uses up args, so the writing call needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  std::string out;
  // A negative n is a formatting error; it gives an empty string, as zero does.
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    // The extra byte is for the terminator, which lands on the string's own.
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

int InsertAtFront(std::string* text, const char* prefix) {
  if (text == nullptr || prefix == nullptr || *prefix == '\0') return 0;
  text->insert(0, prefix);
  return 1;
}

void AppendCharIfMissing(std::string& text, char c) {
  // Empty text stays empty rather than becoming just c.
  if (!text.empty() && text.back() != c) text += c;
}

void RemoveTrailingChar(std::string& text, char c) {
  if (!text.empty() && text.back() == c) text.pop_back();
}

int FindNoCase(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr) return -1;
  size_t pos = ascii::Upper(text).find(ascii::Upper(pattern));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

void FillPattern(void* buffer, const char* pattern, size_t length) {
  if (buffer == nullptr || pattern == nullptr) return;
  size_t plen = std::strlen(pattern);
  if (plen == 0) return;
  char* out = static_cast<char*>(buffer);
  // The last copy may be partial, and no terminator is added: "abc" over 7 bytes gives abcabca.
  for (size_t done = 0; done < length;) {
    size_t n = std::min(plen, length - done);
    std::memcpy(out + done, pattern, n);
    done += n;
  }
}

int CountChar(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

void StripTrailingNewlines(std::string& text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
}

std::string FormatThousands(const std::string& digits) {
  if (digits.size() <= 3) return digits;
  // 1234567 has a head of 1 and gives 1,234,567; 123456 has a head of 0, and the empty check below
  // prevents a leading comma.
  size_t head = digits.size() % 3;
  std::string out = digits.substr(0, head);
  for (size_t i = head; i < digits.size(); i += 3) {
    if (!out.empty()) out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

std::string FormatCount(const char* text1, int count, const char* noun, const char* text2) {
  // The plural s starts at 2, so 0 and 1 keep the bare noun. A null text still leaves its space.
  return FormatText("%s %i %s%s %s", text1 ? text1 : "", count, noun ? noun : "", count >= 2 ? "s" : "",
                    text2 ? text2 : "");
}

std::string QuoteText(const void* bytes, size_t length, int wrap) {
  static const char kKept[] = " !(),.<>?{}";
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  std::string out = "\"";
  int count = 0;
  for (size_t i = 0; p != nullptr && i < length; ++i) {
    unsigned char c = p[i];
    // strchr also matches the terminator, so a zero byte has to be ruled out first to end up
    // escaped.
    if (ascii::IsAlnum(static_cast<char>(c)) || (c != '\0' && std::strchr(kKept, c) != nullptr))
      out += static_cast<char>(c);
    else if (c == '"')
      out += "\\\"";
    else
      out += FormatText("\\x%x", c);
    // Counts source bytes, not characters written, so an escape counts as one.
    if (wrap == 1) {
      if (count == 40) {
        out += "\"\n\"";
        count = 1;
      } else {
        ++count;
      }
    }
  }
  out += '"';
  return out;
}

std::string EscapeBytesHex(const void* bytes, size_t length, int quote, int prefix) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (p == nullptr || length == 0) return std::string();
  std::string out;
  if (quote == 1) out += '"';
  int count = 0;
  for (size_t i = 0; i < length; ++i) {
    if (prefix == 1) out += "\\x";
    ascii::AppendHex(out, p[i]);
    // The increment comes before the test, so a full line holds 41 bytes.
    if (quote == 1 && ++count > 40) {
      out += "\"\r\n\"";
      count = 0;
    }
  }
  if (quote == 1) out += '"';
  return out;
}

int IsVideoFileExt(const std::string& name) {
  if (name.size() < 3) return 0;
  // Compares the last three characters without asking for a dot before them.
  std::string ext = ascii::Upper(name.substr(name.size() - 3));
  for (const char* v : {"AVI", "MOV", "MPG", "FLC", "FLI"})
    if (ext == v) return 1;
  return 0;
}

void MergeStringArrays(CStringArray* target, const CStringArray* source) {
  if (target == nullptr || source == nullptr) return;
  // A copy when both are the same array: appending would otherwise invalidate the walk.
  const CStringArray from = *source;
  // Searching the growing target also drops repeats within the source; repeats already in the
  // target stay.
  for (const std::string& s : from)
    if (std::find(target->begin(), target->end(), s) == target->end()) target->push_back(s);
}

CStringArray SubtractStringArrays(const CStringArray& a, const CStringArray& b) {
  CStringArray out = a;
  for (const std::string& s : b) {
    // Removes one match per entry of b: {x, x, y} minus {x} leaves {x, y}.
    auto it = std::find(out.begin(), out.end(), s);
    if (it != out.end()) out.erase(it);
  }
  return out;
}

int FindStringInArray(const CStringArray* array, const std::string& text) {
  if (array == nullptr) return -1;
  auto it = std::find(array->begin(), array->end(), text);
  return it == array->end() ? -1 : static_cast<int>(it - array->begin());
}

void KeepFilesByExtension(CStringArray& names, const std::string& list) { FilterByExtension(names, list, true); }

void RemoveFilesByExtension(CStringArray& names, const std::string& list) { FilterByExtension(names, list, false); }

// Replaces characters one for one, so the length stays the same. Without keepBlanks, "My
// File-1.HTM" becomes "my_file_1.htm".
void MakeHtmlName(std::string& name, bool keepPath, bool keepBlanks) {
  for (char& c : name) {
    if (c == ' ') {
      if (!keepBlanks) c = '_';
    } else if (c == '-') {
      c = '_';
    } else if (ascii::IsAlnum(c) || c == '.') {
      c = ascii::ToLower(c);
    } else if (!(keepPath && (c == ':' || c == '\\'))) {
      // With keepPath, colons and backslashes stay, but a forward slash still ends up here.
      c = '_';
    }
  }
}
