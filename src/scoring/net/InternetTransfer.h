#pragma once
// The FTP engine: moves one file between the local disk and an FTP server on a worker thread, in
// blocks of 16,384 bytes, in binary mode and active mode. An upload is written under a temporary
// name of its own (TemporaryUploadName with a drawn code, looked up first) and takes the target's
// name only once every byte is there, so a reader of the server never sees half a file under the
// real name; a refused rename fails the upload. An upload never replaces a file it did not write:
// before the rename the target is looked up (SIZE, else MDTM), and a name that is taken gives way
// to one from the other-name source, or fails the upload when there is none. A server that can
// say of neither command whether a name is taken gets nothing.
//
// The dialog reads the state, bytes done and total from its timer while the worker writes them,
// sets only the abort flag, and learns the end from the completion, which the worker calls on its
// own thread: a window turns it into a queued call.
#include <cstdint>
#include <functional>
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
  // URL cannot be read or names no file (ReadFtpAddress) or the login holds a control character,
  // 2 when the local file cannot be opened. A worker still
  // running is neither replaced nor restarted: Start returns 0 and leaves it alone.
  int Start(const std::string& url);

  // Where an upload whose target's name is taken on the server goes instead: a new file name in
  // the same folder, asked once for each name tried. None (the default): such an upload fails.
  void SetOtherName(std::function<std::string()> otherName) { m_otherName = std::move(otherName); }

  // The file's path from the login folder, in the bytes the server gets.
  const std::string& GetRemotePath() const { return m_strRemotePath; }
  // The path the finished upload took on the server (the target's, or the other name it gave way
  // to); read it after the completion.
  const std::string& GetStoredPath() const { return m_strStoredPath; }

 private:
  int RunFtpTransfer();
  // The upload's steps on the handle the transfer made.
  int RunUpload();
  // Hands the text to the discarding trace and keeps it as the failure.
  void Fail(const std::string& text);
  // The failure of a libcurl result (a CURLcode) in the learner's words.
  void FailTransfer(int code);
  // The URL of a path on the server for libcurl.
  std::string RemoteUrl(const std::string& path) const;

  int m_nDirection = 1;
  // The login of the running transfer in the bytes the server gets; never logged.
  std::string m_strWireUserName;
  std::string m_strWirePassword;
  std::string m_strRemotePath;
  std::string m_strStoredPath;
  std::function<std::string()> m_otherName;
};

}  // namespace net
