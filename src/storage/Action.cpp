#include "storage/Action.h"

namespace {
int32_t g_activeActions = 0;
}

CAction::CAction() = default;

const CGuid& CAction::GetGuid() const {
  if (!m_bGuidMade) {
    m_guid.Create();
    m_bGuidMade = true;
  }
  return m_guid;
}

CAction::~CAction() { SetActive(0); }

int32_t CAction::GetActiveCount() { return g_activeActions; }

void CAction::SetActive(BOOL active) {
  active = active ? 1 : 0;
  if (active == m_bActive) return;
  m_bActive = active;
  g_activeActions += active ? 1 : -1;
}

void CAction::OnTick() {
  if (m_nStartTick < 0) return;
  if (!m_bActive && g_activeActions > 0) return;
  ++m_nTicks;
  if (m_bActive) {
    ++m_nRunTicks;
    if (m_nDuration >= 0 && m_nRunTicks >= m_nDuration) {
      SetActive(0);
      if (m_onStop) m_onStop(*this);
    }
  } else if (m_nTicks == m_nStartTick) {
    m_nRunTicks = 0;
    SetActive(1);
    if (m_onStart) m_onStart(*this);
  }
  if (m_nResetTick >= 0 && m_nTicks >= m_nResetTick) m_nTicks = 0;
}
