/*
 * Implements a media-control window's behaviour on top of a CMciSite, which supplies the back end,
 * timers, posted calls and drawing. A site must be attached before the window can do anything;
 * Open then loads a file, and Play, Stop and the seeks drive it. The mode reported to callers is
 * kept in m_nMode and updated by commands and by the back end's end and error callbacks. Two
 * timers run alongside: one repeats the play command until it takes, the other tells the notify
 * window while the device stands still.
 */
#include "media/MciWnd.h"

#include <cctype>
#include <cmath>

#include "foundation/AppMessageBox.h"
#include "platform/Ascii.h"
#include "platform/Codepage.h"
#include "storage/PageObjects.h"

namespace media {

namespace {

constexpr uint32_t kMsgFile = 61000;

// Compares the last three characters without requiring a dot. The length check keeps size() - 3
// from wrapping round, which would make substr throw.
bool EndsInWav(const std::string& name) {
  if (name.size() < 3) return false;
  return ascii::EqualNoCase(std::string_view(name).substr(name.size() - 3), "WAV");
}

}  // namespace

int64_t MsToFrames(int64_t ms, double framesPerSecond) {
  if (framesPerSecond <= 0) return ms;
  return static_cast<int64_t>(std::llround(static_cast<double>(ms) * framesPerSecond / 1000.0));
}

int64_t FramesToMs(int64_t frames, double framesPerSecond) {
  if (framesPerSecond <= 0) return frames;
  return static_cast<int64_t>(std::llround(static_cast<double>(frames) * 1000.0 / framesPerSecond));
}

CMCIWnd::CMCIWnd() = default;

// The back end's callbacks capture this object, so they are cleared before it goes.
CMCIWnd::~CMCIWnd() { AttachSite(nullptr); }

// Leaves the old site detached but not destroyed; Destroy does that. Attaching the same site again
// changes nothing.
void CMCIWnd::AttachSite(CMciSite* site) {
  if (m_pSite == site) return;
  if (m_pSite) {
    m_pSite->Backend().onEnd = nullptr;
    m_pSite->Backend().onError = nullptr;
    m_pSite->Backend().onKnown = nullptr;
    m_pSite->Detach();
  }
  m_pSite = site;
  if (!m_pSite) return;
  m_pSite->Backend().onEnd = [this] { OnEnd(); };
  m_pSite->Backend().onError = [this](const std::string& error) { OnError(error); };
  m_pSite->Backend().onKnown = [this] { OnKnown(); };
}

BOOL CMCIWnd::CreateWindow(uint32_t style, const CRect& rect) {
  if (!m_pSite) return 0;
  m_nStyles = style;
  m_pSite->MoveTo(rect, false);
  // The poll starts here only if m_pNotifyWindow is already set, so set it before calling
  // CreateWindow.
  if (m_pNotifyWindow) m_pSite->StartTimer(kPollTimer, kPollMs);
  return 1;
}

// Forgets the remembered request whichever way the flag is set, so take the request before calling
// this.
void CMCIWnd::SetOpenAwaited(bool awaited) {
  m_bOpenAwaited = awaited;
  m_awaitedRequest = AwaitedRequest::kNone;
}

CMCIWnd::AwaitedRequest CMCIWnd::TakeAwaitedRequest() {
  const AwaitedRequest request = m_awaitedRequest;
  m_awaitedRequest = AwaitedRequest::kNone;
  return request;
}

int CMCIWnd::Open(const std::string& fileName) {
  // Cleared directly and not through SetOpenAwaited, so a request made during the wait is still
  // there for TakeAwaitedRequest.
  m_bOpenAwaited = false;
  if (!m_pSite) return -1;
  CMciBackend& backend = m_pSite->Backend();
  // Ends the previous file's play checks first, so that a late tick cannot start the new file.
  m_nMode = MCI_MODE_STOP;
  m_nPlayChecksLeft = 0;
  m_pSite->StopTimer(kPlayCheckTimer);
  if (!backend.Open(fileName)) {
    AppMessageBoxF(kMsgFile + 1, platform::kMbIconStop, "MCIWndOpen(%s) Failed",
                   platform::FileNameToCourseText(fileName).c_str());
    return kOpenFailed;
  }
  // Set only after a successful open, and before ReadLength, which looks at the name's ending.
  m_strOpenName = fileName;
  Realize();
  ReadLength();
  if (Home() != 0) AppMessageBox(kMsgFile + 2, "CMCIWnd::Home() failed.", platform::kMbIconExclamation);
  m_pSite->Redraw();
  return 0;
}

// Keeps the length in frames: 1000 ms at 10 frames per second gives 10. A name ending in WAV
// leaves m_nLength as it was.
void CMCIWnd::ReadLength() {
  if (EndsInWav(m_strOpenName)) return;
  const CMciBackend& backend = m_pSite->Backend();
  const int format = GetTimeFormat();
  SetTimeFormat(MCI_FORMAT_FRAMES);
  m_nLength = static_cast<int32_t>(MsToFrames(backend.Duration(), backend.FrameRate()));
  SetTimeFormat(format != 0 ? MCI_FORMAT_FRAMES : MCI_FORMAT_MILLISECONDS);
}

void CMCIWnd::OnKnown() {
  if (!m_pSite) return;
  // A device that reads its file after the open learns the length only now.
  ReadLength();
  m_pSite->Redraw();
  OnSourceKnown();
}

void CMCIWnd::SendPlayCommand() {
  CMciBackend& backend = m_pSite->Backend();
  if (!backend.IsOpen()) return;
  // Set before the call, because a back end may report an error from inside Play; OnError's stop
  // mode would otherwise be overwritten.
  m_nMode = MCI_MODE_PLAY;
  backend.Play();
}

int CMCIWnd::Play() {
  if (!m_pSite) return 0;
  if (m_bOpenAwaited) OnPlayAwaited();
  // Tested again in case OnPlayAwaited ended the wait. If it did not, the request is stored, and a
  // later Stop or Pause replaces it.
  if (m_bOpenAwaited) {
    m_awaitedRequest = AwaitedRequest::kPlay;
    return 0;
  }
  SendPlayCommand();
  // The device is asked again until it plays; the checks run on a timer so that the window
  // system keeps going meanwhile.
  m_nPlayChecksLeft = kPlayChecks;
  m_pSite->StartTimer(kPlayCheckTimer, kPlayCheckMs);
  return 0;
}

int CMCIWnd::Stop() {
  if (!m_pSite) return -1;
  if (m_bOpenAwaited) {
    m_awaitedRequest = AwaitedRequest::kStop;
    return 0;
  }
  // Done before the open check, so that Stop also ends the retries of a Play whose device is not
  // open.
  m_nMode = MCI_MODE_STOP;
  m_nPlayChecksLeft = 0;
  m_pSite->StopTimer(kPlayCheckTimer);
  CMciBackend& backend = m_pSite->Backend();
  if (!backend.IsOpen()) return kUnsupported;
  backend.Stop();
  Home();
  return 0;
}

int CMCIWnd::Pause() {
  if (!m_pSite) return -1;
  if (m_bOpenAwaited) {
    m_awaitedRequest = AwaitedRequest::kPause;
    return 0;
  }
  CMciBackend& backend = m_pSite->Backend();
  if (!backend.IsOpen()) return kUnsupported;
  backend.Pause();
  m_nMode = MCI_MODE_PAUSE;
  return 0;
}

// Sends the command once; unlike Play, it starts no checks.
int CMCIWnd::Resume() {
  if (!m_pSite) return -1;
  if (!m_pSite->Backend().IsOpen()) return kUnsupported;
  SendPlayCommand();
  return 0;
}

// Callers check m_pSite first. The mode becomes stop even when the seek fails, since a playing
// device has been paused by then.
int CMCIWnd::SeekMs(int64_t ms) {
  CMciBackend& backend = m_pSite->Backend();
  if (!backend.IsOpen()) return kUnsupported;
  // A seek leaves the device standing at the new place.
  if (m_nMode == MCI_MODE_PLAY) backend.Pause();
  m_nMode = MCI_MODE_STOP;
  const bool ok = backend.Seek(ms);
  m_pSite->Redraw();
  return ok ? 0 : kSeekFailed;
}

int CMCIWnd::Home() {
  if (!m_pSite) return -1;
  return SeekMs(0);
}

int CMCIWnd::End() {
  if (!m_pSite) return -1;
  return SeekMs(m_pSite->Backend().Duration());
}

// Frames count from 0, so m_nLength itself is refused. Frame 5 at 10 frames per second seeks to
// 500 ms.
int CMCIWnd::Seek(int32_t frame) {
  if (!m_pSite || frame >= m_nLength) return -1;
  return SeekMs(FramesToMs(frame, m_pSite->Backend().FrameRate()));
}

int32_t CMCIWnd::FramesNow() const {
  const CMciBackend& backend = m_pSite->Backend();
  return static_cast<int32_t>(MsToFrames(backend.Position(), backend.FrameRate()));
}

int CMCIWnd::Step(int32_t count) {
  if (!m_pSite) return -1;
  const int32_t now = FramesNow();
  const double rate = m_pSite->Backend().FrameRate();
  // Added in 64 bits so that a large count cannot overflow. With 10 frames, 5 forward from frame 8
  // gives 13 and lands on frame 9; 5 back from frame 2 gives -3 and lands on 0.
  const int64_t target = static_cast<int64_t>(now) + count;
  if (count >= 0 && static_cast<uint32_t>(target) > static_cast<uint32_t>(m_nLength))
    return SeekMs(FramesToMs(m_nLength - 1, rate));
  return SeekMs(FramesToMs(target < 0 ? 0 : target, rate));
}

int CMCIWnd::PlayReverse() { return m_pSite ? kUnsupported : -1; }

int CMCIWnd::Record() { return m_pSite ? kUnsupported : -1; }

// The site stays attached, so another file can be opened afterwards.
int CMCIWnd::Close() {
  if (!m_pSite) return -1;
  m_nMode = MCI_MODE_STOP;
  m_nPlayChecksLeft = 0;
  m_pSite->StopTimer(kPlayCheckTimer);
  m_pSite->Backend().Close();
  m_pSite->Redraw();
  return 0;
}

int CMCIWnd::Destroy() {
  if (!m_pSite) return 0;
  // Kept in a local because AttachSite clears m_pSite. Detaching first means that destroying the
  // site can no longer call back into this object.
  CMciSite* site = m_pSite;
  AttachSite(nullptr);
  site->DestroySite();
  return 0;
}

int CMCIWnd::GetMode() const {
  if (!m_pSite) return -1;
  // A device that is not open stands still, so that whoever waits for its end is told.
  return m_pSite->Backend().IsOpen() ? m_nMode : MCI_MODE_STOP;
}

int CMCIWnd::IsPlaying() const { return m_pSite && GetMode() == MCI_MODE_PLAY ? 1 : 0; }

// Answers in the current time format: at 500 ms and 10 frames per second, 5 in frames or 500 in
// milliseconds.
int32_t CMCIWnd::GetPosition() const {
  if (!m_pSite) return -1;
  if (m_nTimeFormat == MCI_FORMAT_FRAMES) return FramesNow();
  return static_cast<int32_t>(m_pSite->Backend().Position());
}

int CMCIWnd::IsAtStart() const { return GetPosition() == 0 ? 1 : 0; }

// The last frame is one less than the length: with 10 frames, position 9 counted in frames.
int CMCIWnd::IsAtEnd() const { return m_nLength == GetPosition() + 1 ? 1 : 0; }

// True-colour displays have no palettes to realize.
int CMCIWnd::Realize() { return m_pSite ? 0 : -1; }

int CMCIWnd::SetRepeat(int flag) {
  if (!m_pSite) return -1;
  m_nRepeat = flag;
  return 0;
}

int CMCIWnd::GetRepeat() const { return m_pSite ? m_nRepeat : 0; }

int CMCIWnd::ChangeStyles(uint32_t mask, uint32_t value) {
  if (!m_pSite) return 0;
  // Only bits in the mask change: styles 0x22 with mask 0x2 and value 0 become 0x20.
  m_nStyles = (m_nStyles & ~mask) | (value & mask);
  m_pSite->Redraw();
  return 0;
}

uint32_t CMCIWnd::GetStyles() const { return m_pSite ? m_nStyles : 0; }

// The style bit means no play bar, so showing the bar clears it.
void CMCIWnd::ShowPlayBar(int flag) { ChangeStyles(MCIWNDF_NOPLAYBAR, flag ? 0u : MCIWNDF_NOPLAYBAR); }

CRect CMCIWnd::GetSourceRect() const {
  const CRect unknown(0, 0, 320, 240);
  if (!m_pSite) return unknown;
  // A rectangle from PutSource wins; putting an empty one returns to the clip's own size, or to
  // 320 x 240 while that is unknown.
  if (!m_rcSource.IsRectEmpty()) return m_rcSource;
  const CSize size = m_pSite->Backend().SourceSize();
  if (size.cx <= 0 || size.cy <= 0) return unknown;
  return CRect(0, 0, size.cx, size.cy);
}

int CMCIWnd::PutSource(const CRect& rect) {
  if (!m_pSite) return -1;
  m_rcSource = rect;
  m_pSite->Redraw();
  return 0;
}

int CMCIWnd::GetZoom() const { return m_pSite ? m_nZoom : -1; }

int CMCIWnd::SetZoom(int percent) {
  if (!m_pSite || percent <= 0) return -1;
  m_nZoom = percent;
  const CRect source = GetSourceRect();
  const CRect place = m_pSite->GetPlace();
  // The top left corner stays put. At 50 percent a 320 x 240 source becomes 160 x 120, with the
  // play bar added at its full height.
  const int32_t w = source.Width() * percent / 100;
  const int32_t h = source.Height() * percent / 100 + (HasPlayBar() ? kPlayBarHeight : 0);
  m_pSite->MoveTo(CRect(place.left, place.top, place.left + w, place.top + h), true);
  return 0;
}

// Without a site the name is the single byte 0xFF, which tells that case from the empty name of a
// window that has opened nothing.
std::string CMCIWnd::GetFileName() const { return m_pSite ? m_strOpenName : std::string(1, '\xFF'); }

int CMCIWnd::SetTimeFormat(int format) {
  if (!m_pSite) return -1;
  if (format != MCI_FORMAT_FRAMES && format != MCI_FORMAT_MILLISECONDS) return kUnsupported;
  m_nTimeFormat = format;
  return 0;
}

void CMCIWnd::OnTimer(int id) {
  if (!m_pSite) return;
  if (id == kPlayCheckTimer) {
    // SendPlayCommand sets the play mode only on an open device, so the retries end once it is
    // open or the count runs out.
    if (GetMode() == MCI_MODE_PLAY || m_nPlayChecksLeft <= 0) {
      m_nPlayChecksLeft = 0;
      m_pSite->StopTimer(kPlayCheckTimer);
      return;
    }
    --m_nPlayChecksLeft;
    SendPlayCommand();
    return;
  }
  // Posted every period for as long as the device stands still, before playback as well as
  // after it: the receivers decide from their own state whether it means that playback ended.
  ++m_nTimerNesting;
  // GetMode asks the back end, which may let another timer message in; the nested call sees a
  // count of 2 and posts nothing.
  if (m_nTimerNesting <= 1 && GetMode() == MCI_MODE_STOP && m_pNotifyWindow) {
    CPageObject* notify = m_pNotifyWindow;
    m_pSite->Post([notify] { notify->OnMediaNotify(); });
  }
  --m_nTimerNesting;
}

void CMCIWnd::OnEnd() {
  if (!m_pSite) return;
  // The device played: no more asking.
  m_nPlayChecksLeft = 0;
  m_pSite->StopTimer(kPlayCheckTimer);
  CMciBackend& backend = m_pSite->Backend();
  if (m_nRepeat && m_nMode == MCI_MODE_PLAY) {
    // Uses the back end directly, because SeekMs would pause the device and set the stop mode,
    // ending the repeat.
    backend.Seek(0);
    backend.Play();
    return;
  }
  m_nMode = MCI_MODE_STOP;
  // The play bar's button shows Play again; the last picture brings no repaint of its own.
  m_pSite->Redraw();
}

void CMCIWnd::OnError(const std::string& error) {
  (void)error;
  m_nMode = MCI_MODE_STOP;
  if (m_pSite) m_pSite->Redraw();
  if (!m_pSite || m_pSite->Backend().IsOpen()) return;
  // The device read the file after the open and could not play it: the open failed after all.
  // Reported after the device's own handler, and not at all once the window is gone.
  m_nPlayChecksLeft = 0;
  m_pSite->StopTimer(kPlayCheckTimer);
  // Copied into the posted call, which runs later and so does not depend on this object.
  const std::string name = platform::FileNameToCourseText(m_strOpenName);
  m_pSite->Post([name] { AppMessageBoxF(kMsgFile + 1, platform::kMbIconStop, "MCIWndOpen(%s) Failed", name.c_str()); });
}

void CMCIWnd::OnLButtonDown(uint32_t keys, CPoint point) {
  if (m_pSite) m_pSite->ForwardMouse(MciMouse::kLButtonDown, keys, point);
}

void CMCIWnd::OnLButtonUp(uint32_t keys, CPoint point) {
  if (!m_pSite) return;
  // A parent button acts as if clicked, then sees the release.
  m_pSite->CommandParent();
  // Checked again because the parent's command may have destroyed the window and detached the
  // site.
  if (m_pSite) m_pSite->ForwardMouse(MciMouse::kLButtonUp, keys, point);
}

void CMCIWnd::OnRButtonDown(uint32_t keys, CPoint point) {
  if (m_pSite) m_pSite->ForwardMouse(MciMouse::kRButtonDown, keys, point);
}

void CMCIWnd::OnRButtonUp(uint32_t keys, CPoint point) {
  if (m_pSite) m_pSite->ForwardMouse(MciMouse::kRButtonUp, keys, point);
}

void CMCIWnd::OnMouseMove(uint32_t keys, CPoint point) {
  if (m_pSite) m_pSite->ForwardMouse(MciMouse::kMouseMove, keys, point);
}

}  // namespace media
