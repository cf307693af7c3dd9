#include "scoring/net/InternetTransferCore.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include "platform/WorkerWait.h"
#include "scoring/net/InternetSession.h"

namespace net {

CTransferCore::~CTransferCore() {
  StopAndJoin();
  FreeHandle();
  CloseLocal();
}

void CTransferCore::ResetCounters() {
  bytesDone = 0;
  totalBytes = -1;
  abortFlag = 0;
}

bool CTransferCore::OpenLocal(const std::string& path, bool download) {
  CloseLocal();
  m_local = std::fopen(path.c_str(), download ? "w+b" : "rb");
  return m_local != nullptr;
}

void CTransferCore::CloseLocal() {
  if (m_local) std::fclose(m_local);
  m_local = nullptr;
}

int64_t CTransferCore::LocalFileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool CTransferCore::Launch(std::function<void()> body) {
  if (running) return false;
  // A worker that has finished is joined before the next one takes its place.
  if (m_worker.joinable()) m_worker.join();
  running = true;
  m_worker = std::thread([this, body = std::move(body)] {
    body();
    running = false;
  });
  return true;
}

void CTransferCore::StopAndJoin() {
  abortFlag = 1;
  Join();
}

void CTransferCore::Join() {
  if (!m_worker.joinable()) return;
  // A question the worker asks meanwhile takes its default answer instead of waiting for us.
  platform::ScopedWaitForWorker waiting;
  m_worker.join();
}

CURL* CTransferCore::NewHandle(const CInternetSession& session) {
  FreeHandle();
  m_curl = curl_easy_init();
  if (!m_curl) return nullptr;
  m_error[0] = '\0';
  curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
  // Worker threads must not take signals from the name lookup's time limit.
  curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_curl, CURLOPT_USERAGENT, session.Agent().c_str());
  if (!session.Proxy().empty())
    curl_easy_setopt(m_curl, CURLOPT_PROXY, session.Proxy().c_str());
  else
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(m_curl, CURLOPT_ACCEPTTIMEOUT_MS, kConnectTimeoutSeconds * 1000L);
  curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSeconds);
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, kBlockSize);
  curl_easy_setopt(m_curl, CURLOPT_UPLOAD_BUFFERSIZE, kBlockSize);
  curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CTransferCore::ProgressCallback);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(m_curl, CURLOPT_SOCKOPTFUNCTION, &CTransferCore::SocketCallback);
  curl_easy_setopt(m_curl, CURLOPT_SOCKOPTDATA, this);
  // Verbose output goes to the watcher only, never to standard error.
  curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CTransferCore::DebugCallback);
  curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
  return m_curl;
}

void CTransferCore::FreeHandle() {
  if (m_curl) curl_easy_cleanup(m_curl);
  m_curl = nullptr;
}

void CTransferCore::DownloadToLocal() {
  curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CTransferCore::WriteCallback);
  curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
}

void CTransferCore::UploadFromLocal(int64_t size) {
  curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CTransferCore::ReadCallback);
  curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
  curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
}

std::string CTransferCore::ErrorText(CURLcode code) const {
  if (m_error[0] != '\0') return m_error;
  return curl_easy_strerror(code);
}

void CTransferCore::SetFailure(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_failureMutex);
  m_failure = text;
}

std::string CTransferCore::Failure() const {
  std::lock_guard<std::mutex> lock(m_failureMutex);
  return m_failure;
}

void CTransferCore::Finish(const std::function<void(uint32_t, intptr_t, intptr_t)>& notify, uint32_t message,
                           int result) {
  FreeHandle();
  CloseLocal();
  if (result == 0) SetFailure("");
  state = 8;
  if (notify) notify(message, 0, result);
}

void CTransferCore::MarkTransferring() {
  int expected = state.load();
  if (expected < 6) state.compare_exchange_strong(expected, 6);
}

size_t CTransferCore::WriteCallback(char* data, size_t size, size_t count, void* self) {
  auto* core = static_cast<CTransferCore*>(self);
  const size_t bytes = size * count;
  core->MarkTransferring();
  if (core->abortFlag || !core->m_local) return CURL_WRITEFUNC_ERROR;
  if (std::fwrite(data, 1, bytes, core->m_local) != bytes) return CURL_WRITEFUNC_ERROR;
  core->bytesDone += static_cast<int64_t>(bytes);
  return bytes;
}

size_t CTransferCore::ReadCallback(char* data, size_t size, size_t count, void* self) {
  auto* core = static_cast<CTransferCore*>(self);
  core->MarkTransferring();
  if (core->abortFlag || !core->m_local) return CURL_READFUNC_ABORT;
  size_t wanted = size * count;
  if (wanted > static_cast<size_t>(kBlockSize)) wanted = kBlockSize;
  const size_t got = std::fread(data, 1, wanted, core->m_local);
  if (got == 0 && std::ferror(core->m_local)) return CURL_READFUNC_ABORT;
  core->bytesDone += static_cast<int64_t>(got);
  return got;
}

int CTransferCore::ProgressCallback(void* self, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
  auto* core = static_cast<CTransferCore*>(self);
  // A download learns its size from the server; an upload knew it before it started.
  if (downloadTotal > 0 && core->totalBytes < 0) core->totalBytes = static_cast<int64_t>(downloadTotal);
  return core->abortFlag ? 1 : 0;
}

int CTransferCore::SocketCallback(void*, curl_socket_t socket, curlsocktype) {
  // A small send buffer: bytes done then counts what the network took, not what waits in a
  // large local buffer, so the bar and the time estimate follow the server (on loopback the
  // system would otherwise take megabytes at once) and an abort stops the flow sooner.
  const int size = kSocketSendBuffer;
  ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  return CURL_SOCKOPT_OK;
}

int CTransferCore::DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* self) {
  auto* core = static_cast<CTransferCore*>(self);
  if (type != CURLINFO_HEADER_OUT || !core->m_watcher) return 0;
  // Commands and request lines may arrive split; each complete line goes to the watcher.
  core->m_pendingLine.append(data, size);
  size_t end;
  while ((end = core->m_pendingLine.find('\n')) != std::string::npos) {
    std::string_view line(core->m_pendingLine.data(), end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    core->m_watcher(line);
    core->m_pendingLine.erase(0, end + 1);
  }
  return 0;
}

}  // namespace net
