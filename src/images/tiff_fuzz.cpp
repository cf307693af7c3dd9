// Reads arbitrary bytes as a TIFF picture.
#include "images/Tiff.h"
#include "images/testing/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::CTiff picture(nullptr);
  if (picture.Load(rastertest::FuzzInputFile(data, size))) picture.GetRect();
  return 0;
}
