// A page change in the real view against its floor. Each of the two pages holds eight rich-text
// boxes of mixed formatting, one with a table and a picture, and no transition. The change is the
// whole of it: the old page's windows go, the new page loads, its windows are made and the view is
// painted once with them. The floor is what no change can avoid, done without the view's page
// change: the same page loaded into the same view (its windows made), the view painted once with
// them, and the windows removed again. The ratio shows what the change adds (saving the old page,
// the book, the model's bookkeeping); the aim for the change itself stays one frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseDescription.h"
#include "shell/BenchSupport.h"
#include "shell/CorvaneView.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"

namespace {

// Eight boxes in a grid; box 0 carries the table and the picture.
std::string PageDescription(const std::string& title) {
  std::string page = "  page\n    title \"" + title + "\"\n";
  for (int i = 0; i < 8; ++i) {
    const int x = 10 + (i % 4) * 155, y = 10 + (i / 4) * 230;
    page += "    textbox\n      place " + std::to_string(x) + " " + std::to_string(y) + " 150 220\n" +
            "      document\n        paragraph centre\n        run \"" + title + " box " + std::to_string(i) +
            "\" bold size 14 colour 0x00800000\n        paragraph bullet\n"
            "        run \"Bulleted \" font Arial\n        run \"serif\" font \"Times New Roman\" italic\n"
            "        paragraph box shading 1500\n        run \"Boxed and \"\n        run \"double\" double-underline\n"
            "        paragraph\n        tabs 2000 right dots\n        run \"Leader\\t7\"\n"
            "        paragraph justify\n        run \"Some longer text that wraps over several lines of the box, "
            "with a \"\n        run \"coloured\" colour 0x000000FF background 0x0000FFFF\n"
            "        run \" word and more words after it.\"\n";
    if (i == 0) {
      page += "        table 900 900\n        run \"cell one\"\n        cell\n        run \"cell two\"\n        cell\n"
              "        paragraph\n        pattern 40 30\n";
    }
    page += "      end\n    end\n";
  }
  return page + "  end\n";
}

struct Corpus {
  std::string dir;
  std::string path;

  Corpus() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-change-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    path = dir + "/change.vcc";
    const std::string text = "book MAIN.NAV\n" + PageDescription("One") + PageDescription("Two") + "end\n";
    coursebuilder::CourseBuilder builder;
    builder.SetGeometry({512, 8192, 2048});
    std::string error;
    if (!coursebuilder::ParseCourseDescription(text, "change.course", "", builder, error) || !builder.Write(path, error))
      std::abort();
  }
  ~Corpus() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

class BenchView : public CCorvaneView {
 public:
  void ShowFirst() { OnTimer(kFirstPageTimer); }
};

void BM_PageChange(benchmark::State& state) {
  benchsupport::EnsureApplication("bench_page_change");
  Corpus& c = TheCorpus();
  CCorvaneDoc doc;
  BenchView view;
  view.SetDocument(&doc);
  doc.SetView(&view);
  if (!doc.OnOpenDocument(c.path)) {
    state.SkipWithError("the course cannot be opened");
    return;
  }
  view.OnInitialUpdate();
  view.resize(640, 480);
  view.show();
  view.ShowFirst();
  int32_t next = 1;
  for (auto _ : state) {
    view.GoToPage(next, 1);
    // Painting the view into a pixmap paints every window of the new page once.
    benchmark::DoNotOptimize(view.grab());
    next = 1 - next;
  }
  CPage* page = view.GetCurrentPage();
  state.counters["boxes"] = page ? page->GetEditorCount() : 0;
  view.ResetView();
  doc.OnCloseDocument();
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMillisecond);

void BM_MakeAndPaintPageWindows(benchmark::State& state) {
  benchsupport::EnsureApplication("bench_page_change");
  Corpus& c = TheCorpus();
  CCorvaneDoc doc;
  BenchView view;
  view.SetDocument(&doc);
  doc.SetView(&view);
  if (!doc.OnOpenDocument(c.path)) {
    state.SkipWithError("the course cannot be opened");
    return;
  }
  view.OnInitialUpdate();
  view.resize(640, 480);
  view.show();
  view.ShowFirst();
  CNavObjBase* book = view.GetCurrentBook();
  if (!book || book->GetPageCount() != 2) {
    state.SkipWithError("the book cannot be read");
    return;
  }
  // The view keeps no page of its own: what is painted is the page made here.
  view.DeleteCurrentPage();
  int32_t boxes = 0;
  int32_t next = 1;
  for (auto _ : state) {
    CPage page(&view, book, book->GetPageGuid(next), book->GetPageFileName(next), &doc.GetCourseFile(),
               book->GetPageBookId(next));
    page.Load();
    benchmark::DoNotOptimize(view.grab());
    boxes = page.GetEditorCount();
    next = 1 - next;
  }
  state.counters["boxes"] = boxes;
  view.ResetView();
  doc.OnCloseDocument();
}
BENCHMARK(BM_MakeAndPaintPageWindows)->Unit(benchmark::kMillisecond);

}  // namespace
