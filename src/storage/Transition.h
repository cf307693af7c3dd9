#pragma once
// Transition settings: the effect with which a picture or the page background appears. The page
// embeds one with its constructed settings and hands it every background it paints; the effects
// themselves are drawn by the window side. Here live the settings and the run counter that
// decides whether an effect still plays.
#include <cstdint>

#include "foundation/Bool.h"

class CTransition {
 public:
  CTransition() = default;
  CTransition(const CTransition&) = default;
  CTransition& operator=(const CTransition&) = default;

  void SetRunCount(int32_t count) { m_nRunCount = count; }
  int32_t GetRunCount() const { return m_nRunCount; }
  // Whether an effect plays now: forced, or the run counter and the ViewEffects setting allow
  // it. Either way the run counter goes down by one (not below 0).
  BOOL BeginTransition(BOOL forced);

  BOOL m_bRandom = 0;
  int32_t m_nType = 0;  // 0: no transition
  int32_t m_nSubtype = 0;
  double m_dDuration = 0.7;  // seconds

 private:
  int32_t m_nRunCount = 1;
};
