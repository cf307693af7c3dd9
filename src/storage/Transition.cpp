#include "storage/Transition.h"

#include "foundation/Settings.h"

BOOL CTransition::BeginTransition(BOOL forced) {
  BOOL run = forced || (m_nRunCount > 0 && g_DebugViewEffects.GetValue() != 0);
  if (m_nRunCount > 0) --m_nRunCount;
  return run ? 1 : 0;
}
