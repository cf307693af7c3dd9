// Reads any bytes as a stored document (native of any version, plain text or RTF, from memory and
// with a file's line ends), then stores what was read and reads that again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "richtext/NativeReader.h"
#include "richtext/NativeWriter.h"

namespace {
void Quiet(const std::string&, const std::string&) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto block = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  richtext::TerDocument doc;
  doc.report = Quiet;
  richtext::LoadDocumentFromBlock(doc, block, "", true);
  richtext::SetSaveFormat(doc, richtext::kFormatNative);
  if (auto saved = richtext::SaveDocumentToBlock(doc)) {
    richtext::TerDocument again;
    again.report = Quiet;
    richtext::LoadDocumentFromBlock(again, saved, "", false);
  }
  richtext::TerDocument fromFile;
  fromFile.report = Quiet;
  richtext::TerRead(fromFile, *block, true);
  return 0;
}
