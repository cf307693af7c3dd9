#include "platform/ModalLoop.h"

#include <utility>

namespace platform {
namespace {

// The interface thread alone opens boxes and dialogs: no lock.
int g_depth = 0;

std::function<void()>& EndedHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

ModalScope::ModalScope() { ++g_depth; }

ModalScope::~ModalScope() {
  if (--g_depth > 0) return;
  g_depth = 0;
  // A copy: the handler may open a box of its own, or install another handler.
  if (std::function<void()> handler = EndedHandler()) handler();
}

bool IsModalUp() { return g_depth > 0; }

void SetModalEndedHandler(std::function<void()> handler) { EndedHandler() = std::move(handler); }

}  // namespace platform
