#include "scoring/ScoreWriter.h"

#include <ctime>
#include <functional>

#include "foundation/AppMessageBox.h"
#include "foundation/Random.h"
#include "foundation/Settings.h"
#include "foundation/TraceChannel.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "platform/ProfileStore.h"
#include "scoring/net/FileTransfer.h"
#include "scoring/net/InternetSession.h"
#include "scoring/net/MailDialogue.h"
#include "scoring/net/SmtpServerChoice.h"

namespace {

constexpr uint32_t kMsgFolder = 815001;
constexpr uint32_t kMsgFile = 815002;
constexpr uint32_t kMsgNoServer = 815003;
constexpr uint32_t kMsgNoRecipient = 815004;
constexpr uint32_t kMsgServerBlank = 815005;
constexpr uint32_t kMsgMailFailed = 815006;
constexpr uint32_t kMsgUploadFailed = 815007;
constexpr uint32_t kMsgUploadedAs = 815008;
constexpr uint32_t kError = platform::kMbOk | platform::kMbIconStop;
constexpr uint32_t kWarning = platform::kMbOk | platform::kMbIconExclamation;

BOOL MailReport(const CScoreRecord& record, const CTrackingOptions& options) {
  MailFields mail;
  mail.recipient = options.EmailRecipient;
  mail.sender = options.EmailRecipient;
  mail.subject = "Vexanta Corvane Score Report";
  mail.message = ScoreReportText(record);
  mail.attachment = record.m_strTrackingPath;
  mail.server = g_ScoringSMTPServer.GetValue();
  bool ok = true;
  if (mail.server.empty()) {
    std::string chosen;
    if (RunSmtpServerChoice(chosen) == platform::kIdOk && !chosen.empty()) {
      mail.server = chosen;
      g_ScoringSMTPServer = chosen;
      g_ScoringSMTPServer.Save();
    } else {
      AppMessageBox(kMsgNoServer, "Can't send email without an SMTP server.", kWarning);
      ok = false;
    }
  }
  if (mail.recipient.empty()) {
    AppMessageBox(kMsgNoRecipient, "Score E-Mail recipient is blank.", kError);
    ok = false;
  }
  if (mail.server.empty()) {
    AppMessageBox(kMsgServerBlank, "Score E-Mail SMTP Server is blank.", kError);
    ok = false;
  }
  if (!ok) return 0;
  std::string failure;
  if (RunSendMail(mail, failure) == platform::kIdOk) return 1;
  // The mail dialog keeps its failure to itself; a learner whose report never left must know. The
  // failure names the server's host and what went wrong, never the texts as they were typed.
  Trace("score report not mailed: %s\n", failure.c_str());
  AppMessageBoxF(kMsgMailFailed, kError, "The score report could not be mailed.\n%s", failure.c_str());
  return 0;
}

// The name a tracking file takes on the server when its own is taken there: drawn as the local
// writer draws one in its folder.
using OtherTrackingName = std::function<std::string()>;

int g_nSending = 0;
std::function<void()> g_sent;

// The mail and the upload run in windows of their own, whose event loops let anything else run
// meanwhile (the desktop ending the session); this says that one is under way, and when none is.
class CSendingScope {
 public:
  CSendingScope() { ++g_nSending; }
  ~CSendingScope() {
    if (--g_nSending == 0 && g_sent) g_sent();
  }
  CSendingScope(const CSendingScope&) = delete;
  CSendingScope& operator=(const CSendingScope&) = delete;
};

BOOL UploadTrackingFile(const CScoreRecord& record, const CTrackingOptions& options, OtherTrackingName otherName) {
  net::CFileTransferRequest request;
  request.url = UploadUrl(options.FtpAddress, record.m_strTrackingPath);
  request.localFile = record.m_strTrackingPath;
  request.userName = options.FtpUser;
  request.password = options.FtpPassword;
  request.proxy = options.FtpProxy;
  request.automatic = 1;
  request.download = 0;
  request.otherName = std::move(otherName);
  std::string stored;
  request.stored = [&stored](const std::string& path) { stored = path; };
  if (net::RunFileTransferDialog(request) == platform::kIdOk) {
    // Another learner's file had the name: both stay on the server, and the learner and the
    // trace say which one is this learner's.
    // Both names in the disk's form: the server's as sent, the asked one as the local file's.
    const std::string asked = record.m_strTrackingPath.substr(record.m_strTrackingPath.rfind('/') + 1);
    const std::string storedName = stored.substr(stored.rfind('/') + 1);
    if (!stored.empty() && storedName != asked) {
      const std::string shown = platform::FileNameToCourseText(storedName);
      const std::string askedShown = platform::FileNameToCourseText(asked);
      Trace("tracking file uploaded as %s, as %s was already on the server\n", shown.c_str(), askedShown.c_str());
      AppMessageBoxF(kMsgUploadedAs, platform::kMbOk | platform::kMbIconInformation,
                     "The tracking file was uploaded as %s: a file named %s was already on the server.", shown.c_str(),
                     askedShown.c_str());
    }
    return 1;
  }
  // A password written into the address stays out of the trace and off the screen.
  const std::string shown = net::UrlForDisplay(request.url);
  Trace("tracking file not uploaded to %s\n", shown.c_str());
  AppMessageBoxF(kMsgUploadFailed, kError, "The tracking file could not be uploaded to %s.", shown.c_str());
  return 0;
}

}  // namespace

std::string UploadUrl(const std::string& ftpAddress, const std::string& trackingPath) {
  const size_t slash = trackingPath.rfind('/');
  const std::string file = slash == std::string::npos ? trackingPath : trackingPath.substr(slash + 1);
  // The address is course text, which the transfer turns into UTF-8; the name is the local file's
  // own, already in the disk's form: escaped, its bytes reach the server as they are.
  const std::string name = ascii::PercentEscape(file, [](unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '%' || c == '#' || c == '?' || c == '@' || c == '\\';
  });
  // Blanks an author typed around the address are no part of it.
  constexpr const char* kBlanks = " \t\r\n";
  const size_t first = ftpAddress.find_first_not_of(kBlanks);
  const std::string address =
      first == std::string::npos ? std::string() : ftpAddress.substr(first, ftpAddress.find_last_not_of(kBlanks) - first + 1);
  if (!address.empty() && address.back() == '/') return address + name;
  return address + "/" + name;
}

std::string UploadAddressProblem(const std::string& ftpAddress) {
  // The name stands for any tracking file's: its bytes are escaped in the address alike.
  return net::FtpAddressProblem(UploadUrl(ftpAddress, TrackingFileName("", std::tm{}, 0, false)));
}

BOOL WriteScoreOutputs(CScoreRecord& record, const CTrackingOptions& options) {
  const int64_t now = CScoreRecord::Now();
  record.GetElapsed();
  const std::time_t tt = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&tt, &local);
  // Learners who started in the same second and end in the same minute must not draw the same
  // name: the code comes from the system's source, not from the generator seeded by the clock.
  const int code = UniqueCodeGenerator().Next();
  record.ComputeTotals();
  if (options.Track != 1) return 1;

  bool fellBack = false;
  const std::string folder = ResolveScoreFolder(options.ScoreDefaultDir, fellBack);
  record.m_strScoreDirectory = folder;
  if (fellBack)
    AppMessageBoxF(kMsgFolder, kError, "Can't create score directory %s.\nScores are kept in %s",
                   options.ScoreDefaultDir.c_str(),
                   folder.empty() ? "(no folder)" : platform::FileNameToCourseText(folder).c_str());
  const std::string prefix = TrackingPrefix(platform::GetProfileString("TechSupport", "ILFPrefix", ""));
  // The seed is drawn only for a scrambled file, as the file's header needs it.
  const uint8_t seed = options.EncryptData == 1 ? static_cast<uint8_t>(RandomInt(254) + 1) : 0;
  const bool learnersOwn = folder == DefaultScoreFolder();
  const std::string path = folder.empty() ? std::string()
                                          : WriteTrackingFile(folder, prefix, local, code,
                                                              TrackingFileText(record, options), seed, learnersOwn);
  if (path.empty()) {
    const std::string shown = JoinScorePath(folder, TrackingFileName(prefix, local, code, seed != 0));
    AppMessageBoxF(kMsgFile, kError, "Can't write to tracking file %s.", platform::FileNameToCourseText(shown).c_str());
    return 0;
  }
  record.m_strTrackingPath = path;
  BOOL ok = 1;
  const CSendingScope sending;
  if (options.SendEmail == 1 && !MailReport(record, options)) ok = 0;
  const bool scrambled = seed != 0;
  const auto otherName = [prefix, local, scrambled] {
    return TrackingFileName(prefix, local, UniqueCodeGenerator().Next(), scrambled);
  };
  if (options.SendFTP == 1 && !UploadTrackingFile(record, options, otherName)) ok = 0;
  return ok;
}

bool ScoreOutputsSending() { return g_nSending > 0; }

void SetScoreOutputsSentHandler(std::function<void()> sent) { g_sent = std::move(sent); }

void InstallScoreWriter() { CScoreRecord::SetScoreWriter(WriteScoreOutputs); }
