#pragma once
// The course-level operations bound to the main view: what they need of the view comes from the
// view itself.
#include "shell/CorvaneView.h"
#include "shell/CourseOps.h"

class CViewCourseOpsHost : public CCourseOpsHost {
 public:
  explicit CViewCourseOpsHost(CCorvaneView& view) : m_view(view) {}
  QWidget* GetViewWindow() override { return &m_view; }
  CPage* GetCurrentPage() override { return m_view.GetCurrentPage(); }
  CNavObjBase* GetCurrentBook() override { return m_view.GetCurrentBook(); }
  CNavObjArray* GetBooks() override { return &m_view.Books(); }
  CCorvaneDoc* GetDocument() override { return m_view.GetDocument(); }
  void MarkModified() override { m_view.MarkModified(1); }

 private:
  CCorvaneView& m_view;
};

// One call's worth of operations on the view.
class CViewCourseOps : private CViewCourseOpsHost, public CCourseOps {
 public:
  explicit CViewCourseOps(CCorvaneView& view)
      : CViewCourseOpsHost(view), CCourseOps(static_cast<CCourseOpsHost&>(*this)) {}
};
