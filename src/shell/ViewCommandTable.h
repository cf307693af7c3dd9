#pragma once
// The main view's command table as data: every command number the view answers, the rule its
// update handler follows and who carries its handler. The view registers its handlers and update
// handlers from here; the text commands that only forward to the selected text box have a table
// of their own (operation number per command). No window needed.
#include <cstdint>
#include <span>

enum class UpdateRule : uint8_t {
  kNone,            // no update handler: always enabled
  kDisabled,        // always disabled (the authoring side)
  kWithPage,        // enabled while a page is shown
  kWithEditor,      // enabled while a text box is selected
  kNext,            // the Next rule of the jump controller
  kPrevious,        // the Previous rule
  kClipboardImage,  // enabled while the matching clipboard chunk holds data
  kClipboardButton,
  kClipboardQuestion,
  kTechOptions,     // enabled while TechSupport\ViewTechOptions is non-zero
  kCheckToolTips,   // enabled, checked while View\ToolTips is on
  kCheckSlowMotion, // enabled, checked while slow motion is on
  kCheckTechOptions,
  kCheckReaderMode,     // enabled with a page, checked
  kCheckTransitions,    // enabled with a page, checked while Debug\ViewEffects is on
  kCheckStripJs,        // enabled with a page, checked while Debug\StripJSWhiteSpace is on
  kCheckGrid,           // enabled with a page, checked while Grid\WriterShowGrid is on
  kCheckSnapToGrid,     // enabled with a page, checked while Grid\SnapToGrid is on
};

// Whose file holds the handler's work.
enum class CommandArea : uint8_t { kView, kTests, kBookmarks, kToc, kIndex, kCourse, kDeveloper, kText };

// What the command does in the player.
enum class CommandUse : uint8_t {
  kLive,       // a learner or an action reaches it
  kDisabled,   // its update handler refuses it
  kEmpty,      // its handler does nothing
  kUnreached,  // it works, but no menu, key or caller issues it
};

struct ViewCommand {
  int id;
  UpdateRule update;
  CommandArea area;
  CommandUse use;
};

std::span<const ViewCommand> ViewCommands();
const ViewCommand* FindViewCommand(int id);

// A text command: its number in the text box's command tables.
struct TextCommand {
  int id;
  int operation;
};
// The commands that forward both their work and their update to the selected text box: one
// per operation number 0 to 71 but the hypertext one.
std::span<const TextCommand> TextCommands();
// Insert Hypertext forwards only its update, under this number.
inline constexpr int kHypertextOperation = 68;

// The state an update rule gives, from what the view knows.
struct UpdateFacts {
  bool hasPage = false;
  bool hasEditor = false;
  bool nextEnabled = false;
  bool previousEnabled = false;
  bool clipboard[3] = {false, false, false};
  bool slowMotion = false;
};
struct UpdateAnswer {
  bool enabled = true;
  int check = -1;  // -1: no check mark given
};
UpdateAnswer EvaluateUpdate(UpdateRule rule, const UpdateFacts& facts);
