// Reads arbitrary bytes as a JPEG picture.
#include "images/Jpeg.h"
#include "images/testing/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane::CJpeg picture(nullptr);
  if (picture.Load(rastertest::FuzzInputFile(data, size))) picture.GetRect();
  return 0;
}
