// Plays arbitrary bytes as a GIF animation: a few frames forward, one back, forward again.
#include "images/Gif.h"
#include "images/testing/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = rastertest::FuzzInputFile(data, size);
  corvane::CGif gif(nullptr);
  for (int i = 0; i < 8 && gif.Load(path); ++i) {
    gif.GetRect();
    corvane::PrepareNextGifFrame(gif, true, i != 4);
  }
  return 0;
}
