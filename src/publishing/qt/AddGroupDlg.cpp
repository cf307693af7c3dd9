/*
 * Collects a group's name, directory and description, with the directory copying the name until it
 * is changed separately. Change notices from the two edit fields arrive in OnCommand, and the
 * handlers share one follow flag. For the main group the name is fixed and both fields are locked.
 */
#include "publishing/qt/AddGroupDlg.h"

#include <QWidget>

#include "resources/PublishingDialogIds.h"
#include "resources/Resource.h"

CAddGroupDlg::CAddGroupDlg(QWidget* parent) : CAppDialog(res::IDD_ADD_GROUP, parent) {}

CAddGroupDlg::~CAddGroupDlg() = default;

bool CAddGroupDlg::DoDataExchange(bool saveAndValidate) {
  ExchangeDlgItemText(res::IDC_ADD_GROUP_DESCRIPTION, m_strDescription, saveAndValidate);
  ExchangeDlgItemText(res::IDC_ADD_GROUP_DIRECTORY, m_strDirectory, saveAndValidate);
  ExchangeDlgItemText(res::IDC_ADD_GROUP_NAME, m_strGroupName, saveAndValidate);
  return true;
}

BOOL CAddGroupDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  // Set before any text is filled in, because the name handler reads it.
  m_bDirectoryFollowsName = 1;
  if (m_bMainGroup) {
    SetDlgItemText(res::IDC_ADD_GROUP_NAME, "Main");
    if (QWidget* name = GetDlgItem(res::IDC_ADD_GROUP_NAME)) name->setEnabled(false);
    if (QWidget* directory = GetDlgItem(res::IDC_ADD_GROUP_DIRECTORY)) directory->setEnabled(false);
    // Called directly so that the directory receives "Main" and OK is enabled without relying on a
    // change notice.
    OnChangeGroupName();
  }
  return 1;
}

void CAddGroupDlg::OnCommand(int id, int code) {
  if (code == kEnChange && id == res::IDC_ADD_GROUP_NAME) {
    OnChangeGroupName();
    return;
  }
  if (code == kEnChange && id == res::IDC_ADD_GROUP_DIRECTORY) {
    OnChangeDirectory();
    return;
  }
  CAppDialog::OnCommand(id, code);
}

void CAddGroupDlg::OnChangeGroupName() {
  const std::string name = GetDlgItemText(res::IDC_ADD_GROUP_NAME);
  if (m_bDirectoryFollowsName) {
    // The folder's own change notice clears the follow flag; it still follows afterwards.
    SetDlgItemText(res::IDC_ADD_GROUP_DIRECTORY, name);
    m_bDirectoryFollowsName = 1;
  }
  // An empty name cannot be confirmed; an empty directory does not block OK.
  if (QWidget* ok = GetDlgItem(res::IDOK)) ok->setEnabled(!name.empty());
}

void CAddGroupDlg::OnChangeDirectory() { m_bDirectoryFollowsName = 0; }
