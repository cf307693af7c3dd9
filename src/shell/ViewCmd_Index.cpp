// The word index commands of the view.
#include "shell/CorvaneView.h"
#include "shell/FunctionTrace.h"
#include "shell/ViewNavigationHost.h"
#include "storage/qt/NavigationCommands.h"

// Shows or builds the word index through a CNavigationCommands made for the one call, over a host
// that wraps this view. OnEditFind is ShowWordIndex with fixed arguments, so a change to
// ShowWordIndex reaches both.
void CCorvaneView::OnEditFind() {
  CFunctionTrace trace("CCorvaneView::OnEditFind");
  ShowWordIndex("", 0);
}

void CCorvaneView::ShowWordIndex(const std::string& folder, int32_t flag) {
  CFunctionTrace trace("CCorvaneView::ShowWordIndex");
  CViewNavigationHost host(*this);
  CNavigationCommands(host, this).ShowWordIndex(folder, flag);
}

void CCorvaneView::BuildIndex(BOOL showAfterwards, BOOL report) {
  CFunctionTrace trace("CCorvaneView::BuildIndex");
  CViewNavigationHost host(*this);
  CNavigationCommands(host, this).BuildIndex(showAfterwards, report);
}
