// What one presented frame of each transition costs: the logical frames due in a slice of 1/60 s
// of a 0.7 s effect plus showing the area they changed, beside one plain copy of the whole picture
// of the same size in the same run. The counter "ratio" is the first over the second (the aim is
// 2 or less, so that no effect shows fewer than 60 frames a second); "work_ratio" and
// "present_ratio" split it into the effect's own drawing and the copies that show it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <span>

#include "foundation/Random.h"
#include "media/TransitionEffects.h"

namespace {

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The real clock, except that sleeping returns at once and moves the clock on instead: the
// effect keeps its schedule while the bench measures only the work.
class SkippingTime : public media::TransitionTimeSource {
 public:
  int64_t NowNs() override { return SteadyNs() + m_skipped; }
  void SleepUntilNs(int64_t when) override {
    const int64_t now = NowNs();
    if (when > now) m_skipped += when - now;
  }

 private:
  int64_t m_skipped = 0;
};

// The screen whose presents copy the changed areas to a second surface, as a window's repaint
// brings them to the display. An area as wide as the surface is one block of memory and is copied
// in one piece, as the plain copy it is compared with is: copied a row at a time, a whole-picture
// present measured 1.3 plain copies for the same bytes, a cost of this stand-in, not of an effect.
class CopyingScreen : public CTransitionScreen {
 public:
  CopyingScreen(int32_t w, int32_t h) : rows(w, h, 0xFF336699u), shown(w, h) {}
  uint32_t* Pixels() override { return rows.argb.data(); }
  int32_t Stride() const override { return rows.width; }
  int32_t Width() const override { return rows.width; }
  int32_t Height() const override { return rows.height; }
  void Present(const CRect& changed) override { PresentAreas(std::span<const CRect>(&changed, 1)); }
  void PresentAreas(std::span<const CRect> changed) override {
    const int64_t start = SteadyNs();
    ++presents;
    for (const CRect& area : changed) {
      if (area.left == 0 && area.Width() == rows.width) {
        std::memcpy(shown.Line(area.top), rows.Line(area.top), static_cast<size_t>(area.Width()) * area.Height() * 4);
        continue;
      }
      for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(shown.Line(y) + area.left, rows.Line(y) + area.left, static_cast<size_t>(area.Width()) * 4);
    }
    presentNs += SteadyNs() - start;
  }
  corvane::Surface rows, shown;
  int64_t presents = 0;
  int64_t presentNs = 0;
};

corvane::Surface BenchPicture(int32_t w, int32_t h) {
  corvane::Surface s(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.Line(y)[x] = 0xFF000000u | static_cast<uint32_t>((x * 7) << 16 | (y * 5) << 8 | ((x ^ y) & 0xFF));
  return s;
}

// Nanoseconds of one plain copy of the whole picture.
double PlainBlitNs(const corvane::Surface& picture) {
  corvane::Surface target(picture.width, picture.height);
  constexpr int kCopies = 40;
  const int64_t start = SteadyNs();
  for (int i = 0; i < kCopies; ++i) {
    std::memcpy(target.argb.data(), picture.argb.data(), picture.argb.size() * 4);
    benchmark::DoNotOptimize(target.argb.data());
    benchmark::ClobberMemory();
  }
  return static_cast<double>(SteadyNs() - start) / kCopies;
}

void BM_TransitionFrame(benchmark::State& state) {
  const auto type = static_cast<int32_t>(state.range(0));
  const int32_t w = state.range(1) == 0 ? 640 : 1280, h = state.range(1) == 0 ? 480 : 1024;
  const corvane::Surface picture = BenchPicture(w, h);
  RandomGenerator().Seed(type);
  double blitNs = 0, workNs = 0, presentNs = 0;
  int64_t presents = 0;
  for (auto _ : state) {
    blitNs += PlainBlitNs(picture);
    CopyingScreen screen(w, h);
    SkippingTime time;
    const int64_t start = SteadyNs();
    media::PlayTransition(screen, picture, CRect(0, 0, w, h), 0.7, type, 3, time);
    workNs += static_cast<double>(SteadyNs() - start);
    presents += screen.presents;
    presentNs += static_cast<double>(screen.presentNs);
  }
  const double perPresent = workNs / static_cast<double>(std::max<int64_t>(presents, 1));
  const double showing = presentNs / static_cast<double>(std::max<int64_t>(presents, 1));
  const double iterations = static_cast<double>(state.iterations());
  const double blitPer = blitNs / iterations;
  state.counters["presents"] = static_cast<double>(presents) / iterations;
  state.counters["frame_us"] = perPresent / 1000;
  state.counters["blit_us"] = blitPer / 1000;
  state.counters["ratio"] = perPresent / blitPer;
  state.counters["work_ratio"] = (perPresent - showing) / blitPer;
  state.counters["present_ratio"] = showing / blitPer;
}

// One effect run is about forty presents, and a machine shared with others varies from run to run:
// each case runs five times and the median is the figure to read.
BENCHMARK(BM_TransitionFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 26, 1), {0, 1}})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
