#pragma once
// The players an action drives: the popup text window, the wave player, the MIDI window and the
// three modal viewers (Audio Playback, Image Viewer, Extended Text). Each is a small interface
// whose maker the subsystem that brings it sets at start-up, as GetPageObjectFactories() does
// for page objects. While a maker is empty, the action that needs it ends, traces which player
// is missing and reports "Can't Perform Action"; nothing pretends to have played. Video needs no
// maker here: it is a page object (MakeVideo).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "foundation/Rect.h"

class CMemoryBuffer;
class CModelView;
class CPageObject;
class CPmtFile;

// A read-only, bordered child window of the view that shows a rich-text document.
class CPopupTextWindow {
 public:
  virtual ~CPopupTextWindow() = default;
  // Creates the window at rect (view client coordinates), loads the document, raises and shows
  // it; 0 when it cannot be created.
  virtual BOOL Create(CModelView* view, const CRect& rect, int32_t id, const CMemoryBuffer& text) = 0;
  // Called once the handler of a click in the note's text (not its scroll bars) has returned, and
  // only while the window still exists; it may delete the window.
  std::function<void()> onClicked;
};

// Plays a wave file, read through the course file when it is stored there.
class CWave {
 public:
  virtual ~CWave() = default;
  // The small hidden window that carries the player, a child of the owner; 0 on failure.
  virtual BOOL Create(CPageObject* parent, const CRect& rect, int32_t id) = 0;
  // 0 when the file is open; otherwise the player has reported why.
  virtual int OpenFile(const std::string& name) = 0;
  virtual void Play() = 0;
  // Whether a file is still open (playing); false once playback ended.
  virtual BOOL IsOpen() const = 0;
};

// Plays a MIDI file from disk.
class CMidiWnd {
 public:
  virtual ~CMidiWnd() = default;
  virtual BOOL Create(CPageObject* parent, const CRect& rect, int32_t id) = 0;
  virtual void PlayFile(const std::string& path) = 0;
  virtual void Play() = 0;
  // Whether this window's sequencer is open.
  virtual BOOL IsOpen() const = 0;
};

struct ActionPlayers {
  std::function<std::unique_ptr<CPopupTextWindow>()> popup;
  std::function<std::unique_ptr<CWave>(CPmtFile* course)> wave;
  std::function<std::unique_ptr<CMidiWnd>()> midi;
  // Whether any MIDI sequencer is open in the process; none while no MIDI player is installed.
  std::function<BOOL()> midiSequencerOpen;
  // The modal viewers; each returns when its dialog has closed.
  std::function<void(CPageObject* parent, const std::string& media, CPmtFile* course)> audioPlayback;
  std::function<void(const std::string& media, CPmtFile* course)> imageViewer;
  std::function<void(const CMemoryBuffer& text)> extendedText;
};
ActionPlayers& GetActionPlayers();
