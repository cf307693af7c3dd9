#include "media/VideoWnd.h"

#include "foundation/Sounds.h"

namespace media {

namespace {

// The caption and sizing frame that the request to stop and reset takes away.
constexpr uint32_t kCaptionAndFrame = 0x00C00000u | 0x00040000u;

}  // namespace

CVideoWnd::CVideoWnd(CModelView* view) : ::CVideoWnd(view) { m_bRealizeBackground = 1; }

CVideoWnd::~CVideoWnd() {
  AttachSite(nullptr);
  DestroyWindow();
}

BOOL CVideoWnd::Create(uint32_t style, const CRect& rect, int32_t id) {
  style |= static_cast<uint32_t>(WS_CHILD) | MCIWNDF_NOOPEN | MCIWNDF_NOMENU | MCIWNDF_SHOWPOS | MCIWNDF_SHOWMODE;
  if (!m_bPlayBar) style |= MCIWNDF_NOPLAYBAR;
  CMCIWnd::m_pNotifyWindow = ::CVideoWnd::m_pNotifyWindow;
  // The window factory attaches the media window's site while it makes the window.
  if (!::CVideoWnd::Create(style, rect, id)) return 0;
  return CreateWindow(style, rect);
}

int CVideoWnd::LoadMedia() {
  // Open ends the wait, whether the file is found at once or after its copy.
  SetOpenAwaited(true);
  return ::CVideoWnd::LoadMedia();
}

void CVideoWnd::OnMediaOpened() {
  switch (TakeAwaitedRequest()) {
    case AwaitedRequest::kPlay: CMCIWnd::Play(); break;
    case AwaitedRequest::kPause: CMCIWnd::Pause(); break;
    // Opened, it stands at its start already.
    case AwaitedRequest::kStop: break;
    case AwaitedRequest::kNone: ::CVideoWnd::OnMediaOpened(); break;
  }
}

void CVideoWnd::SetRepeat(BOOL repeat) {
  m_bRepeat = repeat;
  CMCIWnd::SetRepeat(repeat);
}

void CVideoWnd::ShowPlayBar(BOOL show) {
  m_bPlayBar = show;
  CMCIWnd::ShowPlayBar(show);
}

void CVideoWnd::OnLButtonDown(uint32_t keys, CPoint point) {
  if (GetMode() == MCI_MODE_PLAY) {
    PlayBeepResource();
    CMCIWnd::Stop();
  } else {
    Home();
    CMCIWnd::Play();
  }
  CMCIWnd::OnLButtonDown(keys, point);
}

void CVideoWnd::OnRButtonDown(uint32_t keys, CPoint point) {
  if (CMciSite* site = GetSite()) {
    switch (site->TrackMenu({{kCmdPlay, "&Play"}, {kCmdPause, "Pause"}, {kCmdStop, "Stop"}}, point)) {
      case kCmdPlay: CMCIWnd::Play(); break;
      case kCmdPause: Pause(); break;
      case kCmdStop: CMCIWnd::Stop(); break;
      default: break;
    }
  }
  CMCIWnd::OnRButtonDown(keys, point);
}

void CVideoWnd::OnStopAndReset() {
  CMCIWnd::Stop();
  Home();
  ShowWindow(SW_HIDE);
  ChangeStyles(kCaptionAndFrame, 0);
  m_bFrameRemoved = 1;
  InvalidateWindow(true);
  ShowWindow(SW_SHOW);
}

void CVideoWnd::OnPlayAwaited() {
  if (!IsMediaPending()) LoadMedia();
}

void CVideoWnd::OnSourceKnown() {
  if (m_onSourceKnown) m_onSourceKnown();
}

void InstallVideoObjects() {
  GetPageObjectFactories().video = [](CModelView* view) -> std::unique_ptr<::CVideoWnd> {
    return std::make_unique<CVideoWnd>(view);
  };
}

}  // namespace media
