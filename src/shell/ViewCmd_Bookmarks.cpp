// The bookmark command of the view.
#include "shell/CorvaneView.h"
#include "shell/FunctionTrace.h"
#include "shell/ViewNavigationHost.h"
#include "storage/qt/NavigationCommands.h"

// Hands the command to a temporary CNavigationCommands; the host adapter is declared first so that
// it outlives it.
void CCorvaneView::OnEditBookmarks() {
  CFunctionTrace trace("CCorvaneView::OnEditBookmarks");
  CViewNavigationHost host(*this);
  CNavigationCommands(host, this).OnEditBookmarks();
}
