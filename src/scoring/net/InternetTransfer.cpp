#include "scoring/net/InternetTransfer.h"

#include "foundation/AppMessageBox.h"
#include "foundation/TraceChannel.h"
#include "scoring/net/InternetTransferCore.h"

namespace net {
namespace {

// A list of commands for libcurl; freed with the list.
class CCommandList {
 public:
  CCommandList() = default;
  ~CCommandList() { curl_slist_free_all(m_list); }
  CCommandList(const CCommandList&) = delete;
  CCommandList& operator=(const CCommandList&) = delete;
  bool Add(const std::string& command) {
    curl_slist* grown = curl_slist_append(m_list, command.c_str());
    if (!grown) return false;
    m_list = grown;
    return true;
  }
  curl_slist* Get() const { return m_list; }

 private:
  curl_slist* m_list = nullptr;
};

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

CInternetTransfer::CInternetTransfer() : CTransferEngine(kDefaultPassword, kDefaultUserName) {}

CInternetTransfer::~CInternetTransfer() { StopWorker(); }

int CInternetTransfer::Start(const std::string& url) {
  if (IsRunning()) return kStarted;
  Core().ResetCounters();
  CInternetUrl parsed;
  // A "#" is no part of an FTP path: the address that holds one is refused, as the file would
  // otherwise go where the address does not say.
  if (!ParseInternetUrl(url, parsed) || parsed.hasFragment || parsed.object.size() < 2) {
    NullTrace("Error: Can only use URLs beginning with Ftp://");
    return kBadUrl;
  }
  // Credentials written into the address are the ones that log in to it, as any FTP client
  // reads such an address.
  if (!parsed.userName.empty()) {
    m_strUserName = parsed.userName;
    m_strPassword = parsed.password;
  }
  m_strServer = parsed.server;
  // Paths are taken from the login folder, as libcurl reads an FTP URL's path.
  m_strRemotePath = parsed.object.substr(1);
  m_nPort = parsed.port;
  return LaunchWorker(m_nDirection == 1, [this] { return RunFtpTransfer(); });
}

void CInternetTransfer::Fail(const std::string& text) {
  NullTrace(text.c_str());
  Core().SetFailure(text);
}

std::string CInternetTransfer::RemoteUrl(const std::string& path) const {
  return "ftp://" + ServerForUrl(m_strServer) + ":" + std::to_string(m_nPort) + "/" + EscapeUrlPath(path);
}

int CInternetTransfer::RunFtpTransfer() {
  CTransferCore& core = Core();
  core.state = kConnecting;
  CURL* curl = core.NewHandle(*m_pSession);
  if (!curl) {
    Fail("The network library could not start a transfer.");
    return 1;
  }
  curl_easy_setopt(curl, CURLOPT_USERNAME, m_strUserName.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, m_strPassword.c_str());
  // Active mode: the server connects back to the address of the control connection.
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  // Every command names its file from the login folder, the quoted ones included.
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  m_strLastCommand.clear();
  core.WatchSentLines([this](std::string_view line) {
    const std::string_view verb = line.substr(0, line.find(' '));
    // The login's password is never kept.
    m_strLastCommand = verb == "PASS" ? std::string(verb) : std::string(line);
    if ((verb == "PORT" || verb == "EPRT" || verb == "STOR" || verb == "RETR") && Core().state < kOpening)
      Core().state = kOpening;
  });

  CCommandList before;
  CCommandList after;
  const bool download = m_nDirection == 1;
  std::string temporary;
  if (download) {
    curl_easy_setopt(curl, CURLOPT_URL, RemoteUrl(m_strRemotePath).c_str());
    core.DownloadToLocal();
  } else {
    const int64_t size = CTransferCore::LocalFileSize(m_strLocalFile);
    if (size < 0) {
      Fail(FormatMessageText("Can't find file: %s", m_strLocalFile.c_str()));
      return 1;
    }
    core.totalBytes = size;
    temporary = TemporaryUploadName(m_strRemotePath);
    // An old temporary file goes first; the target goes only after the upload, then the new file
    // takes its name. A leading "*" lets a refused DELE pass; a refused rename fails the upload.
    if (!before.Add("*DELE " + temporary) || !after.Add("*DELE " + m_strRemotePath) ||
        !after.Add("RNFR " + temporary) || !after.Add("RNTO " + m_strRemotePath)) {
      Fail("The network library could not start a transfer.");
      return 1;
    }
    curl_easy_setopt(curl, CURLOPT_URL, RemoteUrl(temporary).c_str());
    curl_easy_setopt(curl, CURLOPT_QUOTE, before.Get());
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after.Get());
    core.UploadFromLocal(size);
  }
  if (core.abortFlag) {
    Fail("The transfer was cancelled.");
    return 1;
  }

  const CURLcode code = curl_easy_perform(curl);
  curl_off_t length = -1;
  if (download && curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0 &&
      core.totalBytes < 0)
    core.totalBytes = static_cast<int64_t>(length);
  if (code == CURLE_OK) return 0;

  if (code == CURLE_ABORTED_BY_CALLBACK || core.abortFlag) {
    Fail("The transfer was cancelled.");
  } else if (code == CURLE_QUOTE_ERROR && (StartsWith(m_strLastCommand, "RNFR ") || StartsWith(m_strLastCommand, "RNTO "))) {
    // The paths of an address that was read hold no login.
    Fail(FormatMessageText("The server refused to rename %s to %s.", temporary.c_str(), m_strRemotePath.c_str()));
  } else if (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_REMOTE_ACCESS_DENIED ||
             code == CURLE_UPLOAD_FAILED || code == CURLE_FTP_COULDNT_RETR_FILE) {
    NullTrace(core.ErrorText(code).c_str());
    Fail("Can't Open Ftp File.");
  } else {
    Fail(core.ErrorText(code));
  }
  return 1;
}

}  // namespace net
