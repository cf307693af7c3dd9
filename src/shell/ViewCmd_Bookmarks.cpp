// The bookmark command of the view. Nothing is built here yet.
#include "shell/CorvaneView.h"

void CCorvaneView::OnEditBookmarks() {}
