/*
 * Turns a block of bytes into text lines of 16 bytes each, in hex and as characters with a
 * checksum, and ends with a checksum over the whole block. ShowHexDumpDialog passes the lines to
 * the presenter held in Presenter(), or logs the dialog as answered when none is set. That
 * presenter is shared by the process, so SetHexDumpPresenter affects later dialogs only.
 */
#include "storage/HexDump.h"

#include <cstdio>
#include <utility>

#include "foundation/AppMessageBox.h"
#include "foundation/Crc.h"

namespace {

HexDumpPresenter& Presenter() {
  static HexDumpPresenter presenter;
  return presenter;
}

char TextColumnChar(uint8_t b) {
  // Zero shows as a blank and other control bytes as a dot; so does everything from 125 up, which
  // includes '}' and '~'.
  if (b == 0) return ' ';
  if (b < 32 || b >= 125) return '.';
  return static_cast<char>(b);
}

}  // namespace

std::vector<std::string> HexDumpLines(const uint8_t* data, size_t count) {
  std::vector<std::string> lines;
  if (!data || count == 0) return lines;
  uint32_t total = 0xFFFFFFFFu;
  for (size_t offset = 0; offset < count; offset += 16) {
    size_t n = count - offset < 16 ? count - offset : 16;
    const uint8_t* row = data + offset;
    // Each line's sum starts afresh from its own seed, while the total carries on from row to row.
    uint32_t lineSum = Crc32(0x0000FFFFu, row, n);
    total = Crc32(total, row, n);
    char line[160];
    int len = std::snprintf(line, sizeof line, "%08X: ", static_cast<uint32_t>(offset));
    std::string text;
    // Bytes past the end of a short last line are shown as blanks.
    for (size_t i = 0; i < 16; ++i) {
      // A dash before the ninth byte splits the row into two halves of eight.
      const char* sep = i == 8 ? "-" : "\t";
      if (i < n) {
        len += std::snprintf(line + len, sizeof line - len, "%s%02X", sep, row[i]);
        text += TextColumnChar(row[i]);
      } else {
        len += std::snprintf(line + len, sizeof line - len, "%s  ", sep);
      }
    }
    std::snprintf(line + len, sizeof line - len, " \t");
    char tail[32];
    std::snprintf(tail, sizeof tail, "\t\t(%08X)", lineSum);
    lines.push_back(std::string(line) + text + tail);
  }
  char last[32];
  std::snprintf(last, sizeof last, "Total CRC: %08X", total);
  lines.emplace_back(last);
  return lines;
}

void ShowHexDumpDialog(const std::string& title, const uint8_t* data, size_t count) {
  std::vector<std::string> lines;
  if (!data)
    AppMessageBox(22001, "Data pointer is NULL.", platform::kMbIconStop);
  else if (count == 0)
    AppMessageBox(22002, "Count is ZERO.", platform::kMbIconStop);
  else
    lines = HexDumpLines(data, count);
  // Also reached after an error message, in which case the presenter gets no lines.
  if (Presenter())
    Presenter()(title, lines);
  else
    platform::autoanswer::Log("dialog: " + title + " -> ok");
}

void SetHexDumpPresenter(HexDumpPresenter presenter) { Presenter() = std::move(presenter); }
