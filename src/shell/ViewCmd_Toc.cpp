// The table of contents commands of the view.
#include "shell/CorvaneView.h"
#include "shell/FunctionTrace.h"
#include "shell/ViewNavigationHost.h"
#include "storage/qt/NavigationCommands.h"

// Runs the contents commands through a CNavigationCommands made for the one call. OnViewToc passes
// its three references straight on, so the callee can write into the caller's own variables.
void CCorvaneView::OnEditToc() {
  CFunctionTrace trace("CCorvaneView::OnEditToc");
  CViewNavigationHost host(*this);
  CNavigationCommands(host, this).OnEditToc();
}

BOOL CCorvaneView::OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) {
  CFunctionTrace trace("CCorvaneView::OnViewToc");
  CViewNavigationHost host(*this);
  return CNavigationCommands(host, this).OnViewToc(bookId, guid, bookTitle);
}
