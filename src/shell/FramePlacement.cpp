/*
 * Turns a window placement into one line of ten numbers parted by blanks, and back. Writer and
 * reader share one field order and no field names, so a change to one needs the same change to the
 * other. Reading hands a single cursor from number to number, each call starting where the last
 * one stopped.
 */
#include "shell/FramePlacement.h"

#include <cctype>
#include <cstdio>

#include "platform/Ascii.h"

const char* const kFrameStateSection = "CurrentFrameState";
const char* const kFrameStateKey = "FRAME";

namespace {
void SkipBlanks(const char*& cursor) {
  while (*cursor && std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
}
}  // namespace

int ParseFrameNumber(const char*& cursor) {
  if (!cursor || !*cursor) return 0;
  SkipBlanks(cursor);
  bool negative = false;
  if (*cursor == '-') {
    negative = true;
    ++cursor;
  }
  // Unsigned accumulation: a stored value above INT_MAX wraps instead of overflowing.
  uint32_t value = 0;
  if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
    cursor += 2;
    for (int d; (d = ascii::HexValue(*cursor)) >= 0; ++cursor) value = value * 16u + static_cast<uint32_t>(d);
  } else {
    // With no digit here the result is 0 and the cursor stays put, so a stray letter makes every
    // later field 0 too.
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor) value = value * 10u + static_cast<uint32_t>(*cursor - '0');
  }
  SkipBlanks(cursor);
  // Negation is modulo 2^32: 12 becomes 4294967284, which the cast turns into -12.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

std::string FormatFramePlacement(FramePlacement p, bool maximized) {
  if (maximized) {
    p.showCmd = kSwShowMaximized;
    p.flags = kWpfRestoreToMaximized;
  }
  // Ten numbers of up to 10 digits, nine blanks and the terminator need 110 bytes at most.
  char text[160];
  std::snprintf(text, sizeof text, "%u %u %u %u %u %u %u %u %u %u", p.flags, p.showCmd,
                static_cast<uint32_t>(p.minX), static_cast<uint32_t>(p.minY), static_cast<uint32_t>(p.maxX),
                static_cast<uint32_t>(p.maxY), static_cast<uint32_t>(p.left), static_cast<uint32_t>(p.top),
                static_cast<uint32_t>(p.right), static_cast<uint32_t>(p.bottom));
  return text;
}

FramePlacement ParseFramePlacement(const std::string& text) {
  const char* cursor = text.c_str();
  FramePlacement p;
  p.flags = static_cast<uint32_t>(ParseFrameNumber(cursor));
  p.showCmd = static_cast<uint32_t>(ParseFrameNumber(cursor));
  int32_t* rest[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
  for (int32_t* field : rest) *field = ParseFrameNumber(cursor);
  return p;
}

int SavedShowCommand(const std::string& text, int fallback) {
  // Only these two cases give the fallback; a text of "0" gives 0.
  if (text.empty() || text[0] == '*') return fallback;
  return static_cast<int>(ParseFramePlacement(text).showCmd);
}
