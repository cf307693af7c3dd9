// The developer dialogs the view opens; no menu the player loads carries their commands.
#include "shell/CorvaneView.h"
#include "shell/ViewCourseOps.h"

void CCorvaneView::OnNavObjectDlg() { CViewCourseOps(*this).OnNavObjectInfo(); }
void CCorvaneView::OnDebugRegistry() { CViewCourseOps(*this).OnDebugRegistry(); }
void CCorvaneView::OnPmtDirectory() { CViewCourseOps(*this).OnEditPmtDirectory(); }
