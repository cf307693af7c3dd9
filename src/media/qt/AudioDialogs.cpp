/*
 * Runs two dialogs over the wave output: one plays a single file, the other lists the output
 * devices and what they support. Playback is polled: OnInitDialog loads the file, opens the device
 * and starts a timer, and each tick runs Update, which sends the sliders' volumes to the player,
 * moves the bar and notices when the device has closed. Whether the device is open is one state
 * for the whole program, so another player's sound keeps the playback dialog from starting. OK,
 * Cancel and the destructor go through Shutdown, which gives the device back.
 */
#include "media/qt/AudioDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>

#include "foundation/qt/SmallDialogs.h"
#include "media/AudioFormats.h"
#include "platform/qt/Convert.h"
#include "resources/Resource.h"

namespace media {

CAudioPlaybackDlg::CAudioPlaybackDlg(QWidget* parent, const std::string& fileName)
    : CAppDialog(res::IDD_AUDIO_PLAYBACK, parent), m_fileName(fileName) {}

// Covers a dialog that goes away without OK or Cancel, such as one that was only initialized.
CAudioPlaybackDlg::~CAudioPlaybackDlg() { Shutdown(); }

void CAudioPlaybackDlg::Enable(int id, bool enable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

BOOL CAudioPlaybackDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  Enable(res::IDC_AUDIO_STOP, false);
  Enable(res::IDC_AUDIO_PAUSE, false);
  // The player gets the course before OpenFile, so the dialog's SetCourse has to be called before
  // it is initialized.
  m_wave.SetCourse(m_pCourse);
  // The dialog itself watches the player with its timer; the end notice needs no handler.
  const BOOL created = m_wave.Create(nullptr);
  // This has to come before OpenDevice: afterwards IsOpen would also be true for this dialog's own
  // player.
  if (CWave::IsOpen() || !created) {
    CAlertDlg alert(this);
    alert.DoModal();
    EndDialog(platform::kIdCancel);
    return 1;
  }
  m_wave.OpenFile(m_fileName);
  // Every failure has shown its box: a device that did not open, and one closed again because the
  // file gave nothing to read (a file on disk gone since), leave nothing to play.
  if (m_wave.OpenDevice() < 0) {
    EndDialog(platform::kIdCancel);
    return 1;
  }
  if (auto* formats = Item<QComboBox>(res::IDC_AUDIO_FORMATS)) {
    const WaveFormat& f = m_wave.GetFormat();
    // A format without a bit, such as 48 kHz, gives 0. The first item added to an empty combo box
    // becomes the current one, so the selection is then cleared by hand below.
    const uint32_t bit = FormatBitOf(f.channels, f.bits, f.rate);
    for (const FormatBit& b : kFormatBits) {
      formats->addItem(platform::ToQString(b.text), static_cast<uint>(b.bit));
      if (b.bit == bit) formats->setCurrentIndex(formats->count() - 1);
    }
    if (bit == 0) formats->setCurrentIndex(-1);
    formats->setEnabled(false);
  }
  const uint32_t volume = m_wave.GetVolume();
  if (auto* left = Item<QSlider>(res::IDC_AUDIO_LEFT)) {
    left->setRange(0, 100);
    // The left volume is the low half and the right the high half. A volume of 0xFFFE is 1 on the
    // dialog's scale, so the slider stands at 100 - 1 = 99.
    left->setValue(left->maximum() - SliderFromVolume(volume & 0xFFFF));
  }
  if (auto* right = Item<QSlider>(res::IDC_AUDIO_RIGHT)) {
    right->setRange(0, 100);
    right->setValue(right->maximum() - SliderFromVolume(volume >> 16));
  }
  if (auto* position = Item<QProgressBar>(res::IDC_AUDIO_POSITION)) position->setRange(0, 100);
  // Started last: a tick writes the sliders' values to the player, so they must show its volume
  // first.
  m_nTimer = SetTimer(kPollTimer, kPollMs);
  return 1;
}

// A vertical slider's top is its maximum in Qt; the dialog's scale has 0 at the top.
static int SliderPosition(QSlider* slider) { return slider ? slider->maximum() - slider->value() : 0; }

void CAudioPlaybackDlg::Update() {
  double fraction = 0;
  if (CWave::IsOpen()) {
    const uint32_t size = m_wave.GetLength();
    const uint32_t position = m_wave.GetPosition();
    m_wave.SetVolume(VolumeFromSlider(SliderPosition(Item<QSlider>(res::IDC_AUDIO_LEFT))),
                     VolumeFromSlider(SliderPosition(Item<QSlider>(res::IDC_AUDIO_RIGHT))), 1);
    // An empty file has played nothing, and is not divided by.
    fraction = size ? static_cast<double>(position) / size : 0.0;
  } else if (!m_bStopped) {
    // Set so that the buttons are reset once when playback ends, not at each later tick.
    m_bStopped = 1;
    Enable(res::IDC_AUDIO_PLAY, true);
    Enable(res::IDC_AUDIO_STOP, false);
    Enable(res::IDC_AUDIO_PAUSE, false);
  }
  if (auto* bar = Item<QProgressBar>(res::IDC_AUDIO_POSITION)) bar->setValue(static_cast<int>(fraction * 100));
}

// Stop releases the device that OnInitDialog opened. m_bStopped is cleared before Play, so if the
// device does not open, the Update at the end finds it closed and enables Play again.
void CAudioPlaybackDlg::OnPlay() {
  m_wave.Stop();
  m_wave.SetVolume(VolumeFromSlider(SliderPosition(Item<QSlider>(res::IDC_AUDIO_LEFT))),
                   VolumeFromSlider(SliderPosition(Item<QSlider>(res::IDC_AUDIO_RIGHT))), 0);
  m_bStopped = 0;
  Enable(res::IDC_AUDIO_PLAY, false);
  Enable(res::IDC_AUDIO_STOP, true);
  Enable(res::IDC_AUDIO_PAUSE, true);
  m_wave.Play();
  Update();
}

void CAudioPlaybackDlg::OnStop() {
  m_wave.Stop();
  Update();
  m_bStopped = 1;
  Enable(res::IDC_AUDIO_PLAY, true);
  Enable(res::IDC_AUDIO_STOP, false);
  Enable(res::IDC_AUDIO_PAUSE, false);
}

void CAudioPlaybackDlg::OnCommand(int id, int code) {
  if (code != kBnClicked) return CAppDialog::OnCommand(id, code);
  switch (id) {
    case res::IDC_AUDIO_PLAY: OnPlay(); break;
    case res::IDC_AUDIO_STOP: OnStop(); break;
    case res::IDC_AUDIO_PAUSE:
      m_wave.Pause();
      Update();
      break;
    case res::IDC_AUDIO_REWIND:
    case res::IDC_AUDIO_FORWARD: Update(); break;
    case res::IDC_AUDIO_CAPABILITIES: {
      CAudioSettingsDlg settings(this);
      settings.DoModal();
      break;
    }
    default: CAppDialog::OnCommand(id, code);
  }
}

void CAudioPlaybackDlg::OnTimer(int id) {
  if (id == kPollTimer) Update();
}

void CAudioPlaybackDlg::Shutdown() {
  if (m_nTimer) KillTimer(m_nTimer);
  // With the id at 0, a second call, from the destructor after OK or Cancel, leaves the timer
  // alone.
  m_nTimer = 0;
  m_wave.Stop();
}

void CAudioPlaybackDlg::OnOK() {
  Shutdown();
  CAppDialog::OnOK();
}

void CAudioPlaybackDlg::OnCancel() {
  Shutdown();
  CAppDialog::OnCancel();
}

CAudioSettingsDlg::CAudioSettingsDlg(QWidget* parent) : CAppDialog(res::IDD_AUDIO_SETTINGS, parent) {}

BOOL CAudioSettingsDlg::OnInitDialog() {
  CAppDialog::OnInitDialog();
  auto* devices = Item<QComboBox>(res::IDC_AUDIO_DEVICES);
  if (!devices) return 1;
  CWaveOut* out = GetWaveOut();
  const int count = out ? out->DeviceCount() : 0;
  if (count <= 0) {
    // The item's data of -1 makes ShowDeviceFormats return without asking for a device.
    devices->addItem(QStringLiteral("No Devices"), -1);
    devices->setCurrentIndex(0);
    return 1;
  }
  for (int i = 0; i < count; ++i) devices->addItem(platform::ToQString(out->DeviceName(i)), i);
  devices->setCurrentIndex(0);
  ShowDeviceFormats();
  return 1;
}

void CAudioSettingsDlg::ShowDeviceFormats() {
  auto* devices = Item<QComboBox>(res::IDC_AUDIO_DEVICES);
  const int device = devices && devices->currentIndex() >= 0 ? devices->currentData().toInt() : -1;
  if (device < 0 || !GetWaveOut()) return;
  m_nLastDevice = device;
  m_dwFormats = GetWaveOut()->FormatBits(device);
  // Each bit stands for one whole format, and the boxes show the union: 0x880 checks 22 and 44
  // kHz, stereo and 16 bit.
  const FormatChecks c = ChecksOf(m_dwFormats);
  const std::pair<int, bool> boxes[] = {
      {res::IDC_AUDIO_11KHZ, c.khz11}, {res::IDC_AUDIO_22KHZ, c.khz22}, {res::IDC_AUDIO_44KHZ, c.khz44},
      {res::IDC_AUDIO_MONO, c.mono},   {res::IDC_AUDIO_STEREO, c.stereo}, {res::IDC_AUDIO_8BIT, c.bit8},
      {res::IDC_AUDIO_16BIT, c.bit16},
  };
  for (const auto& [id, checked] : boxes)
    if (auto* box = Item<QCheckBox>(id)) box->setChecked(checked);
}

void CAudioSettingsDlg::OnCommand(int id, int code) {
  if (id == res::IDC_AUDIO_DEVICES && code == kLbnSelChange)
    ShowDeviceFormats();
  else
    CAppDialog::OnCommand(id, code);
}

}  // namespace media
