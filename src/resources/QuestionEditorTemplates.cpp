// Dialog templates of the question editors and their pages.
#include <array>

#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// The pages share one size so that every editor's tab control holds any of them.
constexpr int kQuestPageWidth = 300;
// Every layout with this size must end within 140: the lowest control is the window page's font
// frame, at 100 + 38 = 138. The smallest tab area, in the multiple choice editor, is 312 x 160,
// which leaves 12 across and 20 down for the tab row and borders. Growing the pages means growing
// the editors too.
constexpr int kQuestPageHeight = 140;

// Two independent radio sets share this page: the answer type, in the order 0 to 2, and the retry
// formula, in the order of kQuestScoringFormulaIds. Keep both in step with the ids header, since
// labels and values are matched through it. The link choice starts hidden and disabled, so a user
// can pick it only after code has changed both states.
constexpr ControlTemplate kQuestScoringPage[] = {
    {K::GroupBox, IDC_QPAGE_GROUP1, "Answer Type", 7, 4, 140, 52},
    {K::RadioButton, IDC_QSCORE_INCORRECT, "This answer is incorrect", 14, 16, 128, 10},
    {K::RadioButton, IDC_QSCORE_CORRECT, "This answer is a correct answer", 14, 28, 128, 10},
    {K::RadioButton, IDC_QSCORE_LINK, "No Score, this is a link", 14, 40, 128, 10, kHidden | kDisabled},
    {K::GroupBox, IDC_QPAGE_GROUP3, "Points", 7, 60, 140, 32},
    {K::Edit, IDC_QSCORE_POINTS, "", 14, 72, 60, 14},
    {K::CheckBox, IDC_QSCORE_SURVEY, "This is a survey question", 7, 98, 140, 10},
    {K::CheckBox, IDC_QSCORE_RANDOMIZE, "Randomize", 7, 112, 140, 10},
    {K::GroupBox, IDC_QPAGE_GROUP2, "Retry Point Formula", 154, 4, 139, 88},
    {K::RadioButton, IDC_QSCORE_NO_CREDIT, "No Credit", 161, 16, 125, 10},
    {K::RadioButton, IDC_QSCORE_FULL_CREDIT, "Full Credit", 161, 28, 125, 10},
    {K::RadioButton, IDC_QSCORE_LESS_HALF, "1/2 less per retry", 161, 40, 125, 10},
    {K::RadioButton, IDC_QSCORE_LESS_THIRD, "1/3 less per retry", 161, 52, 125, 10},
    {K::RadioButton, IDC_QSCORE_LESS_QUARTER, "1/4 less per retry", 161, 64, 125, 10},
    {K::RadioButton, IDC_QSCORE_LESS_FIFTH, "1/5 less per retry", 161, 76, 125, 10},
    {K::GroupBox, IDC_QPAGE_GROUP4, "Retries", 154, 96, 139, 32},
    {K::Edit, IDC_QSCORE_RETRIES, "", 161, 108, 60, 14},
};

// Both texts are read-only and change through the button beside them. The buttons read alike but
// underline different letters, U in the first and G in the second, so each has its own Alt key.
constexpr ControlTemplate kQuestFeedbackPage[] = {
    {K::GroupBox, IDC_QPAGE_GROUP1, "Feedback Actions", 7, 4, 286, 62},
    {K::Edit, IDC_QFEED_FIRST_TEXT, "", 14, 18, 210, 14, kReadOnly},
    {K::PushButton, IDC_QFEED_FIRST_CONFIGURE, "Config&ure", 230, 18, 55, 14},
    {K::Edit, IDC_QFEED_SECOND_TEXT, "", 14, 42, 210, 14, kReadOnly},
    {K::PushButton, IDC_QFEED_SECOND_CONFIGURE, "Confi&gure", 230, 42, 55, 14},
};

// Both texts are read-only, yet there is one Configure button, level with the first. The second
// field has no control of its own for changing it, so its text has to come from code.
constexpr ControlTemplate kQuestJumpPage[] = {
    {K::GroupBox, IDC_QPAGE_GROUP1, "Page to jump to after answering", 7, 4, 286, 62},
    {K::Edit, IDC_QJUMP_TEXT, "", 14, 18, 210, 14, kReadOnly},
    {K::PushButton, IDC_QJUMP_CONFIGURE, "Confi&gure", 230, 18, 55, 14},
    {K::Edit, IDC_QJUMP_SECOND_TEXT, "", 14, 42, 210, 14, kReadOnly},
};

// At the start just the name can be edited. The category label, list and button are hidden and
// disabled together, and bringing them back means changing all three; the label has the shared
// IDC_STATIC id and cannot be found by that id alone.
constexpr ControlTemplate kQuestReportPage[] = {
    {K::Static, IDC_STATIC, "Unique question name for reports", 7, 7, 200, 8},
    {K::Edit, IDC_QREPORT_NAME, "", 7, 17, 286, 14},
    {K::Static, IDC_STATIC, "Question Category for Score Grouping", 7, 40, 200, 8, kHidden | kDisabled},
    {K::ComboBox, IDC_QREPORT_CATEGORY, "", 7, 50, 200, 80, kHidden | kDisabled},
    {K::PushButton, IDC_QREPORT_EDIT_CATEGORIES, "Edit Categories", 212, 50, 70, 14, kHidden | kDisabled},
};

// The empty static text with the tabs' id marks the 312 x 160 area for the pages. Modified and
// Dump Chunk have the same rectangle (61, 274, 45 x 14), which works while both stay hidden;
// Modified is there for its command number. Two buttons read Delete: the one with the underlined D
// removes an answer, the one at the bottom the question. The right edges agree at 319 (264 + 55, 7
// + 312, 267 + 52), 7 short of the width.
constexpr ControlTemplate kMCQuestionDialog[] = {
    {K::ListBox, IDC_MCQ_ANSWERS, "", 7, 7, 250, 96},
    {K::PushButton, IDC_MCQ_ADD, "&Add", 264, 7, 55, 14},
    {K::PushButton, IDC_MCQ_EDIT, "&Edit", 264, 24, 55, 14},
    {K::PushButton, IDC_MCQ_DELETE_ANSWER, "&Delete", 264, 41, 55, 14},
    {K::Static, IDC_STATIC, "Columns", 264, 60, 55, 8},
    {K::ComboBox, IDC_MCQ_COLUMNS, "", 264, 70, 55, 120},
    {K::Static, IDC_STATIC, "Buttons", 264, 87, 55, 8, kHidden | kDisabled},
    {K::ComboBox, IDC_MCQ_BUTTONS, "", 264, 97, 55, 120, kHidden | kDisabled},
    {K::Static, IDC_MCQ_TABS, "", 7, 108, 312, 160},
    {K::PushButton, IDC_MCQ_DELETE_QUESTION, "Delete", 7, 274, 50, 14},
    {K::PushButton, IDC_MCQ_DUMP_CHUNK, "Dump Chunk", 61, 274, 45, 14, kHidden | kDisabled},
    {K::PushButton, IDC_MCQ_LIST_CHUNK, "List Chunk", 110, 274, 45, 14, kHidden | kDisabled},
    {K::PushButton, IDC_QUEST_MODIFIED, "Modified", 61, 274, 45, 14, kHidden | kDisabled},
    {K::PushButton, IDC_MCQ_HELP, "&Help", 159, 274, 50, 14},
    {K::DefPushButton, IDOK, "O&K", 213, 274, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 267, 274, 52, 14},
};

// The strip from y 26 to 36 is used twice: by the Dockable and Title Bar boxes, and by the title
// field that spans them (14 to 134). All three start hidden and disabled, and the field must not
// be shown together with the boxes. The hidden Simple Wildcard radio keeps its row, which leaves a
// gap between Normal at 63 and Regular Expression at 83. Border and parsing are separate radio
// sets.
constexpr ControlTemplate kQuestWindowPage[] = {
    {K::GroupBox, IDC_QPAGE_GROUP1, "Window Options", 7, 4, 140, 34},
    {K::CheckBox, IDC_QWND_TRANSPARENT, "Transparent Bkg", 14, 16, 120, 10},
    {K::CheckBox, IDC_QWND_DOCKABLE, "Dockable", 14, 26, 60, 10, kHidden | kDisabled},
    {K::CheckBox, IDC_QWND_TITLE_BAR, "Title Bar", 76, 26, 60, 10, kHidden | kDisabled},
    {K::Edit, IDC_QWND_TITLE, "", 14, 26, 120, 10, kHidden | kDisabled},
    {K::GroupBox, IDC_QWND_OTHER_GROUP, "Other Styles", 7, 42, 140, 40},
    {K::CheckBox, IDC_QWND_HIDDEN, "Hidden", 14, 54, 120, 10},
    {K::CheckBox, IDC_QWND_PASSWORD, "Password", 14, 66, 120, 10},
    {K::GroupBox, IDC_QPAGE_GROUP3, "Border", 154, 4, 139, 44},
    {K::RadioButton, IDC_QWND_BORDER_NONE, "None", 161, 15, 125, 10},
    {K::RadioButton, IDC_QWND_BORDER_STYLE1, "Style 1", 161, 25, 125, 10},
    {K::RadioButton, IDC_QWND_BORDER_STYLE2, "Style 2", 161, 35, 125, 10},
    {K::GroupBox, IDC_QWND_PARSE_GROUP, "Answer Parsing", 154, 52, 139, 44},
    {K::RadioButton, IDC_QWND_PARSE_NORMAL, "Normal", 161, 63, 125, 10},
    {K::RadioButton, IDC_QWND_PARSE_WILDCARD, "Simple Wildcard", 161, 73, 125, 10, kHidden | kDisabled},
    {K::RadioButton, IDC_QWND_PARSE_REGEX, "Regular Expression", 161, 83, 125, 10},
    {K::GroupBox, IDC_QPAGE_GROUP2, "Font", 7, 100, 286, 38},
    {K::CheckBox, IDC_QWND_USE_FONT, "Use Custom Font", 14, 110, 120, 10},
    {K::Edit, IDC_QWND_SAMPLE, "", 14, 121, 200, 14},
    {K::PushButton, IDC_QWND_BROWSE, "Browse", 222, 121, 55, 14},
};

// Every combo box, field, button and radio here starts disabled, so the page can be read but not
// operated until code enables them. The combo boxes' height of 60 counts the dropped list; the
// next row begins 16 lower. The border radios reuse the window page's ids.
constexpr ControlTemplate kQuestButtonPage[] = {
    {K::GroupBox, IDC_QPAGE_GROUP1, "Button Options", 7, 4, 286, 66},
    {K::Static, IDC_STATIC, "Text Color", 14, 18, 62, 8},
    {K::ComboBox, IDC_QBTN_TEXT_COLOR, "", 80, 16, 100, 60, kDisabled},
    {K::Static, IDC_STATIC, "Background Color", 14, 34, 62, 8},
    {K::ComboBox, IDC_QBTN_BACK_COLOR, "", 80, 32, 100, 60, kDisabled},
    {K::Static, IDC_STATIC, "Button Image", 14, 50, 62, 8},
    {K::Edit, IDC_QBTN_IMAGE, "", 80, 48, 150, 14, kDisabled},
    {K::PushButton, IDC_QBTN_BROWSE, "Browse", 236, 48, 50, 14, kDisabled},
    {K::GroupBox, IDC_QPAGE_GROUP2, "Border", 7, 74, 286, 46},
    {K::RadioButton, IDC_QWND_BORDER_NONE, "None", 14, 86, 100, 10, kDisabled},
    {K::RadioButton, IDC_QWND_BORDER_STYLE1, "Style 1", 14, 96, 100, 10, kDisabled},
    {K::RadioButton, IDC_QWND_BORDER_STYLE2, "Style 2", 14, 106, 100, 10, kDisabled},
};

// The list views and tab controls are stood in for by list boxes and empty static texts; the
// dialogs put their own controls in those places.

constexpr ControlTemplate kMatchQuestionEditorControls[] = {
    {K::ListBox, IDC_MATCH_LIST, "", 7, 7, 316, 96},
    {K::PushButton, IDC_MATCH_ADD, "Add...", 7, 107, 50, 14},
    {K::PushButton, IDC_MATCH_EDIT, "Edit...", 61, 107, 50, 14},
    {K::PushButton, IDC_MATCH_DELETE_ITEM, "&Delete Item", 115, 107, 50, 14},
    {K::Static, IDC_MATCH_TAB, "", 7, 126, 316, 172},
    {K::PushButton, IDC_MATCH_DELETE_QUESTION, "Delete", 7, 304, 50, 14},
    {K::DefPushButton, IDOK, "OK", 219, 304, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 273, 304, 50, 14},
};

// Each label stands directly before its field: in a Windows dialog the underlined letter of a
// static text moves the focus to the next control that can take it. Putting a control between them
// would send Alt+Q or Alt+A to the wrong place.
constexpr ControlTemplate kPairEditControls[] = {
    {K::Static, IDC_STATIC, "&Question:", 7, 7, 206, 8},
    {K::Edit, IDC_PAIR_QUESTION, "", 7, 17, 206, 14},
    {K::Static, IDC_STATIC, "&Answer", 7, 36, 206, 8},
    {K::Edit, IDC_PAIR_ANSWER, "", 7, 46, 206, 14},
    {K::DefPushButton, IDOK, "OK", 109, 66, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 163, 66, 50, 14},
};

// List and tab area have the same places as in the matching editor, and both dialogs are 330 x
// 325, so a change to one layout usually belongs in the other. Cancel is listed before OK though
// it stands to its right; Windows takes the tab order from the list, not from the positions.
constexpr ControlTemplate kFibQuestionEditorControls[] = {
    {K::ListBox, IDC_FIB_LIST, "", 7, 7, 316, 96},
    {K::PushButton, IDC_FIB_ADD, "&Add", 7, 107, 50, 14},
    {K::PushButton, IDC_FIB_EDIT, "&Edit", 61, 107, 50, 14},
    {K::PushButton, IDC_FIB_DELETE_ITEM, "&Delete Item", 115, 107, 50, 14},
    {K::PushButton, IDC_FIB_MODIFIED, "Modified", 169, 107, 50, 14, kHidden | kDisabled},
    {K::Static, IDC_FIB_TAB, "", 7, 126, 316, 172},
    {K::PushButton, IDC_FIB_DELETE_QUESTION, "Delete", 7, 304, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 273, 304, 50, 14},
    {K::DefPushButton, IDOK, "O&K", 219, 304, 50, 14},
};

// OK has its own id, 824, not IDOK, and there is no Cancel. Code that waits for IDOK will not see
// this button pressed. The three list buttons are spaced 46 apart, while OK is set against the
// list's right edge: 151 + 42 = 193 = 7 + 186.
constexpr ControlTemplate kListQuestionPageControls[] = {
    {K::ListBox, IDC_LISTQ_LIST, "", 7, 7, 186, 86},
    {K::PushButton, IDC_LISTQ_INSERT, "&Insert", 7, 98, 42, 14},
    {K::PushButton, IDC_LISTQ_DELETE, "&Delete", 53, 98, 42, 14},
    {K::PushButton, IDC_LISTQ_EDIT, "&Edit", 99, 98, 42, 14},
    {K::PushButton, IDC_LISTQ_OK, "O&K", 151, 98, 42, 14},
};

// Of the three buttons under the list, just Edit is shown at first; Insert and Delete keep their
// places beside it, so showing them needs no new layout. Unlike the other three editors with a tab
// area, this one has no button that deletes the question.
constexpr ControlTemplate kListQuestionControls[] = {
    {K::GroupBox, IDC_LISTQ_DESIGN, "Design", 7, 7, 316, 110},
    {K::ListBox, IDC_LISTQ_ANSWERS, "", 14, 19, 302, 76},
    {K::PushButton, IDC_LISTQ_EDITOR_EDIT, "Edit", 14, 98, 50, 14},
    {K::PushButton, IDC_LISTQ_EDITOR_INSERT, "Insert", 68, 98, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_LISTQ_EDITOR_DELETE, "Delete", 122, 98, 50, 14, kHidden | kDisabled},
    {K::Static, IDC_LISTQ_TAB, "", 7, 124, 316, 172},
    {K::DefPushButton, IDOK, "O&K", 219, 304, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 273, 304, 50, 14},
};

// Tab stops let one row hold several columns parted by tab characters. A Windows list box shows
// its horizontal scroll bar only once a scroll width wider than the box has been set, so the style
// flag alone does not make long rows reachable.
constexpr ControlTemplate kQuestionSelectControls[] = {
    {K::Static, IDC_STATIC, "Select the question that this hypertext will reference", 7, 7, 246, 10},
    {K::ListBox, IDC_QSEL_LIST, "", 7, 20, 246, 100, kTabStops | kHorzScroll},
    {K::PushButton, IDC_QSEL_ADD, "Add", 7, 128, 50, 14},
    {K::PushButton, IDC_QSEL_HELP, "Help", 61, 128, 50, 14},
    {K::DefPushButton, IDOK, "OK", 149, 128, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 203, 128, 50, 14},
};

// The guide text has an id of its own, unlike plain labels, so code can find it and replace the
// wording. The page is 250 wide, not the 300 of the shared question pages.
constexpr ControlTemplate kGenericListControls[] = {
    {K::ListBox, IDC_GENERIC_LIST, "", 7, 7, 120, 126},
    {K::Static, IDC_GENERIC_GUIDE, "Helper Text", 134, 7, 109, 126},
};

// Kept in ascending id order for the search.
constexpr std::array kQuestionEditorTable = {
    DialogTemplate{IDD_MATCH_QUESTION_EDITOR, "Matching Question Edit", 330, 325, kMatchQuestionEditorControls},
    DialogTemplate{IDD_PAIR_EDIT, "Pair Edit", 220, 87, kPairEditControls},
    DialogTemplate{IDD_FIB_QUESTION_EDITOR, "Fill in the Blank Options", 330, 325, kFibQuestionEditorControls},
    DialogTemplate{IDD_QUEST_SCORING, "Scoring", kQuestPageWidth, kQuestPageHeight, kQuestScoringPage},
    DialogTemplate{IDD_QUEST_FEEDBACK, "Feedback", kQuestPageWidth, kQuestPageHeight, kQuestFeedbackPage},
    DialogTemplate{IDD_QUEST_JUMP, "Jump", kQuestPageWidth, kQuestPageHeight, kQuestJumpPage},
    DialogTemplate{IDD_LIST_QUESTION_PAGE, "List Question", 200, 119, kListQuestionPageControls},
    DialogTemplate{IDD_LIST_QUESTION, "List Question", 330, 325, kListQuestionControls},
    DialogTemplate{IDD_QUEST_REPORT, "Report", kQuestPageWidth, kQuestPageHeight, kQuestReportPage},
    DialogTemplate{IDD_MC_QUESTION, "Multiple Choice Quesion", 326, 295, kMCQuestionDialog},
    DialogTemplate{IDD_QUESTION_SELECT, "Question Selection", 260, 149, kQuestionSelectControls},
    DialogTemplate{IDD_GENERIC_LIST, "Generic List Page", 250, 140, kGenericListControls},
    DialogTemplate{IDD_QUEST_WINDOW, "Style", kQuestPageWidth, kQuestPageHeight, kQuestWindowPage},
    DialogTemplate{IDD_QUEST_BUTTON, "Button Options", kQuestPageWidth, kQuestPageHeight, kQuestButtonPage},
};
// Fails the build if a row is out of order. The order is by number, so related rows are split up:
// the list question windows (169, 170) stand between Jump (168) and Report (171), and Style (291)
// and Button Options (295) come last. The array's length is deduced from its rows, so adding one
// needs no count changed.
static_assert(AscendingIds(kQuestionEditorTable), "dialog templates must stay in ascending id order");

}  // namespace

// The way into this file's layouts from outside, as everything else is in the unnamed namespace.
// The span points at the static table, so callers may keep it and must not expect a copy.
std::span<const DialogTemplate> QuestionEditorTemplates() { return kQuestionEditorTable; }

}  // namespace res
