#pragma once
// What the FTP and the HTTP engine have in common: their setup, the counters the dialog's timer
// reads, the abort, and the worker that runs one transfer and ends it with exactly one
// completion. It has no virtual operations; each engine adds its own Start and its own transfer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scoring/net/InternetSession.h"

namespace net {

class CTransferCore;

// (message, wParam, lParam) as a window message would carry them; lParam is the result: 0 for a
// completed transfer, 1 for a failed or aborted one. Called on the worker's thread.
using TransferCompletion = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;

class CTransferEngine {
 public:
  static constexpr uint32_t kDefaultMessage = 0x464;  // WM_USER + 100
  enum StartResult : int { kStarted = 0, kBadUrl = 1, kLocalFileError = 2 };

  CTransferEngine(const CTransferEngine&) = delete;
  CTransferEngine& operator=(const CTransferEngine&) = delete;

  // The password and the user name replace the engine's own only when they are not empty.
  // Returns 1.
  int Setup(TransferCompletion notify, const std::string& localFile, CInternetSession* session, uint32_t message,
            const std::string& password, const std::string& userName);
  void Abort();
  // Waits for the worker to end (by itself, or within about a second after Abort).
  void Join();

  int GetState() const;
  int64_t GetBytesDone() const;
  // -1 while the size is not known.
  int64_t GetTotalBytes() const;
  bool IsRunning() const;
  // Why the last transfer failed, in words for the user ("" after a success or before any). It
  // never holds the password.
  std::string GetFailureText() const;
  const std::string& GetServer() const { return m_strServer; }
  uint16_t GetPort() const { return m_nPort; }
  const std::string& GetUserName() const { return m_strUserName; }

 protected:
  CTransferEngine(std::string password, std::string userName);
  // An engine's destructor calls StopWorker first, while its own fields are still there.
  ~CTransferEngine();
  void StopWorker();
  // The start shared by both engines, after the URL was read: without a session nothing happens
  // (kStarted); otherwise the local file is opened (created empty for a download) and run goes
  // to the worker, whose result the completion carries.
  int LaunchWorker(bool download, std::function<int()> run);
  CTransferCore& Core() const { return *m_core; }

  CInternetSession* m_pSession = nullptr;
  std::string m_strPassword;
  std::string m_strUserName;
  uint16_t m_nPort = 0;
  std::string m_strServer;
  std::string m_strLocalFile;
  uint32_t m_nMessage = kDefaultMessage;
  TransferCompletion m_notify;

 private:
  std::unique_ptr<CTransferCore> m_core;
};

}  // namespace net
