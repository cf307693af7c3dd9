#pragma once
// The modal dialog that copies a list of files, each a (source, destination) pair, from one store
// to another while it shows the name being copied, the progress of the current file and of the
// whole group. The copying runs on the dialog's worker thread (storage/CopyWorker.h), which the
// dialog starts when it is constructed and ends when it is destroyed; the worker's reports reach
// the dialog as queued calls and only the dialog's own thread touches its controls.
//
// A caller sets the caption, the stores and the modes, adds the pairs, runs DoModal and acts on
// kIdOk. The dialog ends itself: with kIdOk when every pair was copied, with kIdCancel after an
// error or a failed check (the user has been told). It has no close box and its Cancel button
// only wakes up after an error, or, for a copy that runs elsewhere, when that copy can be given up.
#include <functional>
#include <string>

#include "foundation/AppMessageBox.h"
#include "foundation/qt/AppDialog.h"
#include "storage/CopyWorker.h"

class CLevelProgressCtrl;
class QLabel;
class QLineEdit;
class QPushButton;

class CCopyProgressDlg : public CAppDialog, private CCopyProgressSink {
 public:
  static constexpr int kTemplateId = 307;
  enum ControlId : int {
    kIdNameField = 1043,
    kIdTotalLabel = 1112,
    kIdTotalBar = 801,
    kIdCurrentLabel = 2124,
    kIdCurrentBar = 798,
    kIdCancelButton = 2,
    kIdCopyButton = 1096,
    kIdOkButton = 1,
  };

  explicit CCopyProgressDlg(QWidget* parent = nullptr);
  ~CCopyProgressDlg() override;

  // Set before DoModal.
  void SetCaption(const std::string& caption) { m_strCaption = caption; }
  // Added as one pair when the dialog starts, when both are non-empty.
  void SetSingleFile(const std::string& source, const std::string& destination) {
    m_strSingleSource = source;
    m_strSingleDestination = destination;
  }
  // Appends the pair when both names are non-empty.
  void AddPair(const std::string& source, const std::string& destination) { m_worker.AddPair(source, destination); }
  std::vector<std::string>& Sources() { return m_worker.Sources(); }
  std::vector<std::string>& Destinations() { return m_worker.Destinations(); }
  void SetStores(CPmtFile* source, CPmtFile* destination) { m_worker.SetStores(source, destination); }
  // CAppFile modes; when either is left at -1 the sources are sub-files or disk files (3) and the
  // destinations sub-files (1).
  void SetModes(int source, int destination) { m_worker.SetModes(source, destination); }
  void SetHideNames(BOOL hide) { m_worker.SetHideNames(hide); }

  // kIdOk when every pair was copied, kIdCancel otherwise; the worker is parked afterwards. The
  // dialog ends itself, so nobody answers it: without a person it runs off screen.
  int DoModal();
  // Parks the worker between copies.
  void Stop() { m_worker.Stop(); }
  std::string GetErrorText() const { return m_worker.GetErrorText(); }

  // Pumps the messages that are waiting.
  void PumpPendingMessages();

  // For a copy that runs elsewhere, a slice at a time from the event loop: the dialog shows
  // without starting its worker and without a modal loop, and the copier tells it what it copies
  // through ShowState (percentages of the current file and of the whole group).
  // With a cancel handler set before, its Cancel button (and Escape) gives the copy up: the
  // dialog goes and the handler is called.
  void ShowWithoutCopy();
  void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }
  void ShowState(const std::string& name, int current, int total);

  QLineEdit* NameField() const { return m_pName; }
  QLabel* TotalLabel() const { return m_pTotalLabel; }
  QLabel* CurrentLabel() const { return m_pCurrentLabel; }
  CLevelProgressCtrl* TotalBar() const { return m_pTotalBar; }
  CLevelProgressCtrl* CurrentBar() const { return m_pCurrentBar; }
  QPushButton* CancelButton() const { return m_pCancel; }

  // Escape answers only once the Cancel button is awake; Enter never ends the dialog.
  void reject() override;
  void accept() override {}

 protected:
  // The dialog's start-up, the checks and the start of the copy.
  BOOL OnInitDialog() override;
  void LayoutForOneFile();
  void OnOK() override;
  void OnCancel() override;
  // The hidden Copy button runs the whole list on this thread.
  void OnCommand(int id, int code) override;
  // A copy failed: the general notice before the specific text.
  void OnFileError();
  void closeEvent(QCloseEvent* event) override;

 private:
  // Reports of the worker, on the worker's thread.
  void ShowName(const std::string& name) override;
  void SetCurrentProgress(int percent) override;
  void SetTotalProgress(int percent) override;
  void Beep() override;
  void CopyDone() override;
  void CopyFailed() override;

  // Ends the dialog, or when the checks end it before it shows, keeps the result for DoModal.
  void Finish(int result);

  std::string m_strCaption;
  std::string m_strSingleSource;
  std::string m_strSingleDestination;
  QLineEdit* m_pName = nullptr;
  QLabel* m_pTotalLabel = nullptr;
  QLabel* m_pCurrentLabel = nullptr;
  CLevelProgressCtrl* m_pTotalBar = nullptr;
  CLevelProgressCtrl* m_pCurrentBar = nullptr;
  QPushButton* m_pCancel = nullptr;
  QPushButton* m_pCopy = nullptr;
  QPushButton* m_pOk = nullptr;
  int m_nEndedEarly = 0;  // the result when the checks ended the dialog before it showed
  bool m_bOutsideCopy = false;  // shown by ShowWithoutCopy: the worker stays idle
  std::function<void()> m_onCancel;
  // Last: the worker ends before any control goes.
  CCopyWorker m_worker;
};
