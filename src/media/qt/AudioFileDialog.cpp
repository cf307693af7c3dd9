/*
 * Runs the media chooser: a Qt file dialog set into a template dialog, with a preview, a sound
 * player and option boxes around it. A file picked in the inner dialog becomes m_chosenPath, which
 * playing, editing, zooming and the recent folders work from. OK takes two steps: OnOkButton stops
 * the sound, reads the boxes and queues the inner dialog's acceptance, whose result comes back
 * through done to OnFileNameOK, and that ends the chooser. m_soundOpen marks a sound started here;
 * a timer moves the bar and notices the end, and OnStop has to release the device before another
 * sound can start.
 */
#include "media/qt/AudioFileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "foundation/AppMessageBox.h"
#include "foundation/RunExternal.h"
#include "foundation/Settings.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/TemplateControls.h"
#include "foundation/qt/WindowUtil.h"
#include "images/Image.h"
#include "images/qt/ImageViewerDlg.h"
#include "images/qt/ImageWindows.h"
#include "media/MediaChooser.h"
#include "media/MidiWnd.h"
#include "media/Wave.h"
#include "platform/qt/Convert.h"
#include "resources/MediaDialogIds.h"

namespace media {

namespace {

constexpr uint32_t kMsgPreview = 107001;
constexpr uint32_t kMsgBusy = 107002;
constexpr uint32_t kMsgUnrecognized = 107003;
constexpr uint32_t kMsgSound = 107004;
constexpr int kRecorderWaitMs = 250;

// Qt reads the patterns of a filter from its last parentheses, blank-separated; the system's
// names keep their own texts, and the patterns match either letter case as they do elsewhere.
QString QtFilterOf(const FileFilter& f) {
  // The patterns "*.wav;*.MID" become "(*.wav *.WAV *.mid *.MID)". One without letters, such as
  // "*.*", is the same in both cases and is added once.
  QStringList patterns;
  for (const QString& p : platform::ToQString(f.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    patterns << p.toLower();
    if (p.toUpper() != p.toLower()) patterns << p.toUpper();
  }
  return platform::ToQString(f.name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Ties a check box to the chooser's field for it, so that OnInitDialog and OnOkButton go through
// one table in opposite directions. The line art box is handled apart because it serves two
// fields.
struct OptionBox {
  int id;
  int CAudioFileDialog::*field;
};
constexpr OptionBox kOptionBoxes[] = {
    {res::IDC_MC_ASPECT, &CAudioFileDialog::m_bMaintainAspect},
    {res::IDC_MC_AUTO_DISPLAY, &CAudioFileDialog::m_bAutoDisplay},
    {res::IDC_MC_CENTER, &CAudioFileDialog::m_bCenter},
    {res::IDC_MC_TILE, &CAudioFileDialog::m_bTile},
    {res::IDC_MC_STRETCH, &CAudioFileDialog::m_bStretchToFit},
    {res::IDC_MC_CONTINUOUS, &CAudioFileDialog::m_bPlayContinuously},
    {res::IDC_MC_RUN_EXTERNALLY, &CAudioFileDialog::m_bRunExternally},
};

}  // namespace

CChooserFileDialog::CChooserFileDialog(CAudioFileDialog& owner) : QFileDialog(nullptr), m_owner(owner) {
  // Embedding the dialog and finding its name box and lists by findChild need Qt's own widgets,
  // which a native dialog does not offer.
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::HideNameFilterDetails);
  setWindowFlags(Qt::Widget);
  setSizeGripEnabled(false);
}

void CChooserFileDialog::done(int result) {
  // The file dialog lives inside the chooser: it never closes by itself.
  if (result == QDialog::Accepted) {
    // An empty selection is passed on as an empty path, which OnFileNameOK takes to mean that the
    // path chosen before stays.
    const QStringList files = selectedFiles();
    m_owner.OnFileNameOK(files.isEmpty() ? std::string() : platform::ToFileName(files.front()));
  } else {
    m_owner.OnCancelButton();
  }
}

CAudioFileDialog::CAudioFileDialog(int32_t kinds, int open, const std::string& defaultExtension,
                                   const std::string& fileName, uint32_t flags, QWidget* parent)
    : CAppDialog(res::IDD_MEDIA_CHOOSER, parent), m_kinds(kinds), m_initialName(fileName) {
  (void)flags;
  m_pFileDialog = new CChooserFileDialog(*this);
  // Owned from the start, so that a chooser never shown takes it along.
  m_pFileDialog->setParent(this, Qt::Widget);
  m_pFileDialog->hide();
  // For opening, the file has to exist; for saving, a new name is allowed, and the default
  // extension is added to a name without one.
  m_pFileDialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  m_pFileDialog->setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!defaultExtension.empty()) m_pFileDialog->setDefaultSuffix(platform::ToQString(defaultExtension));
  QStringList filters;
  // The order of the filters matters: OnTypeChange gets a filter's place in this list, and
  // KindOfFilter turns it back into a media kind.
  for (const FileFilter& f : ParseFilterText(BuildFilterText(kinds))) filters << QtFilterOf(f);
  m_pFileDialog->setNameFilters(filters);
}

// OnStop still reaches the check boxes and the bar here, since Qt deletes child widgets only after
// this body has run. The timer goes first, so that no tick meets a chooser being taken apart.
CAudioFileDialog::~CAudioFileDialog() {
  StopTimer();
  if (m_soundOpen) OnStop();
  ClosePreview();
}

// Finds the inner dialog's controls by the object names that Qt gives them. A name that Qt does
// not use gives null, so callers have to check the result.
QWidget* CAudioFileDialog::FileDialogControl(int id) const {
  if (!m_pFileDialog) return nullptr;
  switch (id) {
    case res::IDC_FD_FILE_NAME: return m_pFileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    case res::IDC_FD_FILE_TYPE: return m_pFileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    case res::IDC_FD_DRIVES: return m_pFileDialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    default: return nullptr;
  }
}

BOOL CAudioFileDialog::OnInitDialog() {
  CAppDialog::OnInitDialog();
  if (QWidget* frame = GetDlgItem(res::IDC_MC_FILE_DIALOG)) ui::ReplaceControl(frame, m_pFileDialog);
  m_pFileDialog->show();
  SetWindowText(ChooserTitle(m_kinds));
  // The chooser's own O&K and &Cancel stand for the file dialog's buttons.
  m_pFileDialog->setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
  if (auto* box = m_pFileDialog->findChild<QDialogButtonBox*>()) box->hide();
  if (!m_initialName.empty()) m_pFileDialog->selectFile(platform::FromFileName(m_initialName));
  QObject::connect(m_pFileDialog, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    // Filters count from 1 here, while indexOf counts from 0.
    OnTypeChange(static_cast<int>(m_pFileDialog->nameFilters().indexOf(filter)) + 1);
  });
  QObject::connect(m_pFileDialog, &QFileDialog::currentChanged, this,
                   [this](const QString& path) { OnFileNameChange(platform::ToFileName(path)); });

  if (auto* audition = Item<QCheckBox>(res::IDC_MC_AUDITION))
    audition->setChecked(g_TechSupportAutomaticallyPlay.GetValue() != 0);
  // Clear can be used only when the caller set m_bNoFile before the dialog opened.
  if (!m_bNoFile)
    if (QWidget* clear = GetDlgItem(res::IDC_MC_CLEAR)) clear->setEnabled(false);
  EnableControls(true);
  if (auto* bar = Item<QProgressBar>(res::IDC_MC_PROGRESS)) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  // The first filter is the current one at the start, and no signal has told of it, so the kind
  // and the controls are set by hand.
  OnTypeChange(1);
  if (auto* recent = Item<QComboBox>(res::IDC_MC_RECENT))
    for (const std::string& folder : ReadRecentFolders()) recent->addItem(platform::FromFileName(folder));
  m_nTimer = SetTimer(kProgressTimer, kProgressMs);
  // Loaded after OnTypeChange, because EnableControls can uncheck boxes and would undo values
  // loaded before it.
  for (const OptionBox& o : kOptionBoxes) ExchangeCheck(o.id, this->*o.field, false);
  ExchangeCheck(res::IDC_MC_LINE_ART, m_bLineArt, false);
  // Both fields go to the same box, so this second one decides what it shows.
  ExchangeCheck(res::IDC_MC_LINE_ART, m_bLineArt2, false);

  if (!m_pPreview) {
    // The place used when the template has no preview frame.
    CRect area(440, 10, 600, 130);
    if (QWidget* frame = GetDlgItem(res::IDC_MC_PREVIEW_FRAME)) {
      const QRect g = frame->geometry();
      // The right and bottom of a QRect are its last pixel, those of a CRect one past it. A frame
      // at 440 and 160 wide has a right() of 599, and the area needs 600.
      area = CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
      frame->hide();
    }
    m_pPreview = std::make_unique<images::CImage>(nullptr);
    if (!m_pPreview->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, area, kPreviewId)) {
      // From here on a null m_pPreview means that there is no preview; OnPlay and OnStop check it,
      // and the chooser works without one.
      m_pPreview.reset();
      AppMessageBox(kMsgPreview, "Can't create preview window.", platform::kMbIconStop);
    } else {
      m_pPreview->m_bBackgroundPalette = 0;
      m_pPreview->m_bPageObject = 0;
      m_pPreview->m_bAspect = 1;
      m_pPreview->m_bScale = 1;
      m_pPreview->m_bCenter = 0;
      m_pPreview->m_bTile = 0;
      m_pPreview->m_bNeedErase = 1;
      m_pPreviewWindow = new images::CImageWindow(this, *m_pPreview);
      m_pPreviewWindow->setGeometry(area.left, area.top, area.Width(), area.Height());
      // The preview has a thin border of its own.
      m_pPreviewWindow->setStyleSheet(QStringLiteral("border: 1px solid black"));
      m_pPreviewWindow->show();
      m_pPreviewWindow->lower();
    }
  }
  return 1;
}

// Sets the controls for the current media kind; enable is false while a sound plays. An id is
// looked for in the template first, then in the inner dialog, and one found in neither is passed
// over.
void CAudioFileDialog::EnableControls(bool enable) {
  for (const ControlState& s : ChooserControlStates(m_currentKind, enable)) {
    QWidget* w = GetDlgItem(s.id);
    if (!w) w = FileDialogControl(s.id);
    if (!w) continue;
    w->setEnabled(s.enabled);
    if (s.uncheck)
      if (auto* box = qobject_cast<QCheckBox*>(w)) box->setChecked(false);
  }
}

void CAudioFileDialog::OnTypeChange(int filter) {
  m_currentKind = KindOfFilter(m_kinds, filter);
  EnableControls(true);
}

void CAudioFileDialog::OnFileNameChange(const std::string& path) {
  m_chosenPath = path;
  // With the audition box checked, moving through the files plays or shows each one as it is
  // selected.
  if (auto* audition = Item<QCheckBox>(res::IDC_MC_AUDITION); audition && audition->isChecked()) OnPlay();
}

// The last step of OK: the path accepted by the inner dialog replaces the one noted earlier, and
// its folder is remembered before the chooser ends.
void CAudioFileDialog::OnFileNameOK(const std::string& path) {
  if (!path.empty()) m_chosenPath = path;
  RememberFolder();
  StopTimer();
  EndDialog(platform::kIdOk);
}

void CAudioFileDialog::OnPlay() {
  // RoutePlay decides from the path, whether the file exists and whether there is a preview, so
  // the cases below only carry out its answer.
  switch (RoutePlay(m_chosenPath, QFileInfo::exists(platform::FromFileName(m_chosenPath)), m_pPreview != nullptr)) {
    case PlayRoute::kSound: return PlaySound();
    case PlayRoute::kMissing: Beep(platform::kMbOk); return;
    case PlayRoute::kPreview:
      m_pPreview->CloseImage();
      m_pPreview->LoadImage(m_chosenPath);
      if (m_pPreviewWindow) m_pPreviewWindow->update();
      return;
    case PlayRoute::kUnrecognized: AppMessageBox(kMsgUnrecognized, "Unrecognized file type", platform::kMbIconStop); return;
    case PlayRoute::kNothing: return;
  }
}

void CAudioFileDialog::PlaySound() {
  // One sound device for the whole program: a chooser's sound, a wave action or MIDI music.
  if (m_soundOpen || CWave::IsOpen() || CMidiWnd::IsOpen()) {
    AppMessageBox(kMsgBusy, "Device is Busy.", platform::kMbOk);
    return;
  }
  if (IsMidiPath(m_chosenPath)) {
    m_pMidi = std::make_unique<CMidiWnd>();
    m_pMidi->Create();
    m_pMidi->PlayFile(m_chosenPath);
    // Success is read from the device: if the MIDI player did not open it, the player is dropped
    // and m_soundOpen stays false.
    if (!CMidiWnd::IsOpen()) {
      m_pMidi.reset();
      return;
    }
    // MIDI has no length to measure against, and UpdateProgress leaves the bar alone for a length
    // that is not above 0.
    m_soundLength = -1;
  } else {
    m_pWave = std::make_unique<CWave>();
    m_pWave->Create([this] { OnSoundEnded(); });
    // Both calls return 0 on success, and Play is not tried when the file did not open. Stop then
    // releases whatever was opened.
    if (m_pWave->OpenFile(m_chosenPath) != 0 || m_pWave->Play() != 0) {
      m_pWave->Stop();
      m_pWave.reset();
      AppMessageBox(kMsgSound, "The sound could not be played.", platform::kMbOk);
      return;
    }
    m_soundLength = static_cast<int32_t>(m_pWave->GetLength());
  }
  // Set only once the sound is running, since OnSoundEnded and UpdateProgress act only while it is
  // true.
  m_soundOpen = true;
  EnableControls(false);
}

// m_nNesting keeps this from running inside itself or inside OnStop, which raises it too: a tick
// that arrives during either finds the count above 1 and does nothing.
void CAudioFileDialog::UpdateProgress() {
  if (++m_nNesting <= 1 && m_soundOpen) {
    if (m_pWave && m_soundLength > 0) {
      // At position 11025 of 22050 the fraction is 0.5 and the bar shows 50. The check for a
      // length above 0 keeps out a division by zero.
      const double fraction = static_cast<double>(m_pWave->GetPosition()) / static_cast<uint32_t>(m_soundLength);
      if (auto* bar = Item<QProgressBar>(res::IDC_MC_PROGRESS)) bar->setValue(static_cast<int>(fraction * 100));
    }
    // The MIDI player tells its own window of the end; the chooser sees the device close.
    if ((m_pMidi && !CMidiWnd::IsOpen()) || (m_pWave && !CWave::IsOpen())) {
      // Lowered before the call because this return skips the decrement at the end. OnSoundEnded
      // may also start the sound again, and a count left raised would stop the bar for good.
      --m_nNesting;
      return OnSoundEnded();
    }
  }
  --m_nNesting;
}

void CAudioFileDialog::OnTimer(int id) {
  if (id == kProgressTimer) UpdateProgress();
}

void CAudioFileDialog::OnSoundEnded() {
  // The wave player's notice and the timer can both report the same end. The first clears
  // m_soundOpen through OnStop, and the second returns here.
  if (!m_soundOpen) return;
  OnStop();
  // Playing again has to wait for OnStop, because PlaySound refuses while the device is open. It
  // plays m_chosenPath as it is now, which may be another file than the one that ended.
  if (auto* again = Item<QCheckBox>(res::IDC_MC_CONTINUOUS); again && again->isChecked()) OnPlay();
}

void CAudioFileDialog::OnStop() {
  ++m_nNesting;
  // m_soundOpen is tested beside the kind because the filter may have been changed while a sound
  // was playing, and that sound still has to stop.
  if (m_currentKind == kMediaAudio || m_soundOpen) {
    if (m_soundOpen) {
      // Cleared before the players are stopped, so that an end notice sent by stopping is ignored
      // and does not start the sound again.
      m_soundOpen = false;
      if (m_pWave) m_pWave->Stop();
      if (m_pMidi) m_pMidi->Close();
      m_pWave.reset();
      m_pMidi.reset();
    }
    if (auto* bar = Item<QProgressBar>(res::IDC_MC_PROGRESS)) bar->setValue(0);
    EnableControls(true);
  } else if (m_currentKind == kMediaVideo && m_pPreview) {
    // A video stays loaded in the preview; it is only paused and taken back to its start.
    if (CAviPlayer* player = m_pPreview->VideoPlayer()) {
      player->Pause();
      player->SeekToStart(1);
    }
  }
  --m_nNesting;
}

void CAudioFileDialog::OnEdit() {
  if (!IsEditableSound(m_chosenPath)) {
    AppMessageBox(kMsgUnrecognized, "Unrecognized file type", platform::kMbIconStop);
    return;
  }
  OpenDocument(m_chosenPath.c_str(), 1);
}

void CAudioFileDialog::OnRecord() {
  // The probe goes to this user's private folder, never to a shared or system place.
  const std::string path = RecordProbePath();
  if (path.empty()) return;
  {
    // The block closes the stream before OpenDocument, so the other program finds the whole file
    // on disk.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = RecordProbeBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return;
  }
  // The desktop's program for wave files takes the probe; it goes once that program had time to
  // start.
  OpenDocument(path.c_str(), 1);
  // The path is captured by value, since this runs after OnRecord has returned and perhaps after
  // the chooser is gone. With an error code, a file that cannot be removed throws nothing.
  QTimer::singleShot(kRecorderWaitMs, [path] {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  });
}

void CAudioFileDialog::OnZoom() {
  images::CZoomImageDlg zoom(this);
  zoom.m_strFileName = m_chosenPath;
  // The order has to match the places in m_nCheck. The boxes are read directly because the
  // chooser's own fields get their values only on OK.
  const int ids[5] = {res::IDC_MC_LINE_ART, res::IDC_MC_STRETCH, res::IDC_MC_CENTER, res::IDC_MC_ASPECT, res::IDC_MC_TILE};
  for (int i = 0; i < 5; ++i) ExchangeCheck(ids[i], zoom.m_nCheck[i], true);
  zoom.DoModal();
}

void CAudioFileDialog::OnGoToFolder() {
  auto* recent = Item<QComboBox>(res::IDC_MC_RECENT);
  if (!recent || recent->currentIndex() < 0) return;
  auto* name = qobject_cast<QLineEdit*>(FileDialogControl(res::IDC_FD_FILE_NAME));
  const QString folder = recent->currentText();
  // The name box holds the folder only while the directory changes; it is cleared below, ready for
  // a file name.
  if (name) name->setText(folder);
  // The file dialog opens a folder that its name box holds.
  m_pFileDialog->setDirectory(folder);
  if (name) name->clear();
}

void CAudioFileDialog::RememberFolder() {
  std::vector<std::string> entries;
  if (auto* recent = Item<QComboBox>(res::IDC_MC_RECENT))
    for (int i = 0; i < recent->count(); ++i) entries.push_back(platform::ToFileName(recent->itemText(i)));
  // The qualified name is needed: inside the class a plain RememberFolder would mean this member,
  // which takes no arguments.
  if (!m_chosenPath.empty()) media::RememberFolder(m_chosenPath, entries);
}

// OK, Cancel and the destructor can each get here for one dialog, so the id is cleared and later
// calls leave the timer alone.
void CAudioFileDialog::StopTimer() {
  if (m_nTimer) KillTimer(kProgressTimer);
  m_nTimer = 0;
}

void CAudioFileDialog::ClosePreview() {
  // The window was built on a reference to *m_pPreview, so it has to go before the image does.
  delete m_pPreviewWindow;
  m_pPreviewWindow = nullptr;
  if (m_pPreview) m_pPreview->CloseImage();
  m_pPreview.reset();
}

// Reads the boxes into the fields here, since neither OnFileNameOK nor Cancel does it.
void CAudioFileDialog::OnOkButton() {
  OnStop();
  StopTimer();
  RememberFolder();
  for (const OptionBox& o : kOptionBoxes) ExchangeCheck(o.id, this->*o.field, true);
  ExchangeCheck(res::IDC_MC_LINE_ART, m_bLineArt, true);
  ExchangeCheck(res::IDC_MC_LINE_ART, m_bLineArt2, true);
  ClosePreview();
  int audition = 0;
  ExchangeCheck(res::IDC_MC_AUDITION, audition, true);
  // Kept in the settings, so the next chooser opens with the audition box as it was left. Cancel
  // does not save it.
  g_TechSupportAutomaticallyPlay = audition;
  // Queued, so the acceptance, which may end the dialog through done, runs only after this
  // button's handler has returned.
  QMetaObject::invokeMethod(m_pFileDialog, [this] { m_pFileDialog->AcceptSelection(); }, Qt::QueuedConnection);
}

// Also reached from done when the inner dialog is rejected. The option fields keep the values they
// had when the chooser opened.
void CAudioFileDialog::OnCancelButton() {
  OnStop();
  StopTimer();
  EndDialog(platform::kIdCancel);
}

// Ends with the same result as Cancel and leaves m_bNoFile at 1.
void CAudioFileDialog::OnClear() {
  m_bNoFile = 1;
  OnStop();
  StopTimer();
  EndDialog(platform::kIdCancel);
}

// The base class's handlers are not called: its OnOK would end the chooser before the inner dialog
// had accepted a file.
void CAudioFileDialog::OnOK() { OnOkButton(); }
void CAudioFileDialog::OnCancel() { OnCancelButton(); }

void CAudioFileDialog::OnCommand(int id, int code) {
  if (code == kBnClicked) {
    switch (id) {
      case res::IDC_MC_PLAY: return OnPlay();
      case res::IDC_MC_STOP: return OnStop();
      case res::IDC_MC_EDIT: return OnEdit();
      case res::IDC_MC_RECORD: return OnRecord();
      case res::IDC_MC_ZOOM: return OnZoom();
      case res::IDC_MC_HELP: WinHelp(HelpRequest{HelpCommand::Finder, 0}); return;
      case res::IDC_MC_OK: return OnOkButton();
      case res::IDC_MC_CANCEL: return OnCancelButton();
      case res::IDC_MC_CLEAR: return OnClear();
      case res::IDC_MC_GO: return OnGoToFolder();
      // The two test buttons do nothing.
      case res::IDC_MC_TEST1:
      case res::IDC_MC_TEST2: return;
      default: break;
    }
  }
  // Choosing a recent folder opens it at once, the same as the Go button does for the one already
  // shown.
  if (id == res::IDC_MC_RECENT && code == kLbnSelChange) return OnGoToFolder();
  CAppDialog::OnCommand(id, code);
}

}  // namespace media
