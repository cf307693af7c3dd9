#pragma once
// The course-level commands of the main view: printing the shown page, the HTML previews and the
// preparation of their folder, saving a course template, merging another course into the open
// one, importing the media files a page refers to, the online support page and the authoring
// commands that do nothing. Only printing is reached in the player (the print actions post
// 34041 to 34043); the others sit on the authoring menu, which the player never loads, and most
// of their update handlers disable them.
//
// The view's command table decides when each command runs and binds it here directly
// (shell/ViewCommandTable.cpp); the operations work on the course model and on what only the view
// can do (CViewServices), so they run without a view window as well.
#include <cstdint>
#include <string>

#include "foundation/AppMessageBox.h"

class CCourseModel;
class CViewServices;
class QPainter;
class QPrinter;

class CCourseOps {
 public:
  // The files the HTML preview folder receives from the resource folder, in copying order.
  static const char* const kPreviewFiles[42];
  // The maker's support page that Online Support opens.
  static constexpr char kSupportAddress[] = "https://support.vexanta.example/corvane";

  CCourseOps(CCourseModel& model, CViewServices& view) : m_model(model), m_view(view) {}

  // The developer dialogs: the course file's directory, the current book's page files, the
  // registered settings and the release notes.
  void OnEditPmtDirectory();
  void OnNavObjectInfo();
  void OnDebugRegistry();
  void OnNewFeatures();

  // The handlers.
  void OnFilePrintPage();
  void OnFilePrintBook();
  void OnFilePrintCourse();
  void OnFilePreviewPageHtml();
  void OnFilePreviewCourseHtml();
  void OnFileSaveBookHtml() {}
  void OnFileSaveCourseTemplate();
  void OnInsertCourse();
  void OnHelpOnlineSupport();
  void OnInsertStreamingMedia() {}
  void OnInsertWebWidget();
  void OnStripJavaScript();
  void OnEditPasteImage() {}
  void OnEditPasteButton() {}
  void OnEditPasteQuestion() {}

  // Prints the shown page (see PrintViewPage) with the view's window and its page objects; 1 when
  // a page was printed.
  BOOL PrintPage(QPrinter* printer, QPainter* painter, BOOL startDoc, BOOL endDoc);
  // TRUE when the folder exists or was made and the support files were copied into it.
  BOOL PrepareHtmlPreviewDirectory(const std::string& folder);
  // The course export step of the course preview: writes nothing.
  void ExportCourseHtml(const std::string& folder) { (void)folder; }
  // Imports into the course file the media files the current page refers to, from the folder
  // of path (isFolder: path is that folder) or its COMMON folder.
  void ImportPageMedia(const std::string& path, BOOL isFolder);
  // Runs the web publishing wizard on the path; nothing calls it.
  void RunWebPublishingWizard(const std::string& path);
  // The current page's answer script text for a question and an answer; "" without a page.
  std::string GetAnswerScriptName(const std::string& questionName, const std::string& answer);

  // Where a course-internal media name lies below a host folder (with its trailing '/'):
  // backslashes become separators; a name that would leave the folder (absolute, a drive letter,
  // a ".." part) has no place there and gives false.
  static bool MediaPathBelow(const std::string& base, const std::string& name, std::string& path);

 private:
  CCourseModel& m_model;
  CViewServices& m_view;
};
