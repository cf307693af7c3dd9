#pragma once
// "Enter SMTP Server Name" (template 274): a sorted, editable list of the given server and those
// the mail programs of the machine have configured.
#include <string>

#include "foundation/qt/TemplateDialog.h"

class CSmtpServerDlg : public CTemplateDialog {
 public:
  explicit CSmtpServerDlg(QWidget* parent);
  std::string m_strServerName;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
};
