/*
 * Lets the user pick or type a mail server name, starting from m_strServerName and the servers
 * found in the machine's mail settings. OnInitDialog fills the list, and DoDataExchange moves the
 * name between the member and the editable field, whose text need not match an entry.
 */
#include "scoring/qt/SmtpServerDlg.h"

#include <QComboBox>
#include <QMetaObject>

#include "platform/qt/Convert.h"
#include "resources/Resource.h"
#include "scoring/net/SmtpServerChoice.h"

CSmtpServerDlg::CSmtpServerDlg(QWidget* parent) : CTemplateDialog(res::IDD_SMTP_SERVER, parent) {}

bool CSmtpServerDlg::DoDataExchange(bool save) {
  auto* combo = Item<QComboBox>(res::IDC_SMTP_SERVER_NAME);
  if (combo == nullptr) return true;
  if (save)
    m_strServerName = platform::ToCp1252(combo->currentText());
  else
    combo->setEditText(platform::ToQString(m_strServerName));
  return true;
}

BOOL CSmtpServerDlg::OnInitDialog() {
  auto* combo = Item<QComboBox>(res::IDC_SMTP_SERVER_NAME);
  const SmtpServerChoices choices = ChooseSmtpServers(m_strServerName, GetDefaultSmtpServer(), GetNavigatorSmtpServer());
  if (combo != nullptr) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& entry : choices.entries) combo->addItem(platform::ToQString(entry));
    combo->model()->sort(0);
  }
  // Called after filling, because the first entry added to a combo box becomes current and shows
  // in the field; the given name, even an empty one, has to replace it.
  CTemplateDialog::OnInitDialog();
  // Queued so that the list opens once events are handled and the dialog is on screen. With combo
  // as context, the call is dropped if the box is destroyed first.
  if (combo != nullptr && choices.openList)
    QMetaObject::invokeMethod(combo, [combo] { combo->showPopup(); }, Qt::QueuedConnection);
  return 1;
}
