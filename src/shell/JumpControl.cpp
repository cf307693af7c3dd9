/*
 * Decides navigation from plain values: DecideMove turns the mode and the page at hand into a
 * step, and DecideKeyMove narrows that step for the page keys. CQueuedJump is a single slot that
 * Queue fills and Take empties.
 */
#include "shell/JumpControl.h"

MoveStep DecideMove(int32_t mode, bool hasPage, bool chapterStart) {
  switch (mode) {
    case 0: return hasPage ? MoveStep::kShowPage : MoveStep::kAdvanceBook;
    case 1: return hasPage ? MoveStep::kShowPage : MoveStep::kReturn;
    // A page that starts a chapter counts as the end here, so the move returns instead of entering
    // it.
    case 2: return hasPage && !chapterStart ? MoveStep::kShowPage : MoveStep::kReturn;
    case 3: return MoveStep::kReturn;
    case 4: return hasPage ? MoveStep::kShowPage : MoveStep::kAskEndTest;
    case 5: return MoveStep::kEndTest;
    default: return MoveStep::kNothing;
  }
}

MoveStep DecideKeyMove(MoveStep step, bool testRunning) {
  switch (step) {
    case MoveStep::kShowPage: return step;
    case MoveStep::kAdvanceBook: return !testRunning ? step : MoveStep::kNothing;
    // Mode 5 is the certificate page's: the test is scored and its end is all that is left.
    case MoveStep::kEndTest: return step;
    default: return MoveStep::kNothing;
  }
}

bool MoveEnabled(bool hasBook, bool stackEmpty, int32_t mode, bool hasPage, bool otherBookHasPage) {
  if (!hasBook) return false;
  return !(stackEmpty && mode == 0 && !hasPage && !otherBookHasPage);
}

BOOL CQueuedJump::Queue(int32_t kind, const CGuid& guid, const std::string& name, int32_t bookId, int32_t extra) {
  // Refused before any field is written, so the waiting jump stays intact.
  if (m_bPending) return 0;
  m_nKind = kind;
  m_guid = guid;
  m_strName = name;
  m_nBookId = bookId;
  m_nExtra = extra;
  m_bPending = 1;
  return 1;
}

bool CQueuedJump::Take(CQueuedJump& out) {
  if (!m_bPending) return false;
  // Cleared before the copy, so the jump handed out is not marked pending either.
  m_bPending = 0;
  out = *this;
  return true;
}
