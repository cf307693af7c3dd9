#pragma once
// What only the main view can do for the controllers that work on the open course (the table of
// contents, the bookmarks and the word index, the course-level operations, the test road): show
// an entry of the current book, drop the page on show, perform the pending jump now, mark the
// course modified, and lend its window to the dialogs; beside what the course model reaches the
// view for (CModelView), the test road among it. Everything else the controllers need is the
// course model's, which they take beside this. The main view implements it; tests and tools use a
// headless implementation.
#include <cstdint>

#include "foundation/Bool.h"
#include "storage/ModelView.h"

class QWidget;

class CViewServices : public CModelView {
 public:
  // The window dialogs open over; null without one.
  virtual QWidget* GetParentWindow() = 0;
  // Shows entry index of the current book; save lets the page writer store first (it stores
  // nothing).
  virtual void GoToPage(int32_t index, BOOL save) = 0;
  // Drops the page on show and forgets the selected text box.
  virtual void DeleteCurrentPage() = 0;
  // Performs the pending jump now; FALSE when its target was not found.
  virtual BOOL PerformQueuedJump() = 0;
  virtual void MarkModified(BOOL modified) = 0;
};
