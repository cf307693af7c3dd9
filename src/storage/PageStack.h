#pragma once
// The positions to come back to after a jump into another part of the course (a glossary page,
// a test, a certificate), newest on top. Each also carries the jump-controller mode that governs
// how the part jumped into ends. The view owns one for as long as it lives; nothing is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Bool.h"
#include "storage/Guid.h"

class CModelView;

struct CPageRef {
  std::string m_strBookTitle;
  int32_t m_nBookId = -1;
  CGuid m_guid{1};
  int32_t m_nFlag = 0;  // jump-controller mode 0 to 5
};

class CPageStack {
 public:
  // Appends a copy on top; TRUE.
  BOOL Push(const std::string& bookTitle, int32_t bookId, const CGuid& pageGuid, int32_t flag);
  int32_t GetCount() const { return static_cast<int32_t>(m_refs.size()); }
  BOOL IsEmpty() const { return m_refs.empty() ? 1 : 0; }
  // The top entry's mode, or the default when the stack is empty.
  int32_t GetTopFlag(int32_t defaultMode) const;
  // Hands the top entry to the view as a deferred jump (posted when post is 1, else the caller
  // performs it) and removes it. When the view cannot queue the jump the entry stays and the
  // result is FALSE; an empty stack is reported.
  BOOL DoReturn(CModelView* view, BOOL post);
  // As DoReturn with the bottom (oldest) entry, which stays in place.
  BOOL PeekReturn(CModelView* view, BOOL post);
  void Clear() { m_refs.clear(); }
  const CPageRef* GetTop() const { return m_refs.empty() ? nullptr : &m_refs.back(); }

 private:
  BOOL Return(CModelView* view, BOOL post, bool top);

  std::vector<CPageRef> m_refs;  // the top is the back
};
