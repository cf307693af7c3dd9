#pragma once
// Transition settings: the effect with which a picture or the page background appears. Images,
// the page and the gradient embed one; the picture reaches its window through DoTransition, which
// plays the effect at the first paint and copies at every later one. The effects themselves are
// plain copies for now; the table below names each one and what it traces.
#include <cstdint>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "foundation/Surface.h"

class CDataChunk;

class CTransition {
 public:
  // The chunk variables; the duration lives in 200003, 200000 is named but never used.
  static constexpr int32_t kTypeVariable = 200001;
  static constexpr int32_t kDirectionVariable = 200002;
  static constexpr int32_t kDurationVariable = 200003;
  static constexpr int32_t kRandomVariable = 200004;
  static constexpr int32_t kTypeCount = 27;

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
  // Counts the run down; true (after tracing the effect picked) when an effect plays.
  bool StartEffect(BOOL force);

  // Copies the source (its top-left corner at 0, 0, the rectangle's size) to the rectangle of the
  // destination, through the effect when one plays. 1.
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
  void DoTransitionFrames(corvane::Surface& scratch, const corvane::Surface& source);

  int32_t m_nRunCount = 1;
};
