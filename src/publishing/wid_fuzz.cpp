// Widget files as the editor's Load takes them: any bytes, measured as the file's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "publishing/WebWidget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> block(data, data + size);
  block.resize(size + 32, 0);
  CDataChunk target;
  target.SetName(publishing::kWebWidgetChunkName);
  if (publishing::TakeWidgetImage(block, size, target) == publishing::WidgetFileResult::Taken) {
    publishing::WebWidgetFields fields;
    publishing::ExchangeWidgetFields(target, fields, false);
  }
  return 0;
}
