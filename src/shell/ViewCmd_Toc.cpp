// The table of contents commands of the view. Nothing is built here yet.
#include "shell/CorvaneView.h"

void CCorvaneView::OnEditToc() {}

BOOL CCorvaneView::OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle) {
  (void)bookId, (void)guid, (void)bookTitle;
  return 0;
}
