// The word index commands of the view. Nothing is built here yet.
#include "shell/CorvaneView.h"

void CCorvaneView::OnEditFind() {}

void CCorvaneView::ShowWordIndex(const std::string& folder, int32_t flag) { (void)folder, (void)flag; }

void CCorvaneView::BuildIndex(BOOL showAfterwards, BOOL report) { (void)showAfterwards, (void)report; }
