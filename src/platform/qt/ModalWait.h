#pragma once
// What every box, dialog and popup menu that waits for a person holds while it waits: RunModal,
// RunSelfEndingModal, RunMenu and the message boxes, the one road of each into a modal loop (a
// dialog, box or menu of the program runs through one of them, never through exec() of its own).
// The ordinary pointer shows, and platform::IsModalUp() is true, so that a page's timed actions
// stand still under any box without the box knowing of them.
#include "platform/ModalLoop.h"
#include "platform/qt/Dialogs.h"

namespace platform {

class ModalWait {
 public:
  ModalWait() = default;
  ModalWait(const ModalWait&) = delete;
  ModalWait& operator=(const ModalWait&) = delete;

 private:
  ModalScope m_scope;
  ModalCursorPause m_cursor;
};

}  // namespace platform
