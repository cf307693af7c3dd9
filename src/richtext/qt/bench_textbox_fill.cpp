// Filling the display from a large document model, beside Qt reading the same content as HTML.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

#include "richtext/DocumentAssembler.h"
#include "richtext/qt/TerDisplay.h"

namespace {

// Qt keeps references to argc and argv, so they are static like the application. The platform is
// chosen from the environment during construction, so the variable has to be set before that;
// offscreen needs no display.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_textbox_fill";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  return app;
}

// 2,000 paragraphs, each of plain, bold, coloured and italic runs.
const richtext::TerDocument& LargeModel() {
  // Built on the first call and shared by both benchmarks, so they work on the same content.
  static const richtext::TerDocument doc = [] {
    richtext::TerDocument d;
    richtext::DocumentAssembler a(d);
    richtext::FontRecord plain, bold, red, italic;
    bold.style = richtext::kStyleBold;
    red.textColour = 0x0000FF;
    italic.style = richtext::kStyleItalic;
    italic.typeface = "Times New Roman";
    // Each round makes one paragraph of four runs, 8,000 runs in all, so changes of format weigh
    // as much as text.
    for (int i = 0; i < 2000; ++i) {
      a.Text("Paragraph text that runs on for a while, ", plain);
      a.Text("then bold words, ", bold);
      a.Text("red words ", red);
      a.Text("and italic ones.", italic);
      a.End(richtext::kParaEnd, richtext::ParaRecord{}, 0);
    }
    a.Finish();
    return d;
  }();
  return doc;
}

void BM_FillFromModel(benchmark::State& state) {
  App();
  QTextDocument out;
  for (auto _ : state) richtext::FillTextDocument(LargeModel(), out, {});
}
BENCHMARK(BM_FillFromModel)->Unit(benchmark::kMillisecond);

void BM_SetHtmlOfTheSameContent(benchmark::State& state) {
  App();
  QTextDocument filled;
  richtext::FillTextDocument(LargeModel(), filled, {});
  // The HTML is made from the filled document before the loop, so the time measured is that of
  // setHtml alone.
  const QString html = filled.toHtml();
  QTextDocument out;
  for (auto _ : state) out.setHtml(html);
}
BENCHMARK(BM_SetHtmlOfTheSameContent)->Unit(benchmark::kMillisecond);

}  // namespace
