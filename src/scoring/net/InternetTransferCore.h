#pragma once
// The working parts both transfer engines are made of (each engine owns one; neither derives
// from it): the fields the dialog's timer reads, the local file, the worker thread, and a libcurl
// easy handle set up the way every transfer of the program needs it. Only the engines' sources
// include this header.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace net {

class CInternetSession;

class CTransferCore {
 public:
  // Bytes moved per call of the read and write callbacks; the handle's buffers have this size.
  static constexpr long kBlockSize = 16384;
  // Every network wait is bounded by these.
  static constexpr long kConnectTimeoutSeconds = 30;
  static constexpr long kLowSpeedSeconds = 60;
  static constexpr long kResponseTimeoutSeconds = 60;
  // The most a socket holds back before the network takes it.
  static constexpr int kSocketSendBuffer = 4 * kBlockSize;

  CTransferCore() = default;
  ~CTransferCore();
  CTransferCore(const CTransferCore&) = delete;
  CTransferCore& operator=(const CTransferCore&) = delete;

  // Resets the counters (bytes done 0, total -1, abort clear) for a new transfer.
  void ResetCounters();
  // Opens the local file: created empty for a download, read for an upload.
  bool OpenLocal(const std::string& path, bool download);
  void CloseLocal();
  bool LocalOpen() const { return m_local != nullptr; }
  // The local file's size; -1 when it is not there.
  static int64_t LocalFileSize(const std::string& path);

  // Runs body on the worker thread; false when a worker is still running. running() stays true
  // until body has returned.
  bool Launch(std::function<void()> body);
  // Sets the abort flag, then waits for the worker; the libcurl callbacks see the flag within
  // about a second, so the wait is bounded by that.
  void StopAndJoin();
  // Waits for the worker without asking it to stop.
  void Join();

  // A fresh handle with the common options: agent, proxy, time limits, block-sized buffers, the
  // abort check and the watcher of outgoing commands. Freed by FreeHandle or the destructor.
  CURL* NewHandle(const CInternetSession& session);
  void FreeHandle();
  CURL* Handle() const { return m_curl; }
  // Body bytes from the handle go to the local file (a download), or come from it (an upload of
  // size bytes).
  void DownloadToLocal();
  void UploadFromLocal(int64_t size);
  // Each line the handle sends (commands, request lines), without its line end. A watcher must
  // not keep or show a line: the login's password passes through here.
  void WatchSentLines(std::function<void(std::string_view)> watcher) { m_watcher = std::move(watcher); }
  // The text of a libcurl failure: the handle's own detail when it has one.
  std::string ErrorText(CURLcode code) const;
  // Why the transfer failed, for the user; "" after a success. Read from any thread.
  void SetFailure(const std::string& text);
  std::string Failure() const;
  // The end of every transfer, on the worker: the handle freed, the local file closed, state 8,
  // then the completion (when there is a receiver) with the result as lParam.
  void Finish(const std::function<void(uint32_t, intptr_t, intptr_t)>& notify, uint32_t message, int result);

  std::atomic<int> state{0};
  std::atomic<int64_t> bytesDone{0};
  std::atomic<int64_t> totalBytes{-1};
  std::atomic<int> abortFlag{0};
  std::atomic<bool> running{false};

 private:
  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
  static size_t ReadCallback(char* data, size_t size, size_t count, void* self);
  static int ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                              curl_off_t uploaded);
  static int SocketCallback(void* self, curl_socket_t socket, curlsocktype purpose);
  static int DebugCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
  void MarkTransferring();

  std::FILE* m_local = nullptr;
  CURL* m_curl = nullptr;
  char m_error[CURL_ERROR_SIZE] = {};
  std::function<void(std::string_view)> m_watcher;
  std::string m_pendingLine;
  mutable std::mutex m_failureMutex;
  std::string m_failure;
  std::thread m_worker;
};

}  // namespace net
