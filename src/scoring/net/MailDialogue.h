#pragma once
// The SMTP dialogue of the send-mail dialogs as one sequence of client steps, what it reports
// while it runs, and the worker of the full dialog with its pause handshake. The windows only
// show what the dialogue reports; everything here runs without them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "scoring/net/SmtpSocket.h"

struct MailFields {
  std::string recipient;
  std::string sender;
  std::string server;
  std::string subject;
  std::string message;
  std::string attachment;  // path of the file to attach; "" for none
};

// Where a running dialogue reports. Called on the thread that runs it.
class MailDialogueSink {
 public:
  virtual ~MailDialogueSink() = default;
  virtual void AppendStatus(const std::string& line) = 0;
  // The server's last reply: appended, and the first status line that begins with it selected.
  virtual void ShowReply(const std::string& reply) = 0;
  virtual void SetProgress(int percent) = 0;
  // Looked at after every step and every block of the attachment: true ends the dialogue with
  // 1027.
  virtual bool StopRequested() { return false; }
  // What the dialogue waits for now, in words for the person waiting ("Connecting to the mail
  // server ..."). Sinks that show no such line leave it.
  virtual void SetActivity(const std::string& text) { static_cast<void>(text); }
};

// "" when every field may go on the wire; otherwise the message that names the first field
// holding a CR, LF or NUL (nothing is sent then).
std::string CheckMailFields(const MailFields& fields);

// The lengths of recipient, sender, subject and message plus the attachment file's size (0 when
// it cannot be opened).
int64_t ComputeTotalBytes(const MailFields& fields);

// Runs the dialogue from the connect to the quit over the client. 250 after a successful send,
// else the code of the failing step (1027 when the sink asked to stop).
int RunMailDialogue(CSMTPSocket& client, const MailFields& fields, MailDialogueSink& sink);

// An event as the full dialog's hand-overs use it: set, reset, and a wait that consumes it.
class CAutoEvent {
 public:
  explicit CAutoEvent(bool initiallySet = false) : m_set(initiallySet) {}
  void Set();
  void Reset();
  // Waits until the event is set and consumes it; with `orEnded`, also returns (consuming
  // nothing) once that flag is true. Whoever sets the flag sets the event after it.
  void Wait(const std::atomic<bool>* orEnded = nullptr);

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_set;
};

// The worker thread of the full dialog. It waits for work, runs the dialogue when woken, and
// between dialogues passes its pause point, where a pending failure is reported. The interface
// side stops or parks it with the pause handshake; the destructor ends it, also when it waits at
// its pause point, and returns only after the thread has ended.
class CMailWorker {
 public:
  // dialogue: one run (on the worker); checkError: what the worker does at its pause point.
  CMailWorker(std::function<void()> dialogue, std::function<void()> checkError);
  ~CMailWorker();
  CMailWorker(const CMailWorker&) = delete;
  CMailWorker& operator=(const CMailWorker&) = delete;

  // Interface side: stops a running dialogue (it fails with 1027) or parks an idle worker at its
  // pause point, and returns once the worker has acknowledged and been released.
  void RequestPause();
  // Interface side: wakes the worker to run the dialogue.
  void StartWork();
  bool PauseRequested() const { return m_pauseRequest.load(); }
  // The same request as a flag a connection's waits can watch.
  const std::atomic<bool>* PauseFlag() const { return &m_pauseRequest; }
  // The worker leaves its loop at its next wake (after a successful send).
  void SetExit() { m_exit.store(true); }
  bool HasEnded() const { return m_ended.load(); }
  // Dialogues run to their end so far.
  int CompletedRuns() const { return m_completedRuns.load(); }

 private:
  void ThreadProc();
  void WaitForWork();
  void BeginHandshake();

  std::function<void()> m_dialogue;
  std::function<void()> m_checkError;
  std::atomic<bool> m_exit{false};
  std::atomic<bool> m_pauseRequest{false};
  std::atomic<bool> m_ended{false};
  std::atomic<int> m_completedRuns{0};
  std::mutex m_workMutex;
  CAutoEvent m_work;
  CAutoEvent m_acknowledge;
  CAutoEvent m_token{true};
  CAutoEvent m_resume;
  std::thread m_thread;
};

// The compact "Send Mail" dialog as the score writer runs it: 1 (OK) after a successful send,
// another result after a failure, whose text goes to errorText. The window layer installs the
// dialog; without it the dialogue runs without a window.
using SendMailPresenter = std::function<int(const MailFields& fields, std::string& errorText)>;
void SetSendMailPresenter(SendMailPresenter presenter);
int RunSendMail(const MailFields& fields, std::string& errorText);
