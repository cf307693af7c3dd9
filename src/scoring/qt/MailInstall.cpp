/*
 * Connects the mail code to its two dialogs: each callback builds a dialog for one call, fills it,
 * runs it modally and hands back the result.
 */
#include "scoring/qt/MailInstall.h"

#include <QApplication>

#include "platform/MessageBox.h"
#include "scoring/net/MailDialogue.h"
#include "scoring/net/SmtpServerChoice.h"
#include "scoring/qt/SendMailDialogs.h"
#include "scoring/qt/SmtpServerDlg.h"
#include "scoring/qt/TransferWindows.h"

void InstallMailDialogs() {
  SetSendMailPresenter([](const MailFields& fields, std::string& errorText) {
    CSendMailProgressDlg dlg(QApplication::activeWindow());
    MarkTransferWindow(dlg);
    dlg.m_strRecipient = fields.recipient;
    dlg.m_strSender = fields.sender;
    dlg.m_strServer = fields.server;
    dlg.m_strSubject = fields.subject;
    dlg.m_strMessage = fields.message;
    dlg.m_strAttachment = fields.attachment;
    const int result = dlg.DoModal();
    // Read while the dialog still exists; it is destroyed when the callback returns.
    errorText = dlg.GetErrorText();
    return result;
  });
  SetSmtpServerPresenter([](std::string& server) {
    CSmtpServerDlg dlg(nullptr);
    MarkTransferWindow(dlg);
    dlg.m_strServerName = server;
    const int result = dlg.DoModal();
    // Any result other than OK leaves the caller's server name untouched.
    if (result == platform::kIdOk) server = dlg.m_strServerName;
    return result;
  });
}
