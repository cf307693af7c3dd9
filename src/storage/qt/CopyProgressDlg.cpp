/*
 * Puts up the copy dialog, checks the pairs before a byte is copied, and ends the dialog when the
 * worker reports the end. OnInitDialog finds the controls, makes the two level bars, runs the
 * checks and starts the worker; EnsureInitialized leads to it, so DoModal, ShowWithoutCopy and
 * ShowState call that before they touch a control. CopyDone and CopyFailed lead through OnOK and
 * OnCancel to Finish. After ShowWithoutCopy the worker stays idle and ShowState moves the bars
 * instead.
 */
#include "storage/qt/CopyProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/FilePaths.h"
#include "foundation/qt/LevelProgressCtrl.h"
#include "platform/Codepage.h"
#include "platform/MessageBox.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Commands.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Dialogs.h"

namespace {

// Message numbers of this file.
constexpr uint32_t kMsgSourceMissing = 113001;
constexpr uint32_t kMsgPathMissing = 113002;
constexpr uint32_t kMsgUnequalLists = 113003;
constexpr uint32_t kMsgFileError = 113004;
constexpr uint32_t kMsgErrorText = 113005;

constexpr platform::ColorRef kBarColor = platform::MakeColorRef(0, 0, 128);
constexpr platform::ColorRef kCaptionColor = platform::MakeColorRef(255, 255, 255);
constexpr int kOkDelayMs = 25;

using K = res::ControlKind;

// Template 307. Its two progress bars are made by the dialog itself, as level bars.
constexpr res::ControlTemplate kControls[] = {
    {K::Edit, CCopyProgressDlg::kIdNameField, "", 7, 7, 194, 12, res::kReadOnly},
    {K::Static, CCopyProgressDlg::kIdTotalLabel, "Total group progress", 7, 21, 97, 9},
    {K::Static, CCopyProgressDlg::kIdCurrentLabel, "Current File Progress", 8, 51, 97, 9},
    {K::PushButton, CCopyProgressDlg::kIdCancelButton, "&Cancel", 78, 80, 50, 14, res::kDisabled},
    {K::PushButton, CCopyProgressDlg::kIdCopyButton, "Copy", 163, 19, 38, 12, res::kHidden | res::kDisabled},
    {K::PushButton, CCopyProgressDlg::kIdOkButton, "OK", 173, 80, 28, 14, res::kHidden | res::kDisabled},
};
constexpr res::DialogTemplate kTemplate{CCopyProgressDlg::kTemplateId, "Copy Progress", 208, 101, kControls};

struct BarLayout {
  int id;
  QRect units;
};
constexpr BarLayout kBars[] = {
    {CCopyProgressDlg::kIdTotalBar, QRect(7, 32, 194, 14)},
    {CCopyProgressDlg::kIdCurrentBar, QRect(7, 61, 194, 14)},
};

}  // namespace

CCopyProgressDlg::CCopyProgressDlg(QWidget* parent) : CAppDialog(&kTemplate, parent), m_worker(*this) {
  setModal(true);
}

CCopyProgressDlg::~CCopyProgressDlg() = default;

// The checks in OnInitDialog can end the dialog while it is still hidden, when there is no modal
// loop for done() to leave. The result is kept instead, and DoModal then skips the loop. A result
// of 0 would read there as no early end, so callers pass a button id.
void CCopyProgressDlg::Finish(int result) {
  if (isVisible())
    done(result);
  else
    m_nEndedEarly = result;
}

BOOL CCopyProgressDlg::OnInitDialog() {
  m_pName = Item<QLineEdit>(kIdNameField);
  m_pTotalLabel = Item<QLabel>(kIdTotalLabel);
  m_pCurrentLabel = Item<QLabel>(kIdCurrentLabel);
  m_pCancel = Item<QPushButton>(kIdCancelButton);
  m_pCopy = Item<QPushButton>(kIdCopyButton);
  m_pOk = Item<QPushButton>(kIdOkButton);
  for (const BarLayout& layout : kBars) {
    auto* bar = new CLevelProgressCtrl(this);
    platform::SetWindowId(bar, layout.id);
    bar->setGeometry(platform::DialogRectToPixels(font(), layout.units));
    (layout.id == kIdTotalBar ? m_pTotalBar : m_pCurrentBar) = bar;
  }
  CAppDialog::OnInitDialog();
  // A caption bar without a system menu: no close box, no help button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // While the dialog is up the pointer says "wait", over every control too.
  setCursor(Qt::WaitCursor);
  for (QWidget* w : findChildren<QWidget*>()) w->setCursor(Qt::WaitCursor);

  // One mode left at -1 replaces both, so a mode the caller did set is dropped with it.
  if (m_worker.GetSourceMode() == -1 || m_worker.GetDestinationMode() == -1)
    m_worker.SetModes(CAppFile::kSubfileOrDisk, CAppFile::kSubfile);
  if (!m_strCaption.empty()) setWindowTitle(platform::ToQString(m_strCaption));
  // Comes after the pairs of AddPair and before the checks, so the single file is last in the list
  // and is checked and counted like the others.
  if (!m_strSingleSource.empty() && !m_strSingleDestination.empty())
    m_worker.AddPair(m_strSingleSource, m_strSingleDestination);

  // Disk sources alone are looked up here. A missing sub-file shows when the worker fails to open
  // it, and then takes the CopyFailed way out. The first missing name ends the check, so the user
  // sees one box.
  if (m_worker.GetSourceMode() == CAppFile::kDisk) {
    for (const std::string& source : m_worker.Sources()) {
      if (FileExists(source)) continue;
      AppMessageBoxF(kMsgSourceMissing, platform::kMbOk | platform::kMbIconStop,
                     "Error: %s does not exist.\nOperation Aborted.",
                     platform::FileNameToCourseText(source).c_str());
      Finish(platform::kIdCancel);
      return 1;
    }
  }
  if (m_worker.GetDestinationMode() == CAppFile::kDisk) {
    for (const std::string& destination : m_worker.Destinations()) {
      // GetPathDirectory changes its argument, so it works on a copy: "/d/missing/1" becomes
      // "/d/missing", and the pair keeps its full name.
      std::string folder = destination;
      GetPathDirectory(folder);
      if (FileExists(folder)) continue;
      AppMessageBoxF(kMsgPathMissing, platform::kMbOk | platform::kMbIconStop,
                     "Error: Path %s does not exist.\nOperation Aborted.",
                     platform::FileNameToCourseText(folder).c_str());
      Finish(platform::kIdCancel);
      return 1;
    }
  }

  for (CLevelProgressCtrl* bar : {m_pTotalBar, m_pCurrentBar}) {
    bar->SetRange(0, 100);
    bar->SetStep(1);
    bar->SetBarColor(kBarColor);
    bar->SetTextColour(kCaptionColor);
  }

  // AddPair appends to both lists, but a caller can also fill them through Sources() and
  // Destinations(), and then the lengths may differ.
  if (m_worker.Sources().size() != m_worker.Destinations().size()) {
    AppMessageBox(kMsgUnequalLists, "Output files must equal input files.", platform::kMbOk);
    Finish(platform::kIdCancel);
    return 1;
  }
  if (m_worker.Sources().size() == 1) LayoutForOneFile();
  if (!m_bOutsideCopy) m_worker.StartWork();
  return 1;
}

void CCopyProgressDlg::LayoutForOneFile() {
  // Taken before the bars move, since both have the same geometry afterwards and the difference
  // would be 0. Both are 14 units high, so the rise is 61 - 32 = 29 template units in pixels:
  // Cancel goes up from 80 to about 51, and the dialog shrinks from 101 to about 72.
  const int rise = m_pCurrentBar->geometry().bottom() - m_pTotalBar->geometry().bottom();
  m_pCurrentLabel->setGeometry(m_pTotalLabel->geometry());
  m_pCurrentBar->setGeometry(m_pTotalBar->geometry());
  m_pTotalLabel->hide();
  m_pTotalBar->hide();
  m_pCancel->move(m_pCancel->x(), m_pCancel->y() - rise);
  setFixedSize(width(), height() - rise);
}

int CCopyProgressDlg::DoModal() {
  // Cleared first, because the checks inside EnsureInitialized may set it through Finish.
  m_nEndedEarly = 0;
  EnsureInitialized();
  int result = m_nEndedEarly;
  if (result == 0) {
    // Placed over its owner and stacked above it, as every dialog that ends by itself.
    result = platform::RunSelfEndingModal(*this);
  }
  Stop();
  return result;
}

void CCopyProgressDlg::PumpPendingMessages() { QCoreApplication::processEvents(); }

void CCopyProgressDlg::ShowWithoutCopy() {
  // Must be set before EnsureInitialized: OnInitDialog reads it and would start the worker
  // otherwise.
  m_bOutsideCopy = true;
  // The learner goes on using the course while its clips are copied.
  setModal(false);
  EnsureInitialized();
  // Without a handler the button stays disabled, and reject then ignores Escape too.
  if (m_onCancel) {
    m_pCancel->setEnabled(true);
    m_pCancel->setCursor(Qt::ArrowCursor);
  }
  if (platform::autoanswer::Active()) setAttribute(Qt::WA_DontShowOnScreen, true);
  show();
}

void CCopyProgressDlg::ShowState(const std::string& name, int current, int total) {
  EnsureInitialized();
  const QString text = platform::ToQString(name);
  if (m_pName->text() != text) m_pName->setText(text);
  m_pCurrentBar->SetPos(current);
  m_pTotalBar->SetPos(total);
}

// The timer is tied to the dialog, so the call is dropped when the dialog is destroyed within the
// delay.
void CCopyProgressDlg::OnOK() {
  // A moment for the full bars to be seen.
  QTimer::singleShot(kOkDelayMs, this, [this] { Finish(platform::kIdOk); });
}

void CCopyProgressDlg::OnCancel() {
  const std::string text = m_worker.GetErrorText();
  if (!text.empty()) AppMessageBoxStr(kMsgErrorText, text, platform::kMbOk | platform::kMbIconStop);
  Finish(platform::kIdCancel);
  // Last: the handler may end the dialog.
  if (m_bOutsideCopy && m_onCancel) m_onCancel();
}

void CCopyProgressDlg::OnFileError() {
  AppMessageBox(kMsgFileError, "File error encountered process aborted", platform::kMbOk);
}

void CCopyProgressDlg::OnCommand(int id, int code) {
  if (id == kIdCopyButton && code == kBnClicked) m_worker.CopyAll();
}

void CCopyProgressDlg::reject() {
  if (m_pCancel->isEnabled()) OnCancel();
}

// A close request from the window system, such as Alt+F4, is turned down even when Cancel is
// awake, so it cannot take the dialog away in the middle of a copy.
void CCopyProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

// ---- the worker's reports, handed to the dialog's thread ------------------------------------

void CCopyProgressDlg::ShowName(const std::string& name) {
  // The name is captured by value: the call runs later, when the worker's string may have changed
  // or gone.
  platform::PostToWindow(this, [this, name] { m_pName->setText(platform::ToQString(name)); });
}

void CCopyProgressDlg::SetCurrentProgress(int percent) {
  platform::PostToWindow(this, [this, percent] { m_pCurrentBar->SetPos(percent); });
}

void CCopyProgressDlg::SetTotalProgress(int percent) {
  platform::PostToWindow(this, [this, percent] { m_pTotalBar->SetPos(percent); });
}

void CCopyProgressDlg::Beep() {
  platform::PostToWindow(this, [] { QApplication::beep(); });
}

void CCopyProgressDlg::CopyDone() {
  platform::PostToWindow(this, [this] { OnOK(); });
}

void CCopyProgressDlg::CopyFailed() {
  platform::PostToWindow(this, [this] {
    // Cancel wakes before the boxes come up. OnFileError shows the general notice, then OnCancel
    // shows the worker's text and ends the dialog.
    m_pCancel->setEnabled(true);
    OnFileError();
    OnCancel();
  });
}
