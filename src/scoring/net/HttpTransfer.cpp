/*
 * Fetches one object over HTTP into a local file. Start reads the address on the caller's thread
 * and hands RunHttpTransfer to the worker, which prepares a curl handle and blocks in
 * curl_easy_perform. Meanwhile curl calls HeaderCallback on that same thread, which judges the
 * status and leaves its verdict in m_strRejection and m_bRedirected. RunHttpTransfer reads both
 * once the call returns, so they need no lock; m_nStatus is atomic because GetStatus may be called
 * from another thread.
 */
#include "scoring/net/HttpTransfer.h"

#include "foundation/AppMessageBox.h"
#include "scoring/net/InternetTransferCore.h"

namespace net {
namespace {

// Message numbers of this file.
constexpr uint32_t kMsgBadUrl = 812001;
constexpr uint32_t kMsgStatus = 812002;
constexpr uint32_t kMsgRedirected = 812003;
constexpr uint32_t kMsgNetworkError = 812004;

struct StatusText {
  long status;
  const char* text;
};
constexpr StatusText kStatusTexts[] = {
    {301, "Http Error: Object permanently moved."},
    {302, "Http Error: Object temporarily moved."},
    {400, "Http Error: Server returned error: Unintelligble request."},
    {401, "Http Error: Access Denied."},
    {402, "Http Error: Payment Required."},
    {403, "Http Error: Request Forbidden."},
    {404, "Http Error: Requested URL not found."},
    {405, "Http Error: Server does not support requested method."},
    {407, "Http Error: Proxy authentication required."},
    {408, "Http Error: Server timed out waiting for request."},
    {410, "Http Error: Resource is no longer available."},
    {500, "Http Error 500: Unknown server error"},
    {503, "Http Error 503: Server Capacity Reached."},
    {504, "Http Error 504: Gateway Timed Out."},
};

}  // namespace

std::string HttpStatusRejection(long status) {
  // The table goes before the ranges: 404 gets its own text, while 406 is not listed and falls
  // through to "Http Request Error: 406".
  for (const StatusText& entry : kStatusTexts)
    if (entry.status == status) return entry.text;
  if (status >= 400 && status <= 499) return FormatMessageText("Http Request Error: %u", static_cast<unsigned>(status));
  if (status >= 500 && status <= 599) return FormatMessageText("Http Server Error: %u", static_cast<unsigned>(status));
  return "";
}

CHttpTransfer::CHttpTransfer() : CTransferEngine("", "") {}

// StopWorker has to run here: the worker uses members of this class, such as m_strRejection, which
// are gone once the base destructor runs.
CHttpTransfer::~CHttpTransfer() { StopWorker(); }

int CHttpTransfer::Start(const std::string& url) {
  // A second Start during a transfer reports kStarted without reading its url; the running
  // transfer goes on unchanged.
  if (IsRunning()) return kStarted;
  Core().ResetCounters();
  CInternetUrl parsed;
  if (!ParseInternetUrl(url, parsed)) {
    AppMessageBox(kMsgBadUrl, "Error: Can only use URLs beginning with http://", platform::kMbOk | platform::kMbIconStop);
    return kBadUrl;
  }
  m_strServer = parsed.server;
  m_strObject = parsed.rawObject;
  m_nPort = parsed.port;
  return LaunchWorker(true, [this] { return RunHttpTransfer(); });
}

size_t CHttpTransfer::HeaderCallback(char* data, size_t size, size_t count, void* self) {
  auto* engine = static_cast<CHttpTransfer*>(self);
  CTransferCore& core = engine->Core();
  const size_t bytes = size * count;
  if (core.state < kReadingHeaders) core.state = kReadingHeaders;
  const std::string_view line(data, bytes);
  if (line != "\r\n" && line != "\n") return bytes;

  // The end of a header block: the status is known.
  long status = 0;
  curl_easy_getinfo(core.Handle(), CURLINFO_RESPONSE_CODE, &status);
  // An interim answer (100 Continue) is followed by the real one.
  if (status >= 100 && status <= 199) return bytes;
  engine->m_nStatus = status;
  engine->m_strRejection = HttpStatusRejection(status);
  if (!engine->m_strRejection.empty()) return 0;  // stops the transfer before the body
  engine->m_bRedirected = status == 303;
  curl_off_t length = -1;
  // Without a Content-Length curl reports -1, and totalBytes keeps the value it had.
  if (curl_easy_getinfo(core.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    core.totalBytes = static_cast<int64_t>(length);
  core.state = kTransferring;
  return bytes;
}

int CHttpTransfer::RunHttpTransfer() {
  CTransferCore& core = Core();
  core.state = kConnecting;
  // Cleared for each run: a rejection left from an earlier transfer would fail this one at the
  // check after curl_easy_perform.
  m_nStatus = 0;
  m_strRejection.clear();
  m_bRedirected = false;
  CURL* curl = core.NewHandle(*m_pSession);
  if (!curl) {
    core.SetFailure("The network library could not start a transfer.");
    AppMessageBoxStr(kMsgNetworkError, core.Failure(), platform::kMbOk | platform::kMbIconStop);
    return 1;
  }
  core.state = kOpeningRequest;
  const std::string url = "http://" + ServerForUrl(m_strServer) + ":" + std::to_string(m_nPort) + m_strObject;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  if (!m_strUserName.empty()) curl_easy_setopt(curl, CURLOPT_USERNAME, m_strUserName.c_str());
  if (!m_strPassword.empty()) curl_easy_setopt(curl, CURLOPT_PASSWORD, m_strPassword.c_str());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CHttpTransfer::HeaderCallback);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  core.WatchSentLines([this](std::string_view line) {
    if (line.rfind("GET ", 0) == 0 && Core().state < kSendingRequest) Core().state = kSendingRequest;
  });
  core.DownloadToLocal();
  if (core.abortFlag) {
    core.SetFailure("The transfer was cancelled.");
    return 1;
  }

  const CURLcode code = curl_easy_perform(curl);
  // Tested before code: when HeaderCallback returns 0, curl itself fails with a write error, and
  // the user would be told that instead of the status text.
  if (!m_strRejection.empty()) {
    core.SetFailure(m_strRejection);
    AppMessageBoxStr(kMsgStatus, m_strRejection, platform::kMbOk | platform::kMbIconStop);
    return 1;
  }
  // Tested before the general failure, so that a cancelled transfer ends with result 1 and no box.
  if (code == CURLE_ABORTED_BY_CALLBACK || core.abortFlag) {
    core.SetFailure("The transfer was cancelled.");
    return 1;
  }
  // A body shorter than its Content-Length also lands here, as CURLE_PARTIAL_FILE.
  if (code != CURLE_OK) {
    // The network's own words for what went wrong, as the user is told them.
    core.SetFailure(core.ErrorText(code));
    AppMessageBoxStr(kMsgNetworkError, core.Failure(), platform::kMbOk | platform::kMbIconStop);
    return 1;
  }
  // A 303 still counts as a success: its body is kept as the file and the result stays 0.
  if (m_bRedirected) AppMessageBox(kMsgRedirected, "Redirected", platform::kMbOk);
  return 0;
}

}  // namespace net
