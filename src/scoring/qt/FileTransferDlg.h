#pragma once
// "Internet File Transfer" (template 204): runs one FTP or HTTP transfer from a URL and a local
// file and shows its progress as a bar, a byte count ("%s of %s") and the time still needed. In
// manual use the user fills in URL, local file, user name, password and proxy and presses
// Download or Upload; in automatic use (the score writer's upload) the dialog shrinks to its bar
// and Cancel button, starts at once and closes itself after the transfer: with OK 500 ms after a
// completed one, with Cancel after a failed one once it has said why.
//
// The engines work on their own threads; the dialog reads their counters on a 100 ms timer and
// learns the end from their completion, turned into a queued call on its own thread. Cancel,
// the close box and destruction stop a running worker and wait for it before the engine goes.
// All dialogs share one Internet session (net::AcquireSharedInternetSession).
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "foundation/qt/AppDialog.h"
#include "scoring/net/FileTransfer.h"
#include "scoring/net/HttpTransfer.h"
#include "scoring/net/InternetTransfer.h"

class CLevelProgressCtrl;

class CFileTransferDlg : public CAppDialog {
 public:
  static constexpr int kTemplateId = 204;
  static constexpr int kTimerId = 1;
  static constexpr int kTimerMs = 100;
  static constexpr int kCloseDelayMs = 500;
  static constexpr uint32_t kTransferMessage = net::CInternetTransfer::kDefaultMessage;
  enum Service : int { kNoService = -1, kFtp = 0, kHttp = 1 };

  explicit CFileTransferDlg(QWidget* parent = nullptr);
  ~CFileTransferDlg() override;

  // Set by the caller before the dialog runs.
  std::string m_strProxy;
  std::string m_strURL;
  std::string m_strUserName;
  std::string m_strPassword;
  std::string m_strLocalFile;
  std::string m_strCaption;
  int m_bAutomatic = 0;
  // Where an upload whose name is taken on the server goes instead, and who learns the path it
  // took (see net::CFileTransferRequest).
  std::function<std::string()> m_otherName;
  std::function<void(const std::string&)> m_stored;
  // Before a start: the direction asked for (1 download, 0 upload); 1 while a transfer runs; 0
  // after its completion.
  int m_bTransfer = 0;

  // Fills the fields above from a request.
  void TakeRequest(const net::CFileTransferRequest& request);
  // Runs the dialog; in automatic use it ends itself, so it is never answered from the
  // CORVANE_AUTO_ANSWER list (it runs off screen then).
  int DoModal();

  // The buttons' work, public for tests and the automatic start.
  void OnDownload();
  void OnUpload();
  // The byte count, the bar and the remaining time for done of total bytes.
  void ShowProgress(int64_t done, int64_t total);

  int GetService() const { return m_nService; }
  net::CInternetTransfer* FtpEngine() const { return m_pFtp.get(); }
  net::CHttpTransfer* HttpEngine() const { return m_pHttp.get(); }
  CLevelProgressCtrl* ProgressBar() const { return m_pBar; }
  // Why the last transfer failed ("" after a success).
  const std::string& LastFailure() const { return m_strLastFailure; }
  // A transfer's worker is running.
  bool TransferRunning() const;

 protected:
  BOOL OnInitDialog() override;
  bool DoDataExchange(bool saveAndValidate) override;
  void OnCommand(int id, int code) override;
  void OnTimer(int id) override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReadFields();
  bool CreateSession();
  void StartFtp();
  void StartHttp();
  // A transfer that could not start, after its message: the automatic dialog, which nobody may be
  // there to cancel, ends with Cancel; the manual one stays for another try.
  void OnStartFailed();
  net::TransferCompletion CompletionReceiver();
  // The engine of the service that was started last, if it is still there.
  net::CTransferEngine* RunningEngine() const;
  void OnTransferDone(intptr_t result);
  // Ends the transfer's worker (abort, then wait) and frees the engines.
  void StopEngines();
  void LayoutCompact();

  // Working copies read from the edits when a transfer starts.
  std::string m_strUserNameCopy;
  std::string m_strPasswordCopy;
  std::string m_strProxyCopy;
  std::string m_strURLCopy;
  std::string m_strLocalFileCopy;
  std::string m_strLastFailure;
  CLevelProgressCtrl* m_pBar = nullptr;
  net::CInternetSession* m_pSession = nullptr;
  int m_nTimer = 0;
  int m_nBusy = 0;
  int m_nService = kNoService;
  int64_t m_tStart = -1;
  bool m_bEnding = false;
  std::unique_ptr<net::CHttpTransfer> m_pHttp;
  std::unique_ptr<net::CInternetTransfer> m_pFtp;
};

// Makes the file transfer dialog the presenter of net::RunFileTransferDialog. Installing a
// second time changes nothing.
void InstallFileTransferDialog();
