#pragma once
// The two "Send Mail" dialogs. The compact one (template 329) shows a progress bar, sends as soon
// as it opens and closes by itself; its dialogue runs on a thread of its own while the window
// keeps painting, and a failure is shown and handed back to the caller. The full one (template
// 181) is a mail form whose dialogue runs on its worker thread, stopped by Abort Send through the
// worker's pause handshake; its failures are shown when the worker next passes its pause point.
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/qt/TemplateDialog.h"
#include "scoring/net/MailDialogue.h"

class CSendMailProgressDlg : public CTemplateDialog {
 public:
  explicit CSendMailProgressDlg(QWidget* parent);
  ~CSendMailProgressDlg() override;

  // Runs until the send has ended: 1 (OK) after a successful send, 2 (Cancel) after a failure
  // or the learner's Cancel. A line says what it waits for. A failure is not shown here: its
  // text goes back to the caller, which tells the learner once. Nothing waits for a person, so
  // it runs the same when answers are given without one (off screen then).
  int DoModal();

  // What the caller sets before running it.
  std::string m_strRecipient;
  std::string m_strMessage = "Write your message here!";
  std::string m_strSender;
  std::string m_strServer;
  std::string m_strSubject = "Test E-mail from program";
  std::string m_strAttachment;

  // After the run: the failing step's code (250 after success) and what failed, in words.
  int GetResultCode() const { return m_nResultCode; }
  const std::string& GetErrorText() const { return m_strErrorText; }
  BOOL GetErrorFlag() const { return m_bError; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnSendNow();
  void OnFinished(int code, const std::string& failure);
  void JoinWorker();

  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::unique_ptr<CSMTPSocket> m_pClient;
  BOOL m_bError = 0;
  int m_nResultCode = 0;
  std::string m_strErrorText;
};

class CSendMailDlg : public CTemplateDialog {
 public:
  CSendMailDlg(QWidget* parent, BOOL automatic);
  ~CSendMailDlg() override;

  std::string m_strSubject = "Test E-mail from program";
  std::string m_strMessage = "Write your message here!";
  std::string m_strAttachment;
  std::string m_strRecipient;
  std::string m_strSender;
  std::string m_strServer;

  // 1: only Close enabled; 0 (busy): Send Now, Attach and Abort Send enabled, Close not.
  void SetIdle(BOOL idle);
  CMailWorker& Worker() { return *m_worker; }

  // The file chooser of Attach (tests replace it): the chosen path, "" when none was chosen.
  using FileChooser = std::function<std::string(QWidget* parent)>;
  void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
  void OnOK() override;

 private:
  void OnSendNow();
  void OnAttach();
  void OnAbortSend();
  void LockControls();
  // On the worker thread.
  void RunDialogue();
  void CheckError();
  // Runs on the interface thread once the events before it are handled.
  void Post(std::function<void()> task);

  BOOL m_bAutomatic;
  std::unique_ptr<CSMTPSocket> m_pClient;  // the worker's while a dialogue runs
  std::mutex m_errorMutex;
  std::string m_strErrorText;
  BOOL m_bError = 0;
  MailFields m_sending;  // the fields as Send Now read them, for the worker
  FileChooser m_chooseFile;
  std::unique_ptr<CMailWorker> m_pWorker;  // last: it ends before the rest goes
  CMailWorker* m_worker = nullptr;  // the same, for the worker thread while the owner ends it
};
