/*
 * Supplies the Qt windows and property dialogs for questions that hold a web browser or streaming
 * media. InstallWebObjectWindows registers them: the page window factory then builds a
 * CWebHostWindow for those two kinds, and the web objects reach the label and the dialogs through
 * the shared makers. A dialog works on copies: its Run function fills the members from the
 * caller's struct, runs it, and copies the members back whatever the result, so a caller has to
 * look at both the result and deleteRequested. The host window keeps no state beyond its question,
 * to which it passes timer ticks and right clicks.
 */
#include "media/qt/WebWindows.h"

#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/AppMessageBox.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"

namespace media {

namespace {

constexpr uint32_t kMsgWebDialogs = 106610;

const QColor kPlaceholderGrey(128, 128, 128);

// The streaming media object's label: a plain static text over the host, which lets the
// learner's clicks through to the host.
class CQtChildLabel : public CChildLabel {
 public:
  // The parent widget owns the label as its Qt child and may delete it before this object goes.
  // The QPointer then turns null, which is why the other methods test it.
  CQtChildLabel(QWidget* parent, const std::string& text) : m_label(new QLabel(platform::ToQString(text), parent)) {
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A QLabel fills no background by default; without this the host's own painting would show
    // behind the text.
    m_label->setAutoFillBackground(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Deletion waits for the event loop, so the label is not destroyed in the middle of an event it
  // is still handling.
  ~CQtChildLabel() override {
    if (QLabel* label = m_label.data()) label->deleteLater();
  }
  void Move(const CRect& rect) override {
    if (m_label) m_label->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  }
  void Show(bool show) override {
    if (m_label) m_label->setVisible(show);
  }

 private:
  QPointer<QLabel> m_label;
};

int RunBrowserDialog(WebBrowserDialogData& data) {
  CWebBrowserDlg dlg(nullptr);
  dlg.m_nHyperJumps = data.hyperJumps;
  dlg.m_strAddress = data.address;
  dlg.m_nReloadSeconds = data.reloadSeconds;
  const int result = dlg.DoModal();
  data.hyperJumps = dlg.m_nHyperJumps;
  data.address = dlg.m_strAddress;
  data.reloadSeconds = dlg.m_nReloadSeconds;
  data.deleteRequested = dlg.m_bDeleteRequested;
  return result == platform::kIdOk ? IDOK : IDCANCEL;
}

int RunStreamingDialog(StreamingMediaDialogData& data) {
  CStreamingMediaDlg dlg(nullptr);
  dlg.m_strFileName = data.fileName;
  dlg.m_strServerFileName = data.serverFileName;
  dlg.m_nUseServer = data.useServer;
  dlg.m_nControls = data.controls;
  const int result = dlg.DoModal();
  data.fileName = dlg.m_strFileName;
  data.serverFileName = dlg.m_strServerFileName;
  data.useServer = dlg.m_nUseServer;
  data.controls = dlg.m_nControls;
  // Delete ends this dialog with kIdCancel, so a deletion comes back as IDCANCEL with
  // deleteRequested set. In RunBrowserDialog a deletion comes back as IDOK.
  data.deleteRequested = dlg.m_bDeleteRequested;
  return result == platform::kIdOk ? IDOK : IDCANCEL;
}

}  // namespace

// ----- Configure Web Browser Window -------------------------------------------------------------

CWebBrowserDlg::CWebBrowserDlg(QWidget* parent) : CAppDialog(res::IDD_WEB_BROWSER, parent) {}

// With save the boxes are read into the members, without it the members fill the boxes. The result
// is that of the reload range check: 90000 is above 86400, so the exchange fails and OK leaves the
// dialog open.
bool CWebBrowserDlg::DoDataExchange(bool save) {
  ExchangeCheck(res::IDC_WEB_JUMPS, m_nHyperJumps, save);
  ExchangeText(res::IDC_WEB_ADDRESS, m_strAddress, kMaxAddress, save);
  return ExchangeInt(res::IDC_WEB_RELOAD, m_nReloadSeconds, kMinimumReload, kMaximumReload, save);
}

void CWebBrowserDlg::OnCommand(int id, int code) {
  if (id == res::IDC_WEB_DELETE && code == kBnClicked) {
    m_bDeleteRequested = 1;
    // Goes the way of the OK button, so the edited values are read and checked before the dialog
    // closes with kIdOk.
    OnOK();
    return;
  }
  CAppDialog::OnCommand(id, code);
}

// ----- Streaming Media Properties ---------------------------------------------------------------

CStreamingMediaDlg::CStreamingMediaDlg(QWidget* parent) : CTemplateDialog(res::IDD_STREAMING_MEDIA, parent) {}

BOOL CStreamingMediaDlg::OnInitDialog() {
  const BOOL result = CTemplateDialog::OnInitDialog();
  // Sets the boxes from the m_nUseServer the caller stored before the dialog was run.
  ApplyServerRule();
  return result;
}

bool CStreamingMediaDlg::DoDataExchange(bool save) {
  ExchangeText(res::IDC_STREAM_FILE, m_strFileName, kMaxName, save);
  ExchangeText(res::IDC_STREAM_SERVER_FILE, m_strServerFileName, kMaxName, save);
  ExchangeCheck(res::IDC_STREAM_USE_SERVER, m_nUseServer, save);
  ExchangeRadio(res::IDC_STREAM_NO_CONTROLS, m_nControls, save);
  return true;
}

// Goes by the member, not the check box, so the member has to be up to date before the call.
void CStreamingMediaDlg::ApplyServerRule() {
  if (QWidget* file = GetDlgItem(res::IDC_STREAM_FILE)) file->setEnabled(m_nUseServer == 0);
  if (QWidget* server = GetDlgItem(res::IDC_STREAM_SERVER_FILE)) server->setEnabled(m_nUseServer != 0);
}

void CStreamingMediaDlg::OnCommand(int id, int code) {
  // Only clicks are handled here; other notifications from the same controls go to the base.
  if (code != kBnClicked) return CTemplateDialog::OnCommand(id, code);
  switch (id) {
    case res::IDC_STREAM_USE_SERVER:
      // Reads the new tick into m_nUseServer first; otherwise the rule would be applied to the old
      // state.
      UpdateData(1);
      ApplyServerRule();
      return;
    case res::IDC_STREAM_BROWSE: OnBrowse(); return;
    case res::IDC_STREAM_DELETE: OnDelete(); return;
    default: CTemplateDialog::OnCommand(id, code);
  }
}

void CStreamingMediaDlg::OnBrowse() {
  QFileDialog chooser(this, QString(), QString(), QStringLiteral("Advanced Streaming Files (*.asf)"));
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  // Keeps the user from renaming or deleting files or making folders in the chooser.
  chooser.setOption(QFileDialog::ReadOnly);
  chooser.setFileMode(QFileDialog::ExistingFile);
  // With no name stored yet, the pattern stands in the name box instead.
  chooser.selectFile(platform::FromFileName(m_strFileName.empty() ? std::string("*.asf") : m_strFileName));
  // Cancelling leaves the stored name as it was.
  if (platform::RunModal(chooser) != platform::kIdOk || chooser.selectedFiles().isEmpty()) return;
  m_strFileName = platform::ToFileName(chooser.selectedFiles().front());
  UpdateData(0);
}

void CStreamingMediaDlg::OnDelete() {
  // Any answer but OK returns to the open dialog with nothing changed.
  if (AppMessageBox(kMsgWebDialogs + 1, "Confirm deletion of streaming media.", platform::kMbOkCancel) !=
      platform::kIdOk)
    return;
  m_bDeleteRequested = 1;
  // Closes without reading the boxes; the flag alone carries the request to the caller.
  EndDialog(platform::kIdCancel);
}

// ----- The host's window ------------------------------------------------------------------------

CWebHostWindow::CWebHostWindow(QWidget* parent, CQuestionBase& host)
    : platform::WindowBase<QWidget>(parent), m_host(host) {
  // Ticks arrive in OnTimer, which hands them to the host.
  if (m_host.HasTimer()) SetTimer(CQuestionBase::kTimerId, CQuestionBase::kTimerPeriod);
}

// Streaming media always has lines, a browser only while its host has no child. Since each paint
// asks again, the lines go with the first repaint after a browser child exists.
std::vector<std::string> CWebHostWindow::PlaceholderLines() const {
  if (m_host.m_nKind == kQuestionStreamingMedia)
    return {"Streaming Media Control", "Streaming Media is not yet visible in Reader mode.", "Export to html to view."};
  if (m_host.m_nKind == kQuestionWebBrowser && !m_host.GetChild())
    return {"Web Browser Control", "This computer does not have the Microsoft", "Web Browser control installed on it."};
  return {};
}

void CWebHostWindow::paintEvent(QPaintEvent*) {
  const std::vector<std::string> lines = PlaceholderLines();
  if (lines.empty()) return;
  QPainter p(this);
  p.fillRect(rect(), kPlaceholderGrey);
  p.setPen(Qt::white);
  const QFontMetrics metrics(p.font());
  int top = 45;
  for (const std::string& line : lines) {
    // drawText takes the baseline, so the ascent is added to make top the upper edge of the line:
    // 45, 60 and 75 for three lines.
    p.drawText(20, top + metrics.ascent(), platform::ToQString(line));
    top += 15;
  }
}

void CWebHostWindow::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Told last, because the host may run a whole dialog before it returns.
  if (event->button() == Qt::RightButton) m_host.OnRButtonDown();
}

void CWebHostWindow::PostRightClick() {
  // Queued, so the host is called from the event loop after the current handler has returned. With
  // this window as the context, the call is dropped if the window is destroyed first.
  QMetaObject::invokeMethod(this, [this] { m_host.OnRButtonDown(); }, Qt::QueuedConnection);
}

void CWebHostWindow::OnTimer(int id) { m_host.OnTimer(id); }

// Null when the host has no page window yet or has one of another kind than Qt's.
QWidget* HostWidget(const CQuestionBase& host) {
  auto* window = dynamic_cast<CQtPageWindow*>(host.GetPageWindow());
  return window ? window->Widget() : nullptr;
}

void InstallWebObjectWindows(CQtPageWindowFactory& factory) {
  InstallWebObjects();
  factory.SetWidgetMaker(PageObjectKind::kQuestion,
                         [](QWidget* parent, CPageObject& object, const PageWindowParams&) -> QWidget* {
                           auto* host = dynamic_cast<CQuestionBase*>(&object);
                           // The factory keeps one maker for all questions, so the other kinds
                           // come through here too and get null.
                           if (!host || (host->m_nKind != kQuestionWebBrowser && host->m_nKind != kQuestionStreamingMedia))
                             return nullptr;
                           return new CWebHostWindow(parent, *host);
                         });
  WebObjectMakers& makers = GetWebObjectMakers();
  makers.label = [](CQuestionBase& host, const PageWindowParams& params) -> std::unique_ptr<CChildLabel> {
    // The label is a child of the host's window, so that window has to exist before the label is
    // made.
    QWidget* parent = HostWidget(host);
    if (!parent) return nullptr;
    return std::make_unique<CQtChildLabel>(parent, params.windowName);
  };
  makers.browserDialog = RunBrowserDialog;
  makers.streamingDialog = RunStreamingDialog;
}

}  // namespace media
