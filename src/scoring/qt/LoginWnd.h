#pragma once
// The window of the learner login (template 137): the configured fields' labels and edits, the
// hidden rows taken out and the rows below them moved up, OK enabled once every required field
// holds a value. The rules live in CLoginDlg; this window shows them.
#include "foundation/qt/AppDialog.h"
#include "scoring/TestDialogs.h"

namespace scoring {

class CLoginWnd : public CAppDialog {
 public:
  CLoginWnd(CLoginDlg& login, QWidget* parent);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnOK() override;

 private:
  void ReadValues();

  CLoginDlg& m_login;
};

// Runs the login through CLoginWnd from now on: the opening's rules first (a login passed over
// or refused shows no window), then the window.
void InstallLoginDialog(QWidget* parent = nullptr);

}  // namespace scoring
