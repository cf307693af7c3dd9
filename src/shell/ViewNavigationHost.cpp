/*
 * Passes each request of the navigation side on to the view, held by reference, so the view must
 * outlive this object.
 */
#include "shell/ViewNavigationHost.h"

#include "shell/CorvaneView.h"

CNavObjArray& CViewNavigationHost::GetBooks() { return m_view.Books(); }
CCorvaneDoc* CViewNavigationHost::GetDocument() { return m_view.GetDocument(); }
CPage* CViewNavigationHost::GetCurrentPage() { return m_view.GetCurrentPage(); }
int32_t CViewNavigationHost::GetTestNesting() const { return m_view.IsTestRunning() ? 1 : 0; }
BOOL CViewNavigationHost::QueryEndTest() { return m_view.QueryEndTest(); }
void CViewNavigationHost::EndTest(BOOL finished) { m_view.EndTest(finished); }

// The answer says only that some page is current afterwards, not that it is the one at index.
BOOL CViewNavigationHost::GoToPage(int32_t index, BOOL save) {
  m_view.GoToPage(index, save);
  return m_view.GetCurrentPage() != nullptr ? 1 : 0;
}

void CViewNavigationHost::SaveCurrentPage() { m_view.SaveCurrentPage(); }
CModelView* CViewNavigationHost::GetModelView() { return &m_view; }
