/*
 * Sends a mail over SMTP from a compact dialog that closes by itself and from a full one with
 * editable fields. In both, the dialogue with the server runs on a worker thread, and whatever it
 * wants to show is queued to the dialog's thread, because widgets may be touched only there. The
 * compact dialog starts one thread, and its queued result leads to OnFinished, which joins the
 * thread and closes the dialog. The full dialog hands its work to a CMailWorker and passes errors
 * through fields guarded by a mutex. An atomic flag stops a running dialogue, and reply code 250
 * counts as success.
 */
#include "scoring/qt/SendMailDialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>

#include "platform/MessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"

namespace {

// Both OnOK handlers sleep this long on the dialog's thread before the dialog ends.
constexpr int kCloseDelayMs = 25;

// A reply as one list line: its line ends end the line or become blanks.
std::string ReplyLine(std::string reply) {
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
  // Line ends inside the reply become one blank per character: "250-a\r\n250 b\r\n" turns into
  // "250-a", two blanks and "250 b".
  for (char& c : reply)
    if (c == '\r' || c == '\n') c = ' ';
  return reply;
}

void ShowMailError(const std::string& text) {
  platform::ShowMessageBox({"Halvenworks", text, platform::kMbOk | platform::kMbIconStop});
}

// What a dialogue on a worker thread reports, handed to the dialog's own thread by queued calls;
// calls that find the dialog gone are dropped with it.
class QueuedStatus : public MailDialogueSink {
 public:
  // Owns neither pointer: the dialog and the flag must both outlive this object.
  QueuedStatus(CTemplateDialog* dialog, const std::atomic<bool>* stop) : m_dialog(dialog), m_stop(stop) {}
  void AppendStatus(const std::string& line) override {
    // The line is captured by value, since the queued call runs after the caller's string may be
    // gone.
    Post([line](CTemplateDialog& d) {
      if (auto* list = d.Item<QListWidget>(res::IDC_MAIL_STATUS)) list->addItem(platform::ToQString(line));
    });
  }
  void ShowReply(const std::string& reply) override {
    Post([line = ReplyLine(reply)](CTemplateDialog& d) {
      auto* list = d.Item<QListWidget>(res::IDC_MAIL_STATUS);
      if (list == nullptr) return;
      const QString text = platform::ToQString(line);
      list->addItem(text);
      // Selects the first row that starts with the reply, which brings the selection to an earlier
      // row when the same reply is already listed.
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text)) {
          list->setCurrentRow(i);
          break;
        }
    });
  }
  void SetProgress(int percent) override {
    Post([percent](CTemplateDialog& d) {
      if (auto* bar = d.Item<QProgressBar>(res::IDC_MAIL_PROGRESS)) bar->setValue(percent);
    });
  }
  // Polled from the worker while the dialog's thread sets the flag, hence the atomic.
  bool StopRequested() override { return m_stop->load(); }
  void SetActivity(const std::string& text) override {
    Post([text](CTemplateDialog& d) {
      if (auto* label = d.Item<QLabel>(res::IDC_MAIL_ACTIVITY)) label->setText(platform::ToQString(text));
    });
  }

 private:
  void Post(std::function<void(CTemplateDialog&)> task) {
    // The queued call takes a copy of the dialog pointer and not this, because the QueuedStatus
    // lives on the worker's stack and may be gone when the call runs.
    CTemplateDialog* d = m_dialog;
    QMetaObject::invokeMethod(d, [d, task = std::move(task)] { task(*d); }, Qt::QueuedConnection);
  }
  CTemplateDialog* m_dialog;
  const std::atomic<bool>* m_stop;
};

MailFields FieldsOf(const std::string& recipient, const std::string& sender, const std::string& server,
                    const std::string& subject, const std::string& message, const std::string& attachment) {
  return MailFields{recipient, sender, server, subject, message, attachment};
}

void PrepareBar(CTemplateDialog& d) {
  if (auto* bar = d.Item<QProgressBar>(res::IDC_MAIL_PROGRESS)) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }
}

}  // namespace

// ----- The compact dialog ------------------------------------------------------------------------

CSendMailProgressDlg::CSendMailProgressDlg(QWidget* parent) : CTemplateDialog(res::IDD_SEND_MAIL_PROGRESS, parent) {
  // No system menu: the dialog ends by itself.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// The flag is raised before the join, so that the dialogue can end early instead of being waited
// for to its end. A std::thread that is still joinable when destroyed would terminate the program.
CSendMailProgressDlg::~CSendMailProgressDlg() {
  m_stop = true;
  JoinWorker();
}

int CSendMailProgressDlg::DoModal() {
  EnsureInitialized();
  const bool headless = platform::autoanswer::Active();
  const int result = platform::RunSelfEndingModal(*this);
  if (headless) {
    platform::autoanswer::Log(std::string("dialog: Send Mail -> ") + (result == platform::kIdOk ? "ok" : "cancel"));
  }
  return result;
}

BOOL CSendMailProgressDlg::OnInitDialog() {
  CTemplateDialog::OnInitDialog();
  PrepareBar(*this);
  if (QWidget* list = GetDlgItem(res::IDC_MAIL_STATUS)) list->hide();
  // Queued, so that sending starts from the event loop after initialization has finished. A
  // refused field then ends a dialog that is already running.
  QMetaObject::invokeMethod(this, [this] { OnCommand(res::IDC_MAIL_SEND_NOW, kBnClicked); }, Qt::QueuedConnection);
  return 1;
}

void CSendMailProgressDlg::OnCommand(int id, int code) {
  if (id == res::IDC_MAIL_SEND_NOW && code == kBnClicked) {
    OnSendNow();
    return;
  }
  CTemplateDialog::OnCommand(id, code);
}

void CSendMailProgressDlg::OnSendNow() {
  // A worker stays joinable until OnFinished joins it, so a second start during a send does
  // nothing.
  if (m_worker.joinable()) return;
  if (auto* list = Item<QListWidget>(res::IDC_MAIL_STATUS)) list->clear();
  const MailFields fields = FieldsOf(m_strRecipient, m_strSender, m_strServer, m_strSubject, m_strMessage, m_strAttachment);
  // Fields are checked before any thread or socket exists. A refusal goes straight to OnFinished,
  // where JoinWorker copes with there being neither.
  const std::string refused = CheckMailFields(fields);
  if (!refused.empty()) {
    OnFinished(CSMTPSocket::kRefusedField, refused);
    return;
  }
  m_pClient = std::make_unique<CSMTPSocket>();
  m_pClient->SetStopFlag(&m_stop);
  // The thread works on its own copy of the fields. Its use of this is covered by the destructor,
  // which joins it before the members go.
  m_worker = std::thread([this, fields] {
    QueuedStatus status(this, &m_stop);
    const int code = RunMailDialogue(*m_pClient, fields, status);
    const std::string failure = code == 250 ? std::string() : m_pClient->DescribeFailure(code);
    // Queued after all status calls of this dialogue, and Qt delivers them in order, so the last
    // status line is shown before the dialog finishes.
    QMetaObject::invokeMethod(this, [this, code, failure] { OnFinished(code, failure); }, Qt::QueuedConnection);
  });
}

// Joins first, because the thread uses the client until it ends; only then is the client shut down
// and released. May be called with no thread and no client, and a second call finds nothing left
// to do.
void CSendMailProgressDlg::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
  if (m_pClient) m_pClient->ShutdownSend();
  m_pClient.reset();
}

// Runs on the dialog's thread for every outcome: a sent mail, a failure, a stop and a refused
// field. When no failure text came along, the general text for the code is used.
void CSendMailProgressDlg::OnFinished(int code, const std::string& failure) {
  JoinWorker();
  m_nResultCode = code;
  if (code == 250) {
    QMetaObject::invokeMethod(this, [this] { OnOK(); }, Qt::QueuedConnection);
    return;
  }
  // The dialog ends at once and hands what failed to its caller, which tells the learner in one
  // message (a second box here would only say the same again).
  m_strErrorText = failure.empty() ? CSMTPSocket::GetErrorText(code) : failure;
  m_bError = 1;
  EndDialog(platform::kIdCancel);
}

void CSendMailProgressDlg::OnOK() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kCloseDelayMs));
  EndDialog(platform::kIdOk);
}

void CSendMailProgressDlg::OnCancel() {
  // Cancel (or Escape) while sending stops the dialogue; its end closes the dialog.
  if (m_worker.joinable()) {
    m_stop = true;
    return;
  }
  EndDialog(platform::kIdCancel);
}

// ----- The full dialog ---------------------------------------------------------------------------

CSendMailDlg::CSendMailDlg(QWidget* parent, BOOL automatic)
    : CTemplateDialog(res::IDD_SEND_MAIL, parent), m_bAutomatic(automatic) {
  // The first callback runs one dialogue; the second reports an error that it left behind, and
  // does nothing if there is none.
  m_pWorker = std::make_unique<CMailWorker>([this] { RunDialogue(); }, [this] { CheckError(); });
  // A plain second pointer for the code that the worker runs: reset() in the destructor empties
  // m_pWorker before it destroys the worker, while a dialogue may still ask for the pause flag.
  m_worker = m_pWorker.get();
}

CSendMailDlg::~CSendMailDlg() {
  // Ends the worker, also one that waits at its pause point, before anything it uses goes.
  m_pWorker.reset();
}

void CSendMailDlg::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// With save true the texts go from the controls to the members, otherwise from the members to the
// controls.
bool CSendMailDlg::DoDataExchange(bool save) {
  const std::pair<int, std::string*> fields[] = {
      {res::IDC_MAIL_TO, &m_strRecipient},        {res::IDC_MAIL_FROM, &m_strSender},
      {res::IDC_MAIL_SERVER, &m_strServer},       {res::IDC_MAIL_ATTACHMENT, &m_strAttachment},
      {res::IDC_MAIL_SUBJECT, &m_strSubject},     {res::IDC_MAIL_MESSAGE, &m_strMessage},
  };
  for (const auto& [id, value] : fields) {
    if (save)
      *value = GetDlgItemText(id);
    else
      SetDlgItemText(id, *value);
  }
  return true;
}

BOOL CSendMailDlg::OnInitDialog() {
  // The edits keep entries within their lengths, so none is ever refused.
  const std::pair<int, int> limits[] = {
      {res::IDC_MAIL_SERVER, 64}, {res::IDC_MAIL_ATTACHMENT, 255}, {res::IDC_MAIL_SUBJECT, 150}};
  for (const auto& [id, limit] : limits)
    if (auto* edit = Item<QLineEdit>(id)) edit->setMaxLength(limit);
  CTemplateDialog::OnInitDialog();
  PrepareBar(*this);
  if (auto* list = Item<QListWidget>(res::IDC_MAIL_STATUS)) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (m_bAutomatic) {
    LockControls();
    OnSendNow();
  } else if (QWidget* abort = GetDlgItem(res::IDC_MAIL_ABORT_SEND)) {
    abort->setEnabled(false);
  }
  return 1;
}

void CSendMailDlg::LockControls() {
  // Everything is disabled first and the three exceptions are enabled afterwards; the other order
  // would lock them too.
  for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(false);
  for (int id : {int{platform::kIdOk}, res::IDC_MAIL_ABORT_SEND, res::IDC_MAIL_STATUS})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(true);
}

void CSendMailDlg::SetIdle(BOOL idle) {
  for (int id : {res::IDC_MAIL_SEND_NOW, res::IDC_MAIL_ATTACH, res::IDC_MAIL_ABORT_SEND})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(!idle);
  if (QWidget* close = GetDlgItem(platform::kIdOk)) close->setEnabled(idle);
}

void CSendMailDlg::OnCommand(int id, int code) {
  if (code == kBnClicked) {
    switch (id) {
      case res::IDC_MAIL_SEND_NOW: OnSendNow(); return;
      case res::IDC_MAIL_ATTACH: OnAttach(); return;
      case res::IDC_MAIL_ABORT_SEND: OnAbortSend(); return;
      default: break;
    }
  }
  CTemplateDialog::OnCommand(id, code);
}

void CSendMailDlg::OnSendNow() {
  if (auto* list = Item<QListWidget>(res::IDC_MAIL_STATUS)) list->clear();
  // The order matters: the edits are read into the members, the members are copied to m_sending,
  // and only then does the worker start, because RunDialogue takes its fields from m_sending.
  UpdateData(1);
  SetIdle(0);
  m_pWorker->RequestPause();
  m_sending = FieldsOf(m_strRecipient, m_strSender, m_strServer, m_strSubject, m_strMessage, m_strAttachment);
  m_pWorker->StartWork();
}

void CSendMailDlg::OnAttach() {
  std::string chosen;
  // A chooser set in m_chooseFile takes the place of the Qt file dialog.
  if (m_chooseFile) {
    chosen = m_chooseFile(this);
  } else {
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setDefaultSuffix(QStringLiteral("*.*"));
    if (platform::RunModal(chooser) == platform::kIdOk && !chooser.selectedFiles().isEmpty())
      chosen = platform::ToFileName(chooser.selectedFiles().front());
  }
  if (chosen.empty()) return;
  // Saves what is typed in all the edits first. Without this the UpdateData(0) below would
  // overwrite it with older member values.
  UpdateData(1);
  m_strAttachment = chosen;
  UpdateData(0);
}

// The pause flag is also the stop flag that RunDialogue gives to the socket and to the status
// sink, so this request ends a running dialogue.
void CSendMailDlg::OnAbortSend() { m_pWorker->RequestPause(); }

void CSendMailDlg::OnOK() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kCloseDelayMs));
  EndDialog(platform::kIdOk);
}

// Runs for the worker and so touches no widget itself; what concerns the controls goes through
// Post or QueuedStatus.
void CSendMailDlg::RunDialogue() {
  const MailFields fields = m_sending;
  int code = 0;
  std::string failure;
  const std::string refused = CheckMailFields(fields);
  if (refused.empty()) {
    m_pClient = std::make_unique<CSMTPSocket>();
    m_pClient->SetStopFlag(m_worker->PauseFlag());
    QueuedStatus status(this, m_worker->PauseFlag());
    code = RunMailDialogue(*m_pClient, fields, status);
    // The client is asked for its explanation before it is released on the next line.
    if (code != 250) failure = m_pClient->DescribeFailure(code);
    m_pClient.reset();
  }
  if (refused.empty() && code == 250) {
    const BOOL automatic = m_bAutomatic;
    Post([this, automatic] {
      // Undoes LockControls before SetIdle(1), which then sets the buttons to their final state.
      // The other order would enable buttons that SetIdle has just disabled.
      if (automatic)
        for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(true);
      SetIdle(1);
      if (automatic) OnOK();
    });
    m_worker->SetExit();
    return;
  }
  // CheckError reads the text and the flag under the same lock, so it sees both or neither.
  std::lock_guard<std::mutex> lock(m_errorMutex);
  m_strErrorText = refused.empty() ? failure : refused;
  m_bError = 1;
}

void CSendMailDlg::CheckError() {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    if (!m_bError) return;
    text = m_strErrorText;
    // Cleared together with taking the text, so that one failure is reported once.
    m_bError = 0;
  }
  // Only the copied text is passed on, so the lock is not held while the message box is open. An
  // empty text shows no box but still resets the buttons and the bar.
  Post([this, text] {
    if (!text.empty()) ShowMailError(text);
    SetIdle(1);
    if (auto* bar = Item<QProgressBar>(res::IDC_MAIL_PROGRESS)) bar->setValue(0);
  });
}
