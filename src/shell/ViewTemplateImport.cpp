// The view's template import: the import dialog's reading, without the dialog on screen.
#include "publishing/qt/TemplateImportDlg.h"
#include "shell/CorvaneView.h"
#include "storage/CorvaneDoc.h"

BOOL CCorvaneView::ImportTemplateFile(const std::string& fileName, const std::string& pageEntryName) {
  CInterchangeDlg dialog(this);  // never shown: its list is never published
  CPmtFile* courseFile = m_pDocument ? &m_pDocument->GetCourseFile() : nullptr;
  return dialog.Import(fileName, pageEntryName, courseFile);
}
