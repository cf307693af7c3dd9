/*
 * Shows a CLoginDlg as a Qt window and leaves the decisions to it. The installed presenter first
 * asks the login whether a window is needed at all, and only then builds one and runs it.
 * OnInitDialog lays out the rows from the login's settings. From then on each edit copies the
 * field texts into the login, reports the change and takes the state of OK from it, in that order.
 */
#include "scoring/qt/LoginWnd.h"

#include <QLineEdit>
#include <algorithm>
#include <iterator>
#include <QPushButton>

#include "foundation/qt/TemplateControls.h"
#include "resources/Resource.h"

namespace scoring {

// Keeps a reference, so the login must outlive the window.
CLoginWnd::CLoginWnd(CLoginDlg& login, QWidget* parent) : CAppDialog(res::IDD_LOGIN, parent), m_login(login) {}

BOOL CLoginWnd::OnInitDialog() {
  const BOOL result = CAppDialog::OnInitDialog();
  SetDlgItemText(CLoginDlg::kDocumentNameId, m_login.GetTitle());
  QWidget* first = GetDlgItem(CLoginDlg::kEditIds[0]);
  QWidget* second = GetDlgItem(CLoginDlg::kEditIds[1]);
  // The distance between two rows, measured before any row moves. The layout relies on the
  // template placing its rows at this even distance.
  const int spacing = first && second ? second->y() - first->y() : 0;
  int shrink = 0;
  // Each hidden row moves every row below it up by one spacing. With only fields 1 and 8 shown,
  // row 8 moves six times, from seven spacings below row 1 to one.
  for (int32_t i = kLoginFieldCount - 1; i >= 0; --i) {
    QWidget* edit = GetDlgItem(CLoginDlg::kEditIds[i]);
    QWidget* label = GetDlgItem(CLoginDlg::kLabelIds[i]);
    if (!edit || !label) continue;
    SetDlgItemText(CLoginDlg::kLabelIds[i], m_login.GetLabel(i));
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
      line->setMaxLength(static_cast<int>(CLoginDlg::kMaxValueLength));
      if (m_login.IsMasked(i)) ui::SetMaskedEntry(line, true);
    }
    if (m_login.IsShown(i)) continue;
    // Disabled as well: nothing, not even a headless answer, types into a hidden field.
    edit->setEnabled(false);
    edit->hide();
    label->hide();
    for (int32_t j = i + 1; j < kLoginFieldCount; ++j)
      for (int id : {CLoginDlg::kEditIds[j], CLoginDlg::kLabelIds[j]})
        if (QWidget* w = GetDlgItem(id)) w->move(w->x(), w->y() - spacing);
    shrink += spacing;
  }
  // The buttons and the window's height take up the whole distance at once, one spacing per hidden
  // row.
  for (int id : {res::IDOK, res::IDCANCEL})
    if (QWidget* w = GetDlgItem(id)) w->move(w->x(), w->y() - shrink);
  SetClientSize(width(), height() - shrink);
  if (QWidget* ok = GetDlgItem(res::IDOK)) ok->setEnabled(m_login.IsOkEnabled());
  return result;
}

void CLoginWnd::ReadValues() {
  // As typed, so that the login can tell which letters the results cannot hold.
  for (int32_t i = 0; i < kLoginFieldCount; ++i)
    if (auto* line = qobject_cast<QLineEdit*>(GetDlgItem(CLoginDlg::kEditIds[i])))
      m_login.SetTypedValue(i, line->text().toStdString());
    else
      m_login.SetValue(i, GetDlgItemText(CLoginDlg::kEditIds[i]));
}

void CLoginWnd::OnCommand(int id, int code) {
  if (code == kEnChange && std::find(std::begin(CLoginDlg::kEditIds), std::end(CLoginDlg::kEditIds), id) !=
                               std::end(CLoginDlg::kEditIds)) {
    // The values must be in the login before OnFieldChange, or the state of OK would follow the
    // previous text.
    ReadValues();
    m_login.OnFieldChange();
    if (QWidget* ok = GetDlgItem(res::IDOK)) ok->setEnabled(m_login.IsOkEnabled());
    return;
  }
  CAppDialog::OnCommand(id, code);
}

void CLoginWnd::OnOK() {
  ReadValues();
  // OK is only pressed when enabled; Enter reaches here too.
  m_login.OnFieldChange();
  if (!m_login.IsOkEnabled()) return;
  switch (m_login.OnOK()) {
    case CLoginDlg::kOkAccepted:
      EndDialog(platform::kIdOk);
      break;
    case CLoginDlg::kOkRefused:
      EndDialog(platform::kIdCancel);
      break;
    case CLoginDlg::kOkRetry:
      break;  // back to the fields, with what was typed
  }
}

// The presenter keeps the parent pointer for every later login, so a given parent must live until
// the presenter is replaced.
void InstallLoginDialog(QWidget* parent) {
  CLoginDlg::SetPresenter([parent](CLoginDlg& login) {
    switch (login.OnInitDialog()) {
      case CLoginDlg::kOpenPassOver:
        return static_cast<int>(platform::kIdOk);
      case CLoginDlg::kOpenDenied:
        return static_cast<int>(platform::kIdCancel);
      case CLoginDlg::kOpenShow:
        break;
    }
    CLoginWnd wnd(login, parent);
    return wnd.DoModal();
  });
}

}  // namespace scoring
