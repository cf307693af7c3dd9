// Passes arbitrary text through every combination of the line writer's filters and a table of
// replacements, the way course text reaches generated pages and scripts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/HtmlLine.h"

namespace {
struct Sink {
  size_t bytes = 0;
  void Write(const void*, uint32_t count) { bytes += count; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned switches = data[0];
  CHtmlLine line;
  line.SetStripComments(switches & 1);
  line.SetSkipBlank((switches >> 1) & 1);
  line.SetTrimLeading((switches >> 2) & 1);
  line.SetTrimTrailing((switches >> 3) & 1);
  line.SetSqueeze((switches >> 4) & 1);
  if (switches & 0x20) {
    line.AddReplacement("document", "d");
    line.AddReplacement("ab", "bbaa");  // joins with its neighbours into new occurrences
    line.AddReplacement("a", "aa");     // holds its own search text
    line.AddReplacement("", "x");
  }
  Sink sink;
  line.Set(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  line.WriteLine(&sink);
  return 0;
}
