// Printing and the course-level commands of the view. Nothing is built here yet.
#include "shell/CorvaneView.h"

void CCorvaneView::OnFilePrint() {}
void CCorvaneView::OnFilePrintPage() {}
void CCorvaneView::OnFilePrintBook() {}
void CCorvaneView::OnFilePrintCourse() {}
void CCorvaneView::OnFilePreviewPageHtml() {}
void CCorvaneView::OnFilePreviewCourseHtml() {}
void CCorvaneView::OnFileSaveBookHtml() {}
void CCorvaneView::OnFileSaveCourseTemplate() {}
void CCorvaneView::OnInsertCourse() {}
void CCorvaneView::OnHelpOnlineSupport() {}
void CCorvaneView::OnInsertStreamingMedia() {}
void CCorvaneView::OnInsertWebWidget() {}
void CCorvaneView::OnStripJavaScript() {}
void CCorvaneView::OnEditPasteImage() {}
void CCorvaneView::OnEditPasteButton() {}
void CCorvaneView::OnEditPasteQuestion() {}
