#pragma once
// The template import dialog: reads one template file into a page entry of the course file and
// lists the builders' trace lines while it runs. It starts the import by itself once shown and
// closes with OK when the import succeeds.
#include <string>

#include "foundation/qt/AppDialog.h"
#include "publishing/TemplateBuilder.h"

class CPmtFile;

class CInterchangeDlg : public CAppDialog, public CTemplateTraceList {
 public:
  explicit CInterchangeDlg(QWidget* parent = nullptr);
  ~CInterchangeDlg() override;

  // Whoever shows the dialog names the course file the import writes into.
  void SetCourseFile(CPmtFile* courseFile) { m_pCourseFile = courseFile; }
  // A file name given before showing skips the open-file dialog.
  void SetFileName(const std::string& fileName) { m_strFileName = fileName; }
  const std::string& GetPageEntryName() const { return m_strPageEntryName; }

  // Reads the file; on an error shows "Error %d: line %d" with the error's text. TRUE on success.
  BOOL Import(const std::string& fileName, const std::string& pageEntryName, CPmtFile* courseFile);
  static void GetErrorText(int error, std::string& text);

  void AddLine(const std::string& line) override;

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  void OnImportFile();
  std::string ChooseFile();

  std::string m_strPageEntryName = "TEMP.PG";
  std::string m_strFileName;
  CPmtFile* m_pCourseFile = nullptr;
};
