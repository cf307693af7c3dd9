// An animation of 100 frames that each ask for what lay beneath them to come back (disposal 3),
// played frame by frame by the GIF decoder, beside giflib reading the same file plus a compose of
// the same frames onto an 8-bit canvas with the same disposal, handing out a bottom-up copy of
// each frame as the decoder does. The ratio of the two is the figure to watch (aim: at most 1.5).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "images/Gif.h"
#include "images/testing/RasterFixtures.h"

namespace {

using namespace rastertest;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kFrames = 100;

struct AnimationFile {
  std::string dir;
  std::string path;

  AnimationFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-bench-gif-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    path = dir + "/restore.gif";
    GifSpec g;
    g.width = kScreenWidth;
    g.height = kScreenHeight;
    g.palette = MakePalette(256);
    g.loops = 0;
    for (int f = 0; f < kFrames; ++f) {
      GifFrame frame;
      frame.width = f == 0 ? kScreenWidth : 96;
      frame.height = f == 0 ? kScreenHeight : 72;
      frame.left = f == 0 ? 0 : (f * 37) % (kScreenWidth - 96);
      frame.top = f == 0 ? 0 : (f * 23) % (kScreenHeight - 72);
      frame.delay = 5;
      frame.disposal = f == 0 ? 1 : 3;
      for (int i = 0; i < frame.width * frame.height; ++i)
        frame.pixels.push_back(static_cast<uint8_t>((i % frame.width) / 3 + (i / frame.width) / 2 + f * 9));
      g.frames.push_back(frame);
    }
    const std::string bytes = WriteGif(g);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }
  ~AnimationFile() { std::filesystem::remove_all(dir); }
};

AnimationFile& TheAnimation() {
  static AnimationFile file;
  return file;
}

void BM_GifRestorePreviousEveryFrame(benchmark::State& state) {
  const std::string path = TheAnimation().path;  // made once, outside the timing
  for (auto _ : state) {
    corvane::CGif gif(nullptr);
    if (!gif.Load(path)) state.SkipWithError("load failed");
    for (int f = 1; f < kFrames; ++f) {
      corvane::PrepareNextGifFrame(gif, true, true);
      if (!gif.Load(path)) state.SkipWithError("frame failed");
    }
    benchmark::DoNotOptimize(gif.Canvas().Data());
  }
}

void BM_GiflibReadAndComposeSameFrames(benchmark::State& state) {
  const std::string path = TheAnimation().path;  // made once, outside the timing
  const size_t stride = (kScreenWidth + 3) / 4 * 4;
  std::vector<uint8_t> canvas(size_t{kScreenWidth} * kScreenHeight);
  std::vector<uint8_t> saved;
  std::vector<uint8_t> shown(40 + 1024 + stride * kScreenHeight);
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
    std::fill(canvas.begin(), canvas.end(), static_cast<uint8_t>(gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& im = gif->SavedImages[i];
      GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      DGifSavedExtensionToGCB(gif, i, &gcb);
      const GifImageDesc& d = im.ImageDesc;
      const int w = std::min(d.Width, kScreenWidth - d.Left), h = std::min(d.Height, kScreenHeight - d.Top);
      if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
        saved.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
          std::memcpy(saved.data() + size_t(y) * size_t(w), canvas.data() + size_t(d.Top + y) * kScreenWidth + size_t(d.Left),
                      size_t(w));
      }
      for (int y = 0; y < h; ++y) {
        const uint8_t* src = im.RasterBits + size_t(y) * size_t(d.Width);
        uint8_t* dst = canvas.data() + size_t(d.Top + y) * kScreenWidth + size_t(d.Left);
        for (int x = 0; x < w; ++x)
          if (src[x] != gcb.TransparentColor) dst[x] = src[x];
      }
      // The frame handed out: header, table and bottom-up rows.
      for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(shown.data() + 40 + 1024 + stride * size_t(kScreenHeight - 1 - y), canvas.data() + size_t(y) * kScreenWidth,
                    kScreenWidth);
      benchmark::DoNotOptimize(shown.data());
      if (gcb.DisposalMode == DISPOSE_PREVIOUS)
        for (int y = 0; y < h; ++y)
          std::memcpy(canvas.data() + size_t(d.Top + y) * kScreenWidth + size_t(d.Left), saved.data() + size_t(y) * size_t(w),
                      size_t(w));
    }
    DGifCloseFile(gif, &error);
  }
}

}  // namespace

BENCHMARK(BM_GifRestorePreviousEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibReadAndComposeSameFrames)->Unit(benchmark::kMillisecond);
