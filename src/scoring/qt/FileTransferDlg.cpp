/*
 * Moves files by FTP or HTTP in a modal dialog, either driven by hand or, in automatic use,
 * starting and ending by itself. TakeRequest must come before DoModal; DoDataExchange puts the
 * values in the edits, and a transfer reads them back from there before StartFtp or StartHttp
 * hands them to an engine. The engine works on its own thread: the timer polls it for progress,
 * and its completion is queued to OnTransferDone, which joins it and acts on the result. m_bEnding
 * marks a dialog on its way out, so that late completions are ignored.
 */
#include "scoring/qt/FileTransferDlg.h"

#include <QCloseEvent>
#include <QTimer>

#include <algorithm>

#include "foundation/AppMessageBox.h"
#include "foundation/Numbers.h"
#include "foundation/TextUtil.h"
#include "foundation/qt/LevelProgressCtrl.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"
#include "scoring/net/InternetSession.h"
#include "scoring/qt/TransferWindows.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgUndefinedService = 813001;
constexpr uint32_t kMsgFtpStartFailed = 813002;
constexpr uint32_t kMsgHttpStartFailed = 813003;
constexpr uint32_t kMsgNoSession = 813004;
constexpr uint32_t kMsgTransferFailed = 813005;

constexpr const char* kAgent = "Corvane";
constexpr platform::ColorRef kBarColor = platform::MakeColorRef(128, 0, 0);
constexpr platform::ColorRef kCaptionColor = platform::MakeColorRef(255, 255, 255);
// Space kept around the compact layout, as the skin keeps around every dialog.
constexpr int kCompactMargin = 10;

// The edits of the manual transfer and the three texts of the running one; automatic use needs
// none of them.
constexpr int kManualEdits[] = {res::IDC_FT_LOCAL_FILE, res::IDC_FT_URL,   res::IDC_FT_USER_NAME,
                                res::IDC_FT_PASSWORD,   res::IDC_FT_PROXY, res::IDC_FT_RUNNING_URL,
                                res::IDC_FT_COUNT,      res::IDC_FT_TIME};
constexpr int kManualButtons[] = {res::IDOK, res::IDC_FT_UPLOAD, res::IDC_FT_DOWNLOAD};

// Ties an edit to the field that holds its text, so DoDataExchange serves both directions from one
// table; a new edit needs one more row.
struct EditBinding {
  int id;
  std::string CFileTransferDlg::*field;
};
constexpr EditBinding kBindings[] = {
    {res::IDC_FT_PROXY, &CFileTransferDlg::m_strProxy},       {res::IDC_FT_USER_NAME, &CFileTransferDlg::m_strUserName},
    {res::IDC_FT_PASSWORD, &CFileTransferDlg::m_strPassword}, {res::IDC_FT_LOCAL_FILE, &CFileTransferDlg::m_strLocalFile},
    {res::IDC_FT_URL, &CFileTransferDlg::m_strURL},
};

// Searching backwards from position 0 can match at the very start alone. The comparison is
// case-sensitive.
bool BeginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

CFileTransferDlg::CFileTransferDlg(QWidget* parent) : CAppDialog(kTemplateId, parent) { setModal(true); }

CFileTransferDlg::~CFileTransferDlg() {
  KillTimer(kTimerId);
  // The engines go first, because they work through the session released below.
  StopEngines();
  if (m_pSession) net::ReleaseSharedInternetSession();
}

void CFileTransferDlg::TakeRequest(const net::CFileTransferRequest& request) {
  m_strURL = request.url;
  m_strLocalFile = request.localFile;
  m_strUserName = request.userName;
  m_strPassword = request.password;
  m_strProxy = request.proxy;
  m_strCaption = request.caption;
  m_bAutomatic = request.automatic;
  m_bTransfer = request.download;
  m_otherName = request.otherName;
  m_stored = request.stored;
}

int CFileTransferDlg::DoModal() {
  if (!m_bAutomatic) return CAppDialog::DoModal();
  EnsureInitialized();
  return platform::RunSelfEndingModal(*this);
}

bool CFileTransferDlg::DoDataExchange(bool saveAndValidate) {
  for (const EditBinding& b : kBindings) {
    if (saveAndValidate)
      this->*b.field = GetDlgItemText(b.id);
    else
      SetDlgItemText(b.id, this->*b.field);
  }
  return true;
}

BOOL CFileTransferDlg::OnInitDialog() {
  // The template's bar becomes the level bar, in its place and under its id.
  if (QWidget* plain = GetDlgItem(res::IDC_FT_PROGRESS)) {
    // The new bar takes over id and place before the plain one is deleted, so later lookups by id,
    // as in LayoutCompact, find it.
    m_pBar = new CLevelProgressCtrl(this);
    platform::SetWindowId(m_pBar, res::IDC_FT_PROGRESS);
    m_pBar->setGeometry(plain->geometry());
    delete plain;
  }
  CAppDialog::OnInitDialog();
  if (!m_strCaption.empty()) SetWindowText(m_strCaption);
  if (m_pBar) {
    m_pBar->SetRange(0, 100);
    m_pBar->SetStep(1);
    m_pBar->SetBarColor(kBarColor);
    m_pBar->SetTextColour(kCaptionColor);
  }
  m_nTimer = SetTimer(kTimerId, kTimerMs);
  if (m_bAutomatic) {
    LayoutCompact();
    const bool download = m_bTransfer == 1;
    // Posted rather than called, so the transfer starts after initialization has returned, and a
    // start that fails can end the dialog from the event loop.
    platform::PostToWindow(this, [this, download] { download ? OnDownload() : OnUpload(); });
  }
  return 1;
}

void CFileTransferDlg::LayoutCompact() {
  for (int id : kManualEdits) {
    if (QWidget* edit = GetDlgItem(id)) {
      // The edits are hidden, not removed: ReadFields still takes the request's values from them.
      edit->setEnabled(false);
      edit->hide();
    }
  }
  for (int id : kManualButtons)
    if (QWidget* button = GetDlgItem(id)) button->setEnabled(false);
  // The frame gives the compact size; the bar and Cancel, which sit a little below its bottom
  // in this layout, stay whole inside it.
  QRect keep;
  for (int id : {res::IDC_FT_FRAME, res::IDC_FT_PROGRESS, res::IDCANCEL})
    if (QWidget* w = GetDlgItem(id)) keep = keep.united(w->geometry());
  // right() and bottom() name the last pixel inside, hence the + 1: a right edge of 299 gives 300
  // + 10 = 310.
  SetClientSize(keep.right() + 1 + kCompactMargin, keep.bottom() + 1 + kCompactMargin);
}

void CFileTransferDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return;
  if (id == res::IDC_FT_DOWNLOAD)
    OnDownload();
  else if (id == res::IDC_FT_UPLOAD)
    OnUpload();
}

bool CFileTransferDlg::TransferRunning() const {
  return (m_pFtp && m_pFtp->IsRunning()) || (m_pHttp && m_pHttp->IsRunning());
}

void CFileTransferDlg::ReadFields() {
  // The copies freeze what the edits held when the transfer was started; the engines and the
  // session work from these.
  m_strLocalFileCopy = GetDlgItemText(res::IDC_FT_LOCAL_FILE);
  m_strURLCopy = GetDlgItemText(res::IDC_FT_URL);
  m_strUserNameCopy = GetDlgItemText(res::IDC_FT_USER_NAME);
  m_strPasswordCopy = GetDlgItemText(res::IDC_FT_PASSWORD);
  m_strProxyCopy = GetDlgItemText(res::IDC_FT_PROXY);
}

void CFileTransferDlg::OnDownload() {
  // A running transfer is neither replaced nor restarted.
  if (TransferRunning()) return;
  ReadFields();
  // 1 means download until StartFtp has passed it on; after that it marks a transfer under way.
  m_bTransfer = 1;
  m_nService = kNoService;
  if (BeginsWith(m_strURLCopy, "ftp://"))
    m_nService = kFtp;
  else if (BeginsWith(m_strURLCopy, "http://"))
    m_nService = kHttp;
  SetDlgItemText(res::IDC_FT_RUNNING_URL, net::UrlForDisplay(m_strURLCopy));
  m_tStart = static_cast<int64_t>(std::time(nullptr));
  if (m_nService == kFtp)
    StartFtp();
  else if (m_nService == kHttp)
    StartHttp();
  else {
    AppMessageBox(kMsgUndefinedService, "Undefined Service Type.", platform::kMbOk | platform::kMbIconStop);
    OnStartFailed();
  }
}

void CFileTransferDlg::OnUpload() {
  if (TransferRunning()) return;
  ReadFields();
  m_bTransfer = 0;
  // Uploads go by FTP alone. Another address still goes to StartFtp, whose failure box tells why
  // it was refused.
  m_nService = BeginsWith(m_strURLCopy, "ftp://") ? kFtp : kNoService;
  m_tStart = static_cast<int64_t>(std::time(nullptr));
  StartFtp();
}

bool CFileTransferDlg::CreateSession() {
  // The session is acquired once and held until the destructor, so the single release there
  // matches it, and the proxy of the first transfer serves later ones too.
  if (m_pSession) return true;
  SetDlgItemText(res::IDC_FT_COUNT, "Connecting to network.");
  m_pSession = net::AcquireSharedInternetSession(kAgent, m_strProxyCopy);
  SetDlgItemText(res::IDC_FT_COUNT, "");
  if (!m_pSession) {
    AppMessageBox(kMsgNoSession, "Failed to create CInternetSession", platform::kMbOk | platform::kMbIconStop);
    return false;
  }
  return true;
}

net::TransferCompletion CFileTransferDlg::CompletionReceiver() {
  // Called on the worker's thread: only a queued call reaches the dialog, and none once it is gone.
  return [this](uint32_t message, intptr_t, intptr_t result) {
    if (message != kTransferMessage) return;
    // A result of 0 means success; it is copied into the queued call, since this frame is gone by
    // then.
    platform::PostToWindow(this, [this, result] { OnTransferDone(result); });
  };
}

void CFileTransferDlg::StartFtp() {
  if (!CreateSession()) {
    OnStartFailed();
    return;
  }
  // An engine left from a start that failed is set up again; OnTransferDone discards one that has
  // run.
  if (!m_pFtp) m_pFtp = std::make_unique<net::CInternetTransfer>();
  m_pFtp->Setup(CompletionReceiver(), m_strLocalFileCopy, m_pSession, kTransferMessage, m_strPasswordCopy,
                m_strUserNameCopy);
  // The direction has to reach the engine here, because m_bTransfer is overwritten once the start
  // succeeds.
  m_pFtp->SetDirection(m_bTransfer);
  m_pFtp->SetOtherName(m_otherName);
  if (m_pFtp->Start(m_strURLCopy) == net::CInternetTransfer::kStarted) {
    m_nService = kFtp;
    // From here on 1 stands for a running transfer, uploads included: OnTimer shows progress and
    // OnCancel stops the engines on this value.
    m_bTransfer = 1;
  } else {
    // An address of another protocol is never sent; the box says which ones are.
    const std::string why = net::FtpSchemeProblem(m_strURLCopy);
    AppMessageBoxStr(kMsgFtpStartFailed, why.empty() ? "FTP File Request Failed." : "FTP File Request Failed.\n" + why,
                     platform::kMbOk);
    OnStartFailed();
  }
}

void CFileTransferDlg::StartHttp() {
  if (!CreateSession()) {
    OnStartFailed();
    return;
  }
  m_pHttp = std::make_unique<net::CHttpTransfer>();
  m_pHttp->Setup(CompletionReceiver(), m_strLocalFileCopy, m_pSession, kTransferMessage, m_strPasswordCopy,
                 m_strUserNameCopy);
  if (m_pHttp->Start(m_strURLCopy) == net::CHttpTransfer::kStarted) {
    m_nService = kHttp;
    m_bTransfer = 1;
  } else {
    AppMessageBox(kMsgHttpStartFailed, "File Request Failed.", platform::kMbOk);
    OnStartFailed();
  }
}

void CFileTransferDlg::OnStartFailed() {
  // A manual dialog stays open so the user can correct the entry; an ending one must not be ended
  // twice.
  if (!m_bAutomatic || m_bEnding) return;
  m_bEnding = true;
  KillTimer(kTimerId);
  EndDialog(platform::kIdCancel);
}

net::CTransferEngine* CFileTransferDlg::RunningEngine() const {
  if (m_nService == kFtp && m_pFtp) return m_pFtp.get();
  if (m_nService == kHttp && m_pHttp) return m_pHttp.get();
  return nullptr;
}

void CFileTransferDlg::OnTimer(int id) {
  // m_nBusy drops a tick that arrives while an earlier one is still updating the texts.
  if (id != kTimerId || m_nBusy) return;
  ++m_nBusy;
  // Both engines are transferring in state 6.
  net::CTransferEngine* engine = m_bTransfer == 1 ? RunningEngine() : nullptr;
  if (engine && engine->GetState() == net::CInternetTransfer::kTransferring)
    ShowProgress(engine->GetBytesDone(), engine->GetTotalBytes());
  --m_nBusy;
}

void CFileTransferDlg::ShowProgress(int64_t done, int64_t total) {
  SetDlgItemText(res::IDC_FT_COUNT,
                 FormatThousands(std::to_string(done)) + " of " + FormatThousands(std::to_string(total)));
  // An unknown total (-1) keeps the bar at 0 as a total of 0 does.
  int position = 0;
  // Integer percent: 512 of 2048 gives 51200 / 2048 = 25. The clamp covers a count that passes the
  // announced total.
  if (total > 0) position = static_cast<int>(std::clamp<int64_t>(done * 100 / total, 0, 100));
  if (m_pBar) m_pBar->SetPos(position);
  const int64_t elapsed = static_cast<int64_t>(std::time(nullptr)) - m_tStart;
  SetDlgItemText(res::IDC_FT_TIME, FormatTimeSpan(EstimateRemainingTime(total, done, elapsed)));
}

void CFileTransferDlg::OnTransferDone(intptr_t result) {
  // A completion may already be queued when the user cancels; it must not end the dialog again.
  if (m_bEnding) return;
  SetDlgItemText(res::IDC_FT_RUNNING_URL, "");
  std::string failure;
  std::string stored;
  if (net::CTransferEngine* engine = RunningEngine()) {
    // The completion was posted from the worker, which may still be finishing; joining it first
    // makes the counts and texts final.
    engine->Join();
    ShowProgress(engine->GetBytesDone(), engine->GetTotalBytes());
    failure = engine->GetFailureText();
    // Just the FTP engine is asked for a stored path; it is copied because the reset below
    // destroys the engine.
    if (engine == m_pFtp.get()) stored = m_pFtp->GetStoredPath();
  }
  m_pFtp.reset();
  m_pHttp.reset();
  m_bTransfer = 0;
  // A failure without a text of its own still gets a sentence, so an empty m_strLastFailure means
  // success.
  m_strLastFailure = result == 0 ? "" : (failure.empty() ? std::string("The transfer did not complete.") : failure);
  if (result == 0 && !stored.empty() && m_stored) m_stored(stored);
  if (!m_bAutomatic) {
    // The note is the one place of the manual dialog that can say why a transfer failed.
    SetDlgItemText(res::IDC_FT_NOTE, m_strLastFailure);
    return;
  }
  if (result != 0) {
    // A failed upload must not look like a finished one: say so, and end with Cancel.
    m_bEnding = true;
    // m_bEnding is set before the box opens, so a completion handled meanwhile does nothing.
    AppMessageBoxStr(kMsgTransferFailed, "The file transfer did not complete.\n" + m_strLastFailure,
                     platform::kMbOk | platform::kMbIconStop);
    EndDialog(platform::kIdCancel);
    return;
  }
  m_bEnding = true;
  // The finished bar stays visible for kCloseDelayMs. Passing this as context cancels the call if
  // the dialog is destroyed first.
  QTimer::singleShot(kCloseDelayMs, this, [this] { EndDialog(platform::kIdOk); });
}

void CFileTransferDlg::StopEngines() {
  // The engines' destructors abort their workers and wait for them.
  m_pFtp.reset();
  m_pHttp.reset();
}

void CFileTransferDlg::OnCancel() {
  KillTimer(kTimerId);
  m_bEnding = true;
  if (m_bTransfer == 1) {
    StopEngines();
    m_bTransfer = 0;
  }
  EndDialog(platform::kIdCancel);
}

void CFileTransferDlg::closeEvent(QCloseEvent* event) {
  // The close is refused and handled as Cancel, so the window's own close button also stops a
  // transfer and yields kIdCancel.
  event->ignore();
  OnCancel();
}

void InstallFileTransferDialog() {
  net::SetFileTransferPresenter([](const net::CFileTransferRequest& request) {
    // A dialog lives for one request; the presenter returns when its modal run is over, with the
    // dialog's result.
    CFileTransferDlg dialog;
    dialog.TakeRequest(request);
    if (request.automatic) MarkTransferWindow(dialog);
    return dialog.DoModal();
  });
}
