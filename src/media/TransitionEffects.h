#pragma once
// The transition effects: each builds the new picture in the run's rectangle frame by frame
// through the run's canvas, paced by its clock, and sheds frames by its own rule when late.
#include <cstdint>
#include <vector>

#include "media/TransitionCanvas.h"
#include "storage/Transition.h"

namespace media {

// The dissolve's per-cell generator: a full-period linear congruential sequence over 0-255.
class CDissolveRandom {
 public:
  CDissolveRandom();  // draws its multiplier, start value and increment through RandomInt
  uint32_t Next();
  // Next within a range of mask + 1 values, for a loop that has read the range once.
  uint32_t Next(uint32_t mask) {
    m_value = (m_multiplier * m_value + m_increment) & mask;
    return m_value;
  }

 private:
  uint32_t m_value = 0;
  uint32_t m_multiplier = 0;
  uint32_t m_increment = 0;
};

// The generators' range becomes 4^exponent values for an exponent of 2 to 4 (1); any other
// exponent changes nothing (0). The dissolve keeps 256 unless told.
int SetDissolveCellSize(int32_t exponent);

int SlideBlt(TransitionRun& run, int32_t direction, int32_t step);
int WipeBlt(TransitionRun& run, int32_t direction, int32_t step);
int FXSkipHorizontal(TransitionRun& run, int32_t strip);
int FXSkipVertical(TransitionRun& run, int32_t strip);
int FXSkipRectangles(TransitionRun& run);
int CrossFadeBlt(TransitionRun& run);
int InterlaceEight(TransitionRun& run);
int ExplodeBlt(TransitionRun& run, int32_t step);
int ImplodeBlt(TransitionRun& run, int32_t step);
// Stretches from the inclusive rectangle `from` to `to` onto the inclusive `destination`.
int ZoomRectBlt(TransitionRun& run, const CRect& destination, const CRect& from, const CRect& to, int32_t step);
int ZoomOutBlt(TransitionRun& run, int32_t step);
int ZoomInBlt(TransitionRun& run, int32_t step);
int BandSlideBlt(TransitionRun& run, int32_t step);

// Region builders for step i of n.
TransitionRegion RadarWedgeRegion(const CRect& rect, int32_t i, int32_t n, bool clockwise);
TransitionRegion CircleRegion(const CRect& rect, int32_t i, int32_t n, bool outward);
TransitionRegion BarsRegion(const CRect& rect, int32_t i, int32_t n, bool vertical);
TransitionRegion SplitRegion(const CRect& rect, int32_t i, int32_t n, bool vertical, bool inward);
TransitionRegion CheckerboardRegion(const CRect& rect, int32_t i, int32_t n, bool down);

int RadarBlt(TransitionRun& run, int32_t steps, bool clockwise);
int CircleBlt(TransitionRun& run, bool outward);
int BarsBlt(TransitionRun& run, bool vertical);
int SplitBlt(TransitionRun& run, bool vertical, bool inward);
int CheckerboardBlt(TransitionRun& run, bool down);
// Peels that uncover the picture behind an edge, with the folded-back corner drawn white.
int PagePeelBlt(TransitionRun& run, int32_t step);
int PagePeel2Blt(TransitionRun& run, int32_t step);

// Plays transition type 0-26 (anything else copies) and then copies the whole picture once
// more, so that the rectangle always ends as the exact picture whatever the effect left (cells
// a dissolve never reached, a direction outside 0-7, shapes of 0 steps). The effect's result.
int RunTransitionEffect(TransitionRun& run, int32_t type, int32_t direction);

// Plays a type into the screen's rectangle: frames on `time`'s schedule, what they changed shown
// once a slice of `sliceNs`, and the last of it when the effect is over. The effect's result.
int PlayTransition(CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect, double duration,
                   int32_t type, int32_t direction, TransitionTimeSource& time, int64_t sliceNs = 16'666'667);
// Makes PlayTransition on the steady clock what every CTransition plays.
void InstallTransitionEffects();

}  // namespace media
