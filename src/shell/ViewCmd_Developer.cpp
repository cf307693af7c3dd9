// The developer dialogs the view opens. Nothing is built here yet.
#include "shell/CorvaneView.h"

void CCorvaneView::OnNavObjectDlg() {}
void CCorvaneView::OnDebugRegistry() {}
void CCorvaneView::OnPmtDirectory() {}
