/*
 * Forwards book, document and page requests to the course model on each call, so no result is
 * cached here.
 */
#include "storage/NavigationHost.h"

#include "storage/CourseModel.h"
#include "storage/NavObj.h"
#include "storage/Page.h"

void CNavigationHost::MarkWord(const std::string& word) {
  // With no page on show the word is dropped, not kept for a later page.
  if (CPage* page = GetCurrentPage()) page->ApplyToAllEditors(word);
}

CNavObjBase* CNavigationHost::GetCurrentBook() { return GetBooks().GetCurrentBook(); }

CNavObjArray& CModelNavigationHost::GetBooks() { return m_model.GetBooks(); }

CCorvaneDoc* CModelNavigationHost::GetDocument() { return m_model.GetDocument(); }

CPage* CModelNavigationHost::GetCurrentPage() { return m_model.GetCurrentPage(); }

// Clears all nesting at once, whatever the argument: a count of 2 becomes 0, not 1.
void CModelNavigationHost::EndTest(BOOL) { m_nTestNesting = 0; }

// The save flag is ignored; index applies to whichever book is current at the call.
BOOL CModelNavigationHost::GoToPage(int32_t index, BOOL) {
  return m_model.ShowPage(m_model.GetBooks().GetCurrentBook(), index);
}
