#include "scoring/net/InternetTransfer.h"

#include <cstdio>

#include "foundation/AppMessageBox.h"
#include "foundation/Random.h"
#include "foundation/TraceChannel.h"
#include "platform/Codepage.h"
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

// What the server says of a name before the upload takes it.
enum class NameOnServer { kFree, kTaken, kUnknown, kFailed };

// Runs commands alone, with no transfer, on the connection the handle holds; reply is the
// server's last answer.
CURLcode RunCommands(CURL* curl, const std::string& folderUrl, const CCommandList& commands, long& reply) {
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, folderUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_QUOTE, commands.Get());
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
  reply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  return code;
}

// Whether a file stands under the path: SIZE answers for a file and says 550 for a name that is
// free; a server that does not know SIZE may know MDTM. The binary type comes first, as some
// servers refuse SIZE in text mode.
NameOnServer LookUp(CURL* curl, const std::string& folderUrl, const std::string& path, CURLcode& failure) {
  for (const char* verb : {"SIZE ", "MDTM "}) {
    CCommandList commands;
    if (!commands.Add("TYPE I") || !commands.Add(verb + path)) return NameOnServer::kUnknown;
    long reply = 0;
    failure = RunCommands(curl, folderUrl, commands, reply);
    if (failure == CURLE_OK) return NameOnServer::kTaken;
    if (failure != CURLE_QUOTE_ERROR) return NameOnServer::kFailed;
    if (reply == 550) return NameOnServer::kFree;
  }
  return NameOnServer::kUnknown;
}

// The code that sets one upload's temporary name apart from another's: 32 bits from the system's
// source, so two learners' uploads to one name never share a temporary file.
std::string TemporaryCode() {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(SystemRandomBits()));
  return text;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A path of the server as the learner reads it among course texts.
std::string Shown(const std::string& path) { return platform::FileNameToCourseText(path); }

}  // namespace

CInternetTransfer::CInternetTransfer() : CTransferEngine(kDefaultPassword, kDefaultUserName) {}

CInternetTransfer::~CInternetTransfer() { StopWorker(); }

int CInternetTransfer::Start(const std::string& url) {
  if (IsRunning()) return kStarted;
  Core().ResetCounters();
  CFtpAddress address;
  if (ReadFtpAddress(url, address) != AddressFault::kNone) {
    NullTrace("Error: Can only use URLs beginning with Ftp://");
    return kBadUrl;
  }
  // The login goes in UTF-8, as the path does and as servers keep their users' names and
  // passwords: one given apart is a course text; one written into the address logs in instead,
  // read as the path is. A login that would break its command line sends nothing.
  m_strWireUserName = address.userName;
  m_strWirePassword = address.password;
  if (!address.hasLogin &&
      !(FtpWireLogin(m_strUserName, m_strWireUserName) && FtpWireLogin(m_strPassword, m_strWirePassword))) {
    NullTrace("Error: the user name or password holds a control character");
    return kBadUrl;
  }
  m_strRemotePath = address.path;
  m_strServer = address.server;
  m_strStoredPath.clear();
  m_nPort = address.port;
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
  curl_easy_setopt(curl, CURLOPT_USERNAME, m_strWireUserName.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, m_strWirePassword.c_str());
  // Active mode: the server connects back to the address of the control connection.
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  // Every command names its file from the login folder, the quoted ones included.
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  core.WatchSentLines([this](std::string_view line) {
    const std::string_view verb = line.substr(0, line.find(' '));
    if ((verb == "PORT" || verb == "EPRT" || verb == "STOR" || verb == "RETR") && Core().state < kOpening)
      Core().state = kOpening;
  });

  if (m_nDirection != 1) return RunUpload();
  curl_easy_setopt(curl, CURLOPT_URL, RemoteUrl(m_strRemotePath).c_str());
  core.DownloadToLocal();
  if (core.abortFlag) {
    Fail("The transfer was cancelled.");
    return 1;
  }

  const CURLcode code = curl_easy_perform(curl);
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0 &&
      core.totalBytes < 0)
    core.totalBytes = static_cast<int64_t>(length);
  if (code == CURLE_OK) return 0;
  FailTransfer(code);
  return 1;
}

void CInternetTransfer::FailTransfer(int result) {
  const auto code = static_cast<CURLcode>(result);
  CTransferCore& core = Core();
  if (code == CURLE_ABORTED_BY_CALLBACK || core.abortFlag) {
    Fail("The transfer was cancelled.");
  } else if (code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_REMOTE_ACCESS_DENIED ||
             code == CURLE_UPLOAD_FAILED || code == CURLE_FTP_COULDNT_RETR_FILE) {
    NullTrace(core.ErrorText(code).c_str());
    Fail("Can't Open Ftp File.");
  } else {
    Fail(core.ErrorText(code));
  }
}

int CInternetTransfer::RunUpload() {
  CTransferCore& core = Core();
  CURL* curl = core.Handle();
  const int64_t size = CTransferCore::LocalFileSize(m_strLocalFile);
  if (size < 0) {
    Fail(FormatMessageText("Can't find file: %s", m_strLocalFile.c_str()));
    return 1;
  }
  core.totalBytes = size;
  const std::string folderUrl = RemoteUrl(FolderOf(m_strRemotePath));
  CURLcode failure = CURLE_OK;
  const auto lookUpFailed = [&](NameOnServer found) {
    if (found == NameOnServer::kFailed) {
      FailTransfer(failure);
    } else {
      Fail("The server cannot tell whether a file is already there: the upload, which never replaces one, "
           "was not made.");
    }
  };

  // A temporary name no other upload uses: a file already under the drawn one is someone else's.
  std::string temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = TemporaryUploadName(m_strRemotePath, TemporaryCode());
    const NameOnServer found = LookUp(curl, folderUrl, temporary, failure);
    if (found == NameOnServer::kFree) break;
    if (found != NameOnServer::kTaken) {
      lookUpFailed(found);
      return 1;
    }
    if (attempt == 8) {
      Fail(FormatMessageText("No free temporary name was found beside %s.", Shown(m_strRemotePath).c_str()));
      return 1;
    }
  }

  curl_easy_setopt(curl, CURLOPT_URL, RemoteUrl(temporary).c_str());
  core.UploadFromLocal(size);
  if (core.abortFlag) {
    Fail("The transfer was cancelled.");
    return 1;
  }
  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    FailTransfer(code);
    return 1;
  }

  // The temporary file is this upload's own: it goes again when the upload cannot end.
  const auto dropTemporary = [&] {
    CCommandList drop;
    long reply = 0;
    if (drop.Add("DELE " + temporary)) RunCommands(curl, folderUrl, drop, reply);
  };
  // The name the file takes: the target's unless a file is there already, which is never
  // replaced; another name from the same source the local writer draws from then. Between this
  // look-up and the rename another upload may still take the name; FTP has no rename that
  // refuses an existing target.
  std::string target = m_strRemotePath;
  for (int attempt = 0;; ++attempt) {
    const NameOnServer found = LookUp(curl, folderUrl, target, failure);
    if (found == NameOnServer::kFree) break;
    if (found != NameOnServer::kTaken) {
      lookUpFailed(found);
      if (found == NameOnServer::kUnknown) dropTemporary();
      return 1;
    }
    if (!m_otherName || attempt == 64) {
      dropTemporary();
      Fail(FormatMessageText("%s is already on the server, and an upload never replaces a file.",
                             Shown(target).c_str()));
      return 1;
    }
    target = FolderOf(m_strRemotePath) + m_otherName();
  }

  CCommandList rename;
  long reply = 0;
  if (!rename.Add("RNFR " + temporary) || !rename.Add("RNTO " + target)) {
    Fail("The network library could not start a transfer.");
    return 1;
  }
  const CURLcode renamed = RunCommands(curl, folderUrl, rename, reply);
  if (renamed == CURLE_QUOTE_ERROR) {
    // The paths of an address that was read hold no login.
    Fail(FormatMessageText("The server refused to rename %s to %s.", Shown(temporary).c_str(), Shown(target).c_str()));
    return 1;
  }
  if (renamed != CURLE_OK) {
    FailTransfer(renamed);
    return 1;
  }
  m_strStoredPath = target;
  return 0;
}

}  // namespace net
