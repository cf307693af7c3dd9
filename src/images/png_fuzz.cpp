// Reads arbitrary bytes as a PNG picture.
#include "images/Png.h"
#include "images/testing/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::CPng picture(nullptr);
  if (picture.Load(rastertest::FuzzInputFile(data, size))) picture.GetRect();
  return 0;
}
