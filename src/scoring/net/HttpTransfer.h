#pragma once
// The HTTP engine: downloads one file with a GET request on a worker thread, in blocks of 16,384
// bytes, into a local file. It follows no redirection. A status that the status check rejects, a
// failure of the network and a body shorter than its Content-Length are told to the user in a
// message box (shown by the interface thread while the worker waits) and end the transfer with
// result 1. Like the FTP engine, every transfer that Start began ends with one completion on the
// worker's thread; its result is 0 only for a body received whole under an accepted status.
#include <atomic>
#include <cstdint>
#include <string>

#include "scoring/net/InternetTransferEngine.h"

namespace net {

// The message box a status calls for, "" when the transfer goes on: 1xx, 2xx, the 3xx other than
// 301 and 302, and everything from 600 on continue; 301, 302 and every status from 400 to 599
// stop. 406 stops too: its body is the server's refusal, not the file.
std::string HttpStatusRejection(long status);

class CHttpTransfer : public CTransferEngine {
 public:
  enum State : int {
    kIdle = 0,
    kConnecting = 2,
    kOpeningRequest = 3,
    kSendingRequest = 4,
    kReadingHeaders = 5,
    kTransferring = 6,
    kEnded = 8,
  };

  // The user name and the password are empty until Setup gives them.
  CHttpTransfer();
  // Stops a worker that is still running before anything is freed.
  ~CHttpTransfer();

  // As CInternetTransfer::Start (always a download); a URL that cannot be read is also told in a
  // message box.
  int Start(const std::string& url);
  // The status of the last response (0 before one came).
  long GetStatus() const { return m_nStatus.load(); }

 private:
  int RunHttpTransfer();
  static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);

  std::string m_strObject;
  std::atomic<long> m_nStatus{0};
  std::string m_strRejection;
  bool m_bRedirected = false;
};

}  // namespace net
