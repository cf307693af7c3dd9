#include "media/AviPlayer.h"

#include "platform/MessageBox.h"
#include "storage/PageObjects.h"

namespace media {

namespace {

AviDeviceMaker& DeviceMaker() {
  static AviDeviceMaker maker;
  return maker;
}

}  // namespace

void SetAviDeviceMaker(AviDeviceMaker maker) { DeviceMaker() = std::move(maker); }

AviPlacement PlaceAviVideo(const CRect& area, const CRect& source, int stretchOption) {
  AviPlacement out;
  const int32_t areaWidth = area.Width(), areaHeight = area.Height();
  const int32_t videoWidth = source.Width(), videoHeight = source.Height();
  const int32_t dx = (areaWidth - videoWidth) / 2, dy = (areaHeight - videoHeight) / 2;
  out.stretch = stretchOption == 1;
  if (static_cast<uint32_t>(videoWidth) > static_cast<uint32_t>(areaWidth) ||
      static_cast<uint32_t>(videoHeight) > static_cast<uint32_t>(areaHeight)) {
    // Too large for the window: shown from its top left corner, cut by the window.
    out.stretch = true;
    out.destination = CRect(0, 0, videoWidth, videoHeight);
  } else if (stretchOption == 1) {
    out.destination = CRect(0, 0, videoWidth, videoHeight);
  } else {
    out.destination = CRect(source.left + dx, source.top + dy, videoWidth, videoHeight);
  }
  // Stretching uses the device's own destination: the whole window.
  out.hasDestination = stretchOption == 0;
  return out;
}

// Nothing to keep: a clip comes out of the course through its owner's view and the multimedia
// cache (Open), so the course file the callers hand over is not needed here.
CAviPlayer::CAviPlayer(CPmtFile*) {}

CAviPlayer::~CAviPlayer() { Close(); }

BOOL CAviPlayer::Open(CPageObject& owner, const std::string& fileName) {
  Close();
  const AviDeviceMaker& maker = DeviceMaker();
  m_pDevice = maker ? maker(owner) : nullptr;
  m_pOwner = &owner;
  if (!m_pDevice) return OpenFound(std::string()) ? 1 : 0;
  // The file comes out of the course into the multimedia cache first, as a video object's does,
  // without waiting for the copy.
  auto wait = std::make_shared<const char>(0);
  m_pOpenWait = wait;
  auto opened = std::make_shared<int>(1);
  ::CVideoWnd::FindMediaFileLater(owner.GetView(), fileName, wait,
                                  [this, opened](const std::string& path) { *opened = OpenFound(path) ? 1 : 0; });
  return *opened;
}

bool CAviPlayer::OpenFound(const std::string& path) {
  m_pOpenWait.reset();
  if (!m_pDevice || !m_pDevice->Open(path)) {
    m_nLastError = kErrorOpen;
    platform::MessageBoxRequest box;
    box.caption = "AVI Window: Error Opening Device!";
    box.text = m_pDevice ? m_pDevice->ErrorText().substr(0, 256) : "The device cannot be opened.";
    box.type = platform::kMbOk;
    Close();
    platform::ShowMessageBox(box);
    return false;
  }
  m_pDevice->onEnd = [this] {
    if (m_bRepeat && m_pDevice) {
      m_pDevice->Seek(0);
      m_pDevice->Play();
    } else {
      m_bPlaying = 0;
    }
  };
  // A Play while the clip was being copied starts it now.
  if (m_bPlaying) m_pDevice->Play();
  int stretch = 0, can = 0;
  m_pDevice->GetCanStretch(can);
  const bool known = m_pDevice->GetStretch(stretch);
  if (known && stretch != 1) {
    m_pDevice->SetStretch(true);
    return true;
  }
  // A device that reads its file after the open learns the clip's size later: placed again then.
  m_pDevice->onKnown = [this] { PlaceVideo(); };
  PlaceVideo();
  return true;
}

void CAviPlayer::PlaceVideo() {
  if (!m_pDevice || !m_pOwner) return;
  const CSize size = m_pDevice->SourceSize();
  const CRect source(0, 0, size.cx, size.cy);
  const CRect& window = m_pOwner->GetWindowRect();
  const CRect area = m_rcPlacement.left == -1 ? CRect(0, 0, window.Width(), window.Height()) : m_rcPlacement;
  const AviPlacement place = PlaceAviVideo(area, source, m_bStretch);
  m_pDevice->SetStretch(place.stretch);
  m_pDevice->PutDestination(place.hasDestination ? &place.destination : nullptr);
}

void CAviPlayer::Close() {
  m_pOpenWait.reset();
  if (m_pDevice) {
    // Nothing the device reports from here on concerns this player.
    m_pDevice->onEnd = nullptr;
    m_pDevice->onKnown = nullptr;
    m_pDevice->onError = nullptr;
    // The device ends its clip on its own way out, as a video object's does: the library's player
    // is handed to the delayed stop, which lets the pictures on their way arrive first. Stopping
    // and closing it here would wait for them on the interface thread, holding the page change.
    m_pDevice.reset();
  }
  m_bPlaying = 0;
}

BOOL CAviPlayer::Fail(int code) {
  m_nLastError = code;
  Close();
  return 0;
}

void CAviPlayer::Realize() {
  // True-colour displays have no palettes: realizing, in front or behind, changes nothing.
}

BOOL CAviPlayer::Play(BOOL repeat, BOOL realizeBackground) {
  m_bRealizeBackground = realizeBackground;
  Realize();
  if (!m_pDevice) {
    m_nLastError = kErrorInvalidDevice;
    return 0;
  }
  m_bRepeat = repeat;
  if (m_pOpenWait) {
    // Still being copied: it starts once it opens.
    m_bPlaying = 1;
    return 1;
  }
  m_pDevice->Play();
  if (m_pDevice->GetState() != CMciBackend::State::kPlaying) return Fail(kErrorRequest);
  m_bPlaying = 1;
  return 1;
}

BOOL CAviPlayer::Pause() {
  if (!m_pDevice) {
    m_nLastError = kErrorInvalidDevice;
    return 0;
  }
  m_pDevice->Pause();
  m_bPlaying = 0;
  return 1;
}

bool CAviPlayer::PauseIfPlaying() { return !m_bPlaying || Pause(); }

int64_t CAviPlayer::Frames(int64_t ms) const { return MsToFrames(ms, m_pDevice->FrameRate()); }

BOOL CAviPlayer::SeekToStart(BOOL realizeBackground) {
  if (!PauseIfPlaying()) return 0;
  m_bRealizeBackground = realizeBackground;
  Realize();
  if (!m_pDevice || !m_pDevice->Seek(0)) {
    m_nLastError = m_pDevice ? kErrorRequest : kErrorInvalidDevice;
    return 0;
  }
  return 1;
}

BOOL CAviPlayer::StepForward() {
  if (!PauseIfPlaying()) return 0;
  if (!m_pDevice) return Fail(kErrorInvalidDevice);
  const int64_t length = Frames(m_pDevice->Duration());
  const int64_t position = Frames(m_pDevice->Position());
  if (length == position) return 1;
  if (!m_pDevice->Seek(FramesToMs(position + 1, m_pDevice->FrameRate()))) return Fail(kErrorRequest);
  return 1;
}

BOOL CAviPlayer::StepBack() {
  if (!PauseIfPlaying()) return 0;
  if (!m_pDevice) return Fail(kErrorInvalidDevice);
  const int64_t position = Frames(m_pDevice->Position());
  if (!m_pDevice->Seek(FramesToMs(position > 0 ? position - 1 : 0, m_pDevice->FrameRate()))) return Fail(kErrorRequest);
  return 1;
}

}  // namespace media
