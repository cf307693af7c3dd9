/*
 * Turns remembered positions into jumps of the view. DoReturn and PeekReturn both go through
 * Return, which picks the back or the front entry, queues the jump, removes the entry if it was
 * the top one, and then posts or performs the jump.
 */
#include "storage/PageStack.h"

#include "foundation/AppMessageBox.h"
#include "storage/ModelView.h"

namespace {
constexpr uint32_t kMsgFile = 75000;
}

BOOL CPageStack::Push(const std::string& bookTitle, int32_t bookId, const CGuid& pageGuid, int32_t flag) {
  m_refs.push_back(CPageRef{bookTitle, bookId, pageGuid, flag});
  return 1;
}

int32_t CPageStack::GetTopFlag(int32_t defaultMode) const { return m_refs.empty() ? defaultMode : m_refs.back().m_nFlag; }

BOOL CPageStack::DoReturn(CModelView* view, BOOL post) { return Return(view, post, true); }

BOOL CPageStack::PeekReturn(CModelView* view, BOOL post) { return Return(view, post, false); }

BOOL CPageStack::Return(CModelView* view, BOOL post, bool top) {
  if (!view) return 0;
  if (m_refs.empty()) {
    AppMessageBox(kMsgFile + 1, "DoReturn: Page Stack is Empty.", platform::kMbIconStop);
    return 0;
  }
  const CPageRef ref = top ? m_refs.back() : m_refs.front();
  // A jump already pending refuses this one; the position then stays for a later return.
  if (!view->QueueJump(0, ref.m_guid, ref.m_strBookTitle, ref.m_nBookId, 0)) return 0;
  // Removed before the jump runs, so code that DoQueuedJump calls already finds the previous entry
  // on top.
  if (top) m_refs.pop_back();
  if (post)
    view->PostQueuedJump();
  else
    view->DoQueuedJump();
  return 1;
}
