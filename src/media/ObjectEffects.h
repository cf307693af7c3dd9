#pragma once
// Show, hide and fly-in/fly-out of a page object (rich-text boxes and images): a delay before the
// object appears, a time it stays, a repeat time, and flights from or to one of eight sides or
// corners of the page. The object is driven through its owner window, which lends two timers.
#include <cstdint>

#include "foundation/Bool.h"
#include "foundation/Rect.h"

class CDataChunk;

// What the effects need of the window they move; the owner passes every timer back to OnTimer.
class IEffectsOwner {
 public:
  virtual ~IEffectsOwner() = default;
  // The window's rectangle in its parent's client coordinates.
  virtual CRect GetRectInParent() const = 0;
  // The parent's window rectangle in its own client coordinates (its size, at 0, 0).
  virtual CRect GetParentRect() const = 0;
  // Moves the window, keeping what the rectangle says, and repaints it.
  virtual void MoveWindowTo(const CRect& rect) = 0;
  virtual void ShowOwner() = 0;
  virtual void HideOwner() = 0;
  // Starting a running id again restarts it with the new period. Returns the id, 0 on failure.
  virtual unsigned StartTimer(unsigned id, int periodMs) = 0;
  virtual void KillTimer(unsigned id) = 0;
};

enum : int32_t {
  kEffectsVarDelay = 205001,
  kEffectsVarShowTime = 205002,
  kEffectsVarRepeatDelay = 205003,
  kEffectsVarFlyIn = 205004,
  kEffectsVarFlyOut = 205005,
  kEffectsVarStepPixels = 205006,
  kEffectsVarStepPeriod = 205007,
};

class CObjectEffects {
 public:
  static constexpr unsigned kPhaseTimerId = 999;
  static constexpr unsigned kFlyTimerId = 998;

  CObjectEffects() = default;
  virtual ~CObjectEffects() = default;

  void SetOwner(IEffectsOwner* owner);
  void UpdateDataChunk(BOOL save, CDataChunk* chunk);
  void Start();
  BOOL IsShownAtStart() const;
  void OnTimer(unsigned id);
  // Nothing to give back: the timers end with the owner's window.
  void Cancel() {}
  CRect FlyStartRect(int direction);
  void BeginFly();

  int m_delay = -1;
  int m_showTime = -1;
  int m_repeatDelay = -1;
  int m_flyIn = 0;
  int m_flyOut = 0;
  int m_stepPeriod = 20;
  int m_stepPixels = 50;
  int m_remainX = 0;
  int m_remainY = 0;
  CRect m_home;
  int m_flyInOn = 0;
  int m_flyOutOn = 0;
  int m_flyingIn = 0;
  int m_inDelay = 0;
  int m_inShow = 0;
  int m_inRepeat = 0;
  unsigned m_phaseTimer = 0;
  unsigned m_flyTimer = 0;
  IEffectsOwner* m_owner = nullptr;

 private:
  void SetPhaseTimer(int periodMs);
  void SetFlyTimer();
  void KillPhaseTimer();
  void KillFlyTimer();
  void StartFlyIn();
  void OnPhaseTimer();
  void OnFlyStep();
  void EndFlyIn();
  void EndFlyOut();
  void MoveBy(int dx, int dy);
};
