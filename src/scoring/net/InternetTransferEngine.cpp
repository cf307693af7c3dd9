/*
 * Passes the setup and one transfer function to the core's worker thread, and reads progress back
 * through the core's atomics. Setup comes before a launch, since the worker reads the completion
 * and message fields unlocked.
 */
#include "scoring/net/InternetTransferEngine.h"

#include "scoring/net/InternetTransferCore.h"

namespace net {

CTransferEngine::CTransferEngine(std::string password, std::string userName)
    : m_strPassword(std::move(password)), m_strUserName(std::move(userName)), m_core(std::make_unique<CTransferCore>()) {}

// After a derived destructor's own StopWorker, this one finds no thread left to join.
CTransferEngine::~CTransferEngine() { StopWorker(); }

void CTransferEngine::StopWorker() { m_core->StopAndJoin(); }

int CTransferEngine::Setup(TransferCompletion notify, const std::string& localFile, CInternetSession* session,
                           uint32_t message, const std::string& password, const std::string& userName) {
  m_notify = std::move(notify);
  m_strLocalFile = localFile;
  m_pSession = session;
  m_nMessage = message;
  // An empty value keeps what an earlier Setup stored, not the constructor's default.
  if (!password.empty()) m_strPassword = password;
  if (!userName.empty()) m_strUserName = userName;
  return 1;
}

int CTransferEngine::LaunchWorker(bool download, std::function<int()> run) {
  if (!m_pSession) return kStarted;
  // Callers must rule out a running worker first, because OpenLocal closes the file it is using.
  if (!m_core->OpenLocal(m_strLocalFile, download)) return kLocalFileError;
  m_core->state = 0;
  // run() returns before Finish is entered, so handle and file stay open throughout the transfer.
  m_core->Launch([this, run = std::move(run)] { m_core->Finish(m_notify, m_nMessage, run()); });
  return kStarted;
}

void CTransferEngine::Abort() { m_core->abortFlag = 1; }
void CTransferEngine::Join() { m_core->Join(); }
int CTransferEngine::GetState() const { return m_core->state; }
int64_t CTransferEngine::GetBytesDone() const { return m_core->bytesDone; }
int64_t CTransferEngine::GetTotalBytes() const { return m_core->totalBytes; }
bool CTransferEngine::IsRunning() const { return m_core->running; }
std::string CTransferEngine::GetFailureText() const { return m_core->Failure(); }

}  // namespace net
