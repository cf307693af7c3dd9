// Walks arbitrary bytes as a chunk stream and reads every variable of every chunk, nested ones
// included, as the book, page and settings readers would; then walks them as a page does, which
// tests check values and goes on behind damage at the next plausible chunk header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "platform/MessageBox.h"
#include "storage/ChunkStream.h"
#include "storage/HexDump.h"
#include "storage/Page.h"

namespace {

void ReadEverything(CDataChunk& chunk, int depth) {
  chunk.CheckCRC(1, 1);
  for (uint32_t id : chunk.GetVariableIds()) {
    auto v = static_cast<int32_t>(id);
    int32_t i = 0;
    double d = 0;
    int32_t size = 0;
    const uint8_t* p = nullptr;
    chunk.GetInt(v, i);
    chunk.GetDouble(v, d);
    if (chunk.GetCharArray(v, &size, &p) && size > 0) {
      // Touch every byte the chunk hands out.
      volatile uint8_t sink = 0;
      for (int32_t k = 0; k < size; ++k) sink = sink ^ p[k];
    }
    chunk.GetString(v);
    if (depth < 8)
      if (std::unique_ptr<CDataChunk> nested = chunk.GetDataChunk(v)) ReadEverything(*nested, depth + 1);
  }
  // Change it as a page object would, then read it back.
  CDataChunk copy(chunk);
  copy.SetInt(123456, 1);
  copy.SetString(0, "x");
  copy.DeleteVariable(0);
  copy.GetVariableIds();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages and the dump dialog are answered silently: the walk itself is what is measured.
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
  SetHexDumpPresenter([](const std::string&, const std::vector<std::string>&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CChunkStreamReader reader(std::span<const uint8_t>(data, size), false);
  CDataChunk chunk;
  while (reader.Next(chunk) == CChunkStreamReader::kChunk) ReadEverything(chunk, 0);
  CPageBuffer page(size);
  if (size) std::memcpy(page.Data(), data, size);
  PageChunkWalk walk = WalkPageBuffer(page);
  for (CDataChunk& found : walk.chunks) ReadEverything(found, 0);
  return 0;
}
