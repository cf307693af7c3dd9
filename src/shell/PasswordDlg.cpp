/*
 * Asks for a course password in a modal dialog and tells the caller whether the course may be
 * shown. AskCoursePassword sets the check value and mode before the dialog runs, since OnOK reads
 * them at each try. A failed or cancelled dialog posts File Close to the view.
 */
#include "shell/PasswordDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/AppMessageBox.h"
#include "platform/MessageBox.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "shell/PasswordCheck.h"
#include "shell/ShellIds.h"

CPasswordDlg::CPasswordDlg(QWidget* parent) : WindowBase<QDialog>(parent) {
  setWindowTitle("Enter Password");
  setFixedSize(platform::DialogRectToPixels(font(), QRect(0, 0, 117, 58)).size());
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QString::number(IDC_PASSWORD));
  m_edit->setEchoMode(QLineEdit::Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_edit);
  layout->addWidget(buttons);
}

void CPasswordDlg::OnOK() {
  // The check runs over bytes, so the encoding matters beyond ASCII: é is the single byte E9 here
  // but two bytes in UTF-8.
  const std::string entry = platform::ToCp1252(m_edit->text());
  m_bAccepted = 0;
  if (PasswordEntryAccepted(m_nMode, entry, m_strPassword, m_dwCheckValue)) {
    m_bAccepted = 1;
    done(platform::kIdOk);
    return;
  }
  // Any answer but Cancel leaves the dialog open with the typed text still in place for another
  // try.
  if (AppMessageBox(kMsgPasswordIncorrect, "incorrect", platform::kMbIconInformation | platform::kMbOkCancel) ==
      platform::kIdCancel) {
    done(platform::kIdCancel);
  }
}

bool AskCoursePassword(QWidget* parent, QObject* view, uint32_t checkValue) {
  CPasswordDlg dlg(parent);
  dlg.m_dwCheckValue = checkValue;
  dlg.m_nMode = 1;
  const int result = platform::RunModal(dlg);
  if (result == platform::kIdOk && dlg.m_bAccepted) return true;
  platform::PostCommand(view, kIdFileClose);
  return false;
}
