/*
 * Lets the user edit the text of one tool tip. The function installed at the end copies the
 * request into the dialog's fields, which OnInitDialog puts into the controls; OK writes the new
 * text back under the same section and id.
 */
#include "foundation/qt/EditToolTipDlg.h"

#include <QLineEdit>

#include "foundation/InterfaceText.h"
#include "foundation/qt/InterfaceTextEditor.h"
#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"

CEditToolTipDlg::CEditToolTipDlg(QWidget* parent) : CTemplateDialog(res::IDD_EDIT_TOOL_TIP, parent) {}

BOOL CEditToolTipDlg::OnInitDialog() {
  CTemplateDialog::OnInitDialog();
  SetWindowText(m_title);
  SetDlgItemText(res::IDC_TIP_ID, std::to_string(m_controlId));
  SetDlgItemText(res::IDC_TIP_CURRENT, m_currentText);
  SetDlgItemText(res::IDC_VALUE_EDIT, m_startText);
  if (QWidget* edit = GetDlgItem(res::IDC_VALUE_EDIT)) edit->setFocus();
  return 0;  // the focus is set
}

void CEditToolTipDlg::OnOK() {
  WriteInterfaceText(m_section.c_str(), m_controlId, GetDlgItemText(res::IDC_VALUE_EDIT));
  EndDialog(platform::kIdOk);
}

void InstallEditToolTipDlg() {
  SetInterfaceTextEditor([](QWidget* parent, const std::string& title, const char* section, uint32_t id,
                            const std::string& current) {
    CEditToolTipDlg dlg(parent);
    dlg.m_title = title;
    // A std::string cannot be built from null, so a missing section falls back to the tool tips'
    // own.
    dlg.m_section = section ? section : kToolTipsSection;
    dlg.m_controlId = id;
    dlg.m_currentText = current;
    // Any result but OK counts as a cancel.
    return dlg.DoModal() == platform::kIdOk ? platform::kIdOk : platform::kIdCancel;
  });
}
