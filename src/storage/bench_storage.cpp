// Course file costs on a generated course of 5,000 sub-files of mixed sizes: opening the course,
// looking up every name, opening and reading every sub-file, against reading the same bytes
// from an ordinary file. The plain read is the floor: the bytes have to come off the disk file
// in any case; what a sub-file read adds is finding the name, checking its chain (once per open
// course) and following the chain's sectors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "storage/AppFile.h"
#include "storage/PmtFile.h"
#include "storage/PmtTestCourse.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSubfiles = 5000;

struct Corpus {
  std::string dir;
  std::string course;
  std::string plain;
  std::vector<std::string> names;
  std::vector<uint32_t> sizes;
  uint64_t totalBytes = 0;

  Corpus() {
    std::string tmpl = (fs::temp_directory_path() / "corvane-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    course = dir + "/course.vcc";
    plain = dir + "/plain.bin";

    pmttest::Subfiles subs;
    uint32_t x = 12345;
    auto next = [&] { return x = x * 1103515245u + 12345u, x >> 8; };
    std::ofstream out(plain, std::ios::binary);
    for (int i = 0; i < kSubfiles; ++i) {
      // Mostly small page and book files, some pictures, a few larger media files.
      uint32_t r = next() % 100;
      uint32_t size = r < 70 ? 200 + next() % 4000 : r < 95 ? 4000 + next() % 40000 : 40000 + next() % 200000;
      char name[64];
      std::snprintf(name, sizeof name, "C:\\Course\\media\\%08X%04X.PG", next(), i);
      std::string data(size, '\0');
      for (auto& c : data) c = static_cast<char>(next());
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
      names.emplace_back(name);
      sizes.push_back(size);
      totalBytes += size;
      subs.emplace_back(name, std::move(data));
    }
    out.close();
    pmttest::Geometry g;
    g.slots = 8192;
    g.sectors = 131072;
    g.sectorSize = 2048;
    std::string built = dir + "/built.vcc";
    if (!pmttest::MakeCourse(built, subs, g)) std::abort();
    // A course reaches the learner as a copied file, written front to back like the plain file;
    // the sector-by-sector writes of the builder would leave a page cache laid out differently.
    CopySequentially(built, course);
    fs::remove(built);
  }
  static void CopySequentially(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    std::vector<char> block(1 << 20);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
      out.write(block.data(), in.gcount());
    if (!out) std::abort();
  }
  ~Corpus() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

struct OpenCourse {
  CPmtFile pmt;
  OpenCourse() {
    if (!pmt.OpenFile(TheCorpus().course, 0) || !pmt.LoadTables()) std::abort();
  }
};

void BM_OpenCourse(benchmark::State& state) {
  Corpus& c = TheCorpus();
  for (auto _ : state) {
    CPmtFile pmt;
    bool ok = pmt.OpenFile(c.course, 0) && pmt.LoadTables();
    benchmark::DoNotOptimize(ok);
    pmt.Close();
  }
}
BENCHMARK(BM_OpenCourse)->Unit(benchmark::kMillisecond);

void BM_LookupEveryName(benchmark::State& state) {
  Corpus& c = TheCorpus();
  OpenCourse open;
  CPmtSubfile cursor(&open.pmt);
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& name : c.names) sum += cursor.FindRecord(name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSubfiles);
}
BENCHMARK(BM_LookupEveryName)->Unit(benchmark::kMicrosecond);

void BM_ReadEverySubfile(benchmark::State& state) {
  Corpus& c = TheCorpus();
  OpenCourse open;
  std::vector<char> buffer(256 * 1024);
  for (auto _ : state) {
    uint64_t total = 0;
    for (const std::string& name : c.names) {
      CPmtSubfile sub(&open.pmt);
      if (!sub.Open(name)) std::abort();
      total += sub.Read(buffer.data(), static_cast<uint32_t>(sub.GetLength()));
      sub.Close();
    }
    if (total != c.totalBytes) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.totalBytes));
}
BENCHMARK(BM_ReadEverySubfile)->Unit(benchmark::kMillisecond);

void BM_ReadEverySubfileThroughStream(benchmark::State& state) {
  Corpus& c = TheCorpus();
  OpenCourse open;
  std::vector<char> buffer(256 * 1024);
  for (auto _ : state) {
    uint64_t total = 0;
    for (const std::string& name : c.names) {
      CAppFile f;
      f.SetMode(CAppFile::kSubfile);
      if (!f.OpenInCourse(&open.pmt, name, CFile::modeRead)) std::abort();
      total += f.Read(buffer.data(), f.GetLength());
      f.Close();
    }
    if (total != c.totalBytes) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.totalBytes));
}
BENCHMARK(BM_ReadEverySubfileThroughStream)->Unit(benchmark::kMillisecond);

// The same bytes, piece by piece, from an ordinary file with plain reads.
void BM_PlainReadSameBytes(benchmark::State& state) {
  Corpus& c = TheCorpus();
  std::vector<char> buffer(256 * 1024);
  for (auto _ : state) {
    int fd = ::open(c.plain.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    uint64_t total = 0;
    for (uint32_t size : c.sizes) {
      ssize_t n = ::read(fd, buffer.data(), size);
      if (n != static_cast<ssize_t>(size)) std::abort();
      total += static_cast<uint64_t>(n);
    }
    ::close(fd);
    if (total != c.totalBytes) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.totalBytes));
}
BENCHMARK(BM_PlainReadSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
