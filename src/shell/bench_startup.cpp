// Start-up to the first page on the sample course, in its steps: opening the compound file,
// the view's initial update (course settings and books), and showing the first page (the page's
// three-pass load and its object windows). The 333 ms first-page timer is left out: it is a
// fixed wait, not work. This bench has no floor: each stage includes the one before, and the
// figures are absolute times, read against each other (a stage costs its time minus the one
// before it). Each stage runs five times; read its median, so that one slow run on a
// busy machine does not make a lighter stage look slower than a heavier one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "shell/BenchSupport.h"
#include "shell/CorvaneView.h"
#include "storage/CorvaneDoc.h"

namespace {

#ifndef CORVANE_SAMPLE_COURSE
#define CORVANE_SAMPLE_COURSE "build/sample/sample.vcc"
#endif

class BenchView : public CCorvaneView {
 public:
  void ShowFirst() { OnTimer(kFirstPageTimer); }
};

enum Stage { kOpen, kInitialUpdate, kFirstPage };

void BM_Startup(benchmark::State& state) {
  benchsupport::EnsureApplication("bench_startup");
  const Stage stage = static_cast<Stage>(state.range(0));
  for (auto _ : state) {
    CCorvaneDoc doc;
    BenchView view;
    view.SetDocument(&doc);
    doc.SetView(&view);
    if (!doc.OnOpenDocument(CORVANE_SAMPLE_COURSE)) {
      state.SkipWithError("the sample course cannot be opened");
      return;
    }
    if (stage >= kInitialUpdate) view.OnInitialUpdate();
    if (stage >= kFirstPage) view.ShowFirst();
    benchmark::DoNotOptimize(view.GetCurrentPage());
    view.ResetView();
    doc.OnCloseDocument();
  }
}
BENCHMARK(BM_Startup)
    ->Arg(kOpen)
    ->Arg(kInitialUpdate)
    ->Arg(kFirstPage)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
