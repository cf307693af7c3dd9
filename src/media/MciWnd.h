#pragma once
// The media-control window: one media file in a child window, with open, play, stop, pause,
// seek and step as single requests, an optional play bar, and three things of its own: a poll
// timer that tells a notify window that the device stands still, mouse messages handed on to the
// parent, and a play request that is asked again until the device plays.
//
// The window is made by the window system (CMciSite) and attached before Create; until then, and
// after Destroy, every request reports -1 (or 0 where said).
#include <cstdint>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"
#include "media/MciBackend.h"

class CPageObject;

namespace media {

class CMCIWnd {
 public:
  static constexpr int kPollTimer = 10;
  static constexpr int kPollMs = 500;
  // Play's checks, each a timer period apart.
  static constexpr int kPlayCheckTimer = 11;
  static constexpr int kPlayCheckMs = 333;
  static constexpr int kPlayChecks = 12;
  // What a device answers to a request it cannot carry out.
  static constexpr int kUnsupported = 274;
  static constexpr int kOpenFailed = 275;
  static constexpr int kSeekFailed = 276;
  // The height of the play bar under the picture.
  static constexpr int kPlayBarHeight = 26;

  CMCIWnd();
  virtual ~CMCIWnd();
  CMCIWnd(const CMCIWnd&) = delete;
  CMCIWnd& operator=(const CMCIWnd&) = delete;

  // The window the system made for this object; null detaches it.
  void AttachSite(CMciSite* site);
  CMciSite* GetSite() const { return m_pSite; }
  bool HasWindow() const { return m_pSite != nullptr; }

  // Places the attached window and, with a notify window, starts the poll timer. 1 on success,
  // 0 without a window.
  BOOL CreateWindow(uint32_t style, const CRect& rect);
  // 0 when the file opened, else the open request's result. Ends the wait SetOpenAwaited began.
  int Open(const std::string& fileName);
  // The file is on its way (still being copied out of the course): until Open, Play, Pause and
  // Stop are not lost on a window with nothing open but remembered, the last one counting, for
  // the opener to carry out once the file is open (TakeAwaitedRequest). Starting a wait forgets
  // what an earlier one remembered.
  enum class AwaitedRequest { kNone, kPlay, kPause, kStop };
  void SetOpenAwaited(bool awaited);
  bool IsOpenAwaited() const { return m_bOpenAwaited; }
  AwaitedRequest TakeAwaitedRequest();
  // Asks for playing and returns at once; the checks run on a timer. Always 0.
  int Play();
  int Stop();
  int Pause();
  int Resume();
  int Home();
  int End();
  int Seek(int32_t frame);
  int Step(int32_t count);
  int PlayReverse();
  int Record();
  int Close();
  int Destroy();
  int GetMode() const;
  int IsPlaying() const;
  // In the current time format.
  int32_t GetPosition() const;
  int32_t GetLength() const { return m_nLength; }
  int IsAtStart() const;
  int IsAtEnd() const;
  int Realize();
  int SetRepeat(int flag);
  int GetRepeat() const;
  int ChangeStyles(uint32_t mask, uint32_t value);
  uint32_t GetStyles() const;
  void ShowPlayBar(int flag);
  bool HasPlayBar() const { return m_pSite && !(m_nStyles & MCIWNDF_NOPLAYBAR); }
  CRect GetSourceRect() const;
  // Shows only this part of the picture; an empty rectangle shows all of it again.
  int PutSource(const CRect& rect);
  // The part put, empty for all of the picture.
  const CRect& GetCropRect() const { return m_rcSource; }
  int GetZoom() const;
  // Sizes the window to the picture at that percentage (and the play bar under it).
  int SetZoom(int percent);
  std::string GetFileName() const;
  int GetTimeFormat() const { return m_pSite ? m_nTimeFormat : -1; }
  int SetTimeFormat(int format);

  // The timers of the window: the poll timer (any id but Play's) and Play's checks.
  void OnTimer(int id);
  // Mouse messages over the window, in its own client coordinates. Derived windows that handle
  // one themselves call these at their end.
  virtual void OnLButtonDown(uint32_t keys, CPoint point);
  virtual void OnLButtonUp(uint32_t keys, CPoint point);
  virtual void OnRButtonDown(uint32_t keys, CPoint point);
  virtual void OnRButtonUp(uint32_t keys, CPoint point);
  virtual void OnMouseMove(uint32_t keys, CPoint point);

  // Told whenever the device stands still (poll timer), set before CreateWindow.
  CPageObject* m_pNotifyWindow = nullptr;
  BOOL m_bRealizeBackground = 1;

 protected:
  // The play command of the window's own play bar.
  void SendPlayCommand();
  // The device learnt more about its media after the open (the picture size of containers that
  // tell it only with the first picture): derived windows that size themselves to it do it here.
  virtual void OnSourceKnown() {}
  // Play was asked while the file is awaited: a derived window whose file is no longer on its way
  // (its copy was given up) asks for it again here. Play is remembered for the open either way,
  // or carried out at once when the file opened meanwhile.
  virtual void OnPlayAwaited() {}

 private:
  void OnEnd();
  void OnError(const std::string& error);
  void OnKnown();
  // The length in frames, read in frames whatever the time format (not for wave files).
  void ReadLength();
  int SeekMs(int64_t ms);
  int32_t FramesNow() const;

  CMciSite* m_pSite = nullptr;
  int m_nRepeat = 0;
  int m_nTimerNesting = 0;
  int32_t m_nLength = 0;
  int m_nMode = MCI_MODE_STOP;
  int m_nTimeFormat = MCI_FORMAT_FRAMES;
  int m_nPlayChecksLeft = 0;
  int m_nZoom = 100;
  uint32_t m_nStyles = 0;
  CRect m_rcSource;  // empty: all of the picture
  std::string m_strOpenName;
  bool m_bOpenAwaited = false;
  AwaitedRequest m_awaitedRequest = AwaitedRequest::kNone;
};

}  // namespace media
