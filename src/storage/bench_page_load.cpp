// Page loading against its floor. A page load reads the page file, inflates it when it is stored
// compressed, CRC-tests every chunk and makes the page's objects in three passes. The floor is
// the part no load can avoid, done by other code: reading and inflating the same bytes and one
// CRC-32 over them with zlib's crc32 (the same value as the chunks' CRC). What the load adds on
// top is walking the chunks and making the objects. Three generated pages: text only, 100
// objects, and the 100 objects stored compressed.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseParts.h"
#include "storage/AppFile.h"
#include "storage/ModelView.h"
#include "storage/NavObj.h"
#include "storage/Page.h"
#include "storage/PmtFile.h"

namespace {

// Builds one course file in a temporary directory and times two benchmarks over the pages of its
// single book. Corpus writes the file with CourseBuilder, opens it through one CPmtFile and loads
// the book, which both benchmarks ask for a page's file name. The PageKind values are page indexes
// in that book, so they must follow the order of the AddPage calls. Each benchmark receives an
// index as its argument. A failed setup aborts, so no timing comes from a half-built course.
enum PageKind { kTextOnly = 0, kHundredObjects = 1, kCompressed = 2 };

// The values depend only on i, so every run builds the same bytes; with i = 3, ids 1000 to 1011
// hold 0, 3, 6 and so on up to 33.
CDataChunk Object(const std::string& name, int i) {
  CDataChunk c = coursebuilder::MakeChunk(name);
  c.SetInt(0, 10 + i);
  c.SetInt(1, 20 + i);
  c.SetInt(2, 120);
  c.SetInt(3, 80);
  for (int k = 0; k < 12; ++k) c.SetInt(1000 + k, k * i);
  return c;
}

// Whole lines are added until the length reaches 3000. For i = 0 a line has 45 characters, so 67
// lines give 3015 before the tail is appended.
std::string Document(int i) {
  std::string text;
  while (text.size() < 3000) text += "Line " + std::to_string(i) + " of a rich-text box on a course page.\r\n";
  return text + "~`!@#$%^&{\\rtf1 ...}";
}

// The groups must add up to the hundred that the page names promise: 25 + 6 + 20 + 30 + 19.
std::vector<CDataChunk> HundredObjects() {
  std::vector<CDataChunk> objects;
  for (int i = 0; i < 25; ++i) {
    CDataChunk c = Object("IMAGE", i);
    c.SetString(25, "picture" + std::to_string(i) + ".bmp");
    std::string hotspots(240, static_cast<char>(i));
    c.SetCharArray(10100, static_cast<int32_t>(hotspots.size()), hotspots.data());
    objects.push_back(c);
  }
  for (int i = 0; i < 6; ++i) {
    CDataChunk c = Object("VIDEO", i);
    c.SetString(25, "clip" + std::to_string(i) + ".avi");
    objects.push_back(c);
  }
  for (int i = 0; i < 20; ++i) objects.push_back(Object(i % 2 ? "MC" : "TF", i));
  for (int i = 0; i < 30; ++i) {
    CDataChunk c = Object("FCNBT", i);
    c.SetString(116, "Next");
    objects.push_back(c);
  }
  for (int i = 0; i < 19; ++i) {
    CDataChunk c = Object("TERTEXT", i);
    c.SetString(1401, Document(i));
    objects.push_back(c);
  }
  return objects;
}

// book is given a pointer to pmt, so pmt is declared first and outlives it.
struct Corpus {
  std::string dir;
  std::string path;
  CPmtFile pmt;
  std::unique_ptr<CNavObjBase> book;

  Corpus() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-page-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so dir is taken from tmpl only afterwards.
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    path = dir + "/pages.vcc";

    coursebuilder::BookDef params;
    params.bookId = 1;
    // Each page reference is filled before the next AddPage call, so it need not stay valid across
    // one.
    coursebuilder::PageDef& text = params.AddPage("Text only");
    CDataChunk box = Object("TERTEXT", 0);
    box.SetString(1401, Document(0));
    text.objects = {box};
    params.AddPage("Hundred objects").objects = HundredObjects();
    coursebuilder::PageDef& packed = params.AddPage("Compressed");
    packed.objects = HundredObjects();
    packed.compressed = true;

    coursebuilder::CourseBuilder builder;
    builder.SetGeometry({512, 8192, 2048});
    std::string error;
    if (!builder.AddBook(params) || !builder.Write(path, error) || !pmt.OpenFile(path, 0) || !pmt.LoadTables())
      std::abort();
    book = std::make_unique<CNavObjBase>(&pmt, -1);
    book->SetFileName("MAIN.NAV");
    // The count guards the page indexes 0 to 2 that the benchmarks pass without checking.
    if (!book->Load(0) || book->GetPageCount() != 3) std::abort();
  }
  ~Corpus() {
    pmt.Close();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The first caller builds the corpus. Both benchmarks call this ahead of their timed loop, so the
// building is not measured.
Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

void BM_PageLoad(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const int i = static_cast<int>(state.range(0));
  CModelView view;  // headless
  int32_t objects = 0;
  for (auto _ : state) {
    // The page is made and destroyed inside the loop, so both are part of the measured time.
    CPage page(&view, c.book.get(), c.book->GetPageGuid(i), c.book->GetPageFileName(i), &c.pmt,
               c.book->GetPageBookId(i));
    page.Load();
    objects = page.GetImageCount() + page.GetVideoCount() + page.GetButtonCount() + page.GetEditorCount() +
              page.GetQuestionCount();
    benchmark::DoNotOptimize(objects);
  }
  state.counters["objects"] = objects;
}

void BM_ReadInflateCrcOnce(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const int i = static_cast<int>(state.range(0));
  const std::string name = c.book->GetPageFileName(i);
  size_t bytes = 0;
  for (auto _ : state) {
    CAppFile file;
    file.SetMode(CAppFile::kSubfile);
    if (!file.OpenInCourse(&c.pmt, name, CFile::modeRead)) std::abort();
    std::vector<uint8_t> stored(static_cast<size_t>(file.GetLength()));
    file.Read(stored.data(), stored.size());
    std::vector<uint8_t> stream;
    if (!stored.empty() && stored[0] == '!') {
      // After the '!' come four bytes of unpacked size, lowest first: 10 27 00 00 in hex gives
      // 10000. The cast keeps the top byte from being shifted into the sign bit of an int. The
      // zlib data starts at offset 9.
      uint32_t unpacked = stored[1] | stored[2] << 8 | stored[3] << 16 | static_cast<uint32_t>(stored[4]) << 24;
      // uncompress may write at most unpacked bytes, so the last 32 stay zero; the CRC and the
      // byte counter include them.
      stream.resize(unpacked + 32);
      uLongf n = unpacked;
      uncompress(stream.data(), &n, stored.data() + 9, stored.size() - 9);
    } else {
      stream = std::move(stored);
    }
    benchmark::DoNotOptimize(crc32(0, stream.data(), static_cast<uInt>(stream.size())));
    bytes = stream.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Shared by both benchmarks, so each load has a floor row with the same page argument and unit.
void PageArgs(benchmark::internal::Benchmark* b) {
  b->ArgName("page")->Arg(kTextOnly)->Arg(kHundredObjects)->Arg(kCompressed)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PageLoad)->Apply(PageArgs);
BENCHMARK(BM_ReadInflateCrcOnce)->Apply(PageArgs);

}  // namespace
