// The first screen of a long document in the rich-text window, beside reading the document's text
// alone (the floor): a table of 16,000 rows of two cells each, as an RTF text written here.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "richtext/NativeDocument.h"
#include "richtext/RtfReader.h"
#include "richtext/qt/Ter.h"

namespace {

QApplication& LongDocumentApp() {
  static int argc = 1;
  static char name[] = "bench_long_document";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// 16,000 rows, each a number and a line of text in two cells 1.5 and 4 inches wide.
const std::string& LongTableRtf() {
  static const std::string rtf = [] {
    std::string out = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A long table\\par\n";
    for (int row = 0; row < 16000; ++row) {
      out += "\\trowd\\cellx2160\\cellx7920\\pard\\intbl " + std::to_string(row + 1) +
             "\\cell\\pard\\intbl Item " + std::to_string(row + 1) + " of the list, with a few words\\cell\\row\n";
    }
    out += "\\pard The end\\par}";
    return out;
  }();
  return rtf;
}

// The floor: the RTF text read into the document model.
void BM_ReadLongTableText(benchmark::State& state) {
  for (auto _ : state) {
    richtext::TerDocument doc;
    richtext::RtfRead(doc, LongTableRtf());
    benchmark::DoNotOptimize(doc.lines.size());
  }
}
BENCHMARK(BM_ReadLongTableText)->Unit(benchmark::kMillisecond);

// What the learner waits for: the window given the text, then its first screen drawn.
void BM_FirstScreenOfLongTable(benchmark::State& state) {
  LongDocumentApp();
  QWidget parent;
  parent.resize(640, 480);
  QImage screen(600, 440, QImage::Format_ARGB32_Premultiplied);
  // The program has started: its fonts are known and the text is in memory.
  LongTableRtf();
  {
    CTer warm;
    warm.Create(0, CRect(0, 0, 600, 440), &parent, 100);
    warm.SetBuffer(std::make_shared<const std::string>("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Warm\\par}"), std::string(), 1);
    warm.Window()->render(&screen);
  }
  for (auto _ : state) {
    auto ter = std::make_unique<CTer>();
    ter->Create(0, CRect(0, 0, 600, 440), &parent, 100);
    ter->SetBuffer(std::make_shared<const std::string>(LongTableRtf()), std::string(), 1);
    ter->Window()->render(&screen);
    benchmark::DoNotOptimize(screen.constBits());
    // Closing the window is not what the learner waits for.
    state.PauseTiming();
    ter.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstScreenOfLongTable)->Unit(benchmark::kMillisecond);

}  // namespace
