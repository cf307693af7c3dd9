/*
 * Ties command numbers to the code that runs them and to the rule for the state of their menu
 * entries. Each row of kCommands holds a Bind instance, which finds the view or one of its
 * controllers and calls the member on it. EvaluateUpdate turns a row's rule, the facts its caller
 * gathered and the current settings into an enabled flag and a check mark. Commands for the text
 * editor sit in a table of their own that gives only an EditorOp. The tables are constant, so what
 * changes lives in the view, the facts and the settings.
 */
#include "shell/ViewCommandTable.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "foundation/Settings.h"
#include "shell/CorvaneView.h"
#include "shell/ShellIds.h"
#include "shell/ViewIds.h"

namespace {

using R = UpdateRule;
using U = CommandUse;
using Op = EditorOp;

// Who carries a handler: the view itself or one of its controllers.
CCorvaneView& Carrier(CCorvaneView& view, CCorvaneView*) { return view; }
// The unnamed pointer serves only to choose the overload and is not read. A handler of a further
// class needs its own overload here, or its row does not compile.
CCourseOps& Carrier(CCorvaneView& view, CCourseOps*) { return view.CourseOps(); }
CNavigationCommands& Carrier(CCorvaneView& view, CNavigationCommands*) { return view.Navigation(); }

// Declared without a body, so a handler whose type does not fit the specialization below stops the
// build.
template <class M>
struct MemberOf;
// Takes the class out of a member function's type: &Nav::OnEditToc gives CNavigationCommands.
// Const and noexcept belong to that type, so a handler declared with either does not match. A
// member that CCorvaneView merely inherits names its base class here, for which Carrier has no
// overload.
template <class C, class Result, class... Args>
struct MemberOf<Result (C::*)(Args...)> {
  using type = C;
};

// A row's handler: the member, called on its carrier; a member that serves several commands
// takes the command number, others the given arguments.
template <auto Member, auto... Args>
void Bind(CCorvaneView& view, int id) {
  using Carried = typename MemberOf<decltype(Member)>::type;
  // The null pointer brings just the type to overload resolution. The auto& keeps the reference,
  // so the member runs on the view's own controller and not on a copy.
  auto& carrier = Carrier(view, static_cast<Carried*>(nullptr));
  // The number is passed only if the row gives no arguments and the member can be called with an
  // int; that is how RunInsert, shared by many rows, can tell them apart. With &V::ToggleSetting
  // and &g_ViewToolTips the second branch calls ToggleSetting(&g_ViewToolTips), and a member
  // without parameters gets an empty pack. Giving a handler a parameter that an int converts to
  // therefore makes it receive the command number. Results are dropped, so the BOOL of
  // PerformQueuedJump does not reach the caller.
  if constexpr (std::is_invocable_v<decltype(Member), Carried&, int> && sizeof...(Args) == 0)
    (void)(carrier.*Member)(id);
  else
    (void)(carrier.*Member)(Args...);
}

using V = CCorvaneView;
using Ops = CCourseOps;
using Nav = CNavigationCommands;

// Each row gives the number, the update rule, the use and the handler. Bind does not look at the
// rule, so a disabled row still has a working handler, and whoever dispatches must evaluate the
// rule first. The handler may be null, as for kIdNewFeatures, and must be tested before the call.
// R::kDisabled and U::kDisabled go together in these rows, so enabling a command means changing
// both. Several numbers may share a handler, as the four page-printing rows do, but a number
// should have one row, since the lookup stops at the first match.
constexpr ViewCommand kCommands[] = {
    // Navigation and the deferred jump.
    {kIdPageFirst, R::kNone, U::kLive, Bind<&V::OnPageFirst>},
    {kIdPageNext, R::kNext, U::kLive, Bind<&V::OnPageNext>},
    {kIdPagePrevious, R::kPrevious, U::kLive, Bind<&V::OnPagePrevious>},
    {kIdPageLast, R::kNone, U::kLive, Bind<&V::OnPageLast>},
    {kIdQueuedJump, R::kNone, U::kLive, Bind<&V::PerformQueuedJump>},
    {kIdCancelEditCntr, R::kNone, U::kEmpty, Bind<&V::OnIdle>},
    // The learner's dialogs.
    {kIdEditToc, R::kNone, U::kLive, Bind<&Nav::OnEditToc>},
    {kIdEditFind, R::kNone, U::kLive, Bind<&Nav::OnEditFind>},
    {kIdBuildIndex, R::kNone, U::kUnreached, Bind<&Nav::OnBuildIndex>},
    {kIdEditBookmarks, R::kWithPage, U::kLive, Bind<&Nav::OnEditBookmarks>},
    // Printing and the course-level commands.
    // Every print prints the page as the learner sees it, its objects' windows included; without
    // a page there is nothing to print (the view would print as a black block).
    {kIdFilePrint, R::kWithPage, U::kLive, Bind<&Ops::OnFilePrintPage>},
    {kIdFilePrintDirect, R::kWithPage, U::kLive, Bind<&Ops::OnFilePrintPage>},
    {kIdFilePrintPreview, R::kWithPage, U::kUnreached, Bind<&Ops::OnFilePrintPage>},
    {kIdFilePrintPage, R::kWithPage, U::kLive, Bind<&Ops::OnFilePrintPage>},
    {kIdFilePrintBook, R::kWithPage, U::kLive, Bind<&Ops::OnFilePrintBook>},
    {kIdFilePrintCourse, R::kWithPage, U::kLive, Bind<&Ops::OnFilePrintCourse>},
    {kIdFilePreviewPageHtml, R::kDisabled, U::kDisabled, Bind<&Ops::OnFilePreviewPageHtml>},
    {kIdFilePreviewCourseHtml, R::kDisabled, U::kDisabled, Bind<&Ops::OnFilePreviewCourseHtml>},
    {kIdFileSaveBookHtml, R::kDisabled, U::kDisabled, Bind<&Ops::OnFileSaveBookHtml>},
    {kIdFileSaveCourseTemplate, R::kWithPage, U::kUnreached, Bind<&Ops::OnFileSaveCourseTemplate>},
    {kIdInsertCourse, R::kDisabled, U::kDisabled, Bind<&Ops::OnInsertCourse>},
    {kIdHelpOnlineSupport, R::kNone, U::kUnreached, Bind<&Ops::OnHelpOnlineSupport>},
    {kIdInsertStreamingMedia, R::kDisabled, U::kDisabled, Bind<&Ops::OnInsertStreamingMedia>},
    {kIdInsertWebWidget, R::kDisabled, U::kDisabled, Bind<&Ops::OnInsertWebWidget>},
    {kIdStripJavaScript, R::kCheckStripJs, U::kUnreached, Bind<&Ops::OnStripJavaScript>},
    {kIdEditPasteImage, R::kClipboardImage, U::kEmpty, Bind<&Ops::OnEditPasteImage>},
    {kIdEditPasteButton, R::kClipboardButton, U::kEmpty, Bind<&Ops::OnEditPasteButton>},
    {kIdEditPasteQuestion, R::kClipboardQuestion, U::kEmpty, Bind<&Ops::OnEditPasteQuestion>},
    // Developer dialogs; New Features is the frame's, which the view keeps disabled.
    {kIdNavObjectDlg, R::kNone, U::kUnreached, Bind<&Ops::OnNavObjectInfo>},
    {kIdDebugRegistry, R::kTechOptions, U::kUnreached, Bind<&Ops::OnDebugRegistry>},
    {kIdPmtDirectory, R::kNone, U::kUnreached, Bind<&Ops::OnEditPmtDirectory>},
    {kIdNewFeatures, R::kDisabled, U::kDisabled, nullptr},
    // The authoring side.
    {kIdInsertImage, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertControl, R::kNone, U::kEmpty, Bind<&V::OnIdle>},
    {kIdEditBookSettings, R::kNone, U::kUnreached, Bind<&V::OnEditBookSettings>},
    {kIdInsertFlashcard, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdInsertMultipleChoice, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertFillInBlank, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertList, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdToolTipManager, R::kNone, U::kUnreached, Bind<&V::OnToolTipManager>},
    {kIdTestBed, R::kNone, U::kEmpty, Bind<&V::OnIdle>},
    // The mail test dialog of the tests side is not part of the player; kept disabled.
    {kIdSmtpTest, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdInsertOrdered, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertMatching, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdShowToolTips, R::kCheckToolTips, U::kUnreached, Bind<&V::ToggleSetting, &g_ViewToolTips>},
    {kIdReaderMode, R::kCheckReaderMode, U::kUnreached, Bind<&V::OnReaderMode>},
    {kIdDeleteImage, R::kNone, U::kLive, Bind<&V::OnDeleteImage>},  // posted by the web objects' hosts
    {kIdInsertAudio, R::kDisabled, U::kDisabled, Bind<&V::OnInsertAudio>},
    {kIdInsertVideo, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdSavePage, R::kDisabled, U::kDisabled, Bind<&V::OnSavePage>},
    {kIdUndoAll, R::kDisabled, U::kDisabled, Bind<&V::OnUndoAll>},
    {kIdClearPage, R::kDisabled, U::kDisabled, Bind<&V::OnClearPage>},
    {kIdNewPage, R::kNone, U::kUnreached, Bind<&V::OnNewPage>},
    {kIdInsertButton, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertTextBox, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    // Format Text only looks the selected text box up.
    {kIdFormatText, R::kWithEditor, U::kUnreached, Bind<&V::OnIdle>},
    // Saving and loading the selected text box need the editing kit's own file form; kept
    // disabled, as no road of the player issues them.
    {kIdSaveText, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdLoadText, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdSlowMotion, R::kCheckSlowMotion, U::kUnreached, Bind<&V::OnSlowMotion>},
    {kIdPageStacking, R::kNone, U::kUnreached, Bind<&V::OnPageStacking>},
    {kIdInsertBackgroundImage, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdSlideSeries, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdViewTechOptions, R::kCheckTechOptions, U::kUnreached, Bind<&V::ToggleSetting, &g_TechSupportViewTechOptions>},
    {kIdInsertWebBrowser, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertGradient, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdMediaLibrary, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    // The notes file would be made next to the course for a text editor of the other system;
    // kept disabled, as no road of the player issues it.
    {kIdNotes, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdTransitions, R::kCheckTransitions, U::kUnreached, Bind<&V::ToggleSetting, &g_DebugViewEffects>},
    {kIdInsertTrueFalse, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertMultipleMultiple, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdSavePageTemplate, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdPageTemplate, R::kNone, U::kUnreached, Bind<&V::OnPageTemplate>},
    {kIdDistributionWizard, R::kWithPage, U::kEmpty, Bind<&V::OnIdle>},
    {kIdConfigureTests, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdPowerPointSlides, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdInsertScoreDisplay, R::kDisabled, U::kDisabled, Bind<&V::RunInsert>},
    {kIdInsertRtf, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdImportExchange, R::kDisabled, U::kDisabled, Bind<&V::OnIdle>},
    {kIdInsertObject, R::kNone, U::kEmpty, Bind<&V::OnIdle>},
    // Text-menu commands with work of their own.
    {kIdTextInsertHypertext, R::kWithEditor, U::kUnreached, Bind<&V::OnTextInsertHypertext>},
    {kIdTextDeleteWindow, R::kWithEditor, U::kUnreached, Bind<&V::OnTextDeleteWindow>},
    {kIdSpellPage, R::kDisabled, U::kDisabled, Bind<&V::RunTextCommand>},
    {kIdSpellBook, R::kDisabled, U::kDisabled, Bind<&V::RunTextCommand>},
    {kIdSpellCourse, R::kDisabled, U::kDisabled, Bind<&V::RunTextCommand>},
    {kIdToolsGrid, R::kCheckGrid, U::kUnreached, Bind<&V::ToggleSetting, &g_GridWriterShowGrid>},
    {kIdToolsSnapToGrid, R::kCheckSnapToGrid, U::kUnreached, Bind<&V::ToggleSetting, &g_GridSnapToGrid>},
    {kIdToolsGridSize, R::kWithPage, U::kUnreached, Bind<&V::OnToolsGridSize>},
};

// These rows carry neither rule nor handler, just the number and the editor operation: 32950 gives
// Op::kBold. They are grouped by menu and not sorted, so a binary search would miss entries. The
// numbers have gaps too, with 32983 followed by 32985 in the table group, so an operation cannot
// be worked out from an offset.
constexpr TextCommand kTextCommands[] = {
    // Font
    {32957, Op::kFontNormal}, {32962, Op::kBoxed}, {32950, Op::kBold}, {32951, Op::kUnderline},
    {32952, Op::kDoubleUnderline}, {32953, Op::kItalic}, {32954, Op::kSuperscript}, {32955, Op::kSubscript},
    {32956, Op::kStrikethrough}, {32958, Op::kFonts}, {32959, Op::kFontStyle}, {32960, Op::kTextColor},
    {32961, Op::kFontBackgroundColor},
    // Paragraph
    {32963, Op::kParagraphNormal}, {32964, Op::kCenter}, {32965, Op::kRightJustify}, {32966, Op::kJustifyBoth},
    {32967, Op::kDoubleSpace}, {32968, Op::kIndentLeft}, {32969, Op::kIndentRight}, {32970, Op::kHangingIndent},
    {32971, Op::kKeepTogether}, {32972, Op::kWidowOrphanControl}, {32973, Op::kBorderShading},
    {32974, Op::kParagraphSpacing}, {32975, Op::kParagraphBackgroundColor}, {32976, Op::kBullet},
    {32977, Op::kNumbering}, {32978, Op::kSetTab}, {32979, Op::kClearTab}, {32980, Op::kClearAllTabs},
    {32981, Op::kParagraphStyle},
    // Edit
    {33005, Op::kSelectAll}, {32944, Op::kCut}, {32945, Op::kCopy}, {32946, Op::kPaste}, {33006, Op::kEditSection},
    {33004, Op::kEditStyle},
    // View
    {32941, Op::kToolbar}, {32942, Op::kRuler}, {32943, Op::kStatusRibbon}, {33003, Op::kParagraphMarker},
    // Insert
    {32947, Op::kInsertPicture}, {32948, Op::kInsertFrame}, {32949, Op::kInsertBookmark},
    // Table
    {32982, Op::kInsertTable}, {32983, Op::kInsertRow}, {32985, Op::kMergeCells}, {32986, Op::kSplitCell},
    {32987, Op::kDeleteCells}, {32988, Op::kRowPosition}, {32989, Op::kRowHeight}, {32990, Op::kCellBorder},
    {32991, Op::kCellShading}, {32992, Op::kCellVerticalAlign}, {32993, Op::kSelectCurrentColumn},
    {32994, Op::kShowGuidelines},
    // Search
    {32995, Op::kSearch}, {32996, Op::kSearchForward}, {32997, Op::kSearchBackward}, {32998, Op::kReplace},
    {32999, Op::kJump}, {33000, Op::kProtectionLock}, {33001, Op::kSnapToGrid}, {33002, Op::kBackgroundPicture},
    // The Text menu itself
    {32940, Op::kEditorBackgroundColor}, {33046, Op::kTransparentBackground}, {34054, Op::kEditEffects},
    // Without a menu entry
    {33007, Op::kNextBookmark}, {33008, Op::kNewBookmark}, {34034, Op::kViewHiddenText},
};

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run and keeps the
// order of the rows.
std::span<const ViewCommand> ViewCommands() { return kCommands; }

// Searches from the top and returns a pointer into the static table, which the caller does not own
// and may keep. A number without a row gives null, so the result must be tested before its rule or
// handler is used.
const ViewCommand* FindViewCommand(int id) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const ViewCommand& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

// As with ViewCommands, the span shows the static table and its entries cannot be changed through
// it.
std::span<const TextCommand> TextCommands() { return kTextCommands; }

// Changes nothing, so it can be asked as often as menus are updated. The settings are read anew at
// each call, so a toggled one shows at the next update, while the facts in f are only as fresh as
// the caller made them.
UpdateAnswer EvaluateUpdate(UpdateRule rule, const UpdateFacts& f) {
  // Gives the check mark as an explicit 1 or 0. The rules that return a single value leave that
  // field at UpdateAnswer's default.
  auto checked = [](bool enabled, bool on) { return UpdateAnswer{enabled, on ? 1 : 0}; };
  switch (rule) {
    // Empty braces take both fields from UpdateAnswer's defaults, whatever the facts say.
    case R::kNone: return {};
    case R::kDisabled: return {false};
    case R::kWithPage: return {f.hasPage};
    case R::kWithEditor: return {f.hasEditor};
    // Whether there is a page to go on or back to is settled by the caller; this rule and the next
    // just pass the answer on.
    case R::kNext: return {f.nextEnabled};
    case R::kPrevious: return {f.previousEnabled};
    // The positions in f.clipboard are fixed: 0 for an image, 1 for a button, 2 for a question.
    // Code that fills the facts must keep this order, or the wrong paste entry is enabled.
    case R::kClipboardImage: return {f.clipboard[0]};
    case R::kClipboardButton: return {f.clipboard[1]};
    case R::kClipboardQuestion: return {f.clipboard[2]};
    // Here the setting enables another entry, the registry dialog. Under R::kCheckTechOptions the
    // same setting is only the check mark, and that entry stays enabled; otherwise, once switched
    // off, it could not be switched on again from there.
    case R::kTechOptions: return {g_TechSupportViewTechOptions.GetValue() != 0};
    // The setting read here must be the one the row hands to ToggleSetting, or the entry would
    // switch one setting and show another. The same holds for the tech options, transitions, grid
    // and snap rules.
    case R::kCheckToolTips: return checked(true, g_ViewToolTips.GetValue() != 0);
    // Slow motion is the one check mark taken from the facts instead of from a setting or a
    // constant.
    case R::kCheckSlowMotion: return checked(true, f.slowMotion);
    case R::kCheckTechOptions: return checked(true, g_TechSupportViewTechOptions.GetValue() != 0);
    // Reader Mode is the only mode of the player.
    case R::kCheckReaderMode: return checked(f.hasPage, true);
    // The page decides only whether the entry is enabled, and the mark follows the setting
    // regardless: with no page and the setting on, the answer is {false, 1}, greyed but still
    // checked. The three rules below work the same way.
    case R::kCheckTransitions: return checked(f.hasPage, g_DebugViewEffects.GetValue() != 0);
    case R::kCheckStripJs: return checked(f.hasPage, g_DebugStripJSWhiteSpace.GetValue() != 0);
    case R::kCheckGrid: return checked(f.hasPage, g_GridWriterShowGrid.GetValue() != 0);
    case R::kCheckSnapToGrid: return checked(f.hasPage, g_GridSnapToGrid.GetValue() != 0);
  }
  // Reached when no case matches the rule, which is then treated like R::kNone. As the switch has
  // no default label, a compiler can warn about a rule added to the enum without a case here.
  return {};
}
