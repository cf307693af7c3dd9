// Reading and writing a stored document of about 4 MB (mixed formats, 200 fonts, tables and
// pictures), beside copying the same bytes and finding their line ends.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "richtext/DocumentAssembler.h"
#include "richtext/NativeReader.h"
#include "richtext/NativeWriter.h"

namespace {

using namespace richtext;

TerDocument MakeDocument(size_t targetBytes) {
  TerDocument doc;
  doc.report = nullptr;
  DocumentAssembler a(doc);
  std::vector<FontRecord> fonts(200);
  for (size_t i = 0; i < fonts.size(); ++i) {
    fonts[i].pointSize = 8 + static_cast<int32_t>(i % 20);
    fonts[i].style = static_cast<uint32_t>(i % 8);
    fonts[i].textColour = static_cast<uint32_t>(i * 0x010203);
    fonts[i].typeface = i % 2 ? "Arial" : "Times New Roman";
  }
  FontRecord picture;
  picture.picture.image.assign(2048, '\x5A');
  picture.picture.info.assign(40, '\x01');
  ParaRecord centred;
  centred.flags = kParaCentred;
  const std::string words = "The quick brown fox jumps over the lazy dog; ";
  size_t stored = 0;
  for (size_t p = 0; stored < targetBytes; ++p) {
    if (p % 50 == 49) {
      for (uint32_t c = 0; c < 3; ++c) {
        a.Text("cell text", fonts[(p + c) % fonts.size()]);
        a.End(kCellEnd, ParaRecord{}, 0);
      }
      a.RowEnd(0, ParaRecord{});
      stored += 3 * (10 + 2 * 10) + 20;
      continue;
    }
    for (size_t run = 0; run < 5; ++run) a.Text(words, fonts[(p * 7 + run) % fonts.size()]);
    if (p % 100 == 0) {
      a.Picture(picture);
      stored += 2048 + 200;
    }
    a.End(kParaEnd, p % 3 ? ParaRecord{} : centred, 0);
    stored += 5 * words.size() * 3 + 20;
  }
  a.Finish();
  return doc;
}

const std::string& StoredDocument() {
  static const std::string bytes = [] {
    TerDocument doc = MakeDocument(4u << 20);
    return *SaveDocumentToBlock(doc);
  }();
  return bytes;
}

void BM_ReadNative(benchmark::State& state) {
  auto block = std::make_shared<const std::string>(StoredDocument());
  for (auto _ : state) {
    TerDocument doc;
    doc.report = nullptr;
    benchmark::DoNotOptimize(LoadDocumentFromBlock(doc, block, "", false));
    benchmark::DoNotOptimize(doc.lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block->size()));
}
BENCHMARK(BM_ReadNative)->Unit(benchmark::kMillisecond);

void BM_WriteNative(benchmark::State& state) {
  TerDocument doc;
  doc.report = nullptr;
  LoadDocumentFromBlock(doc, std::make_shared<const std::string>(StoredDocument()), "", false);
  size_t size = 0;
  for (auto _ : state) {
    doc.modified = true;
    auto block = SaveDocumentToBlock(doc, &size);
    benchmark::DoNotOptimize(block.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_WriteNative)->Unit(benchmark::kMillisecond);

// The floor: a copy of the bytes and a scan for their line ends.
void BM_CopyAndScanLines(benchmark::State& state) {
  const std::string& bytes = StoredDocument();
  std::string copy(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    size_t lines = 0;
    for (const char* p = copy.data(), *end = p + copy.size();
         (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)))) != nullptr; ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyAndScanLines)->Unit(benchmark::kMillisecond);

}  // namespace
