// Test book assembly against its floor. Assembling reads every page of every book once to list
// the questions, then picks pages. The floor is the part no assembly can avoid, done without the
// assembly's code: opening every page file of every book once, reading its bytes, walking its
// chunks with their CRC test and counting the question chunks. What the assembly adds on top is
// its own bookkeeping and the picking. The corpus: 20 books of 200 pages, each page with one or
// two questions, and a test that asks 10 of each book at random.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/CourseParts.h"
#include "storage/AppFile.h"
#include "storage/ChunkStream.h"
#include "storage/NavObj.h"
#include "storage/PmtFile.h"
#include "scoring/TestBook.h"
#include "scoring/TestCfg.h"

namespace {

constexpr int kBooks = 20;
constexpr int kPages = 200;

CDataChunk QuestionChunk(int32_t id) {
  CDataChunk c = coursebuilder::MakeChunk(id % 2 ? "MC" : "TF");
  for (int k = 0; k < 4; ++k) c.SetInt(k, 10 * k + 20);
  c.SetInt(13002, id);
  for (int k = 0; k < 4; ++k) c.SetInt(13022 + k, k == 0 ? id : 0x5A5A);
  c.SetString(13008, "Question " + std::to_string(id));
  return c;
}

// The corpus course, written once into a folder of its own that goes when the run ends.
struct Corpus {
  std::filesystem::path folder;
  CPmtFile pmt;
  CNavObjArray books;

  Corpus() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-test-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    folder = tmpl;
    coursebuilder::CourseBuilder builder;
    builder.SetGeometry({8192, 65536, 1024});
    CTestCfg cfg;
    cfg.SetTitle("Bench");
    for (int b = 0; b < kBooks; ++b) AddBook(builder, cfg, b);
    std::string error;
    const std::string path = (folder / "tests.vcc").string();
    const bool made = builder.AddSubfile("BENCH.TST", cfg.Format()) && builder.Write(path, error);
    if (!made || !pmt.OpenFile(path, 0) || !pmt.LoadTables() || books.LoadCourseBooks(&pmt) != kBooks) std::abort();
  }
  ~Corpus() {
    books.RemoveAll();
    pmt.Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static void AddBook(coursebuilder::CourseBuilder& builder, CTestCfg& cfg, int b) {
    coursebuilder::BookDef book;
    book.bookId = b + 1;
    book.fileName = "B" + std::to_string(b) + ".NAV";
    book.title = "Book " + std::to_string(b);
    for (int p = 0; p < kPages; ++p) {
      coursebuilder::PageDef& page = book.AddPage("Page " + std::to_string(p));
      const int32_t id = (b * kPages + p) * 2;
      page.objects.push_back(QuestionChunk(id));
      if (p % 3 == 0) page.objects.push_back(QuestionChunk(id + 1));
    }
    if (!builder.AddBook(book)) std::abort();
    CTestCfgElement row;
    row.SetInclude(1);
    row.SetBookFile(book.fileName);
    row.SetToBeAsked(10);
    row.SetOrder(kTestOrderRandom);
    cfg.Add(row);
  }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

void BM_BuildTestBook(benchmark::State& state) {
  Corpus& c = TheCorpus();
  int32_t pages = 0;
  for (auto _ : state) {
    std::string title;
    std::unique_ptr<CTestBook> test = BuildTestBook(c.books, "BENCH.TST", &c.pmt, title);
    if (!test) std::abort();
    pages = test->GetPageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
}

void BM_LoadEveryPageOnce(benchmark::State& state) {
  Corpus& c = TheCorpus();
  int32_t questions = 0;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    questions = 0;
    for (int32_t b = 0; b < c.books.GetSize(); ++b) {
      CNavObjBase* book = c.books.GetAt(b);
      for (int32_t p = 0; p < book->GetPageCount(); ++p) {
        CAppFile file;
        file.SetMode(CAppFile::kSubfile);
        if (!file.OpenInCourse(&c.pmt, book->GetPageFileName(p), CFile::modeRead)) std::abort();
        bytes.resize(static_cast<size_t>(file.GetLength()));
        if (file.Read(bytes.data(), bytes.size()) != bytes.size()) std::abort();
        CChunkStreamReader reader(bytes);
        CDataChunk chunk;
        while (reader.Next(chunk) == CChunkStreamReader::kChunk) {
          const uint8_t* name = chunk.GetHeaderImage().data() + CDataChunk::kName;
          const bool question = name[2] == 0 && ((name[0] == 'M' && name[1] == 'C') || (name[0] == 'T' && name[1] == 'F'));
          questions += question ? 1 : 0;
        }
      }
    }
    benchmark::DoNotOptimize(questions);
  }
  state.counters["questions"] = questions;
}

}  // namespace

BENCHMARK(BM_BuildTestBook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEveryPageOnce)->Unit(benchmark::kMillisecond);
