#pragma once
// The view's commands of the table of contents (32899), the bookmarks (33048) and the word
// index (32938 Find, 32937 Build Index), with the view's services OnViewToc, ShowWordIndex and
// BuildIndex. They work on the course model and on what only the view can do (CViewServices),
// so the view's command table binds its commands to them directly.
#include <functional>
#include <string>

#include "foundation/AppMessageBox.h"

class CCourseModel;
class CGuid;
class CNavObjBase;
class CViewServices;
class CTemplateDialog;

inline constexpr uint32_t kMsgBuildIndex = 308001;

// Runs a modal dialog. A dialog may end while it starts (a missing index, no course): then it
// is not shown and that ending is the result.
int RunNavigationDialog(CTemplateDialog& dialog);

class CNavigationCommands {
 public:
  CNavigationCommands(CCourseModel& model, CViewServices& view) : m_model(model), m_view(view) {}

  // Table of Contents (32899): shows the chosen page unless it is the one on show.
  void OnEditToc();
  // The chooser use of the table of contents; FALSE without a current book or when cancelled.
  BOOL OnViewToc(int32_t& bookId, CGuid& guid, std::string& bookTitle);
  // Bookmarks (33048) and its update handler (enabled while a page is shown).
  void OnEditBookmarks();
  bool CanEditBookmarks();
  // Find (32938).
  void OnEditFind() { ShowWordIndex("", 0); }
  // Build Index (32937).
  void OnBuildIndex() { BuildIndex(1, 0); }
  // Opens the Index dialog for the current book and goes to the chosen page, marking the word.
  void ShowWordIndex(const std::string& folder, int flag);
  // Build Index (32937 calls it with 1, 0): the current book's word index into the course.
  void BuildIndex(int showAfterwards, int report);

  // How dialogs run; tests act in the dialog instead.
  std::function<int(CTemplateDialog&)> m_runDialog = RunNavigationDialog;

 private:
  CNavObjBase* CurrentBook() const;
  // Shows entry index of the current book; 1 when that page is on show afterwards.
  BOOL GoToPage(int32_t index);

  CCourseModel& m_model;
  CViewServices& m_view;
};
