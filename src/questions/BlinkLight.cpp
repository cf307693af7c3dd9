/*
 * Keeps a light off, steady or blinking and asks for a repaint whenever the picture may have
 * changed. Blinking uses two timers: the period timer opens each cycle with the on picture and
 * restarts the on timer, which ends the on phase and then stops itself.
 */
#include "questions/BlinkLight.h"

void CBlinkLight::SetState(int32_t state) {
  if (state == kBlinking) {
    SetBlink(true);
    return;
  }
  // A light that stops blinking needs its timers no more.
  if (m_nState == kBlinking) StopTimers();
  m_nState = state;
  Repaint();
}

void CBlinkLight::SetTimes(int32_t onMs, int32_t offMs) {
  // Remembered because SetBlink(false) turns a blinking light off; setting the state again
  // restarts the blinking with the new times.
  const int32_t state = m_nState;
  SetBlink(false);
  m_nOnTime = onMs;
  m_nOffTime = offMs;
  SetState(state);
}

void CBlinkLight::SetBlink(bool blink) {
  if (!blink) {
    if (m_nState != kBlinking) return;
    StopTimers();
    m_nState = kOff;
    Repaint();
    return;
  }
  if (m_nState != kBlinking) {
    StopTimers();
    m_nState = kBlinking;
  }
  m_bOnPhase = true;
  StartTimer(kOnTimer, m_nOnTime);
  // With 300 ms on and 200 ms off, the picture goes off at 300 and comes on again at 500.
  StartTimer(kPeriodTimer, m_nOnTime + m_nOffTime);
  Repaint();
}

void CBlinkLight::OnTimer(int id) {
  if (id == kPeriodTimer) {
    m_bOnPhase = true;
    StartTimer(kOnTimer, m_nOnTime);
  } else if (id == kOnTimer) {
    m_bOnPhase = false;
    if (m_pTimers) m_pTimers->Kill(kOnTimer);
  } else {
    return;
  }
  Repaint();
}

CBlinkLight::Picture CBlinkLight::CurrentPicture() const {
  if (m_nState == kBlinking && m_bOnPhase) return kOnPicture;
  if (m_nState == kSteady) return kSteadyPicture;
  return kOffPicture;
}

void CBlinkLight::StartTimer(int id, int32_t periodMs) {
  if (!m_pTimers) return;
  m_pTimers->Kill(id);
  // A period of zero or less leaves the timer stopped.
  if (periodMs > 0) m_pTimers->Start(id, periodMs);
}

void CBlinkLight::StopTimers() {
  if (!m_pTimers) return;
  m_pTimers->Kill(kOnTimer);
  m_pTimers->Kill(kPeriodTimer);
}
