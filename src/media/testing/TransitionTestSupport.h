#pragma once
// Test helpers of the transition effects: a clock that charges each frame a fixed cost (or is
// told which waits come late), a canvas that records what an effect asks for while drawing it
// onto a surface, the plainest drawing there is as the reference of every faster one, and
// pictures whose every pixel differs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "foundation/Random.h"
#include "foundation/Surface.h"
#include "media/TransitionCanvas.h"
#include "media/TransitionEffects.h"
#include "storage/Transition.h"

namespace transitiontest {

// Each frame costs `frameCost` seconds; the spare is what is left of the budget in nanosecond
// cycles, 0 when the cost reaches the budget. Waits whose index is in `lateWaits` are late
// whatever the cost; `fixedSpare` replaces the spare of the others.
class FakeTransitionClock : public media::TransitionClock {
 public:
  explicit FakeTransitionClock(double frameCost = 0) : frameCost(frameCost) {}
  void StartFrame() override { ++starts; }
  uint32_t WaitFrame(double budgetSeconds) override {
    const size_t index = budgets.size();
    budgets.push_back(budgetSeconds);
    if (lateWaits.count(index) != 0 || budgetSeconds <= frameCost) return 0;
    if (fixedSpare) return *fixedSpare;
    const double cycles = (budgetSeconds - frameCost) * 1e9;
    return cycles >= 4294967294.0 ? 4294967294u : static_cast<uint32_t>(std::max(cycles, 1.0));
  }

  double frameCost;
  std::set<size_t> lateWaits;
  std::optional<uint32_t> fixedSpare;  // every frame not late has this many cycles to spare
  size_t starts = 0;
  std::vector<double> budgets;
};

// Time that moves only when the test moves it and by sleeping.
class ScriptedTransitionTime : public media::TransitionTimeSource {
 public:
  int64_t NowNs() override { return now; }
  void SleepUntilNs(int64_t when) override {
    slept += std::max<int64_t>(when - now, 0);
    now = std::max(now, when);
  }
  int64_t now = 5'000'000'000;
  int64_t slept = 0;
};

// An on-time clock that keeps a copy of a surface as it stands when frame `at` starts (after `at`
// frames).
class SnapshotClock : public FakeTransitionClock {
 public:
  SnapshotClock(const corvane::Surface& target, size_t at) : m_target(target), m_at(at) {}
  void StartFrame() override {
    if (starts == m_at) snapshot = m_target;
    FakeTransitionClock::StartFrame();
  }
  corvane::Surface snapshot;

 private:
  const corvane::Surface& m_target;
  size_t m_at;
};

// A clock on which every frame is late.
inline constexpr double kAlwaysLate = std::numeric_limits<double>::infinity();

struct RecordedOp {
  enum class Kind { kCopy, kStretch, kClip, kUnclip, kFill } kind;
  int32_t v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::optional<media::TransitionRegion> region;
};

// Records every operation and passes it on to a surface canvas.
class RecordingCanvas : public media::TransitionCanvas {
 public:
  explicit RecordingCanvas(media::TransitionCanvas& inner) : m_inner(inner) {}
  bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) override {
    ops.push_back({RecordedOp::Kind::kCopy, {x, y, w, h, sx, sy, 0, 0}, std::nullopt});
    return m_inner.Copy(x, y, w, h, sx, sy);
  }
  bool Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override {
    ops.push_back({RecordedOp::Kind::kStretch, {x, y, w, h, sx, sy, sw, sh}, std::nullopt});
    return m_inner.Stretch(x, y, w, h, sx, sy, sw, sh);
  }
  void SetClip(const media::TransitionRegion* region) override {
    ops.push_back({region ? RecordedOp::Kind::kClip : RecordedOp::Kind::kUnclip, {}, region ? std::optional(*region) : std::nullopt});
    m_inner.SetClip(region);
  }
  void FillWhite(const media::TransitionRegion& region) override {
    ops.push_back({RecordedOp::Kind::kFill, {}, region});
    m_inner.FillWhite(region);
  }
  size_t Count(RecordedOp::Kind kind) const {
    size_t n = 0;
    for (const RecordedOp& op : ops) n += op.kind == kind ? 1 : 0;
    return n;
  }

  std::vector<RecordedOp> ops;

 private:
  media::TransitionCanvas& m_inner;
};

// A screen over a surface that keeps a second surface of what was shown: only the areas passed
// to Present or PresentAreas reach it, so it shows a change the effect forgot to name as missing.
// Every present comes through PresentAreas: a screen built on it that watches the presents
// overrides that.
class MirrorScreen : public CTransitionScreen {
 public:
  MirrorScreen(int32_t w, int32_t h, uint32_t fill) : rows(w, h, fill), shown(w, h, fill) {}
  uint32_t* Pixels() override { return rows.argb.data(); }
  int32_t Stride() const override { return rows.width; }
  int32_t Width() const override { return rows.width; }
  int32_t Height() const override { return rows.height; }
  void Present(const CRect& changed) override { PresentAreas(std::span<const CRect>(&changed, 1)); }
  void PresentAreas(std::span<const CRect> changed) override {
    CRect box;
    for (const CRect& area : changed) {
      box = box.IsRectEmpty() ? area
                              : CRect(std::min(box.left, area.left), std::min(box.top, area.top), std::max(box.right, area.right),
                                      std::max(box.bottom, area.bottom));
      for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, rows.height); ++y)
        for (int32_t x = std::max(area.left, 0); x < std::min(area.right, rows.width); ++x) shown.Line(y)[x] = rows.At(x, y);
    }
    presents.push_back(box);
    presentedAreas.emplace_back(changed.begin(), changed.end());
  }

  corvane::Surface rows;
  corvane::Surface shown;
  std::vector<CRect> presents;  // one a present: the box about what it showed
  std::vector<std::vector<CRect>> presentedAreas;  // one a present: the areas it showed, as given
};

// Calls `at` before every few frames.
class EveryFewFramesClock : public FakeTransitionClock {
 public:
  EveryFewFramesClock(size_t every, std::function<void()> at) : m_every(every), m_at(std::move(at)) {}
  void StartFrame() override {
    if (starts % m_every == 0) m_at();
    FakeTransitionClock::StartFrame();
  }

 private:
  size_t m_every;
  std::function<void()> m_at;
};

// The plainest drawing there is: every pixel tested on its own against the bounds, the source
// and the clip's pixel test; nothing remembered between operations.
class PixelByPixelCanvas : public media::TransitionCanvas {
 public:
  PixelByPixelCanvas(corvane::Surface& target, const corvane::Surface& source, const CRect& bounds)
      : m_target(target), m_source(source), m_bounds(bounds) {}
  bool Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) override {
    const int32_t left = std::min(x, x + w), top = std::min(y, y + h);
    const int32_t fromLeft = w < 0 ? sx + w : sx, fromTop = h < 0 ? sy + h : sy;
    for (int32_t j = 0; j < std::abs(h); ++j)
      for (int32_t i = 0; i < std::abs(w); ++i) Put(left + i, top + j, fromLeft + i, fromTop + j);
    return true;
  }
  bool Stretch(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override {
    if (w < 1 || h < 1 || sw < 1 || sh < 1) return false;
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        Put(x + i, y + j, static_cast<int32_t>(sx + int64_t{i} * sw / w), static_cast<int32_t>(sy + int64_t{j} * sh / h));
    return true;
  }
  void SetClip(const media::TransitionRegion* region) override { m_clip = region ? std::optional(*region) : std::nullopt; }
  void FillWhite(const media::TransitionRegion& region) override {
    for (int32_t y = m_bounds.top; y < m_bounds.bottom; ++y)
      for (int32_t x = m_bounds.left; x < m_bounds.right; ++x)
        if (region.Contains(x, y) && Allowed(x, y)) m_target.Line(y)[x] = 0xFFFFFFFFu;
  }

 private:
  bool Allowed(int32_t x, int32_t y) const {
    return x >= m_bounds.left && x < m_bounds.right && y >= m_bounds.top && y < m_bounds.bottom && x >= 0 &&
           y >= 0 && x < m_target.width && y < m_target.height && (!m_clip || m_clip->Contains(x, y));
  }
  void Put(int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
    if (fromX < 0 || fromY < 0 || fromX >= m_source.width || fromY >= m_source.height || !Allowed(x, y)) return;
    m_target.Line(y)[x] = m_source.At(fromX, fromY);
  }

  corvane::Surface& m_target;
  const corvane::Surface& m_source;
  CRect m_bounds;
  std::optional<media::TransitionRegion> m_clip;
};

// Plays `type` three ways over the same background, each from the same seed: pixel by pixel,
// on the surface canvas, and held back by the deferred canvas (whose bounds are `heldBounds`),
// flushed every `every` frames. Returns the target as it stood every `every` frames and at the
// end, one list a way; `lateWaits` are the frames that come late.
inline std::array<std::vector<corvane::Surface>, 3> FramesThreeWays(const corvane::Surface& picture, const CRect& rect,
                                                                    const CRect& heldBounds, int32_t type,
                                                                    const std::set<size_t>& lateWaits, size_t every,
                                                                    int32_t direction = 3) {
  std::array<std::vector<corvane::Surface>, 3> frames;
  for (int way = 0; way < 3; ++way) {
    RandomGenerator().Seed(type);
    corvane::Surface target(rect.right + 5, rect.bottom + 2, 0xFF203040u);
    PixelByPixelCanvas plain(target, picture, rect);
    media::SurfaceTransitionCanvas surface(target, picture, rect);
    media::DeferredTransitionCanvas deferred(surface, heldBounds, CRect(0, 0, picture.width, picture.height));
    media::TransitionCanvas* canvases[] = {&plain, &surface, &deferred};
    EveryFewFramesClock clock(every, [&] {
      if (way == 2) deferred.Flush();
      frames[way].push_back(target);
    });
    clock.lateWaits = lateWaits;
    media::TransitionRun run(*canvases[way], clock, rect, 0.7);
    media::RunTransitionEffect(run, type, direction);
    if (way == 2) deferred.Flush();
    frames[way].push_back(target);
  }
  return frames;
}

// A picture in which no two pixels are alike.
inline corvane::Surface DistinctPicture(int32_t w, int32_t h) {
  corvane::Surface s(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) s.Line(y)[x] = 0xFF000000u | static_cast<uint32_t>(y * w + x + 1);
  }
  return s;
}

}  // namespace transitiontest
