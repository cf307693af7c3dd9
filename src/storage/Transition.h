#pragma once
// Transition settings: the effect with which a picture or the page background appears. Images,
// the page and the gradient embed one; the picture reaches its window through DoTransition, which
// plays the effect at the first paint and copies at every later one. The effects themselves live
// with the media side, which installs their player at start-up; without it every effect is a copy.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "foundation/Surface.h"

class CDataChunk;

// Where an effect draws: rows of 0xFFRRGGBB pixels that hold what is shown now, and the way to
// show the part that the frames have changed. A window shows it at once; a surface that nobody
// looks at while the effect runs has nothing to do.
class CTransitionScreen {
 public:
  virtual ~CTransitionScreen() = default;
  virtual uint32_t* Pixels() = 0;  // the top row
  virtual int32_t Stride() const = 0;  // pixels from one row to the next
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual void Present(const CRect& changed) = 0;
  // Several changed areas at once, shown together. A screen that knows only one area shows the
  // box about them all.
  virtual void PresentAreas(std::span<const CRect> changed);
};

// A surface as a screen that shows nothing while the effect runs.
class CSurfaceTransitionScreen : public CTransitionScreen {
 public:
  explicit CSurfaceTransitionScreen(corvane::Surface& surface) : m_surface(surface) {}
  uint32_t* Pixels() override { return m_surface.argb.data(); }
  int32_t Stride() const override { return m_surface.width; }
  int32_t Width() const override { return m_surface.width; }
  int32_t Height() const override { return m_surface.height; }
  void Present(const CRect&) override {}  // the owner shows the surface when the effect is over

 private:
  corvane::Surface& m_surface;
};

// Plays effect `type` (1-26; `direction` for Slide and Wipe) from the source into the rectangle of
// the screen over `duration` seconds, ending on the exact picture; its result is the effect's.
using TransitionPlayer = std::function<int(CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect,
                                           double duration, int32_t type, int32_t direction)>;
// The media side installs the player; null leaves the plain copy.
void SetTransitionPlayer(TransitionPlayer player);

// The player is ending (the desktop's end signal): the effect playing now, and every one after
// it, runs its remaining frames without waiting and shows the exact picture at once. Nothing turns
// it back. Safe to call from a signal handler.
void EndTransitionsAtOnce();
bool TransitionsEndAtOnce();

class CTransition {
 public:
  // The chunk variables; the duration lives in 200003, 200000 is named but never used.
  static constexpr int32_t kTypeVariable = 200001;
  static constexpr int32_t kDirectionVariable = 200002;
  static constexpr int32_t kDurationVariable = 200003;
  static constexpr int32_t kRandomVariable = 200004;
  static constexpr int32_t kTypeCount = 27;
  // The longest an effect plays, in seconds. The demos' effects take 1 to 1.5 s and the editor
  // previews 0.7 s; a picture that takes longer than 10 s to appear is no effect but a wait the
  // learner cannot cut short, and an author who writes milliseconds (700, as the object effects'
  // lines take them) lands far above it, where the builder can say so.
  static constexpr double kMaxDuration = 10.0;
  // The seconds a stored duration plays: the bound for one past it (or not a number), otherwise
  // the duration itself. The builder refuses a duration this changes.
  static double PlayedDuration(double stored) { return stored <= kMaxDuration ? stored : kMaxDuration; }

  CTransition() = default;
  CTransition(const CTransition&) = default;
  CTransition& operator=(const CTransition&) = default;

  void SetRunCount(int32_t count) { m_nRunCount = count; }
  int32_t GetRunCount() const { return m_nRunCount; }
  // Whether an effect plays now: forced, or the run counter and the ViewEffects setting allow
  // it. Either way the run counter goes down by one (not below 0).
  BOOL BeginTransition(BOOL forced);

  // Random runs draw types 1 to RandomTypeCount().
  static int RandomTypeCount() { return 16; }
  // The display name of a type; "No Transition" outside 1 to 26.
  static const char* GetTypeName(int32_t type);
  // What a run of the type writes to the trace ("SlideBlt %u" takes the direction).
  static std::string GetTypeTrace(int32_t type, int32_t direction);
  // The type and direction a run plays: the stored ones, or a random pick that leaves them as
  // they are.
  void PickEffect(int32_t& type, int32_t& direction) const;
  // Counts the run down; true (after tracing the effect picked) when an effect plays. The type and
  // direction picked come back through the pointers.
  bool StartEffect(BOOL force, int32_t* type = nullptr, int32_t* direction = nullptr);
  // Whether the next unforced run would play an effect rather than copy (the counter is left as
  // it is): a type with an effect, or a random one, a player to play it, and a run left.
  bool WouldPlay() const;

  // Copies the source (its top-left corner at 0, 0, the rectangle's size) to the rectangle of the
  // destination, through the effect when one plays. 1 for a copy, else the effect's result.
  int DoTransition(CTransitionScreen& destination, const corvane::Surface& source, const CRect& rect, BOOL force);
  int DoTransition(corvane::Surface& destination, const corvane::Surface& source, const CRect& rect, BOOL force);
  // The same for a window that shows a whole surface: the surface to show now. Without an effect
  // that is the source itself (showing it is the copy); an effect draws into `scratch`.
  const corvane::Surface& Present(corvane::Surface& scratch, const corvane::Surface& source, BOOL force);

  // 1 writes 200001, 200002, 200004 and 200003 into the chunk, 0 reads them; a missing variable
  // keeps its field. A null chunk does nothing.
  void UpdateDataChunk(BOOL save, CDataChunk* chunk);

  // The HTML page's filter text for these settings; empty for a type without a number.
  std::string GetRevealTransFilter() const;

  BOOL m_bRandom = 0;
  int32_t m_nType = 0;     // 0: no transition
  int32_t m_nSubtype = 0;  // the direction 0 to 7 (Slide and Wipe)
  double m_dDuration = 0.7;  // seconds

 private:
  // The effect's frames into a surface of the source's size, ending with the whole picture.
  void DoTransitionFrames(corvane::Surface& scratch, const corvane::Surface& source, int32_t type, int32_t direction);
  // Plays the picked effect, or copies when none is installed or the type has none.
  int PlayEffect(CTransitionScreen& destination, const corvane::Surface& source, const CRect& rect, int32_t type,
                 int32_t direction);

  int32_t m_nRunCount = 1;
};
