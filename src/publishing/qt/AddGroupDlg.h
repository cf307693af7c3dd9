#pragma once
// Asks for the name and folder of a new template group. The folder follows the name as it is
// typed until the folder is edited by hand; OK needs a name. The main group's dialog has both
// fixed to "Main".
#include <string>

#include "foundation/qt/AppDialog.h"

class CAddGroupDlg : public CAppDialog {
 public:
  explicit CAddGroupDlg(QWidget* parent = nullptr);
  ~CAddGroupDlg() override;

  // Always empty: the description's edit is hidden.
  std::string m_strDescription;
  std::string m_strDirectory;
  std::string m_strGroupName;
  // Set by the creator before the dialog runs.
  int m_bMainGroup = 0;

  int DirectoryFollowsName() const { return m_bDirectoryFollowsName; }

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;

 private:
  void OnChangeGroupName();
  void OnChangeDirectory();

  int m_bDirectoryFollowsName = 0;
};
