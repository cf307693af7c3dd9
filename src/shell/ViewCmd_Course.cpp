// Printing and the course-level commands of the view. The view's command table decides when they
// run; the work is CCourseOps's.
#include "shell/CorvaneView.h"
#include "shell/ViewCourseOps.h"

// Forwards the print, preview, save, insert and paste commands to a CViewCourseOps built around
// this view for the one call, so nothing kept in that object lasts from one command to the next.
// The command table takes another way to the same work: its rows call CCourseOps members on
// view.CourseOps(), so a change made in a forwarder here does not reach them. It also binds
// kIdFilePrint to OnFilePrintPage, not to this empty body.
void CCorvaneView::OnFilePrint() {}
void CCorvaneView::OnFilePrintPage() { CViewCourseOps(*this).OnFilePrintPage(); }
void CCorvaneView::OnFilePrintBook() { CViewCourseOps(*this).OnFilePrintBook(); }
void CCorvaneView::OnFilePrintCourse() { CViewCourseOps(*this).OnFilePrintCourse(); }
void CCorvaneView::OnFilePreviewPageHtml() { CViewCourseOps(*this).OnFilePreviewPageHtml(); }
void CCorvaneView::OnFilePreviewCourseHtml() { CViewCourseOps(*this).OnFilePreviewCourseHtml(); }
void CCorvaneView::OnFileSaveBookHtml() { CViewCourseOps(*this).OnFileSaveBookHtml(); }
void CCorvaneView::OnFileSaveCourseTemplate() { CViewCourseOps(*this).OnFileSaveCourseTemplate(); }
void CCorvaneView::OnInsertCourse() { CViewCourseOps(*this).OnInsertCourse(); }
void CCorvaneView::OnHelpOnlineSupport() { CViewCourseOps(*this).OnHelpOnlineSupport(); }
void CCorvaneView::OnInsertStreamingMedia() { CViewCourseOps(*this).OnInsertStreamingMedia(); }
void CCorvaneView::OnInsertWebWidget() { CViewCourseOps(*this).OnInsertWebWidget(); }
void CCorvaneView::OnStripJavaScript() { CViewCourseOps(*this).OnStripJavaScript(); }
void CCorvaneView::OnEditPasteImage() { CViewCourseOps(*this).OnEditPasteImage(); }
void CCorvaneView::OnEditPasteButton() { CViewCourseOps(*this).OnEditPasteButton(); }
void CCorvaneView::OnEditPasteQuestion() { CViewCourseOps(*this).OnEditPasteQuestion(); }
