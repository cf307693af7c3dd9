#pragma once
// The editor of one per-control interface text (template 176): shows the control's id and its
// current text, and on OK stores the typed text (at most 79 characters) in the profile under
// "English-<id>" in its section. Callers read the value again after OK. A plain dialog: no skin.
#include <cstdint>
#include <string>

#include "foundation/InterfaceText.h"
#include "foundation/qt/TemplateDialog.h"

class CEditToolTipDlg : public CTemplateDialog {
 public:
  explicit CEditToolTipDlg(QWidget* parent);

  std::string m_title = "Edit Tool Tip";
  std::string m_section = kToolTipsSection;
  uint32_t m_controlId = 0;
  std::string m_currentText;  // shown read-only
  std::string m_startText;    // the edit's text when it opens

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Makes the right-click editors of static texts and bitmap buttons open this dialog; the
// application calls it once at start.
void InstallEditToolTipDlg();
