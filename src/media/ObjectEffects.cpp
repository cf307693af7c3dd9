/*
 * Runs an object through a cycle of delay, show and repeat wait, with optional flights into and
 * out of its parent. Start records the home rectangle and arms the first phase; after that
 * everything is driven by the owner's timers through OnTimer. The phase timer moves from one phase
 * to the next, and the fly timer moves the window step by step. A flight suspends the phase timer,
 * and its end restarts it for whichever of m_inDelay, m_inShow or m_inRepeat is set. The owner
 * must be set before Start, as the home rectangle is read from it.
 */
#include "media/ObjectEffects.h"

#include <algorithm>
#include <cstdlib>

#include "storage/DataChunk.h"

namespace {

bool IsDirection(int direction) { return direction >= 1 && direction <= 8; }

}  // namespace

void CObjectEffects::SetOwner(IEffectsOwner* owner) {
  if (owner) m_owner = owner;
}

// When loading, a value the chunk lacks leaves its field as it was, so the defaults survive.
void CObjectEffects::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  const std::pair<int32_t, int*> fields[] = {
      {kEffectsVarDelay, &m_delay},         {kEffectsVarShowTime, &m_showTime}, {kEffectsVarRepeatDelay, &m_repeatDelay},
      {kEffectsVarFlyIn, &m_flyIn},         {kEffectsVarFlyOut, &m_flyOut},     {kEffectsVarStepPixels, &m_stepPixels},
      {kEffectsVarStepPeriod, &m_stepPeriod}};
  for (auto [id, field] : fields) {
    if (save) {
      chunk->SetInt(id, *field);
    } else {
      int32_t value = 0;
      if (chunk->GetInt(id, value)) *field = value;
    }
  }
}

BOOL CObjectEffects::IsShownAtStart() const {
  if (!m_owner) return 1;
  return m_delay <= 0 ? 1 : 0;
}

// A stored period of 0 or less would make a timer that never waits; the shortest wait stands in.
void CObjectEffects::SetPhaseTimer(int periodMs) {
  m_phaseTimer = m_owner->StartTimer(kPhaseTimerId, std::max(periodMs, 1));
}

void CObjectEffects::SetFlyTimer() { m_flyTimer = m_owner->StartTimer(kFlyTimerId, std::max(m_stepPeriod, 1)); }

void CObjectEffects::KillPhaseTimer() { m_owner->KillTimer(kPhaseTimerId); }

void CObjectEffects::KillFlyTimer() { m_owner->KillTimer(kFlyTimerId); }

void CObjectEffects::Start() {
  if (!m_owner) return;
  m_home = m_owner->GetRectInParent();
  // Zero and negative times both mean shown without limit and are folded into -1, which the test
  // below relies on. The field itself changes, so a later save writes -1.
  if (m_showTime <= 0) m_showTime = -1;
  m_flyInOn = IsDirection(m_flyIn) ? 1 : 0;
  m_flyingIn = m_flyInOn;
  m_flyOutOn = IsDirection(m_flyOut) ? 1 : 0;
  if (m_flyOutOn) m_flyingIn = 0;
  m_inDelay = m_inShow = m_inRepeat = 0;
  if (m_delay > 0) {
    m_inDelay = 1;
    SetPhaseTimer(m_delay);
  } else if (m_showTime == -1) {
    if (m_flyInOn) {
      // The flight is not begun here: a 1 ms delay phase lets OnPhaseTimer begin it on the first
      // tick.
      m_inDelay = 1;
      m_flyingIn = 1;
      SetPhaseTimer(1);
    }
    m_owner->ShowOwner();
  } else if (m_flyInOn) {
    m_owner->HideOwner();
    m_inDelay = 1;
    m_flyingIn = 1;
    SetPhaseTimer(1);
  } else {
    m_owner->ShowOwner();
    m_inShow = 1;
    SetPhaseTimer(m_showTime);
  }
}

// The window is moved to its starting place before it is shown, so it does not flash at home. The
// phase timer stays off until EndFlyIn, so the show time counts from the landing.
void CObjectEffects::StartFlyIn() {
  m_flyingIn = 1;
  KillPhaseTimer();
  BeginFly();
  m_owner->ShowOwner();
  SetFlyTimer();
}

// Places the window and, through FlyStartRect, sets the distances left to fly; starting the fly
// timer is left to the caller.
void CObjectEffects::BeginFly() {
  if (!m_owner) return;
  m_flyInOn = m_flyIn != 0 ? 1 : 0;
  m_flyingIn = m_flyInOn;
  m_owner->MoveWindowTo(FlyStartRect(m_flyIn));
  m_flyOutOn = IsDirection(m_flyOut) ? 1 : 0;
}

void CObjectEffects::OnTimer(unsigned id) {
  // A timer that failed to start is stored as id 0, so 0 must not match.
  if (!m_owner || id == 0) return;
  if (id == m_phaseTimer)
    OnPhaseTimer();
  else if (id == m_flyTimer)
    OnFlyStep();
}

void CObjectEffects::OnPhaseTimer() {
  // The old phase is copied and cleared first, so a branch that sets no flag ends the cycle. With
  // delay 500, show time 2000, repeat delay 1000 and no flights, the object appears after 500 ms,
  // stays for 2000 and through the 1000 of the repeat wait, then is hidden for another 500.
  const bool wasDelay = m_inDelay, wasShow = m_inShow, wasRepeat = m_inRepeat;
  m_inDelay = m_inShow = m_inRepeat = 0;
  if (wasRepeat) {
    if (m_delay > 0) {
      m_inDelay = 1;
      m_owner->HideOwner();
      m_owner->MoveWindowTo(m_home);
      SetPhaseTimer(m_delay);
    } else if (m_showTime > 0) {
      m_inShow = 1;
      m_owner->ShowOwner();
      if (m_flyInOn) {
        m_flyingIn = 1;
        KillPhaseTimer();
        BeginFly();
        SetFlyTimer();
      } else {
        SetPhaseTimer(m_showTime);
      }
    } else {
      m_owner->MoveWindowTo(m_home);
      KillPhaseTimer();
    }
  } else if (wasShow) {
    // A negative repeat delay plays the cycle once; 0 still repeats, with the shortest wait.
    if (m_repeatDelay >= 0) {
      m_inRepeat = 1;
      if (m_flyOutOn) {
        KillPhaseTimer();
        SetFlyTimer();
      } else {
        SetPhaseTimer(m_repeatDelay);
      }
    } else {
      if (m_flyOutOn)
        SetFlyTimer();
      else
        m_owner->HideOwner();
      KillPhaseTimer();
    }
  } else if (wasDelay) {
    if (m_showTime > 0) {
      m_inShow = 1;
      if (m_flyInOn) {
        StartFlyIn();
      } else {
        m_owner->ShowOwner();
        SetPhaseTimer(m_showTime);
      }
    } else if (m_repeatDelay >= 0) {
      m_owner->ShowOwner();
      m_inRepeat = 1;
      SetPhaseTimer(m_repeatDelay);
    } else if (m_flyInOn) {
      StartFlyIn();
    } else {
      m_owner->ShowOwner();
      KillPhaseTimer();
    }
  }
}

void CObjectEffects::MoveBy(int dx, int dy) {
  CRect r = m_owner->GetRectInParent();
  m_owner->MoveWindowTo(CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy));
}

namespace {

// One axis of a fly-in step: how far to move this step (0 when the distance left is negative).
int StepOf(int& remain, int step) {
  if (remain < 0) return 0;
  const int move = remain <= step ? remain : step;
  remain -= move;
  return move;
}

}  // namespace

void CObjectEffects::OnFlyStep() {
  const int s = m_stepPixels;
  if (m_flyingIn) {
    // Sign of the movement on each axis while flying in from each direction.
    static constexpr int kInX[9] = {0, 1, -1, 0, 0, 1, -1, 1, -1};
    // Directions 1 to 4 enter from left, right, top and bottom, 5 to 8 from top left, bottom
    // right, bottom left and top right. Index 0 is a filler; y grows downwards.
    static constexpr int kInY[9] = {0, 0, 0, 1, -1, 1, -1, -1, 1};
    if (!IsDirection(m_flyIn)) {
      KillFlyTimer();
      return;
    }
    const int sx = kInX[m_flyIn], sy = kInY[m_flyIn];
    if (sx == 0 || sy == 0) {
      int& remain = sx ? m_remainX : m_remainY;
      if (remain < 0) return;
      // Decided before StepOf, which reduces the distance it is compared with.
      const bool last = remain <= s;
      const int move = StepOf(remain, s);
      MoveBy(sx * move, sy * move);
      if (last) EndFlyIn();
      return;
    }
    if (m_remainX < 0 && m_remainY < 0) return;
    // Diagonal while both axes have more than a step left, then each axis finishes alone. With a
    // step of 50 and 120 by 80 to go, the moves are 50 by 50, 50 by 30 and 20 by 0, and the last
    // one ends the flight.
    if (m_remainX > s && m_remainY > s) {
      m_remainX -= s;
      m_remainY -= s;
      MoveBy(sx * s, sy * s);
      return;
    }
    // Both distances land exactly on the step where neither is more than one step.
    const bool last = m_remainX <= s && m_remainY <= s;
    const int dy = StepOf(m_remainY, s);
    MoveBy(0, sy * dy);
    const int dx = StepOf(m_remainX, s);
    MoveBy(sx * dx, 0);
    if (last) EndFlyIn();
    return;
  }
  if (!IsDirection(m_flyOut)) {
    KillFlyTimer();
    return;
  }
  static constexpr int kOutX[9] = {0, -1, 1, 0, 0, -1, 1, -1, 1};
  static constexpr int kOutY[9] = {0, 0, 0, -1, 1, -1, 1, 1, -1};
  const int sx = kOutX[m_flyOut], sy = kOutY[m_flyOut];
  const CRect r = m_owner->GetRectInParent();
  const CRect p = m_owner->GetParentRect();
  // A fly-out keeps no distance but runs until the window has passed the edge on each axis it
  // moves along. Leaving to the right of an 800 wide parent from 730 in steps of 50, it goes to
  // 780 and 830, and the next tick ends the flight.
  const bool overlapX = (sx < 0 && r.right > p.left) || (sx > 0 && r.left < p.right);
  const bool overlapY = (sy < 0 && r.bottom > p.top) || (sy > 0 && r.top < p.bottom);
  if (overlapX || overlapY)
    MoveBy(sx * s, sy * s);
  else
    EndFlyOut();
}

// Clearing m_flyingIn makes the next run of the fly timer a fly-out. With no phase flag set no
// timer is restarted, and the object stays where it landed.
void CObjectEffects::EndFlyIn() {
  m_flyingIn = 0;
  KillFlyTimer();
  if (m_inRepeat)
    SetPhaseTimer(m_repeatDelay);
  else if (m_inShow)
    SetPhaseTimer(m_showTime);
  else if (m_inDelay)
    SetPhaseTimer(m_delay);
}

void CObjectEffects::EndFlyOut() {
  KillFlyTimer();
  m_owner->HideOwner();
  // Done while hidden, so the jump home is not seen. With a fly-in, BeginFly then parks the window
  // at its starting place and sets m_flyingIn for the next flight.
  m_owner->MoveWindowTo(m_home);
  if (m_flyInOn) {
    BeginFly();
    m_owner->ShowOwner();
  }
  if (m_inDelay) {
    SetPhaseTimer(m_delay);
  } else if (m_inShow) {
    m_owner->ShowOwner();
    SetPhaseTimer(m_showTime);
  } else if (m_inRepeat) {
    SetPhaseTimer(m_repeatDelay);
  }
}

// Not a plain query: it also sets the remaining distances that OnFlyStep counts down. The size
// comes from the current rectangle, the target from m_home. For direction 1 and a home from 100 to
// 300, the start is -200 and the distance 300, which lands at 100.
CRect CObjectEffects::FlyStartRect(int direction) {
  const CRect cur = m_owner ? m_owner->GetRectInParent() : m_home;
  const CRect parent = m_owner ? m_owner->GetParentRect() : CRect();
  const int ow = cur.Width(), oh = cur.Height();
  const int pw = parent.Width(), ph = parent.Height();
  const CRect& h = m_home;
  auto at = [&](int x, int y) { return CRect(x, y, x + ow, y + oh); };
  switch (direction) {
    case 1: m_remainX = h.right; return at(-ow, h.top);
    case 2: m_remainX = pw - h.left; return at(pw, h.top);
    case 3: m_remainY = h.bottom; return at(h.left, -oh);
    case 4: m_remainY = ph - h.top; return at(h.left, ph);
    default: break;
  }
  if (!IsDirection(direction)) return cur;
  const int cx = (h.left + h.right) / 2, cy = (h.top + h.bottom) / 2;
  // Where the 45-degree line through the centre meets the parent's edge, and whether that edge is
  // a left or right one; the centre then goes half the owner's size further out.
  int ex = 0, ey = 0;
  bool sideEdge = false;
  // The line meets the nearer of the two edges first; a tie counts as the top or bottom edge.
  switch (direction) {
    case 5:
      sideEdge = cx < cy;
      ex = sideEdge ? 0 : cx - cy;
      ey = sideEdge ? cy - cx : 0;
      break;
    case 6:
      sideEdge = pw - cx < ph - cy;
      ex = sideEdge ? pw : cx + ph - cy;
      ey = sideEdge ? cy + pw - cx : ph;
      break;
    case 7:
      sideEdge = cx < ph - cy;
      ex = sideEdge ? 0 : cx - (ph - cy);
      ey = sideEdge ? cy + cx : ph;
      break;
    default:  // 8
      sideEdge = pw - cx < cy;
      ex = sideEdge ? pw : cx + cy;
      ey = sideEdge ? cy - (pw - cx) : 0;
      break;
  }
  static constexpr int kOutX[9] = {0, 0, 0, 0, 0, -1, 1, -1, 1};
  static constexpr int kOutY[9] = {0, 0, 0, 0, 0, -1, 1, 1, -1};
  // Half the size across the edge that is met puts the window just outside it. For direction 5 and
  // a home of (100, 50, 300, 150), the centre (200, 100) meets the top at x 100; 50 further out it
  // is (50, -50), so the start is (-50, -100) with 150 to go on both axes.
  const int extra = sideEdge ? ow / 2 : oh / 2;
  const int centreX = ex + kOutX[direction] * extra, centreY = ey + kOutY[direction] * extra;
  const CRect start = at(centreX - ow / 2, centreY - oh / 2);
  // Only lengths are kept; the signs come from the tables in OnFlyStep.
  m_remainX = std::abs(h.left - start.left);
  m_remainY = std::abs(h.top - start.top);
  return start;
}
