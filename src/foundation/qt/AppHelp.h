#pragma once
// Context help. Dialogs ask for help by context id (dialog id x 10000 + control id) when F1 is
// pressed or the caption's question-mark button is used on a control, and for the contents
// (the help finder) from the help buttons of sheets and bars. Requests go to a handler the
// application installs (the player opens its help page); without one they are written to the
// trace output as "help: <command> <context id>".
#include <cstdint>
#include <functional>

enum class HelpCommand {
  Window,       // help on one control (F1, the question-mark button)
  ContextMenu,  // the "What's this?" request of a right click on a control
  Finder,       // the help file's contents
};

struct HelpRequest {
  HelpCommand command = HelpCommand::Finder;
  uint32_t contextId = 0;
  // The section of the learner's help page the asking dialog is about (its anchor), or none for
  // the page's start.
  const char* topic = nullptr;
};

using HelpHandler = std::function<void(const HelpRequest&)>;
void SetHelpHandler(HelpHandler handler);
// Returns 1, as the help call the dialogs make does.
int WinHelp(const HelpRequest& request);
const char* HelpCommandName(HelpCommand command);
