// Reads any bytes as a stored document (native of any version, plain text or RTF). The first byte
// picks the way in: with its lowest bit clear the rest is read from memory, stored and the stored
// form read again; with it set the rest is read as a file's text, with its line ends. One way an
// input halves the work each input costs.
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
  if (size == 0) return 0;
  const bool asFile = (data[0] & 1) != 0;
  auto block = std::make_shared<const std::string>(reinterpret_cast<const char*>(data + 1), size - 1);
  if (asFile) {
    richtext::TerDocument fromFile;
    fromFile.report = Quiet;
    richtext::TerRead(fromFile, *block, true);
    return 0;
  }
  richtext::TerDocument doc;
  doc.report = Quiet;
  richtext::LoadDocumentFromBlock(doc, block, "", true);
  richtext::SetSaveFormat(doc, richtext::kFormatNative);
  if (auto saved = richtext::SaveDocumentToBlock(doc)) {
    richtext::TerDocument again;
    again.report = Quiet;
    richtext::LoadDocumentFromBlock(again, saved, "", false);
  }
  return 0;
}
