// Picture loading costs: each reader loading a large picture from a course sub-file, beside the
// library decoding the same bytes from memory with the same settings (the floor: the decoding
// cannot be avoided, only the course read and the reader's own handling come on top); and the GIF decoder
// playing every frame of an animation beside giflib reading all of it at once (DGifSlurp).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "images/Gif.h"
#include "images/Jpeg.h"
#include "images/Png.h"
#include "images/Tiff.h"
#include "images/testing/RasterFixtures.h"
#include "storage/PmtFile.h"

namespace {

using namespace rastertest;
constexpr uint32_t kWidth = 1600;
constexpr uint32_t kHeight = 1200;
constexpr int kFrames = 12;

// A photograph-like picture: smooth gradients with some detail.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = rgb.data() + (size_t{y} * kWidth + x) * 3;
      p[0] = static_cast<uint8_t>(x * 255 / kWidth);
      p[1] = static_cast<uint8_t>(y * 255 / kHeight);
      p[2] = static_cast<uint8_t>(((x / 7) ^ (y / 5)) * 3);
    }
  return rgb;
}

struct Corpus {
  std::string dir;
  std::string jpeg, png, tiff, gif;
  CPmtFile pmt;

  Corpus() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    const std::vector<uint8_t> rgb = Picture();
    jpeg = WriteJpegWithLibrary(kWidth, kHeight, 3, rgb);
    PngSpec p;
    p.width = kWidth;
    p.height = kHeight;
    for (uint32_t y = 0; y < kHeight; ++y)
      p.rows.emplace_back(rgb.begin() + static_cast<long>(size_t{y} * kWidth * 3),
                          rgb.begin() + static_cast<long>(size_t{y + 1} * kWidth * 3));
    png = WritePng(p);
    TiffSpec t;
    t.width = kWidth;
    t.height = kHeight;
    t.compression = COMPRESSION_LZW;
    t.rowsPerStrip = 16;
    t.data = rgb;
    tiff = WriteTiffTo(t, dir + "/big.tif");
    GifSpec g;
    g.width = 400;
    g.height = 300;
    g.palette = MakePalette(256);
    for (int f = 0; f < kFrames; ++f) {
      GifFrame frame;
      frame.width = f % 2 ? 200 : 400;
      frame.height = f % 2 ? 150 : 300;
      frame.left = f % 2 ? 50 : 0;
      frame.top = f % 2 ? 40 : 0;
      frame.delay = 5;
      for (int i = 0; i < frame.width * frame.height; ++i)
        frame.pixels.push_back(static_cast<uint8_t>((i % frame.width) / 3 + (i / frame.width) / 2 + f * 9));
      g.frames.push_back(frame);
    }
    gif = WriteGif(g);
    const std::string course = dir + "/pictures.vcc";
    if (!pmttest::MakeCourse(course, {{"BIG.JPG", jpeg}, {"BIG.PNG", png}, {"BIG.TIF", tiff}, {"ANIM.GIF", gif}}))
      std::abort();
    if (!pmt.OpenFile(course, 0) || !pmt.LoadTables()) std::abort();
  }
  ~Corpus() { std::filesystem::remove_all(dir); }
};

Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

void BM_JpegFromCourse(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  for (auto _ : state) {
    corvane::CJpeg jpeg(&TheCorpus().pmt);
    if (!jpeg.Load("BIG.JPG")) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(jpeg.Bits());
  }
}
void BM_JpegLibraryFromMemory(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegWithLibrary(TheCorpus().jpeg, false).pixels.data());
}

struct MemoryReader {
  const std::string* bytes;
  size_t pos;
};
void ReadMemory(png_structp png, png_bytep out, size_t n) {
  auto* m = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (n > m->bytes->size() - m->pos) png_error(png, "short");
  std::memcpy(out, m->bytes->data() + m->pos, n);
  m->pos += n;
}

void BM_PngFromCourse(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  for (auto _ : state) {
    corvane::CPng png(&TheCorpus().pmt);
    if (!png.Load("BIG.PNG")) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(png.Bits());
  }
}
void BM_PngLibraryFromMemory(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 3 + 4 * kHeight);
  for (auto _ : state) {
    MemoryReader in{&TheCorpus().png, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, ReadMemory);
    png_read_info(png, info);
    png_color_16 background{0, 31, 127, 255, 0};
    png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    png_set_strip_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::vector<png_bytep> rows(kHeight);
    const size_t stride = (size_t{kWidth} * 3 + 3) / 4 * 4;
    for (uint32_t y = 0; y < kHeight; ++y) rows[y] = pixels.data() + stride * (kHeight - 1 - y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_TiffFromCourse(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  for (auto _ : state) {
    corvane::CTiff tiff(&TheCorpus().pmt);
    if (!tiff.Load("BIG.TIF")) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(tiff.Bits());
  }
}
// The floor's own memory source: the library reads the same bytes the course read hands over,
// through the smallest client procedures that can (mapping included, as a file opened by the
// library would be mapped), so both sides decode from memory and only the course read differs.
struct TiffBenchSource {
  const std::string* bytes;
  toff_t pos;
};
tmsize_t TiffBenchRead(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<TiffBenchSource*>(h);
  const toff_t size = s->bytes->size();
  const toff_t take = s->pos >= size ? 0 : std::min<toff_t>(static_cast<toff_t>(n), size - s->pos);
  std::memcpy(out, s->bytes->data() + s->pos, take);
  s->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t TiffBenchWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffBenchSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffBenchSource*>(h);
  const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->bytes->size() : 0;
  s->pos = std::min<toff_t>(base + off, s->bytes->size());
  return s->pos;
}
int TiffBenchClose(thandle_t) { return 0; }
toff_t TiffBenchSize(thandle_t h) { return static_cast<TiffBenchSource*>(h)->bytes->size(); }
int TiffBenchMap(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<TiffBenchSource*>(h);
  *base = const_cast<char*>(s->bytes->data());
  *size = s->bytes->size();
  return 1;
}
// The bytes are the corpus's own: nothing was mapped, so nothing is unmapped.
void TiffBenchUnmap(thandle_t, void*, toff_t) {}

void BM_TiffLibraryFromMemory(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  std::vector<uint32_t> raster(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    TiffBenchSource source{&TheCorpus().tiff, 0};
    TIFF* tif = TIFFClientOpen("bench", "r", &source, TiffBenchRead, TiffBenchWrite, TiffBenchSeek, TiffBenchClose,
                               TiffBenchSize, TiffBenchMap, TiffBenchUnmap);
    if (!tif) {
      state.SkipWithError("open failed");
      break;
    }
    TIFFReadRGBAImageOriented(tif, kWidth, kHeight, raster.data(), ORIENTATION_BOTLEFT, 0);
    TIFFClose(tif);
    benchmark::DoNotOptimize(raster.data());
  }
}

void BM_GifEveryFrameFromCourse(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  for (auto _ : state) {
    corvane::CGif gif(&TheCorpus().pmt);
    if (!gif.Load("ANIM.GIF")) state.SkipWithError("load failed");
    for (int f = 1; f < kFrames; ++f) {
      corvane::PrepareNextGifFrame(gif, true, true);
      if (!gif.Load("ANIM.GIF")) state.SkipWithError("frame failed");
    }
    benchmark::DoNotOptimize(gif.Bits());
  }
}
void BM_GifSlurpFromMemory(benchmark::State& state) {
  TheCorpus();  // made once, outside the timing
  for (auto _ : state) {
    MemoryInput in{&TheCorpus().gif};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadInput, &error);
    DGifSlurp(gif);
    benchmark::DoNotOptimize(gif->SavedImages);
    DGifCloseFile(gif, &error);
  }
}

}  // namespace

BENCHMARK(BM_JpegFromCourse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibraryFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngFromCourse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibraryFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffFromCourse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLibraryFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifEveryFrameFromCourse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GifSlurpFromMemory)->Unit(benchmark::kMicrosecond);
