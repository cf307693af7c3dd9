#pragma once
// What the media-control window stands on: a back end that plays one media file (the real one
// plays through the window system's multimedia library, tests use a fake), and the window side
// that the window system gives it (placement, timers, posted calls, the parent it talks to).
// Both are plain interfaces so that the window's own logic runs and is tested without Qt.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Rect.h"
#include "foundation/Size.h"

namespace media {

// The modes a device reports.
enum : int {
  MCI_MODE_NOT_READY = 524,
  MCI_MODE_STOP = 525,
  MCI_MODE_PLAY = 526,
  MCI_MODE_PAUSE = 529,
};

// The notice posted to the notify window while the device stands still.
enum : uint32_t { MM_MCINOTIFY = 953 };

// Time formats.
enum : int { MCI_FORMAT_MILLISECONDS = 0, MCI_FORMAT_FRAMES = 3 };

// Styles of the media-control window (the low word; the high word holds the window styles).
inline constexpr uint32_t MCIWNDF_NOAUTOSIZEWINDOW = 0x1;
inline constexpr uint32_t MCIWNDF_NOPLAYBAR = 0x2;
inline constexpr uint32_t MCIWNDF_NOMENU = 0x8;
inline constexpr uint32_t MCIWNDF_SHOWPOS = 0x20;
inline constexpr uint32_t MCIWNDF_SHOWMODE = 0x40;
inline constexpr uint32_t MCIWNDF_NOOPEN = 0x8000;

// Mouse messages the window hands on to its parent.
enum class MciMouse { kLButtonDown, kLButtonUp, kRButtonDown, kRButtonUp, kMouseMove };

// Frames and milliseconds through the frame rate; a clip whose rate is unknown counts one frame
// per millisecond, so that frame requests still land somewhere sensible.
int64_t MsToFrames(int64_t ms, double framesPerSecond);
int64_t FramesToMs(int64_t frames, double framesPerSecond);

class CMciBackend {
 public:
  enum class State { kStopped, kPlaying, kPaused };

  virtual ~CMciBackend() = default;
  // False when the file cannot be played; the reason is in ErrorText().
  virtual bool Open(const std::string& path) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // Stops and goes back to the start.
  virtual void Stop() = 0;
  virtual bool Seek(int64_t ms) = 0;
  virtual int64_t Position() const = 0;  // ms
  virtual int64_t Duration() const = 0;  // ms; 0 when unknown
  virtual double FrameRate() const = 0;  // 0 when unknown
  virtual CSize SourceSize() const = 0;  // (0, 0) when unknown or without pictures
  virtual State GetState() const = 0;
  virtual std::string ErrorText() const = 0;

  // Set by the owner: playback reached the end of the media; playback failed (also an open that
  // turned out to be unplayable once the file was read); the device learnt more about the media
  // after Open returned (its length and rate once the file was read, its picture size with the
  // first picture for containers that tell it no sooner).
  std::function<void()> onEnd;
  std::function<void(const std::string& error)> onError;
  std::function<void()> onKnown;
};

// One entry of a popup menu: its command and its text.
using MciMenuItem = std::pair<int, std::string>;

class CMciSite {
 public:
  virtual ~CMciSite() = default;
  virtual CMciBackend& Backend() = 0;
  // The window's place in its parent's client area.
  virtual void MoveTo(const CRect& rect, bool repaint) = 0;
  virtual CRect GetPlace() const = 0;
  // Timers of the window by id; setting a running id restarts it.
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
  // Runs the call after the current handler; dropped when the window goes first.
  virtual void Post(std::function<void()> call) = 0;
  // The styles, zoom or source rectangle changed: draw again.
  virtual void Redraw() = 0;
  // Closes the device and destroys the window.
  virtual void DestroySite() = 0;
  // The parent acts as if its own control had sent it its command (a parent button clicks).
  virtual void CommandParent() = 0;
  // The same mouse message with the same key flags, at the same point of this window.
  virtual void ForwardMouse(MciMouse message, uint32_t keys, CPoint point) = 0;
  // Shows a popup menu at a point of the window and returns the chosen command, 0 for none.
  virtual int TrackMenu(const std::vector<MciMenuItem>& items, CPoint point) = 0;
  // The owning window object went away: nothing may be called on it any more.
  virtual void Detach() = 0;
};

}  // namespace media
