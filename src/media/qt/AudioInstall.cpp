/*
 * Connects the media code to a Qt sound output and fills the hooks through which other code asks
 * for sound. InstallAudio builds one process-wide object and hands out raw pointers to its output,
 * bridge and MIDI driver, so that object must outlast their use. Short sounds go through the
 * bridge, which reads a wave image from memory, writes it to whichever output is set at that
 * moment, and blocks until the buffer is reported played or a time limit passes.
 */
#include "media/qt/AudioInstall.h"

#include <QApplication>
#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "foundation/Sounds.h"
#include "foundation/qt/WindowUtil.h"
#include "media/AudioPlayers.h"
#include "media/MidiSynth.h"
#include "media/RiffIoSlots.h"
#include "media/RiffWave.h"
#include "media/WaveSounds.h"
#include "media/qt/AudioDialogs.h"
#include "media/qt/VideoBackend.h"
#include "media/qt/WaveOutQt.h"
#include "platform/MessageBox.h"
#include "storage/ActionPlayers.h"
#include "storage/AppFile.h"

namespace media {
namespace {

// The device check and the short synchronous sounds of the foundation, on the installed output.
class WavePlayerBridge : public CWavePlayer {
 public:
  bool HasDevice() override {
    CWaveOut* out = GetWaveOut();
    return out && out->DeviceCount() > 0;
  }

  // Returns 1 only when the device reports the buffer played in time. No output, an empty or
  // unreadable image, a format other than PCM, a failed open and a timeout all give 0.
  int PlaySync(const void* wave, size_t size) override {
    CWaveOut* out = GetWaveOut();
    if (!out || !wave || size == 0) return 0;
    // The image is read by the one RIFF reader, through a stream over the bytes.
    static const ResourceId kType = ResourceId::Name("WAVE");
    static const ResourceId kName = ResourceId::Name("PLAYING SOUND");
    // The bytes are registered only for the read, because OpenResource finds them by type and
    // name; the entry is removed before playback, also when reading failed.
    CResourceLoader::Register(kType, kName, wave, size);
    CAppFile file;
    WaveFileInfo info;
    const bool read = file.OpenResource(kName, kType, CFile::modeRead) && ReadWaveFile(file, info).result == 0 &&
                      info.format.tag == kFormatPcm;
    std::string samples;
    if (read) {
      samples.resize(info.dataSize);
      file.Seek(info.dataOffset, 0);
      // Cuts the buffer to what was really read: a header promising 2000 bytes with 1500 present
      // leaves 1500.
      samples.resize(file.Read(samples.data(), samples.size()));
    }
    file.Close();
    CResourceLoader::Unregister(kType, kName);
    if (samples.empty()) return 0;

    struct Waiter {
      std::mutex lock;
      std::condition_variable done;
      bool played = false;
    };
    // Shared with the callback, which may still run after the wait below has given up; a plain
    // local would be gone by then.
    auto waiter = std::make_shared<Waiter>();
    const PcmFormat format{info.format.channels, info.format.rate, info.format.bits};
    std::unique_ptr<CWaveOutDevice> device;
    const int opened = out->Open(
        format,
        [waiter](int) {
          std::lock_guard<std::mutex> hold(waiter->lock);
          waiter->played = true;
          waiter->done.notify_all();
        },
        device);
    if (opened != kMmNoError || !device) return 0;
    device->Write(0, reinterpret_cast<const uint8_t*>(samples.data()), samples.size());
    // A device that stops reporting does not hold the program for longer than the sound and a
    // second.
    const auto limit = std::chrono::milliseconds(1000 + uint64_t{1000} * samples.size() / std::max<uint32_t>(format.ByteRate(), 1));
    bool played;
    {
      std::unique_lock<std::mutex> hold(waiter->lock);
      // The flag is tested before sleeping, so a report that came earlier is not missed. For 4000
      // bytes at 8000 bytes a second the limit is 1000 + 500 = 1500 ms.
      played = waiter->done.wait_for(hold, limit, [&] { return waiter->played; });
    }
    device->Close();
    return played ? 1 : 0;
  }
};

struct Installed {
  std::unique_ptr<CQtWaveOut> output;
  WavePlayerBridge bridge;
  std::unique_ptr<CMidiSynthDriver> midi;
  CIoSlotsInstaller ioSlots;
};

}  // namespace

void InstallAudio() {
  static std::unique_ptr<Installed> installed;
  // A repeated call must not rebuild anything: pointers to these parts are already in use, and an
  // output set since then stays in place.
  if (installed) return;
  PrepareMediaLibrary();
  installed = std::make_unique<Installed>();
  installed->output = std::make_unique<CQtWaveOut>(CQtWaveOut::NullRequested());
  SetWaveOut(installed->output.get());
  // A queued call runs the task later in the application's event loop, even if posted from that
  // same thread. Without an application object the task is dropped.
  SetInterfacePoster([](std::function<void()> task) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  });
  SetWavePlayer(&installed->bridge);
  // An empty result means an unknown name and becomes nullopt, so "CHIME" counts as not found
  // while "BEEP" yields its bytes.
  SetWaveResourceFinder([](const std::string& name) -> std::optional<std::string> {
    std::string sound = ProgramSound(name);
    if (sound.empty()) return std::nullopt;
    return sound;
  });
  installed->midi = std::make_unique<CMidiSynthDriver>(DefaultSoundFont());
  SetMciDriver(installed->midi.get());
  SetMciBeep([] { Beep(platform::kMbIconExclamation); });
  InstallAudioActionPlayers();
  // The course is set before DoModal, which returns only once the dialog has ended.
  GetActionPlayers().audioPlayback = [](CPageObject*, const std::string& media, CPmtFile* course) {
    CAudioPlaybackDlg dlg(QApplication::activeWindow(), media);
    dlg.SetCourse(course);
    dlg.DoModal();
  };
}

}  // namespace media
