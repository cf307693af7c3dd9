#include "foundation/AppMessageBox.h"

#include <cstdarg>
#include <cstdio>

#include "platform/ProfileStore.h"

namespace {
constexpr size_t kMessageBufferSize = 1024;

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
  va_start(args, key);
  std::string s = VFormat(format, args);
  va_end(args);
  return ShowConfirmBox(s.c_str(), type, key);
}

int ShowConfirmBox(const char* text, uint32_t type, const char* key) {
  using namespace platform;
  uint32_t buttons = type & kMbTypeMask;
  if ((type & kMbIconMask) == 0 &&
      (buttons == kMbOk || buttons == kMbOkCancel || buttons == kMbYesNoCancel || buttons == kMbYesNo))
    type |= kMbIconExclamation;
  std::string k = key ? key : "";
  if (!k.empty()) {
    int stored = GetProfileInt("Confirmations", k, 0);
    if (stored != 0) {
      for (int b : ButtonsOf(type))
        if (b == stored) return stored;
      return (buttons == kMbYesNo || buttons == kMbYesNoCancel) ? kIdYes : kIdOk;
    }
  }
  return Show(text ? text : "", type, 0);
}
