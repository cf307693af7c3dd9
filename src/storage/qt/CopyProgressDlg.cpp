#include "storage/qt/CopyProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/FilePaths.h"
#include "foundation/qt/LevelProgressCtrl.h"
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

constexpr char kTemplateCaption[] = "Copy Progress";
constexpr QRect kTemplateUnits(0, 0, 208, 101);
constexpr platform::ColorRef kBarColor = platform::MakeColorRef(0, 0, 128);
constexpr platform::ColorRef kCaptionColor = platform::MakeColorRef(255, 255, 255);
constexpr int kOkDelayMs = 25;

enum class Kind { Edit, Static, Progress, Button };
struct ControlSpec {
  int id;
  Kind kind;
  const char* text;
  QRect units;  // x, y, width, height in dialog units
  bool hidden;
  bool disabled;
};

// Template 307.
constexpr ControlSpec kTemplate[] = {
    {CCopyProgressDlg::kIdNameField, Kind::Edit, "", QRect(7, 7, 194, 12), false, false},
    {CCopyProgressDlg::kIdTotalLabel, Kind::Static, "Total group progress", QRect(7, 21, 97, 9), false, false},
    {CCopyProgressDlg::kIdTotalBar, Kind::Progress, "", QRect(7, 32, 194, 14), false, false},
    {CCopyProgressDlg::kIdCurrentLabel, Kind::Static, "Current File Progress", QRect(8, 51, 97, 9), false, false},
    {CCopyProgressDlg::kIdCurrentBar, Kind::Progress, "", QRect(7, 61, 194, 14), false, false},
    {CCopyProgressDlg::kIdCancelButton, Kind::Button, "&Cancel", QRect(78, 80, 50, 14), false, true},
    {CCopyProgressDlg::kIdCopyButton, Kind::Button, "Copy", QRect(163, 19, 38, 12), true, true},
    {CCopyProgressDlg::kIdOkButton, Kind::Button, "OK", QRect(173, 80, 28, 14), true, true},
};

}  // namespace

CCopyProgressDlg::CCopyProgressDlg(QWidget* parent) : WindowBase(parent), m_worker(*this) {
  setObjectName(QString::number(kTemplateId));
  // A caption bar without a system menu: there is no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  setWindowTitle(QString::fromLatin1(kTemplateCaption));

  const QFont dialogFont = font();
  const QRect client = platform::DialogRectToPixels(dialogFont, kTemplateUnits);
  setFixedSize(client.size());
  for (const ControlSpec& spec : kTemplate) {
    QWidget* w = nullptr;
    const QString text = QString::fromLatin1(spec.text);
    switch (spec.kind) {
      case Kind::Edit: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        m_pName = edit;
        w = edit;
        break;
      }
      case Kind::Static: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        (spec.id == kIdTotalLabel ? m_pTotalLabel : m_pCurrentLabel) = label;
        w = label;
        break;
      }
      case Kind::Progress: {
        auto* bar = new CLevelProgressCtrl(this);
        (spec.id == kIdTotalBar ? m_pTotalBar : m_pCurrentBar) = bar;
        w = bar;
        break;
      }
      case Kind::Button: {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        if (spec.id == kIdCancelButton) m_pCancel = button;
        if (spec.id == kIdCopyButton) m_pCopy = button;
        if (spec.id == kIdOkButton) m_pOk = button;
        w = button;
        break;
      }
    }
    platform::SetWindowId(w, spec.id);
    w->setGeometry(platform::DialogRectToPixels(dialogFont, spec.units));
    w->setHidden(spec.hidden);
    w->setEnabled(!spec.disabled);
  }
  connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(m_pCopy, &QPushButton::clicked, this, [this] { OnCopyCommand(); });

  // While the dialog is up the pointer says "wait", over every control too.
  setCursor(Qt::WaitCursor);
  for (QWidget* w : findChildren<QWidget*>()) w->setCursor(Qt::WaitCursor);
}

CCopyProgressDlg::~CCopyProgressDlg() = default;

void CCopyProgressDlg::EndDialog(int result) {
  if (isVisible())
    done(result);
  else
    m_nEndedEarly = result;
}

bool CCopyProgressDlg::OnInitDialog() {
  if (m_worker.GetSourceMode() == -1 || m_worker.GetDestinationMode() == -1)
    m_worker.SetModes(CAppFile::kSubfileOrDisk, CAppFile::kSubfile);
  if (!m_strCaption.empty()) setWindowTitle(platform::ToQString(m_strCaption));
  if (!m_strSingleSource.empty() && !m_strSingleDestination.empty())
    m_worker.AddPair(m_strSingleSource, m_strSingleDestination);

  if (m_worker.GetSourceMode() == CAppFile::kDisk) {
    for (const std::string& source : m_worker.Sources()) {
      if (FileExists(source)) continue;
      AppMessageBoxF(kMsgSourceMissing, platform::kMbOk | platform::kMbIconStop,
                     "Error: %s does not exist.\nOperation Aborted.", source.c_str());
      EndDialog(platform::kIdCancel);
      return false;
    }
  }
  if (m_worker.GetDestinationMode() == CAppFile::kDisk) {
    for (const std::string& destination : m_worker.Destinations()) {
      std::string folder = destination;
      GetPathDirectory(folder);
      if (FileExists(folder)) continue;
      AppMessageBoxF(kMsgPathMissing, platform::kMbOk | platform::kMbIconStop,
                     "Error: Path %s does not exist.\nOperation Aborted.", folder.c_str());
      EndDialog(platform::kIdCancel);
      return false;
    }
  }

  for (CLevelProgressCtrl* bar : {m_pTotalBar, m_pCurrentBar}) {
    bar->SetRange(0, 100);
    bar->SetStep(1);
    bar->SetBarColor(kBarColor);
    bar->SetTextColour(kCaptionColor);
  }

  if (m_worker.Sources().size() != m_worker.Destinations().size()) {
    AppMessageBox(kMsgUnequalLists, "Output files must equal input files.", platform::kMbOk);
    EndDialog(platform::kIdCancel);
    return false;
  }
  if (m_worker.Sources().size() == 1) LayoutForOneFile();
  m_worker.StartWork();
  return true;
}

void CCopyProgressDlg::LayoutForOneFile() {
  const int rise = m_pCurrentBar->geometry().bottom() - m_pTotalBar->geometry().bottom();
  m_pCurrentLabel->setGeometry(m_pTotalLabel->geometry());
  m_pCurrentBar->setGeometry(m_pTotalBar->geometry());
  m_pTotalLabel->hide();
  m_pTotalBar->hide();
  m_pCancel->move(m_pCancel->x(), m_pCancel->y() - rise);
  setFixedSize(width(), height() - rise);
}

int CCopyProgressDlg::DoModal() {
  m_nEndedEarly = 0;
  int result;
  if (!OnInitDialog()) {
    result = m_nEndedEarly ? m_nEndedEarly : platform::kIdCancel;
  } else {
    // The dialog ends itself, so nobody answers it; without a person it runs off screen.
    if (platform::autoanswer::Active()) setAttribute(Qt::WA_DontShowOnScreen, true);
    const int code = exec();
    result = code == QDialog::Rejected ? platform::kIdCancel : code;
  }
  Stop();
  return result;
}

void CCopyProgressDlg::PumpPendingMessages() { QCoreApplication::processEvents(); }

void CCopyProgressDlg::OnOK() {
  // A moment for the full bars to be seen.
  QTimer::singleShot(kOkDelayMs, this, [this] { EndDialog(platform::kIdOk); });
}

void CCopyProgressDlg::OnCancel() {
  const std::string text = m_worker.GetErrorText();
  if (!text.empty()) AppMessageBoxStr(kMsgErrorText, text, platform::kMbOk | platform::kMbIconStop);
  EndDialog(platform::kIdCancel);
}

void CCopyProgressDlg::OnFileError() {
  AppMessageBox(kMsgFileError, "File error encountered process aborted", platform::kMbOk);
}

void CCopyProgressDlg::OnCopyCommand() { m_worker.CopyAll(); }

void CCopyProgressDlg::reject() {
  if (m_pCancel->isEnabled()) OnCancel();
}

void CCopyProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

// ---- the worker's reports, handed to the dialog's thread ------------------------------------

void CCopyProgressDlg::ShowName(const std::string& name) {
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
    m_pCancel->setEnabled(true);
    OnFileError();
    OnCancel();
  });
}
