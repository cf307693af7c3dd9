// Reading and writing a stored document of about 4 MB (mixed formats, 200 fonts, tables with
// their row and cell records, and pictures), beside copying the same bytes and finding their
// line ends: the least any reader or writer of the stored lines must do (touch every byte once and
// find where each line ends).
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
  int32_t lastRow = -1;
  for (size_t p = 0; stored < targetBytes; ++p) {
    if (p % 50 == 49) {
      // A table row of three cells with its row and cell records, linked as a stored table is,
      // so that reading and writing go through the table tables as well.
      const auto rowId = static_cast<int32_t>(doc.rows.size());
      RowRecord row;
      row.inUse = 1;
      row.prevRow = lastRow;
      if (lastRow > 0) doc.rows[static_cast<size_t>(lastRow)].nextRow = rowId;
      const auto firstCell = static_cast<int32_t>(doc.cells.size());
      for (int32_t c = 0; c < 3; ++c) {
        CellRecord cell;
        cell.inUse = 1;
        cell.rowId = rowId;
        cell.left = 1800 * c;
        cell.width = 1800;
        cell.prevCell = c == 0 ? -1 : firstCell + c - 1;
        cell.nextCell = c == 2 ? -1 : firstCell + c + 1;
        doc.cells.push_back(cell);
      }
      row.firstCell = firstCell;
      row.lastCell = firstCell + 2;
      doc.rows.push_back(row);
      lastRow = rowId;
      for (int32_t c = 0; c < 3; ++c) {
        a.Text("cell text", fonts[(p + static_cast<size_t>(c)) % fonts.size()]);
        a.End(kCellEnd, ParaRecord{}, static_cast<uint32_t>(firstCell + c));
      }
      a.RowEnd(static_cast<uint32_t>(firstCell + 2), ParaRecord{});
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

// The floor: a copy of the bytes into a block of its own and a scan for their line ends. Both
// sides make a new block every time (the reader its lines, the writer the stored form), so the
// copy makes one too rather than reusing a buffer whose pages are already in place.
void BM_CopyAndScanLines(benchmark::State& state) {
  const std::string& bytes = StoredDocument();
  for (auto _ : state) {
    std::string copy(bytes);
    size_t lines = 0;
    for (const char* p = copy.data(), *end = p + copy.size();
         (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)))) != nullptr; ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyAndScanLines)->Unit(benchmark::kMillisecond);

}  // namespace
