// Feeds arbitrary text to the template reader line by line, as a template file reaches it, with
// builders that fill chunks but write no page entry; then decodes the text as a byte array.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "publishing/TemplateReader.h"

namespace {
class EntrylessReader : public CTemplateReader {
 public:
  EntrylessReader() { m_strPageEntryName.clear(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    EntrylessReader reader;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      end = end == std::string::npos ? text.size() : end + 1;
      std::string line = text.substr(start, end - start) + '\n';
      size_t at = 0;
      if (reader.Feed(line.data(), line.size(), &at) != 0) break;
      start = end;
    }
  }
  std::vector<uint8_t> bytes;
  if (CTemplateReader::DecodeByteArray(text, bytes) && bytes.size() > text.size()) __builtin_trap();
  return 0;
}
