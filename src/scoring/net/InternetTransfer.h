#pragma once
// The FTP engine: moves one file between the local disk and an FTP server on a worker thread, in
// blocks of 16,384 bytes, in binary mode and active mode. An upload is written under a temporary
// name (TemporaryUploadName) and takes the target's name only once every byte is there, so a
// reader of the server never sees half a file under the real name; a refused rename fails the
// upload.
//
// The dialog reads the state, bytes done and total from its timer while the worker writes them,
// sets only the abort flag, and learns the end from the completion, which the worker calls on its
// own thread: a window turns it into a queued call.
#include <cstdint>
#include <string>

#include "scoring/net/InternetTransferEngine.h"

namespace net {

class CInternetTransfer : public CTransferEngine {
 public:
  // The password when none is given: the anonymous-FTP convention of a mail address.
  static constexpr const char* kDefaultPassword = "guest@example.com";
  static constexpr const char* kDefaultUserName = "anonymous";
  enum State : int { kIdle = 0, kConnecting = 2, kOpening = 3, kTransferring = 6, kEnded = 8 };

  CInternetTransfer();
  // Stops a worker that is still running (abort, then waits for it) before anything is freed.
  ~CInternetTransfer();

  // 1 download (the default), 0 upload; set before Start.
  void SetDirection(int download) { m_nDirection = download; }

  // 0 when the worker was started (or when no session is set: nothing happens then), 1 when the
  // URL cannot be read or names no file, 2 when the local file cannot be opened. A worker still
  // running is neither replaced nor restarted: Start returns 0 and leaves it alone.
  int Start(const std::string& url);

  // The file's path from the login folder.
  const std::string& GetRemotePath() const { return m_strRemotePath; }

 private:
  int RunFtpTransfer();
  // Hands the text to the discarding trace and keeps it as the failure.
  void Fail(const std::string& text);
  // The URL of a path on the server for libcurl.
  std::string RemoteUrl(const std::string& path) const;

  int m_nDirection = 1;
  std::string m_strRemotePath;
  // The last command sent: tells which step of the rename the server refused.
  std::string m_strLastCommand;
};

}  // namespace net
