#pragma once
// The light beside a left item of the matching window as a plain value: off, steady, or
// blinking (the on picture for the on time, the off picture for the rest of each period). The
// window side draws the picture it names and keeps its two timers.
#include <cstdint>
#include <functional>

#include "questions/AnswerActionSequence.h"

class CBlinkLight {
 public:
  enum : int32_t { kOff = 0, kSteady = 1, kBlinking = 2 };
  enum Picture { kOffPicture, kSteadyPicture, kOnPicture };
  // Timer 1 ends the on phase, timer 2 starts each period.
  static constexpr int kOnTimer = 1;
  static constexpr int kPeriodTimer = 2;

  // repaint: draw the control again (without erasing); either may be empty.
  CBlinkLight(CQuestionTimers* timers, std::function<void()> repaint)
      : m_pTimers(timers), m_repaint(std::move(repaint)) {}

  void SetState(int32_t state);
  int32_t GetState() const { return m_nState; }
  void SetTimes(int32_t onMs, int32_t offMs);
  void GetTimes(int32_t& onMs, int32_t& offMs) const {
    onMs = m_nOnTime;
    offMs = m_nOffTime;
  }
  void SetBlink(bool blink);
  void OnTimer(int id);
  // The control goes: no timer outlives it.
  void Stop() { StopTimers(); }
  bool IsOnPhase() const { return m_bOnPhase; }
  Picture CurrentPicture() const;

 private:
  void StartTimer(int id, int32_t periodMs);
  void StopTimers();
  void Repaint() const {
    if (m_repaint) m_repaint();
  }

  CQuestionTimers* m_pTimers;
  std::function<void()> m_repaint;
  bool m_bOnPhase = true;
  int32_t m_nOnTime = 500;
  int32_t m_nOffTime = 1500;
  int32_t m_nState = kOff;
};
