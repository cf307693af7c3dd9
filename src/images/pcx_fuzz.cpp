// Reads arbitrary bytes as a PCX picture.
#include "images/Pcx.h"
#include "images/testing/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::CPcx picture(nullptr);
  if (picture.Load(rastertest::FuzzInputFile(data, size))) picture.GetRect();
  return 0;
}
