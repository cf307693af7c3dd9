// Interprets arbitrary bytes as a plot: the interpreter must end on every text, within the cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "images/HpglPlot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::VectorPicture pic = corvane::ReadHpgl(std::string_view(reinterpret_cast<const char*>(data), size));
  if (pic.commands.size() > corvane::kMaxVectorCommands) __builtin_trap();
  return 0;
}
