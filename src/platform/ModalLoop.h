#pragma once
// Whether a box or dialog that waits for a person is up. Its modal loop lets timers and posted
// calls through, as the program's main loop does; what must stand still while the learner reads
// it (a page's timed actions) asks here instead of each box holding it by hand. The window layer
// opens a ModalScope for every box and dialog it runs, on the interface thread.
#include <functional>

namespace platform {

class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

bool IsModalUp();

// Called each time the last box or dialog goes, after it has gone (IsModalUp() is false then). A
// layer above installs it to let go of what waited for the boxes; one at a time.
void SetModalEndedHandler(std::function<void()> handler);

}  // namespace platform
