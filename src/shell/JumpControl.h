#pragma once
// The decisions of page navigation that need no window: what Next and Previous do in each
// jump-controller mode, when they are enabled, and the one deferred jump the view keeps.
#include <cstdint>
#include <string>

#include "foundation/Bool.h"
#include "storage/Guid.h"

// What a Next or Previous does.
enum class MoveStep {
  kNothing,
  kShowPage,     // the next (previous) page of the book
  kAdvanceBook,  // the next (previous) book that has pages
  kReturn,       // back to the position on top of the return stack
  kAskEndTest,   // offer to end the test
  kEndTest,      // end the test at once
};

// The mode the return stack's top entry carries (0 when the stack is empty). hasPage: the book
// has a next (previous) page; chapterStart: that page starts a chapter.
MoveStep DecideMove(int32_t mode, bool hasPage, bool chapterStart);

// What Page Down (Page Up) takes of the step Next (Previous) decides. The keys only turn pages: a
// return and the question whether a test may end are left to the course's buttons; on a test's
// certificate page they give the test's end, as Next does there, so no learner is held on a page
// whose author gave it no way on. During a running test they stay within the book on show. (The
// page a step shows is never one the course keeps for its tests outside them: Next, Previous and
// the keys alike pass over those pages.)
MoveStep DecideKeyMove(MoveStep step, bool testRunning);

// Next and Previous are disabled without a book, and in mode 0 with an empty return stack when
// neither the book nor another book has a page to move to.
bool MoveEnabled(bool hasBook, bool stackEmpty, int32_t mode, bool hasPage, bool otherBookHasPage);

// Kinds of deferred jump.
enum : int32_t {
  kJumpShowPage = 0,
  kJumpAndReturn = 1,
  kJumpReturnNow = 14,
  kJumpTestAndReturn = 260,
};

// The one jump a page object leaves for the view to perform after the object's handler returns.
struct CQueuedJump {
  int32_t m_bPending = 0;
  int32_t m_nKind = 0;
  int32_t m_nBookId = 0;
  CGuid m_guid{1};
  int32_t m_nExtra = 0;
  std::string m_strName;

  // Refused (FALSE) while a jump is pending: the first jump queued wins.
  BOOL Queue(int32_t kind, const CGuid& guid, const std::string& name, int32_t bookId, int32_t extra);
  // The pending jump, which is then no longer pending; false when none was.
  bool Take(CQueuedJump& out);
  // Forgets a pending jump (the course it pointed into is gone).
  void Clear() { m_bPending = 0; }
};
