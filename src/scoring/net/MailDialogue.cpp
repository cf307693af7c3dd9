#include "scoring/net/MailDialogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/MessageBox.h"
#include "scoring/net/MailAddress.h"

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::string CheckMailFields(const MailFields& fields) {
  const std::pair<const char*, const std::string*> named[] = {
      {"recipient", &fields.recipient}, {"sender", &fields.sender},         {"server", &fields.server},
      {"subject", &fields.subject},     {"attachment", &fields.attachment},
  };
  for (const auto& [name, value] : named)
    if (CSMTPSocket::BreaksLine(*value))
      return std::string("The ") + name + " holds a line break or a NUL character; nothing was sent.";
  // The texts themselves are not repeated: a login typed into them stays out of sight.
  CMailbox mailbox;
  if (!ReadMailbox(fields.recipient, mailbox))
    return "The recipient holds no mail address or more than one; nothing was sent.";
  if (!IsBlank(fields.sender) && !ReadMailbox(fields.sender, mailbox))
    return "The sender holds no mail address or more than one; nothing was sent.";
  return {};
}

int64_t ComputeTotalBytes(const MailFields& fields) {
  int64_t total = static_cast<int64_t>(fields.recipient.size() + fields.sender.size() + fields.subject.size() +
                                       fields.message.size());
  struct stat st {};
  if (!fields.attachment.empty() && ::stat(fields.attachment.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    total += st.st_size;
  return total;
}

namespace {

// The steps report their progress against the total; a total of nothing counts as done.
class Progress {
 public:
  Progress(MailDialogueSink& sink, int64_t total) : m_sink(sink), m_total(total) {}
  void Add(int64_t bytes) {
    m_sent += bytes;
    const int64_t percent = m_total > 0 ? m_sent * 100 / m_total : 100;
    // The attachment blocks count 750 bytes each, so the sum may pass the total; the bar stays full then.
    m_sink.SetProgress(static_cast<int>(std::clamp<int64_t>(percent, 0, 100)));
  }

 private:
  MailDialogueSink& m_sink;
  int64_t m_total;
  int64_t m_sent = 0;
};

}  // namespace

int RunMailDialogue(CSMTPSocket& client, const MailFields& f, MailDialogueSink& sink) {
  Progress progress(sink, ComputeTotalBytes(f));
  // What is shown of the server is the host the client calls; of each mailbox, its address.
  const std::string server = ReadMailServerName(f.server, client.GetPort()).host;
  CMailbox from;
  CMailbox to;
  const bool withSender = !IsBlank(f.sender);
  if (!ReadMailbox(f.recipient, to) || (withSender && !ReadMailbox(f.sender, from))) return CSMTPSocket::kRefusedField;
  // Each client call is followed by this: a stop request wins over the step's own code.
  auto stopped = [&sink] { return sink.StopRequested(); };
  auto show = [&] { sink.ShowReply(client.GetLastReply()); };

  sink.SetActivity("Connecting to the mail server " + server + "...");
  int code = client.CallServer(f.server);
  if (stopped()) return CSMTPSocket::kInterrupted;
  if (code == CSMTPSocket::kInternalError) return code;
  sink.AppendStatus("Connection made " + server + " OK.");
  show();
  if (code != 220) return code;

  sink.SetActivity("Sending the message to " + server + "...");
  code = client.SendHelo();
  if (stopped()) return CSMTPSocket::kInterrupted;
  sink.AppendStatus("Echo > helo " + server);
  show();
  if (code != 250) return code;

  if (withSender) {
    code = client.SendMailFrom(f.sender);
    if (stopped()) return CSMTPSocket::kInterrupted;
    if (code != 250) return code;
    sink.AppendStatus("Echo > Mail From:" + from.address);
    show();
    progress.Add(static_cast<int64_t>(f.sender.size()));
  }

  code = client.SendRcptTo(f.recipient);
  if (stopped()) return CSMTPSocket::kInterrupted;
  sink.AppendStatus("Echo > " + to.address);
  show();
  if (code != 250) return code;
  progress.Add(static_cast<int64_t>(f.recipient.size()));

  code = client.SendData();
  if (stopped()) return CSMTPSocket::kInterrupted;
  sink.AppendStatus("Echo > data");
  show();
  if (code != 354) return code;

  code = client.SendHeader(f.subject, "", withSender ? MailboxHeaderValue(from) : std::string(), MailboxHeaderValue(to));
  if (stopped()) return CSMTPSocket::kInterrupted;
  sink.AppendStatus("Echo > header");
  show();
  if (code != 250) return code;
  progress.Add(static_cast<int64_t>(f.subject.size()));

  code = client.SendTextPart(f.message);
  if (stopped()) return CSMTPSocket::kInterrupted;
  sink.AppendStatus("Echo > body");
  show();
  if (code != 250) return code;
  progress.Add(static_cast<int64_t>(f.message.size()));

  code = client.PrepareAttachment(f.attachment, 0);
  if (stopped()) return CSMTPSocket::kInterrupted;
  if (code == 250) {
    for (uint32_t position = 0; position < client.GetEncodedSize();) {
      position = client.SendNextPiece(CSMTPSocket::kPieceSize);
      if (stopped()) return CSMTPSocket::kInterrupted;
      if (position == 0) return CSMTPSocket::kInternalError;
      // What 1,000 base64 characters carry.
      progress.Add(750);
    }
    code = client.SendLineEnd();
    if (stopped()) return CSMTPSocket::kInterrupted;
    if (code != 250) return code;
  } else if (code != CSMTPSocket::kNoAttachment) {
    return code;
  }

  sink.SetActivity("Waiting for " + server + " to accept the message...");
  code = client.SendEnd();
  if (stopped()) return CSMTPSocket::kInterrupted;
  show();
  if (code != 250) return code;

  sink.SetProgress(100);
  client.SendQuit();
  sink.SetProgress(0);
  return 250;
}

// ----- The full dialog's worker ------------------------------------------------------------------

void CAutoEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
  }
  m_cv.notify_all();
}

void CAutoEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = false;
}

void CAutoEvent::Wait(const std::atomic<bool>* orEnded) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [&] { return m_set || (orEnded && orEnded->load()); });
  m_set = false;
}

CMailWorker::CMailWorker(std::function<void()> dialogue, std::function<void()> checkError)
    : m_dialogue(std::move(dialogue)), m_checkError(std::move(checkError)), m_thread([this] { ThreadProc(); }) {}

CMailWorker::~CMailWorker() {
  m_exit.store(true);
  // An ended worker (it left after a successful send) needs no waking.
  if (!m_ended.load()) BeginHandshake();
  // A worker that was busy parks at its pause point after this handshake; released, it sees the
  // exit flag and ends.
  m_resume.Set();
  if (m_thread.joinable()) m_thread.join();
}

void CMailWorker::BeginHandshake() {
  // Two handshakes never overlap: the token comes back when the worker is released.
  m_token.Wait(&m_ended);
  m_acknowledge.Reset();
  m_resume.Reset();
  m_pauseRequest.store(true);
  {
    std::lock_guard<std::mutex> lock(m_workMutex);
    m_work.Set();
  }
  // A worker woken by work set before this handshake may see the exit flag and end before the
  // acknowledgement was reset above; its end answers the handshake as well.
  m_acknowledge.Wait(&m_ended);
}

void CMailWorker::RequestPause() {
  if (m_ended.load()) return;
  BeginHandshake();
  m_work.Reset();
  m_resume.Set();
}

void CMailWorker::StartWork() {
  std::lock_guard<std::mutex> lock(m_workMutex);
  m_work.Set();
}

void CMailWorker::WaitForWork() {
  if (m_pauseRequest.load()) {
    m_token.Reset();
    m_pauseRequest.store(false);
    m_acknowledge.Set();
    m_resume.Wait();
    m_token.Set();
    // A worker released for its end reports nothing: its dialog is going away.
    if (m_checkError && !m_exit.load()) m_checkError();
  }
  // The end's handshake sets the work event to wake an idle worker, but a worker that had just
  // woken for work clears it again before it parks; released for its end, it must not wait for
  // work that will never come.
  m_work.Wait(&m_exit);
}

void CMailWorker::ThreadProc() {
  for (;;) {
    WaitForWork();
    if (m_exit.load()) break;
    {
      std::lock_guard<std::mutex> lock(m_workMutex);
      m_work.Reset();
    }
    // A pause asked for before the dialogue began: nothing to run.
    if (!m_pauseRequest.load() && m_dialogue) {
      m_dialogue();
      ++m_completedRuns;
    }
  }
  m_ended.store(true);
  m_acknowledge.Set();
}

// ----- The compact dialog as the score writer reaches it ---------------------------------------

namespace {

std::mutex& SendMailPresenterMutex() {
  static std::mutex m;
  return m;
}

SendMailPresenter& InstalledSendMailPresenter() {
  static SendMailPresenter presenter;
  return presenter;
}

// Without a window the dialogue still runs; nothing is shown.
class SilentSink : public MailDialogueSink {
 public:
  void AppendStatus(const std::string&) override {}
  void ShowReply(const std::string&) override {}
  void SetProgress(int) override {}
};

}  // namespace

void SetSendMailPresenter(SendMailPresenter presenter) {
  std::lock_guard<std::mutex> lock(SendMailPresenterMutex());
  InstalledSendMailPresenter() = std::move(presenter);
}

int RunSendMail(const MailFields& fields, std::string& errorText) {
  SendMailPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(SendMailPresenterMutex());
    presenter = InstalledSendMailPresenter();
  }
  if (presenter) return presenter(fields, errorText);
  errorText = CheckMailFields(fields);
  if (!errorText.empty()) return platform::kIdCancel;
  CSMTPSocket client;
  SilentSink sink;
  const int code = RunMailDialogue(client, fields, sink);
  if (code == 250) return platform::kIdOk;
  errorText = client.DescribeFailure(code);
  return platform::kIdCancel;
}
