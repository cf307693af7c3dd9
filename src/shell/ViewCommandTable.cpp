#include "shell/ViewCommandTable.h"

#include <algorithm>
#include <array>

#include "foundation/Settings.h"
#include "shell/ShellIds.h"
#include "shell/ViewIds.h"

namespace {

using R = UpdateRule;
using A = CommandArea;
using U = CommandUse;

constexpr ViewCommand kCommands[] = {
    // Navigation and the deferred jump.
    {kIdPageFirst, R::kNone, A::kView, U::kLive},
    {kIdPageNext, R::kNext, A::kView, U::kLive},
    {kIdPagePrevious, R::kPrevious, A::kView, U::kLive},
    {kIdPageLast, R::kNone, A::kView, U::kLive},
    {kIdQueuedJump, R::kNone, A::kView, U::kLive},
    {kIdCancelEditCntr, R::kNone, A::kView, U::kEmpty},
    // The learner's dialogs.
    {kIdEditToc, R::kNone, A::kToc, U::kLive},
    {kIdEditFind, R::kNone, A::kIndex, U::kLive},
    {kIdBuildIndex, R::kNone, A::kIndex, U::kUnreached},
    {kIdEditBookmarks, R::kWithPage, A::kBookmarks, U::kLive},
    // Printing and the course-level commands.
    {kIdFilePrint, R::kNone, A::kCourse, U::kLive},
    {kIdFilePrintDirect, R::kNone, A::kCourse, U::kLive},
    {kIdFilePrintPreview, R::kNone, A::kCourse, U::kUnreached},
    {kIdFilePrintPage, R::kWithPage, A::kCourse, U::kLive},
    {kIdFilePrintBook, R::kWithPage, A::kCourse, U::kLive},
    {kIdFilePrintCourse, R::kWithPage, A::kCourse, U::kLive},
    {kIdFilePreviewPageHtml, R::kDisabled, A::kCourse, U::kDisabled},
    {kIdFilePreviewCourseHtml, R::kDisabled, A::kCourse, U::kDisabled},
    {kIdFileSaveBookHtml, R::kDisabled, A::kCourse, U::kDisabled},
    {kIdFileSaveCourseTemplate, R::kWithPage, A::kCourse, U::kUnreached},
    {kIdInsertCourse, R::kDisabled, A::kCourse, U::kDisabled},
    {kIdHelpOnlineSupport, R::kNone, A::kCourse, U::kUnreached},
    {kIdInsertStreamingMedia, R::kDisabled, A::kCourse, U::kDisabled},
    {kIdInsertWebWidget, R::kDisabled, A::kCourse, U::kDisabled},
    {kIdStripJavaScript, R::kCheckStripJs, A::kCourse, U::kUnreached},
    {kIdEditPasteImage, R::kClipboardImage, A::kCourse, U::kEmpty},
    {kIdEditPasteButton, R::kClipboardButton, A::kCourse, U::kEmpty},
    {kIdEditPasteQuestion, R::kClipboardQuestion, A::kCourse, U::kEmpty},
    // Developer dialogs.
    {kIdNavObjectDlg, R::kNone, A::kDeveloper, U::kUnreached},
    {kIdDebugRegistry, R::kTechOptions, A::kDeveloper, U::kUnreached},
    {kIdPmtDirectory, R::kNone, A::kDeveloper, U::kUnreached},
    {kIdNewFeatures, R::kDisabled, A::kDeveloper, U::kDisabled},
    // The authoring side.
    {kIdInsertImage, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertControl, R::kNone, A::kView, U::kEmpty},
    {kIdEditBookSettings, R::kNone, A::kView, U::kUnreached},
    {kIdInsertFlashcard, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertMultipleChoice, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertFillInBlank, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertList, R::kDisabled, A::kView, U::kDisabled},
    {kIdToolTipManager, R::kNone, A::kView, U::kUnreached},
    {kIdTestBed, R::kNone, A::kView, U::kEmpty},
    // The mail test dialog of the tests side is not part of the player; kept disabled.
    {kIdSmtpTest, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertOrdered, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertMatching, R::kDisabled, A::kView, U::kDisabled},
    {kIdShowToolTips, R::kCheckToolTips, A::kView, U::kUnreached},
    {kIdReaderMode, R::kCheckReaderMode, A::kView, U::kUnreached},
    {kIdDeleteImage, R::kNone, A::kView, U::kUnreached},
    {kIdInsertAudio, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertVideo, R::kDisabled, A::kView, U::kDisabled},
    {kIdSavePage, R::kDisabled, A::kView, U::kDisabled},
    {kIdUndoAll, R::kDisabled, A::kView, U::kDisabled},
    {kIdClearPage, R::kDisabled, A::kView, U::kDisabled},
    {kIdNewPage, R::kNone, A::kView, U::kUnreached},
    {kIdInsertButton, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertTextBox, R::kDisabled, A::kView, U::kDisabled},
    {kIdFormatText, R::kWithEditor, A::kView, U::kUnreached},
    // Saving and loading the selected text box need the editing kit's own file form; kept
    // disabled, as no road of the player issues them.
    {kIdSaveText, R::kDisabled, A::kView, U::kDisabled},
    {kIdLoadText, R::kDisabled, A::kView, U::kDisabled},
    {kIdSlowMotion, R::kCheckSlowMotion, A::kView, U::kUnreached},
    {kIdPageStacking, R::kNone, A::kView, U::kUnreached},
    {kIdInsertBackgroundImage, R::kDisabled, A::kView, U::kDisabled},
    {kIdSlideSeries, R::kDisabled, A::kView, U::kDisabled},
    {kIdViewTechOptions, R::kCheckTechOptions, A::kView, U::kUnreached},
    {kIdInsertWebBrowser, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertGradient, R::kDisabled, A::kView, U::kDisabled},
    {kIdMediaLibrary, R::kDisabled, A::kView, U::kDisabled},
    // The notes file would be made next to the course for a text editor of the other system;
    // kept disabled, as no road of the player issues it.
    {kIdNotes, R::kDisabled, A::kView, U::kDisabled},
    {kIdTransitions, R::kCheckTransitions, A::kView, U::kUnreached},
    {kIdInsertTrueFalse, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertMultipleMultiple, R::kDisabled, A::kView, U::kDisabled},
    {kIdSavePageTemplate, R::kDisabled, A::kView, U::kDisabled},
    {kIdPageTemplate, R::kNone, A::kView, U::kUnreached},
    {kIdDistributionWizard, R::kWithPage, A::kView, U::kEmpty},
    {kIdConfigureTests, R::kDisabled, A::kView, U::kDisabled},
    {kIdPowerPointSlides, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertScoreDisplay, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertRtf, R::kDisabled, A::kView, U::kDisabled},
    {kIdImportExchange, R::kDisabled, A::kView, U::kDisabled},
    {kIdInsertObject, R::kNone, A::kView, U::kEmpty},
    // Text-menu commands with work of their own.
    {kIdTextInsertHypertext, R::kWithEditor, A::kText, U::kUnreached},
    {kIdTextDeleteWindow, R::kWithEditor, A::kText, U::kUnreached},
    {kIdSpellPage, R::kDisabled, A::kText, U::kDisabled},
    {kIdSpellBook, R::kDisabled, A::kText, U::kDisabled},
    {kIdSpellCourse, R::kDisabled, A::kText, U::kDisabled},
    {kIdToolsGrid, R::kCheckGrid, A::kText, U::kUnreached},
    {kIdToolsSnapToGrid, R::kCheckSnapToGrid, A::kText, U::kUnreached},
    {kIdToolsGridSize, R::kWithPage, A::kText, U::kUnreached},
};

constexpr TextCommand kTextCommands[] = {
    // Font
    {32957, 14}, {32962, 10}, {32950, 9}, {32951, 20}, {32952, 11}, {32953, 13}, {32954, 18},
    {32955, 17}, {32956, 15}, {32958, 12}, {32959, 16}, {32960, 19}, {32961, 8},
    // Paragraph
    {32963, 34}, {32964, 26}, {32965, 37}, {32966, 31}, {32967, 27}, {32968, 29}, {32969, 30},
    {32970, 28}, {32971, 32}, {32972, 33}, {32973, 24}, {32974, 36}, {32975, 23}, {32976, 25},
    {32977, 35}, {32978, 41}, {32979, 39}, {32980, 40}, {32981, 38},
    // Edit
    {33005, 6}, {32944, 3}, {32945, 2}, {32946, 4}, {33006, 5}, {33004, 7},
    // View
    {32941, 65}, {32942, 63}, {32943, 64}, {33003, 62},
    // Insert
    {32947, 22}, {32948, 21}, {32949, 1},
    // Table
    {32982, 54}, {32983, 55}, {32985, 56}, {32986, 61}, {32987, 53}, {32988, 58}, {32989, 57},
    {32990, 50}, {32991, 51}, {32992, 52}, {32993, 59}, {32994, 60},
    // Search
    {32995, 48}, {32996, 44}, {32997, 42}, {32998, 47}, {32999, 45}, {33000, 46}, {33001, 49},
    {33002, 43},
    // The Text menu itself
    {32940, 0}, {33046, 69}, {34054, 71},
    // Without a menu entry
    {33007, 66}, {33008, 67}, {34034, 70},
};

}  // namespace

std::span<const ViewCommand> ViewCommands() { return kCommands; }

const ViewCommand* FindViewCommand(int id) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands), [id](const ViewCommand& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const TextCommand> TextCommands() { return kTextCommands; }

UpdateAnswer EvaluateUpdate(UpdateRule rule, const UpdateFacts& f) {
  auto checked = [](bool enabled, bool on) { return UpdateAnswer{enabled, on ? 1 : 0}; };
  switch (rule) {
    case R::kNone: return {};
    case R::kDisabled: return {false};
    case R::kWithPage: return {f.hasPage};
    case R::kWithEditor: return {f.hasEditor};
    case R::kNext: return {f.nextEnabled};
    case R::kPrevious: return {f.previousEnabled};
    case R::kClipboardImage: return {f.clipboard[0]};
    case R::kClipboardButton: return {f.clipboard[1]};
    case R::kClipboardQuestion: return {f.clipboard[2]};
    case R::kTechOptions: return {g_TechSupportViewTechOptions.GetValue() != 0};
    case R::kCheckToolTips: return checked(true, g_ViewToolTips.GetValue() != 0);
    case R::kCheckSlowMotion: return checked(true, f.slowMotion);
    case R::kCheckTechOptions: return checked(true, g_TechSupportViewTechOptions.GetValue() != 0);
    // Reader Mode is the only mode of the player.
    case R::kCheckReaderMode: return checked(f.hasPage, true);
    case R::kCheckTransitions: return checked(f.hasPage, g_DebugViewEffects.GetValue() != 0);
    case R::kCheckStripJs: return checked(f.hasPage, g_DebugStripJSWhiteSpace.GetValue() != 0);
    case R::kCheckGrid: return checked(f.hasPage, g_GridWriterShowGrid.GetValue() != 0);
    case R::kCheckSnapToGrid: return checked(f.hasPage, g_GridSnapToGrid.GetValue() != 0);
  }
  return {};
}
