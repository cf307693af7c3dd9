#pragma once
// Checksums of stored data. The 32-bit one guards every data chunk and the course password check
// value; the 16-bit one is kept for the generated script that recomputes it in a browser.
#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/HtmlLine.h"
#include "foundation/TextUtil.h"

// The 256 entries of the reflected CRC-32 table (polynomial 0xEDB88320), built on first use.
const uint32_t* BuildCrc32Table();

// Folds length bytes into crc, no final inversion. Chunks start from 0xFFFFFFFF, so the stored
// value is the complement of the usual CRC-32 ("abc" gives 0xCADBBE3D).
uint32_t Crc32(uint32_t crc, const void* data, size_t length);

// The reflected CRC-16 over the table of polynomial 0xA001.
const std::array<uint16_t, 256>& Crc16Table();
uint16_t Crc16Add(uint16_t crc, uint8_t byte);
uint16_t Crc16Buffer(const void* data, size_t length);  // from 0
uint16_t Crc16AddString(uint16_t crc, const char* text);  // up to the terminating NUL; "abc" from 0 gives 0x9738

// Writes to an open file (anything with Write(bytes, count) returning the count written) the
// JavaScript that computes the same CRC-16: the table as the array "ct", then crc16Add(crc, c)
// and crc16AddString(string). Lines end with CR LF. 1 when the file took every byte.
template <class File>
int WriteCrc16Script(File* file) {
  if (!file) return 0;
  // The line writer lets a short write pass; this sink notices it.
  struct Sink {
    File* file;
    bool complete = true;
    size_t Write(const void* bytes, size_t count) {
      size_t n = file->Write(bytes, count);
      complete = complete && n == count;
      return n;
    }
  } sink{file};
  static constexpr const char* kArray = "ct";
  CHtmlLine line;
  line.Format("var %s = new Array();", kArray);
  line.WriteLine(&sink);
  const auto& table = Crc16Table();
  line.clear();
  for (unsigned i = 0; i < table.size(); ++i) {
    line.Append(FormatText(" %s[%u]=0x%04X;", kArray, i, table[i]));
    if (i % 4 == 3) {
      line.WriteLine(&sink);
      line.clear();
    }
  }
  line.Set("function crc16Add(crc, c)");
  line.WriteLine(&sink);
  line.Format("{ return(((crc>>8) & 0x00ff) ^ (%s[(crc ^ c) & 0x00ff])); };", kArray);
  line.WriteLine(&sink);
  for (const char* text : {"function crc16AddString(string)", "{ var j;", "  var uCrc = 0;", "  var uLength = string.length;",
                           "  for(j=0 ; j < uLength ; j++) { uCrc = crc16Add(uCrc, string.charCodeAt(j)); };",
                           "  return(uCrc);", "};"}) {
    line.Set(text);
    line.WriteLine(&sink);
  }
  return sink.complete ? 1 : 0;
}
