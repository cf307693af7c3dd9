#pragma once
// The main view's command table as data: every command number the view answers, the rule its
// update handler follows, what it does in the player and its handler, a member of the view or of
// the controller that does the work. The view registers every handler and update handler from
// here, so a command is one row. The text commands that only forward to the selected text box
// have a table of their own (the text box's operation per command). The update evaluator needs no
// window.
#include <cstdint>
#include <span>

class CCorvaneView;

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

// What the command does in the player.
enum class CommandUse : uint8_t {
  kLive,       // a learner or an action reaches it
  kDisabled,   // its update handler refuses it
  kEmpty,      // its handler does nothing
  kUnreached,  // it works, but no menu, key or caller issues it
};

// Runs a command's handler on the view or on the view's controller that carries it.
using ViewHandler = void (*)(CCorvaneView& view, int id);

struct ViewCommand {
  int id;
  UpdateRule update;
  CommandUse use;
  ViewHandler run;  // null: the view has no handler of its own (the frame's command)
};

std::span<const ViewCommand> ViewCommands();
const ViewCommand* FindViewCommand(int id);

// The operations of the text box's two command tables (execute and update), by their index
// there. The names follow the authoring menu's captions, with the submenu where a caption
// repeats.
enum class EditorOp : int {
  kEditorBackgroundColor = 0,
  kInsertBookmark = 1,
  kCopy = 2,
  kCut = 3,
  kPaste = 4,
  kEditSection = 5,
  kSelectAll = 6,
  kEditStyle = 7,
  kFontBackgroundColor = 8,
  kBold = 9,
  kBoxed = 10,
  kDoubleUnderline = 11,
  kFonts = 12,
  kItalic = 13,
  kFontNormal = 14,
  kStrikethrough = 15,
  kFontStyle = 16,
  kSubscript = 17,
  kSuperscript = 18,
  kTextColor = 19,
  kUnderline = 20,
  kInsertFrame = 21,
  kInsertPicture = 22,
  kParagraphBackgroundColor = 23,
  kBorderShading = 24,
  kBullet = 25,
  kCenter = 26,
  kDoubleSpace = 27,
  kHangingIndent = 28,
  kIndentLeft = 29,
  kIndentRight = 30,
  kJustifyBoth = 31,
  kKeepTogether = 32,
  kWidowOrphanControl = 33,
  kParagraphNormal = 34,
  kNumbering = 35,
  kParagraphSpacing = 36,
  kRightJustify = 37,
  kParagraphStyle = 38,
  kClearTab = 39,
  kClearAllTabs = 40,
  kSetTab = 41,
  kSearchBackward = 42,
  kBackgroundPicture = 43,
  kSearchForward = 44,
  kJump = 45,
  kProtectionLock = 46,
  kReplace = 47,
  kSearch = 48,
  kSnapToGrid = 49,
  kCellBorder = 50,
  kCellShading = 51,
  kCellVerticalAlign = 52,
  kDeleteCells = 53,
  kInsertTable = 54,
  kInsertRow = 55,
  kMergeCells = 56,
  kRowHeight = 57,
  kRowPosition = 58,
  kSelectCurrentColumn = 59,
  kShowGuidelines = 60,
  kSplitCell = 61,
  kParagraphMarker = 62,
  kRuler = 63,
  kStatusRibbon = 64,
  kToolbar = 65,
  kNextBookmark = 66,
  kNewBookmark = 67,
  kInsertHypertext = 68,
  kTransparentBackground = 69,
  kViewHiddenText = 70,
  kEditEffects = 71,
};
inline constexpr int kEditorOpCount = 72;

// A text command: the operation it hands to the selected text box.
struct TextCommand {
  int id;
  EditorOp op;
  int operation() const { return static_cast<int>(op); }
};
// The commands that forward both their work and their update to the selected text box: one
// per operation but Insert Hypertext.
std::span<const TextCommand> TextCommands();
// Insert Hypertext forwards only its update, under this operation.
inline constexpr int kHypertextOperation = static_cast<int>(EditorOp::kInsertHypertext);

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
