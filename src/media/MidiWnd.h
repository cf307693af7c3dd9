#pragma once
// The hidden MIDI window: owns one sequencer, plays a file with it and takes the device's end
// notification, which arrives posted like any other message.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Bool.h"
#include "media/MidiSequencer.h"

namespace media {

class CMidiWnd {
 public:
  CMidiWnd();
  virtual ~CMidiWnd();
  CMidiWnd(const CMidiWnd&) = delete;
  CMidiWnd& operator=(const CMidiWnd&) = delete;

  // Gives the sequencer this window as the target of its notifications.
  BOOL Create();
  // Closes an earlier device, opens the file and plays it; errors appear in the "MCI Error"
  // box. Always 1.
  int PlayFile(const std::string& name);
  uint32_t Play();
  // Whether the process's sequencer is open.
  static BOOL IsOpen();
  void Close();

  // The device's notification (posted to the interface thread).
  int OnMciNotify(uint32_t code);
  // The window is asked to close.
  void OnClose();

  CMciSequencer& Sequencer() { return m_sequencer; }

 private:
  CMciSequencer m_sequencer;
  // Notifications that arrive after the window is gone are dropped.
  std::shared_ptr<int> m_alive;
};

}  // namespace media
