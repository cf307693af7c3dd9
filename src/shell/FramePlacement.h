#pragma once
// The frame's placement as the profile keeps it (CurrentFrameState\FRAME): ten numbers in the
// order of a window placement record. No window needed.
#include <cstdint>
#include <string>

struct FramePlacement {
  uint32_t flags = 0;
  uint32_t showCmd = 0;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum : uint32_t { kSwShowNormal = 1, kSwShowMinimized = 2, kSwShowMaximized = 3, kWpfRestoreToMaximized = 2 };

extern const char* const kFrameStateSection;  // "CurrentFrameState"
extern const char* const kFrameStateKey;      // "FRAME"

// Reads one number at cursor (decimal, or hexadecimal after 0x/0X, an optional leading '-'),
// skipping white space before and after; 0 at the end of the text. The cursor is left on the next
// character. The value wraps like the stored unsigned fields rather than failing.
int ParseFrameNumber(const char*& cursor);

// The ten numbers as they are written; a maximised frame is stored as show state 3, flags 2.
std::string FormatFramePlacement(FramePlacement placement, bool maximized);
// Reads all ten numbers; missing ones read as 0.
FramePlacement ParseFramePlacement(const std::string& text);
// The show command start-up uses: the saved show state, or fallback when nothing was saved
// (the text begins with '*').
int SavedShowCommand(const std::string& text, int fallback);
