/*
 * Brings text to the user along two paths: plain messages end in Show and
 * platform::ShowMessageBox, confirmations end in confirm::Run. The printf-style variants first
 * build a bounded string with VFormat, and the call-site number is an unnamed parameter that none
 * of the wrappers pass on. Beside them stand helpers that only produce text: an escaper and a
 * reader of program versions. Nothing is kept between calls.
 */
#include "foundation/AppMessageBox.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/ConfirmBox.h"
#include "foundation/FilePaths.h"
#include "foundation/FileVersion.h"
#include "platform/ProfileStore.h"

namespace {
constexpr size_t kMessageBufferSize = 1024;

// Returns at most 1,023 characters, since vsnprintf keeps the last byte of the buffer for the
// terminator. A null format counts as empty, and an encoding error (negative n) gives an empty
// string.
std::string VFormat(const char* format, va_list args) {
  char buffer[kMessageBufferSize];
  int n = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
  if (n < 0) return std::string();
  return std::string(buffer);
}

int Show(const std::string& text, uint32_t type, uint32_t helpId) {
  return platform::ShowMessageBox({platform::kApplicationName, text, type, helpId});
}
}  // namespace

std::string FormatMessageText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

int AppMessageBox(uint32_t, const char* text, uint32_t type) { return Show(text ? text : "", type, 0); }

int AppMessageBoxOK(uint32_t, const char* text) { return Show(text ? text : "", platform::kMbOk, 0); }

int AppMessageBoxHelp(uint32_t, const char* text, uint32_t type, uint32_t helpId) {
  return Show(text ? text : "", type, helpId);
}

int AppMessageBoxF(uint32_t, uint32_t type, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return Show(s, type, 0);
}

int AppMessageBoxHelpF(uint32_t, uint32_t type, uint32_t helpId, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return Show(s, type, helpId);
}

int AppMessageBoxStr(uint32_t, const std::string& text, uint32_t type) { return Show(text, type, 0); }

int AppMessageBoxStrOK(uint32_t, const std::string& text) { return Show(text, platform::kMbOk, 0); }

int AppConfirmBox(uint32_t, const char* text, uint32_t type, const char* key) {
  return ShowConfirmBox(text, type, key);
}

int AppConfirmBoxF(uint32_t, uint32_t type, const char* format, const char* key, ...) {
  va_list args;
  // va_start has to name key, the last fixed parameter, although the values belong to format.
  va_start(args, key);
  std::string s = VFormat(format, args);
  va_end(args);
  return ShowConfirmBox(s.c_str(), type, key);
}

int ShowConfirmBox(const char* text, uint32_t type, const char* key) {
  return confirm::Run(text ? text : "", type, key ? key : "");
}

void EscapeForMetaText(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Quotes grow to two characters, so the result is built in a second string: it's becomes
      // it\'s.
      case '<':
      case '>': out += '_'; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      default: out += c;
    }
  }
  text = std::move(out);
}

std::string GetProgramVersionOf(const std::string& file) {
  CFileVersionInfo info;
  std::string version;
  if (info.Load(file)) version = info.GetString("FileVersion");
  // A failed load and an empty FileVersion string both end here.
  if (version.empty()) return "Unknown Version";
  for (char& c : version)
    if (c == ',') c = '.';
  return version;
}

std::string GetProgramVersion() { return GetProgramVersionOf(GetProgramPath()); }
