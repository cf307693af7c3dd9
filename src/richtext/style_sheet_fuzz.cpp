// The style-sheet reader on any bytes; what it reads must write back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "richtext/StyleSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto styles = richtext::ReadStyleSheet(std::span<const uint8_t>(data, size));
  if (styles.size() != size / 192) std::abort();
  const auto written = richtext::WriteStyleSheet(styles);
  const auto again = richtext::ReadStyleSheet(written);
  size_t inUse = 0;
  for (const auto& s : styles) inUse += s.inUse != 0;
  if (again.size() != inUse) std::abort();
  return 0;
}
