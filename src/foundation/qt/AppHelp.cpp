/*
 * Keeps the installed handler in a function-local static, created on first use, and reads it
 * afresh for each request, so a new handler takes effect from the next call.
 */
#include "foundation/qt/AppHelp.h"

#include <string>

#include "platform/MessageBox.h"

namespace {
HelpHandler& Handler() {
  static HelpHandler handler;
  return handler;
}
}  // namespace

void SetHelpHandler(HelpHandler handler) { Handler() = std::move(handler); }

const char* HelpCommandName(HelpCommand command) {
  switch (command) {
    case HelpCommand::Window: return "window";
    case HelpCommand::ContextMenu: return "contextmenu";
    case HelpCommand::Finder: return "finder";
  }
  return "";
}

int WinHelp(const HelpRequest& request) {
  // An empty std::function tests false, so SetHelpHandler(nullptr) brings the trace line back.
  if (Handler())
    Handler()(request);
  else
    platform::autoanswer::Log(std::string("help: ") + HelpCommandName(request.command) + " " +
                              std::to_string(request.contextId));
  return 1;
}
