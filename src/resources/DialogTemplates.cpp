/*
 * Holds the program's own dialog layouts as constant tables and finds a layout by its dialog id. A
 * row gives a control's kind, id, text, x, y, width, height and, where needed, style flags;
 * kTemplates ties the rows to a dialog id, a title and a size in the same units.
 * FindDialogTemplate runs a binary search over kTemplates and then over four further tables, so
 * ids must ascend within a table, while DialogTemplates walks the same tables to list them all.
 * Both hand out pointers into the tables, not copies. WindowClassOf names the Windows class that
 * belongs to a control kind.
 */
#include "resources/DialogTemplates.h"

#include <algorithm>
#include <array>

#include "resources/AboutIds.h"
#include "resources/ButtonEditorIds.h"
#include "resources/MarkerDialogIds.h"
#include "resources/MediaDialogIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"
#include "resources/WebWidgetIds.h"

namespace res {
namespace {

using K = ControlKind;

// Rows 32 units apart; the login moves the shown rows up over the hidden ones.
constexpr ControlTemplate kLogin[] = {
    {K::Static, IDC_LOGIN_DOCUMENT, "Document Name", 10, 7, 172, 10},
    {K::Static, IDC_LOGIN_LABEL1, "Field One", 10, 24, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT1, "", 10, 34, 172, 14},
    {K::Static, IDC_LOGIN_LABEL2, "Field Two", 10, 56, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT2, "", 10, 66, 172, 14},
    {K::Static, IDC_LOGIN_LABEL3, "Field Three", 10, 88, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT3, "", 10, 98, 172, 14},
    {K::Static, IDC_LOGIN_LABEL4, "Field Four", 10, 120, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT4, "", 10, 130, 172, 14},
    {K::Static, IDC_LOGIN_LABEL5, "Field Five", 10, 152, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT5, "", 10, 162, 172, 14},
    {K::Static, IDC_LOGIN_LABEL6, "Field Six", 10, 184, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT6, "", 10, 194, 172, 14},
    {K::Static, IDC_LOGIN_LABEL7, "Field Seven", 10, 216, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT7, "", 10, 226, 172, 14},
    {K::Static, IDC_LOGIN_LABEL8, "Field Eight", 10, 248, 172, 8},
    {K::Edit, IDC_LOGIN_EDIT8, "", 10, 258, 172, 14},
    {K::DefPushButton, IDOK, "OK", 40, 276, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 102, 276, 50, 14},
};

// The id and the current text have ids of their own, so code can fill them in; the labels share
// IDC_STATIC and cannot be told apart by id. A label stands 2 units lower than the edit beside it
// (46 against 44), which brings the two texts level. The buttons end at 183 + 50 = 233, leaving a
// margin of 7 in the width of 240.
constexpr ControlTemplate kEditToolTip[] = {
    {K::Static, IDC_STATIC, "Control ID:", 7, 9, 50, 8},
    {K::Static, IDC_TIP_ID, "0", 60, 9, 60, 8},
    {K::Static, IDC_STATIC, "Current text:", 7, 22, 50, 8},
    {K::Static, IDC_TIP_CURRENT, "", 60, 22, 173, 18},
    {K::Static, IDC_STATIC, "New text:", 7, 46, 50, 8},
    {K::Edit, IDC_VALUE_EDIT, "", 60, 44, 173, 14},
    {K::DefPushButton, IDOK, "OK", 129, 72, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 183, 72, 50, 14},
};

// Six buttons of 46 units stand 48 apart, from 7 to 247, and the last ends at 293, flush with the
// list and the edit (7 + 286). A seventh would not fit without narrowing the others. Delete starts
// disabled, so it cannot be used until code enables it.
constexpr ControlTemplate kToolTipManager[] = {
    {K::ListBox, IDC_TIP_LIST, "", 7, 7, 286, 110, kTabStops | kHorzScroll},
    {K::Edit, IDC_TIP_EDIT, "", 7, 122, 286, 14},
    {K::PushButton, IDC_TIP_SAVE_ITEM, "&Save Item", 7, 147, 46, 14},
    {K::PushButton, IDC_TIP_DELETE, "&Delete", 55, 147, 46, 14, kDisabled},
    {K::PushButton, IDC_TIP_IMPORT, "&Import", 103, 147, 46, 14},
    {K::PushButton, IDC_TIP_EXPORT, "&Export", 151, 147, 46, 14},
    {K::DefPushButton, IDOK, "OK", 199, 147, 46, 14},
    {K::PushButton, IDCANCEL, "Cancel", 247, 147, 46, 14},
};

// The web address is the maker's; the memory and disk-space texts are the template's own.
constexpr ControlTemplate kAbout[] = {
    {K::Static, IDC_ABOUT_PRODUCT, "Corvane Course Player", 10, 8, 220, 10},
    {K::Static, IDC_ABOUT_VERSION, "Version", 10, 20, 220, 10},
    {K::Static, IDC_ABOUT_PRODUCT_MORE, "Plays multimedia training courses on the desktop.", 10, 32, 220, 10},
    {K::Static, IDC_ABOUT_EDITION, "Learner Edition", 10, 44, 220, 10},
    {K::Static, IDC_ABOUT_DISK_SPACE, "Disk Space", 10, 62, 80, 10},
    {K::Static, IDC_ABOUT_DISK_SPACE_VALUE, "", 92, 62, 138, 10},
    {K::Static, IDC_ABOUT_MEMORY, "Memory Available:", 10, 74, 80, 10},
    {K::Static, IDC_ABOUT_MEMORY_VALUE, "As the system allows", 92, 74, 138, 10},
    {K::Static, IDC_ABOUT_WEB, "Visit HalvenWorks on the web:", 10, 92, 220, 10},
    {K::Static, IDC_ABOUT_LINK, "https://www.halvenworks.example/", 10, 104, 220, 10},
    {K::Static, IDC_STATIC, "Reading TIFF pictures uses the LibTIFF library, Copyright (c) 1988-1997 Sam Leffler and "
                            "Copyright (c) 1991-1997 Silicon Graphics, Inc.",
     10, 120, 220, 28},
    {K::DefPushButton, IDOK, "OK", 180, 154, 50, 14},
    {K::PushButton, IDC_ABOUT_CPU_SPEED, "CPU Speed", 10, 154, 50, 14, kHidden | kDisabled},
};

// The combo box is 60 units high and so reaches from 20 to 80, over the text that starts at 40:
// its height includes the opened list, and closed it takes one line. Box and text both end at 207,
// just short of the button column at 213. OK is the one closing button; there is no Cancel.
constexpr ControlTemplate kAppendFileDemo[] = {
    {K::Static, IDC_AFD_EXE_SIZE, "Exe file size: ", 7, 7, 200, 8},
    {K::Static, IDC_STATIC, "Appended files:", 7, 22, 60, 8},
    {K::ComboBox, IDC_AFD_FILES, "", 70, 20, 137, 60},
    {K::PushButton, IDC_AFD_GET, "&Get", 213, 19, 50, 14},
    {K::PushButton, IDC_AFD_SAVE, "&Save As...", 213, 37, 50, 14},
    {K::PushButton, IDC_AFD_COPY, "Co&py", 213, 55, 50, 14},
    {K::Static, IDC_AFD_TEXT, "", 7, 40, 200, 100},
    {K::DefPushButton, IDOK, "OK", 213, 126, 50, 14},
};

// The edit takes several lines, hence its height of 64, where a one-line edit in these tables has
// 14. It ends at 71, 7 units above the buttons. OK and Cancel are 4 units apart (109 + 50 = 159,
// then 163), and Cancel ends flush with the edit at 213.
constexpr ControlTemplate kEditText[] = {
    {K::Edit, IDC_TEXT_EDIT, "", 7, 7, 206, 64, kMultiline},
    {K::DefPushButton, IDOK, "OK", 109, 78, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 163, 78, 50, 14},
};

// Scrolls sideways because a line may be wider than the 246 units of the list. The dialog just
// shows something, so OK is its one button; it ends at 253 like the list.
constexpr ControlTemplate kDumpHotspot[] = {
    {K::ListBox, IDC_HOTSPOT_LIST, "", 7, 7, 246, 116, kHorzScroll},
    {K::DefPushButton, IDOK, "OK", 203, 129, 50, 14},
};

// The template import's trace lines keep the order they were written in.
constexpr ControlTemplate kInterchange[] = {
    {K::DefPushButton, IDOK, "OK", 360, 7, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 360, 23, 50, 14, kDisabled},
    {K::PushButton, IDC_INTERCHANGE_RUN, "Run", 363, 58, 47, 17, kDisabled},
    {K::PushButton, IDC_INTERCHANGE_IMPORT, "Import File...", 363, 85, 47, 17, kDisabled},
    {K::ListBox, IDC_INTERCHANGE_LIST, "", 7, 7, 342, 268, kTabStops},
};

// Text and button are each centred in the width of 160: the text leaves 10 units on both sides (10
// + 140 = 150), the button 55 (55 + 50 = 105). A new width means new x values for both, since
// kCentered centres the words within the control, not the control within the dialog.
constexpr ControlTemplate kAlert[] = {
    {K::Static, IDC_STATIC, "Device is Busy.", 10, 14, 140, 8, kCentered},
    {K::DefPushButton, IDOK, "OK", 55, 36, 50, 14},
};

// The viewer of an action's long text fills the frame.
constexpr ControlTemplate kExtendedText[] = {
    {K::Static, IDC_EXTENDED_TEXT_FRAME, "", 7, 7, 363, 238},
    {K::DefPushButton, IDOK, "OK", 163, 253, 50, 14},
};

// IDC_VALUE_EDIT also names the edit in kEditToolTip. That is no clash, because a control's id has
// to be unique within its own dialog only. Edit and Cancel both end at 143, 7 units inside the
// width of 150.
constexpr ControlTemplate kEditNumber[] = {
    {K::Static, IDC_STATIC, "Value:", 7, 9, 30, 8},
    {K::Edit, IDC_VALUE_EDIT, "", 40, 7, 103, 14},
    {K::DefPushButton, IDOK, "OK", 39, 36, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 93, 36, 50, 14},
};

// Three outcomes need three ids: IDYES and IDNO both go on with closing in their own way, and
// IDCANCEL stays distinct from No. Yes is the default button. The check boxes lie inside the frame
// by position alone (20 and 35, within 7 to 53); the rows know no parent, so moving the frame
// means moving them too.
constexpr ControlTemplate kSaveBeforeClosing[] = {
    {K::GroupBox, IDC_SAVE_GROUP, "Before closing", 7, 7, 206, 46},
    {K::CheckBox, IDC_SAVE_COMPRESS, "Compress Course", 15, 20, 180, 10},
    {K::CheckBox, IDC_SAVE_SCORING_TABLES, "Prepare Question Scoring Tables", 15, 35, 180, 10},
    {K::DefPushButton, IDYES, "&Yes", 53, 64, 50, 14},
    {K::PushButton, IDNO, "&No", 107, 64, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 161, 64, 50, 14},
};

// The check boxes are 14 units apart, and the last ends at 52 + 10 = 62. A fifth would run from 66
// to 76, past the height of 70, so another bar needs a taller dialog in kTemplates as well as a
// row here.
constexpr ControlTemplate kViewToolBars[] = {
    {K::CheckBox, IDC_BAR_MAIN, "Main", 14, 10, 80, 10},
    {K::CheckBox, IDC_BAR_QUESTIONS, "Questions", 14, 24, 80, 10},
    {K::CheckBox, IDC_BAR_INSERT, "Insert", 14, 38, 80, 10},
    {K::CheckBox, IDC_BAR_TEXT, "Text", 14, 52, 80, 10},
    {K::DefPushButton, IDOK, "OK", 103, 7, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 103, 24, 50, 14},
};

// All three edits carry kPassword, so none shows what is typed; that is why the new password is
// asked for twice. The rows are 18 units apart (7, 25, 43), with each label 2 units lower than its
// edit.
constexpr ControlTemplate kChangePassword[] = {
    {K::Static, IDC_STATIC, "Current password:", 7, 9, 72, 8},
    {K::Edit, IDC_PASSWORD_CURRENT, "", 82, 7, 111, 14, kPassword},
    {K::Static, IDC_STATIC, "New password:", 7, 27, 72, 8},
    {K::Edit, IDC_PASSWORD_NEW, "", 82, 25, 111, 14, kPassword},
    {K::Static, IDC_STATIC, "Confirm new password:", 7, 45, 72, 8},
    {K::Edit, IDC_PASSWORD_CONFIRM, "", 82, 43, 111, 14, kPassword},
    {K::DefPushButton, IDOK, "OK", 89, 68, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 143, 68, 50, 14},
};

// The confirmation box lays out its text and buttons at run time; the template holds no buttons.
constexpr ControlTemplate kConfirmBox[] = {
    {K::CheckBox, IDC_CONFIRM_CHECK, "Do not show this message again", 7, 76, 118, 10},
    {K::Icon, IDC_CONFIRM_ICON, "", 7, 7, 20, 20},
    {K::Static, IDC_CONFIRM_TEXT, "", 43, 7, 74, 23},
};

// One-line edits are 12 units high and 15 apart (7, 22, 37, 52, 67, 82), tighter than elsewhere,
// to leave room for the message and the status list. The attachment's edit stops at 230 so that
// Attach fits beside it, from 236 to 286. The button that reads Close carries IDOK, and there is
// no IDCANCEL here. The ids of the status list, the progress bar and Send Now come back in
// kSendMailProgress, so code that goes by id finds them in either layout.
constexpr ControlTemplate kSendMail[] = {
    {K::Static, IDC_STATIC, "To:", 7, 9, 40, 8},
    {K::Edit, IDC_MAIL_TO, "", 50, 7, 236, 12},
    {K::Static, IDC_STATIC, "From:", 7, 24, 40, 8},
    {K::Edit, IDC_MAIL_FROM, "", 50, 22, 236, 12},
    {K::Static, IDC_STATIC, "Server:", 7, 39, 40, 8},
    {K::Edit, IDC_MAIL_SERVER, "", 50, 37, 236, 12},
    {K::Static, IDC_STATIC, "Attachment:", 7, 54, 42, 8},
    {K::Edit, IDC_MAIL_ATTACHMENT, "", 50, 52, 180, 12},
    {K::PushButton, IDC_MAIL_ATTACH, "Attach", 236, 51, 50, 14},
    {K::Static, IDC_STATIC, "Subject:", 7, 69, 40, 8},
    {K::Edit, IDC_MAIL_SUBJECT, "", 50, 67, 236, 12},
    {K::Static, IDC_STATIC, "Message:", 7, 84, 40, 8},
    {K::Edit, IDC_MAIL_MESSAGE, "", 50, 82, 236, 50, kMultiline},
    {K::Static, IDC_STATIC, "Status:", 7, 139, 40, 8},
    {K::ListBox, IDC_MAIL_STATUS, "", 50, 137, 236, 40, kHorzScroll},
    {K::Progress, IDC_MAIL_PROGRESS, "", 50, 181, 236, 8},
    {K::PushButton, IDC_MAIL_SEND_NOW, "Send Now", 50, 196, 50, 14},
    {K::PushButton, IDC_MAIL_ABORT_SEND, "Abort Send", 104, 196, 50, 14},
    {K::PushButton, IDOK, "Close", 236, 196, 50, 14},
};

// Only the bar shows; the status list and the two buttons stay hidden behind it.
// The learner waits here at the end of a test: a line says what is going on, and Cancel ends a
// wait on a server that does not answer.
constexpr ControlTemplate kSendMailProgress[] = {
    {K::Static, IDC_MAIL_ACTIVITY, "", 7, 7, 186, 8},
    {K::Progress, IDC_MAIL_PROGRESS, "", 7, 19, 186, 10},
    {K::PushButton, IDCANCEL, "Cancel", 143, 35, 50, 14},
    {K::ListBox, IDC_MAIL_STATUS, "", 7, 7, 186, 10, kHidden},
    {K::PushButton, IDC_MAIL_SEND_NOW, "Send Now", 7, 7, 50, 10, kHidden | kDisabled},
    {K::PushButton, IDOK, "OK", 143, 7, 50, 10, kHidden | kDisabled},
};

// The three empty, hidden statics repeat the x and size of Cancel, Print and OK (123, 177, 231,
// each 50 by 14), but at height 116, level with the label of the second list, where the buttons
// stand at 233. Whoever moves or resizes a button should change its counterpart too, or the pairs
// no longer match. Cancel itself starts hidden and disabled, which leaves Print and OK in view.
constexpr ControlTemplate kScore[] = {
    {K::Static, IDC_STATIC, "Summary Information", 7, 7, 120, 8},
    {K::ListBox, IDC_SCORE_SUMMARY, "", 7, 18, 274, 92},
    {K::Static, IDC_SCORE_ITEMS_LABEL, "Itemized Information", 7, 116, 120, 8},
    {K::ListBox, IDC_SCORE_ITEMS, "", 7, 127, 274, 98},
    {K::Static, IDC_SCORE_PLACE_OK, "", 231, 116, 50, 14, kHidden | kDisabled},
    {K::Static, IDC_SCORE_PLACE_PRINT, "", 177, 116, 50, 14, kHidden | kDisabled},
    {K::Static, IDC_SCORE_PLACE_CANCEL, "", 123, 116, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDCANCEL, "Cancel", 123, 233, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_SCORE_PRINT, "Print", 177, 233, 50, 14},
    {K::DefPushButton, IDOK, "OK", 231, 233, 50, 14},
};

// The test has not been left yet when this shows, so both answers are offered, with OK as the
// default. The list has neither tab stops nor a sideways scroll bar, so an entry has the 231 units
// of its width to be read in.
constexpr ControlTemplate kQuestionsLeft[] = {
    {K::Static, IDC_STATIC, "You are about to leave the test.", 7, 7, 231, 8},
    {K::Static, IDC_STATIC, "These questions remain unanswered...", 7, 19, 231, 8},
    {K::ListBox, IDC_QUESTIONS_LEFT_LIST, "", 7, 31, 231, 128},
    {K::PushButton, IDCANCEL, "Cancel", 134, 167, 50, 14},
    {K::DefPushButton, IDOK, "OK", 188, 167, 50, 14},
};

// The combo box would end at 7 + 52 = 59, below the dialog's own height of 45: the 52 counts the
// opened list, not the closed box. The buttons can therefore start at 24. Cancel stands to the
// left of OK here, the reverse of the order in kEditText or kEditNumber.
constexpr ControlTemplate kSmtpServer[] = {
    {K::ComboBox, IDC_SMTP_SERVER_NAME, "", 7, 7, 137, 52},
    {K::DefPushButton, IDOK, "OK", 94, 24, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 41, 24, 50, 14},
};

// A label stands 10 units above what it names: 7 and 17, 112 and 122, 140 and 150. The language
// box's 60 units run down to 182, across the translation's edit and into the button row, which
// works because the list is there only while it is open. Apply and Paste stand apart on the left,
// away from the pair that closes the dialog.
constexpr ControlTemplate kTranslationEditor[] = {
    {K::Static, IDC_STATIC, "Original Text", 7, 7, 100, 8},
    {K::ListBox, IDC_TRANSLATION_SOURCES, "", 7, 17, 286, 90, kTabStops | kHorzScroll},
    {K::Static, IDC_STATIC, "Language", 7, 112, 100, 8},
    {K::ComboBox, IDC_TRANSLATION_LANGUAGE, "", 7, 122, 100, 60},
    {K::Static, IDC_STATIC, "Translation Text", 7, 140, 100, 8},
    {K::Edit, IDC_TRANSLATION_TEXT, "", 7, 150, 286, 14},
    {K::PushButton, IDC_TRANSLATION_APPLY, "Apply", 7, 179, 50, 14},
    {K::PushButton, IDC_TRANSLATION_PASTE, "Paste", 61, 179, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 189, 179, 50, 14},
    {K::DefPushButton, IDOK, "OK", 243, 179, 50, 14},
};

// The course tree's place is given as a list box, since ControlKind as used here has no tree. The
// last five rows are hidden and disabled together, so showing one takes two changes. The access
// keys in view are T, A, D, E, C, K and H; a new button has to avoid these letters, and Copy goes
// without one because C belongs to Cancel.
constexpr ControlTemplate kToc[] = {
    {K::Static, IDC_STATIC, "Course", 7, 7, 60, 8},
    {K::ListBox, IDC_TOC_TREE, "", 7, 17, 340, 216},
    {K::PushButton, IDC_TOC_CUT, "Cu&t", 7, 239, 50, 14},
    {K::PushButton, IDC_TOC_COPY, "Copy", 61, 239, 50, 14},
    {K::PushButton, IDC_TOC_PASTE, "Paste", 115, 239, 50, 14},
    {K::PushButton, IDC_TOC_ADD, "&Add", 169, 239, 50, 14},
    {K::PushButton, IDC_TOC_DELETE, "&Delete", 223, 239, 50, 14},
    {K::PushButton, IDC_TOC_EDIT, "&Edit", 277, 239, 50, 14},
    {K::PushButton, IDC_TOC_EXPAND_ALL, "Expand All", 7, 258, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 187, 258, 50, 14},
    {K::DefPushButton, IDOK, "O&K", 241, 258, 50, 14},
    {K::PushButton, IDC_TOC_HELP, "&Help", 295, 258, 50, 14},
    {K::PushButton, IDC_TOC_NEW_BOOK, "New Book", 61, 258, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_TOC_TECH_SUPPORT, "Tech Support", 115, 258, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_TOC_RELOAD, "Reload", 297, 3, 50, 12, kHidden | kDisabled},
    {K::PushButton, IDC_TOC_EXPAND, "Expand", 243, 3, 50, 12, kHidden | kDisabled},
    {K::CheckBox, IDC_TOC_DRAG_CUTS, "Drag and Drop operations CUT instead of COPY", 70, 5, 170, 10,
     kHidden | kDisabled},
};

// The preview takes the left part (pixels 20, 20 to 415, 360); the controls sit on the right.
constexpr ControlTemplate kHotspot[] = {
    {K::GroupBox, IDC_HOTSPOT_NEW_GROUP, "New Hotspots", 285, 7, 130, 52},
    {K::PushButton, IDC_HOTSPOT_ADD_REGION, "Add Hotspot Region", 292, 19, 116, 14},
    {K::PushButton, IDC_HOTSPOT_ADD_RECTANGLE, "Add Hotspot Rectangle", 292, 38, 116, 14},
    {K::GroupBox, IDC_HOTSPOT_SELECTED_GROUP, "Currently Selected Hotspot", 285, 64, 130, 128},
    {K::ListBox, IDC_HOTSPOT_REGIONS, "", 292, 76, 50, 110},
    {K::PushButton, IDC_HOTSPOT_FUNCTION, "Function", 350, 76, 58, 14},
    {K::PushButton, IDC_HOTSPOT_DELETE, "Delete", 350, 94, 58, 14},
    {K::CheckBox, IDC_HOTSPOT_LEFT, "Left Button", 350, 114, 62, 10},
    {K::CheckBox, IDC_HOTSPOT_RIGHT, "Right Button", 350, 126, 62, 10},
    {K::CheckBox, IDC_HOTSPOT_DOUBLE_CLICK, "Double Click", 350, 138, 62, 10},
    {K::CheckBox, IDC_HOTSPOT_MIDDLE, "Middle Button", 350, 150, 62, 10},
    {K::CheckBox, IDC_HOTSPOT_CTRL, "Ctrl Key", 350, 162, 62, 10},
    {K::CheckBox, IDC_HOTSPOT_SHIFT, "Shift Key", 350, 174, 62, 10},
    {K::DefPushButton, IDOK, "O&K", 250, 202, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 305, 202, 50, 14},
    {K::PushButton, IDC_HOTSPOT_HELP, "&Help", 360, 202, 50, 14},
    {K::PushButton, IDC_HOTSPOT_END_DEFINE, "End Define", 7, 202, 50, 14, kHidden},
    {K::PushButton, IDC_HOTSPOT_DEBUG, "Debug Hotspots", 61, 202, 60, 14, kHidden | kDisabled},
};

// The preview takes the top (pixels 20, 20 to 542, 355); the pages' tabs sit below it. The
// shapes page makes its radio buttons itself.
constexpr ControlTemplate kMarker[] = {
    {K::PushButton, IDC_MARKER_ADD, "&Add ", 7, 320, 50, 14, kDisabled},
    {K::PushButton, IDC_MARKER_SYMBOLS, "&Symbols", 61, 320, 50, 14},
    {K::DefPushButton, IDOK, "O&K", 199, 320, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 253, 320, 50, 14},
    {K::PushButton, IDC_MARKER_HELP, "&Help", 307, 320, 50, 14},
    {K::PushButton, IDC_MARKER_TEST, "Test", 115, 320, 30, 14, kHidden | kDisabled},
    {K::PushButton, IDC_MARKER_END_DEFINE, "End Define", 149, 320, 40, 14, kHidden | kDisabled},
};

// A page inside the marker dialog, so it has no OK or Cancel of its own: those are in kMarker. The
// right column starts at 215 and ends at 335, both for the wide Font button (215 + 120) and for
// the Transparent box beside Background (280 + 55).
constexpr ControlTemplate kMarkerText[] = {
    {K::Edit, IDC_MARKER_TEXT, "", 7, 7, 200, 60, kMultiline},
    {K::Static, IDC_STATIC, "Select Font:", 215, 7, 60, 8},
    {K::PushButton, IDC_MARKER_FONT, "&Font", 215, 17, 120, 14},
    {K::Static, IDC_STATIC, "Background Color:", 215, 35, 60, 8},
    {K::PushButton, IDC_MARKER_BACKGROUND, "&Background", 215, 45, 60, 14},
    {K::CheckBox, IDC_MARKER_TRANSPARENT, "Transparent", 280, 46, 55, 10},
    {K::CheckBox, IDC_MARKER_BLINK, "Blink", 215, 63, 55, 10},
};

// Both frames are empty here and mark out the room for what the page puts in. They span 3 to 73,
// and the button below starts at 75. It has the same id as Background in kMarkerText, but another
// text, and starts hidden though not disabled, so showing it is enough to make it usable.
constexpr ControlTemplate kMarkerShapes[] = {
    {K::GroupBox, IDC_MARKER_OUTLINE, "Outline", 7, 3, 70, 70},
    {K::GroupBox, IDC_MARKER_BITMAPS, "Simple Bitmap", 82, 3, 255, 70},
    {K::PushButton, IDC_MARKER_BACKGROUND, "Fill Color", 7, 75, 50, 12, kHidden},
};

// Close carries IDOK, and the table has no IDCANCEL and no default button, so code must not take
// IDOK here for the acceptance of a choice. Four buttons are hidden and disabled. The visible ones
// at the bottom are Display and Close, which ends at 249, 7 units inside the width of 256.
constexpr ControlTemplate kIndex[] = {
    {K::Edit, IDC_INDEX_FIND, "", 7, 7, 129, 15},
    {K::PushButton, IDC_INDEX_LIST_TOPICS, "List Topics", 147, 7, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_INDEX_READ, "Read Index", 199, 7, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_INDEX_ADD_PAGES, "Add Pages", 199, 22, 50, 14, kHidden | kDisabled},
    {K::Static, IDC_STATIC, "Select keyword to list related topics:", 7, 29, 188, 8},
    {K::ListBox, IDC_INDEX_KEYWORDS, "", 7, 41, 188, 63},
    {K::PushButton, IDC_INDEX_EXCLUDE, "&Exclude", 201, 42, 47, 15},
    {K::Static, IDC_STATIC, "Select topic to display:", 7, 108, 150, 8},
    {K::ListBox, IDC_INDEX_TOPICS, "", 7, 118, 242, 73},
    {K::PushButton, IDC_INDEX_EXPORT_HTML, "Export Html", 91, 197, 49, 14, kHidden | kDisabled},
    {K::PushButton, IDC_INDEX_DISPLAY, "Display", 146, 197, 50, 14},
    {K::PushButton, IDOK, "&Close", 199, 197, 50, 14},
};

// Close carries IDCANCEL and there is no IDOK: adding, deleting and going to a bookmark have
// buttons of their own. The last five rows are hidden and disabled. Two of them claim the same
// ground, Help from 181 to 231 at height 147 and Auto Save from 175 to 275 at 149, so showing both
// means moving one. The hidden file row at 240 is level with Close and ends at 231, 4 units before
// it.
constexpr ControlTemplate kBookMark[] = {
    {K::ListBox, IDC_BMK_LIST, "", 7, 7, 278, 136},
    {K::PushButton, IDC_BMK_DELETE, "Delete", 7, 147, 50, 14},
    {K::PushButton, IDC_BMK_DELETE_ALL, "Delete All", 61, 147, 50, 14},
    {K::PushButton, IDC_BMK_GOTO, "Goto", 115, 147, 50, 14},
    {K::GroupBox, IDC_STATIC, "New Bookmark", 7, 166, 278, 68},
    {K::Static, IDC_STATIC, "Select the book name below:", 14, 177, 150, 8},
    {K::Edit, IDC_BMK_BOOK_NAME, "", 14, 187, 206, 14},
    {K::Static, IDC_STATIC, "Select the book page below:", 14, 204, 150, 8},
    {K::Edit, IDC_BMK_PAGE_NAME, "", 14, 214, 206, 14},
    {K::PushButton, IDC_BMK_ADD, "Add", 228, 214, 50, 14},
    {K::PushButton, IDCANCEL, "&Close", 235, 240, 50, 14},
    {K::Edit, IDC_BMK_FILE, "", 7, 240, 150, 14, kHidden | kDisabled},
    {K::PushButton, IDC_BMK_BROWSE, "...", 160, 240, 16, 14, kHidden | kDisabled},
    {K::PushButton, IDC_BMK_SAVE, "Save", 181, 240, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_BMK_HELP, "Help", 181, 147, 50, 14, kHidden | kDisabled},
    {K::CheckBox, IDC_BMK_AUTO_SAVE, "Auto Save On Close", 175, 149, 100, 10, kHidden | kDisabled},
};

// The one control is an OK button that starts hidden but not disabled, so an opened dialog shows
// nothing from this table. The picture has no row here either; it has to come from the dialog's
// own code.
constexpr ControlTemplate kZoomImage[] = {
    {K::DefPushButton, IDOK, "OK", 20, 24, 50, 14, kHidden},
};

// The picture has no row: the room above 197 is left free for it, and OK sits in the bottom right
// corner (236 + 50 = 286 of 293). The path line is level with OK on the left, hidden and disabled;
// its text is a filler until code sets another.
constexpr ControlTemplate kImageViewer[] = {
    {K::DefPushButton, IDOK, "OK", 236, 197, 50, 14},
    {K::Static, IDC_IMAGE_PATH, "Image Path", 7, 200, 150, 8, kHidden | kDisabled},
};

// The radios of each group follow their frame; their order is the order of the values they
// stand for (type, colour, direction).
constexpr ControlTemplate kBackgroundColor[] = {
    {K::GroupBox, IDC_BKG_TYPE_GROUP, "Background Type", 7, 7, 100, 52},
    {K::RadioButton, IDC_BKG_GRADIENT, "Gradient Color", 14, 19, 86, 10},
    {K::RadioButton, IDC_BKG_SOLID, "Solid Color", 14, 31, 86, 10},
    {K::RadioButton, IDC_BKG_IMAGE, "Image", 14, 43, 86, 10, kHidden | kDisabled},
    {K::GroupBox, IDC_BKG_COLOR_GROUP, "Starting Color", 7, 63, 100, 98},
    {K::RadioButton, IDC_BKG_RED, "Red", 14, 75, 86, 10},
    {K::RadioButton, IDC_BKG_GREEN, "Green", 14, 87, 86, 10},
    {K::RadioButton, IDC_BKG_BLUE, "Blue", 14, 99, 86, 10},
    {K::RadioButton, IDC_BKG_YELLOW, "Yellow", 14, 111, 86, 10},
    {K::RadioButton, IDC_BKG_PURPLE, "Purple", 14, 123, 86, 10},
    {K::RadioButton, IDC_BKG_CYAN, "Cyan", 14, 135, 86, 10},
    {K::RadioButton, IDC_BKG_GRAY, "Gray", 14, 147, 86, 10},
    {K::GroupBox, IDC_BKG_DIRECTION_GROUP, "Direction", 115, 7, 108, 64},
    {K::RadioButton, IDC_BKG_TOP_TO_BOTTOM, "Top to Bottom", 122, 19, 94, 10},
    {K::RadioButton, IDC_BKG_BOTTOM_TO_TOP, "Bottom to Top", 122, 31, 94, 10},
    {K::RadioButton, IDC_BKG_LEFT_TO_RIGHT, "Left to Right", 122, 43, 94, 10},
    {K::RadioButton, IDC_BKG_RIGHT_TO_LEFT, "Right to Left", 122, 55, 94, 10},
    {K::PushButton, IDC_BKG_SELECT, "Select", 115, 79, 50, 14},
    {K::Static, IDC_BKG_SWATCH, "", 173, 79, 50, 14},
    {K::GroupBox, IDC_STATIC, "Image", 115, 99, 108, 30, kHidden | kDisabled},
    {K::Edit, IDC_BKG_IMAGE_FILE, "", 122, 110, 60, 14, kHidden | kDisabled},
    {K::PushButton, IDC_BKG_BROWSE, "Browse", 186, 110, 32, 14, kHidden | kDisabled},
    {K::DefPushButton, IDOK, "O&K", 115, 147, 34, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 152, 147, 34, 14},
    {K::PushButton, IDC_BKG_DELETE, "&Delete", 189, 147, 34, 14},
};

// Rewind lies exactly on Play (75, 63) and Forward exactly on Pause (171, 63), and the first of
// each pair named here is hidden and disabled. Showing one needs a new place for it or for its
// neighbour. The three visible buttons are 48 units apart and end at 213 with the frame above. The
// two volume sliders are taller than wide, 72 by 20, one under each of the letters L and R.
constexpr ControlTemplate kAudioPlayback[] = {
    {K::GroupBox, IDC_STATIC, "Volume", 7, 7, 60, 98},
    {K::Static, IDC_STATIC, "L", 19, 18, 10, 8, kCentered},
    {K::Static, IDC_STATIC, "R", 44, 18, 10, 8, kCentered},
    {K::Trackbar, IDC_AUDIO_LEFT, "", 14, 28, 20, 72},
    {K::Trackbar, IDC_AUDIO_RIGHT, "", 39, 28, 20, 72},
    {K::GroupBox, IDC_AUDIO_GROUP_FORMAT, "Format", 75, 7, 138, 32},
    {K::ComboBox, IDC_AUDIO_FORMATS, "", 81, 19, 126, 80},
    {K::Progress, IDC_AUDIO_POSITION, "", 75, 46, 138, 10},
    {K::PushButton, IDC_AUDIO_REWIND, "Rewind", 75, 63, 42, 14, kHidden | kDisabled},
    {K::PushButton, IDC_AUDIO_PLAY, "Play", 75, 63, 42, 14},
    {K::PushButton, IDC_AUDIO_STOP, "Stop", 123, 63, 42, 14},
    {K::PushButton, IDC_AUDIO_PAUSE, "Pause", 171, 63, 42, 14},
    {K::PushButton, IDC_AUDIO_FORWARD, "Forward", 171, 63, 42, 14, kHidden | kDisabled},
    {K::PushButton, IDC_AUDIO_CAPABILITIES, "Device Capabilities", 75, 91, 80, 14},
    {K::DefPushButton, IDOK, "OK", 163, 91, 50, 14},
};

// Check boxes, not radio buttons, so several rates, channel modes and sample sizes can be ticked
// at once. The three frames are 58 wide and 64 apart (7, 71, 135), the last ending at 193 like the
// device frame above. That upper frame has the id of the Format frame in kAudioPlayback, although
// it reads Device Name here. Cancel starts hidden, which leaves OK as the visible way out.
constexpr ControlTemplate kAudioSettings[] = {
    {K::GroupBox, IDC_AUDIO_GROUP_FORMAT, "Device Name", 7, 7, 186, 32},
    {K::ComboBox, IDC_AUDIO_DEVICES, "", 13, 19, 174, 80},
    {K::GroupBox, IDC_AUDIO_GROUP_FREQUENCY, "Frequency", 7, 44, 58, 50},
    {K::CheckBox, IDC_AUDIO_11KHZ, "11 khz", 13, 55, 48, 10},
    {K::CheckBox, IDC_AUDIO_22KHZ, "22 khz", 13, 67, 48, 10},
    {K::CheckBox, IDC_AUDIO_44KHZ, "44 khz", 13, 79, 48, 10},
    {K::GroupBox, IDC_AUDIO_GROUP_CHANNELS, "Channels", 71, 44, 58, 50},
    {K::CheckBox, IDC_AUDIO_MONO, "Mono", 77, 55, 48, 10},
    {K::CheckBox, IDC_AUDIO_STEREO, "Stereo", 77, 67, 48, 10},
    {K::GroupBox, IDC_AUDIO_GROUP_DATA, "Data", 135, 44, 58, 50},
    {K::CheckBox, IDC_AUDIO_8BIT, "8 Bit", 141, 55, 48, 10},
    {K::CheckBox, IDC_AUDIO_16BIT, "16 Bit", 141, 67, 48, 10},
    {K::PushButton, IDCANCEL, "Cancel", 89, 101, 50, 14, kHidden},
    {K::DefPushButton, IDOK, "O&K", 143, 101, 50, 14},
};

// The function-button editor's pages, all of one size so that the sheet around them stays put.
// The tree of the Function page and the list view of the Test page are list boxes here, replaced
// by the pages.
constexpr ControlTemplate kFbFunction[] = {
    {K::Static, IDC_STATIC, "Function:", 7, 7, 100, 8},
    {K::ListBox, IDC_FB_FUNCTION_TREE, "", 7, 17, 150, 146},
    {K::Static, IDC_FB_HELPER_TEXT, "Helper Text", 165, 17, 88, 146},
    {K::ListBox, IDC_FB_FUNCTION_LIST, "", 7, 17, 150, 146, kHidden},
};

// Book and page are read-only, so a jump target cannot be typed; the Table of Contents button is
// the way to one on this page. It has the browse id that other pages share. The scope buttons
// follow the order of their values while their ids fall (1099, 1097, 1095, 1094) and skip numbers,
// so a value cannot be worked out from an id by subtraction, and sorting the rows by id would
// reverse them.
constexpr ControlTemplate kFbJumpPage[] = {
    {K::Static, IDC_STATIC, "Book:", 7, 9, 40, 8},
    {K::Edit, IDC_FB_BOOK_NAME, "", 50, 7, 203, 14, kReadOnly},
    {K::Static, IDC_STATIC, "Page:", 7, 27, 40, 8},
    {K::Edit, IDC_FB_PAGE_NAME, "", 50, 25, 203, 14, kReadOnly},
    {K::PushButton, IDC_FB_BROWSE, "Table of Contents", 50, 44, 80, 14},
    {K::GroupBox, IDC_STATIC, "Navigation Scope", 7, 64, 246, 64},
    {K::RadioButton, IDC_FB_SCOPE_UNLIMITED, "Unlimited Navigation", 14, 76, 150, 10},
    {K::RadioButton, IDC_FB_SCOPE_BOOK, "Limit to a Single Book", 14, 88, 150, 10},
    {K::RadioButton, IDC_FB_SCOPE_CHAPTER, "Limit to a Single Chapter", 14, 100, 150, 10},
    {K::RadioButton, IDC_FB_SCOPE_PAGE, "Limit to a Single Page", 14, 112, 150, 10},
    {K::Static, IDC_STATIC,
     "Navigation scope controls what a \"Next\" or \"Prev\" button does after a page has been jumped to.", 7, 134,
     246, 20},
};

// The file name is a plain edit, not read-only as on the Jump Page, so it can be typed as well as
// browsed for. Browse ends at 203 + 50 = 253, which keeps the 7 unit margin of the 260 wide page.
constexpr ControlTemplate kFbMedia[] = {
    {K::Static, IDC_STATIC, "Media File:", 7, 9, 100, 8},
    {K::Edit, IDC_FB_MEDIA_FILE, "", 7, 19, 190, 14},
    {K::PushButton, IDC_FB_BROWSE, "Browse", 203, 19, 50, 14},
};

// The text holds its own line breaks, and the blank before the 0 lines it up with the 1 of -1. Its
// three lines need 24 of the 28 units of height at 8 units a line. The edits carry no style that
// limits them to digits, so -1 can be entered, but so can words: whoever reads them has to cope
// with both.
constexpr ControlTemplate kFbTiming[] = {
    {K::Static, IDC_STATIC, "Do function after # Seconds:\n-1 = Run Manually\n 0 = Immediately.", 7, 7, 200, 28},
    {K::Static, IDC_STATIC, "Start:", 7, 44, 50, 8},
    {K::Edit, IDC_FB_START, "", 60, 42, 40, 14},
    {K::Static, IDC_STATIC, "Duration:", 7, 62, 50, 8},
    {K::Edit, IDC_FB_DURATION, "", 60, 60, 40, 14},
    {K::Static, IDC_STATIC, "Reset:", 7, 80, 50, 8},
    {K::Edit, IDC_FB_RESET, "", 60, 78, 40, 14},
};

// Two lists, one above the other, with the same width and styles: the question at the top, its
// answers below. Tab stops let an entry show columns, and the sideways scroll bar lets a long one
// be read. Add and Delete keep their places at the bottom right, ending at 253, though they cannot
// be pressed.
constexpr ControlTemplate kFbAnswer[] = {
    {K::Static, IDC_STATIC, "Question:", 7, 7, 100, 8},
    {K::ListBox, IDC_FB_QUESTIONS, "", 7, 17, 246, 60, kTabStops | kHorzScroll},
    {K::Static, IDC_STATIC, "Answer:", 7, 82, 100, 8},
    {K::ListBox, IDC_FB_ANSWERS, "", 7, 92, 246, 52, kTabStops | kHorzScroll},
    {K::PushButton, IDC_FB_ANSWER_ADD, "Add", 149, 149, 50, 14, kDisabled},
    {K::PushButton, IDC_FB_ANSWER_DELETE, "Delete", 203, 149, 50, 14, kDisabled},
};

// The list fills the page up to a margin of 7 on every side: 7 + 246 = 253 of 260 across and 7 +
// 156 = 163 of 170 down. As the page puts another control in its place, what counts here is this
// rectangle and the id.
constexpr ControlTemplate kFbTest[] = {
    {K::ListBox, IDC_FB_TESTS, "", 7, 7, 246, 156},
};

// The 34 units of height leave room for a blank line and for the longer sentence to wrap; the text
// ends at 41 and the edit starts at 45. A longer text needs both lower rows moved down. The edit
// and Browse stand side by side at the same x and widths as on the Media page.
constexpr ControlTemplate kFbExternal[] = {
    {K::Static, IDC_STATIC,
     "Select an external application to run.\n\nYou can also put in a path to a document, or a URL to an html file.",
     7, 7, 246, 34},
    {K::Edit, IDC_FB_TARGET, "", 7, 45, 190, 14},
    {K::PushButton, IDC_FB_BROWSE, "Browse", 203, 45, 50, 14},
};

// The two string pieces are one text, since C++ joins neighbouring literals; a comma between them
// would turn the second into a separate field of the row. The text may wrap down to 57, and the
// label starts at 62. There is no browse button: the function name can only be typed.
constexpr ControlTemplate kFbScript[] = {
    {K::Static, IDC_STATIC,
     "The 'script' function  only works in exported html courses.  It allows advanced users to link to their own "
     "javascript and vbscript code that has been inserted via a web widget.\n\n",
     7, 7, 246, 50},
    {K::Static, IDC_STATIC, "Script Function", 7, 62, 100, 8},
    {K::Edit, IDC_FB_SCRIPT_FUNCTION, "", 7, 72, 246, 14},
};

// The widget's values laid out as the page they form: top text, head, the BODY tag's handlers,
// the body.
constexpr ControlTemplate kWebWidgetEditor[] = {
    {K::Static, IDC_STATIC, "Widget Name", 7, 7, 60, 8},
    {K::Edit, IDC_WIDGET_NAME, "", 7, 17, 227, 14},
    {K::GroupBox, IDC_WIDGET_GROUP, "Html Code Editor - Edit as appropriate ", 7, 36, 227, 276},
    {K::Edit, IDC_WIDGET_TOP, "", 14, 48, 213, 30, kMultiline},
    {K::Static, IDC_STATIC, "<HTML>\n<HEAD>", 14, 81, 100, 16},
    {K::Edit, IDC_WIDGET_HEAD, "", 14, 98, 213, 48, kMultiline},
    {K::Static, IDC_STATIC, "</HEAD>\n<BODY onLoad=\"", 14, 149, 100, 16},
    {K::Edit, IDC_WIDGET_ONLOAD, "", 76, 156, 140, 12},
    {K::Static, IDC_STATIC, "\"", 218, 158, 6, 8},
    {K::Static, IDC_STATIC, "onUnLoad=\"", 34, 172, 40, 8},
    {K::Edit, IDC_WIDGET_ONUNLOAD, "", 76, 170, 140, 12},
    {K::Static, IDC_STATIC, "\"", 218, 172, 4, 8},
    {K::Static, IDC_STATIC, ">", 223, 172, 4, 8},
    {K::CheckBox, IDC_WIDGET_DIV, "Generate <DIV>  </DIV> tags for placement.", 14, 186, 213, 10},
    {K::Edit, IDC_WIDGET_BODY, "", 14, 200, 213, 88, kMultiline},
    {K::Static, IDC_STATIC, "</BODY>\n</HTML>", 14, 291, 100, 16},
    {K::PushButton, IDC_WIDGET_LOAD, "&Load", 7, 320, 40, 14},
    {K::PushButton, IDC_WIDGET_SAVE, "&Save As", 51, 320, 40, 14},
    {K::PushButton, IDC_WIDGET_DELETE, "&Delete", 95, 320, 40, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 150, 320, 40, 14},
    {K::DefPushButton, IDOK, "O&K", 194, 320, 40, 14},
};

// Name, Load, Save and Delete have the same ids as in kWebWidgetEditor, so code that goes by id
// fits both the single large editor and this page. The texts and sizes differ. Three buttons of 70
// units stand 78 apart and end at 163 + 70 = 233. As a page it has no OK or Cancel.
constexpr ControlTemplate kWidgetSettings[] = {
    {K::Static, IDC_STATIC, "Widget Name", 7, 7, 60, 8},
    {K::Edit, IDC_WIDGET_NAME, "", 7, 17, 227, 14},
    {K::PushButton, IDC_WIDGET_LOAD, "&Load from file", 7, 40, 70, 14},
    {K::PushButton, IDC_WIDGET_SAVE, "&Save To File", 85, 40, 70, 14},
    {K::PushButton, IDC_WIDGET_DELETE, "&Delete", 163, 40, 70, 14},
};

// The tags above and below the edit are labels, so the edit holds just what goes between them; an
// author who types the head tags again would have them twice. The upper label has two lines and 16
// units and ends at 23, right above the edit at 25.
constexpr ControlTemplate kWidgetHead[] = {
    {K::Static, IDC_STATIC, "<HTML>\n<HEAD>", 7, 7, 100, 16},
    {K::Edit, IDC_WIDGET_HEAD, "", 7, 25, 227, 120, kMultiline},
    {K::Static, IDC_STATIC, "</HEAD>", 7, 148, 100, 8},
};

// Here the label stands below the edit, the other way round from the Head page, because this text
// comes before the opening HTML tag. The edit runs from 7 to 137 and the label from 140 to 148,
// inside the page height of 160.
constexpr ControlTemplate kWidgetTop[] = {
    {K::Edit, IDC_WIDGET_TOP, "", 7, 7, 227, 130, kMultiline},
    {K::Static, IDC_STATIC, "<HTML>", 7, 140, 100, 8},
};

// The labels supply the attribute names and the quotation marks, so the edits hold the bare
// handler code. Each closing mark sits 2 units behind its edit (69 + 150 = 219, then 221). The
// second label also closes the tag; kWebWidgetEditor uses two labels for that. The first edit is
// level with the second line of the label beside it, at 14 against 7 + 8 = 15.
constexpr ControlTemplate kWidgetLoad[] = {
    {K::Static, IDC_STATIC, "</HEAD>\n<BODY onLoad=\"", 7, 7, 100, 16},
    {K::Edit, IDC_WIDGET_ONLOAD, "", 69, 14, 150, 12},
    {K::Static, IDC_STATIC, "\"", 221, 16, 6, 8},
    {K::Static, IDC_STATIC, "onUnLoad=\"", 27, 32, 40, 8},
    {K::Edit, IDC_WIDGET_ONUNLOAD, "", 69, 30, 150, 12},
    {K::Static, IDC_STATIC, "\">", 221, 32, 8, 8},
};

// The check box comes first because it decides about tags around the whole body text below it. The
// edit runs from 21 to 131, and the closing tags follow at 134 as a two-line label, so they are
// not part of the value.
constexpr ControlTemplate kWidgetBody[] = {
    {K::CheckBox, IDC_WIDGET_DIV, "Generate <DIV>  </DIV> tags for placement.", 7, 7, 227, 10},
    {K::Edit, IDC_WIDGET_BODY, "", 7, 21, 227, 110, kMultiline},
    {K::Static, IDC_STATIC, "</BODY>\n</HTML>", 7, 134, 100, 16},
};

// The second image row has no label of its own; it sits 18 units under the face image and holds
// the rollover image. The border buttons stand in the order Normal, Sunken, Flat, Outline, None,
// but Flat has the id 1081 and Sunken 1082. Sunken is therefore row 1 with an id 2 above Normal's,
// and neither order may be worked out from the other. The two Browse buttons have separate ids, as
// the page has two files to choose.
constexpr ControlTemplate kFbButtonFace[] = {
    {K::Static, IDC_STATIC, "Width:", 7, 9, 40, 8},
    {K::Edit, IDC_FB_WIDTH, "", 50, 7, 40, 14},
    {K::Static, IDC_STATIC, "Height:", 100, 9, 40, 8},
    {K::Edit, IDC_FB_HEIGHT, "", 143, 7, 40, 14},
    {K::Static, IDC_STATIC, "Face Image:", 7, 29, 46, 8},
    {K::Edit, IDC_FB_FACE_IMAGE, "", 55, 27, 142, 14},
    {K::PushButton, IDC_FB_FACE_BROWSE, "Browse", 203, 27, 50, 14},
    {K::Edit, IDC_FB_ROLLOVER_IMAGE, "", 55, 45, 142, 14},
    {K::PushButton, IDC_FB_ROLLOVER_BROWSE, "Browse", 203, 45, 50, 14},
    {K::GroupBox, IDC_STATIC, "Border", 7, 64, 120, 74},
    {K::RadioButton, IDC_FB_BORDER_NORMAL, "Normal", 14, 76, 100, 10},
    {K::RadioButton, IDC_FB_BORDER_SUNKEN, "Sunken", 14, 88, 100, 10},
    {K::RadioButton, IDC_FB_BORDER_FLAT, "Flat", 14, 100, 100, 10},
    {K::RadioButton, IDC_FB_BORDER_OUTLINE, "Outline", 14, 112, 100, 10},
    {K::RadioButton, IDC_FB_BORDER_NONE, "None", 14, 124, 100, 10},
    {K::Static, IDC_STATIC, "Caption:", 135, 66, 100, 8},
    {K::Edit, IDC_FB_CAPTION, "", 135, 76, 118, 14},
    {K::Static, IDC_STATIC, "HTML Tool Tip:", 135, 96, 100, 8},
    {K::Edit, IDC_FB_TOOL_TIP, "", 135, 106, 118, 14},
    {K::CheckBox, IDC_FB_SHOW_IN_READER, "Show Button in Reader Mode", 135, 126, 118, 10},
};

// The style lists: the same layout, the list box under two ids.
constexpr ControlTemplate kStyleList[] = {
    {K::ListBox, IDC_STYLE_LIST, "", 7, 7, 142, 96},
    {K::DefPushButton, IDOK, "OK", 45, 111, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 99, 111, 50, 14},
};

// Position for position the same as kStyleList, and kTemplates gives both a size of 156 by 132, so
// a change of layout belongs in both tables. Only the id of the list differs, 2125 instead of 781;
// code that looks for one finds nothing in the other dialog.
constexpr ControlTemplate kStyleListBound[] = {
    {K::ListBox, IDC_STYLE_LIST_BOUND, "", 7, 7, 142, 96},
    {K::DefPushButton, IDOK, "OK", 45, 111, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 99, 111, 50, 14},
};

// Each edit of the manual transfer has its label above it. The hidden frame's size is the
// dialog's compact size in automatic use.
constexpr ControlTemplate kFileTransfer[] = {
    {K::Static, IDC_STATIC, "URL", 179, 13, 100, 8},
    {K::Edit, IDC_FT_URL, "", 179, 23, 157, 16},
    {K::Static, IDC_STATIC, "Local Filename", 179, 41, 100, 8},
    {K::Edit, IDC_FT_LOCAL_FILE, "", 179, 51, 157, 16},
    {K::Static, IDC_STATIC, "User Name", 180, 70, 100, 8},
    {K::Edit, IDC_FT_USER_NAME, "", 180, 80, 157, 16},
    {K::Static, IDC_STATIC, "Password", 180, 98, 100, 8},
    {K::Edit, IDC_FT_PASSWORD, "", 180, 108, 157, 16, kPassword},
    {K::Static, IDC_STATIC, "Proxy", 180, 128, 100, 8},
    {K::Edit, IDC_FT_PROXY, "", 180, 138, 157, 16},
    {K::DefPushButton, IDOK, "O&K", 287, 160, 50, 14},
    {K::PushButton, IDC_FT_UPLOAD, "&Upload", 233, 160, 50, 14},
    {K::PushButton, IDC_FT_DOWNLOAD, "&Download", 179, 160, 50, 14},
    {K::GroupBox, IDC_FT_GROUP, "Manual Transfer", 175, 3, 167, 177},
    {K::Progress, IDC_FT_PROGRESS, "", 7, 7, 140, 13},
    {K::PushButton, IDCANCEL, "&Cancel", 53, 24, 50, 14},
    {K::Edit, IDC_FT_COUNT, "", 7, 44, 159, 16},
    {K::Edit, IDC_FT_RUNNING_URL, "", 7, 63, 159, 16},
    {K::Edit, IDC_FT_TIME, "", 7, 81, 159, 16},
    {K::Edit, IDC_FT_NOTE, "", 7, 104, 159, 75, kMultiline},
    {K::Static, IDC_FT_FRAME, "", 2, 0, 162, 32, kHidden},
};

// The reload label ends at 117 and its edit runs from 120 to 166, flush with the address above and
// with Delete below (116 + 50). The label states the unit, seconds, since the edit itself accepts
// any text. Delete is a third way out of the dialog's business beside OK and Cancel, and has an id
// of its own.
constexpr ControlTemplate kWebBrowser[] = {
    {K::Static, IDC_STATIC, "Enter the URL (for example http://www.halvenworks.example/):", 7, 7, 159, 8},
    {K::Edit, IDC_WEB_ADDRESS, "", 7, 18, 159, 14},
    {K::CheckBox, IDC_WEB_JUMPS, "Enable Hypertext Jumps", 7, 38, 159, 10},
    {K::Static, IDC_STATIC, "Automatic Reload Time (seconds)", 7, 54, 110, 8},
    {K::Edit, IDC_WEB_RELOAD, "", 120, 52, 46, 14},
    {K::Static, IDC_STATIC, "(Requires Internet Explorer)", 7, 72, 159, 8},
    {K::DefPushButton, IDOK, "O&K", 7, 92, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 61, 92, 50, 14},
    {K::PushButton, IDC_WEB_DELETE, "&Delete", 116, 92, 50, 14},
};

// Three frames of the same width, 6 units apart: 7 to 51, 57 to 129, 135 to 183. The media can be
// named in two places, the file at the top or the server location in the middle, and the check box
// says which one counts. The three radio buttons form one choice and are listed from no controls
// to full ones. Delete stands on the left, well away from Cancel and OK.
constexpr ControlTemplate kStreamingMedia[] = {
    {K::GroupBox, IDC_STATIC, "Streaming Media", 7, 7, 212, 44},
    {K::Static, IDC_STATIC, "File Name", 14, 18, 80, 8},
    {K::Edit, IDC_STREAM_FILE, "", 14, 29, 148, 14},
    {K::PushButton, IDC_STREAM_BROWSE, "&Browse", 166, 29, 46, 14},
    {K::GroupBox, IDC_STATIC, "Pre-existing Server Based Streaming Media", 7, 57, 212, 72},
    {K::Static, IDC_STATIC, "Use this option to use existing server based streaming media.", 14, 68, 198, 8},
    {K::CheckBox, IDC_STREAM_USE_SERVER, "Use Server Location instead", 14, 80, 198, 10},
    {K::Static, IDC_STATIC, "Server and File Name", 14, 95, 198, 8},
    {K::Edit, IDC_STREAM_SERVER_FILE, "", 14, 106, 198, 14},
    {K::GroupBox, IDC_STATIC, "Settings", 7, 135, 212, 48},
    {K::RadioButton, IDC_STREAM_NO_CONTROLS, "No Controls", 14, 146, 198, 10},
    {K::RadioButton, IDC_STREAM_MINIMAL_CONTROLS, "Minimal Controls", 14, 158, 198, 10},
    {K::RadioButton, IDC_STREAM_FULL_CONTROLS, "Full Controls", 14, 170, 198, 10},
    {K::PushButton, IDC_STREAM_DELETE, "&Delete", 7, 189, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 115, 189, 50, 14},
    {K::DefPushButton, IDOK, "O&K", 169, 189, 50, 14},
};

// ----- The authoring media dialogs -----

// The media chooser's panel: the file dialog takes the frame on the left (1119), the options
// and buttons stand beside it and the preview takes the frame at the top right.
constexpr ControlTemplate kMediaChooser[] = {
    {K::Static, IDC_MC_FILE_DIALOG, "", 4, 4, 282, 216},
    {K::Static, IDC_MC_PREVIEW_FRAME, "", 292, 7, 118, 84},
    {K::PushButton, IDC_MC_PLAY, "&Play", 416, 7, 56, 14},
    {K::PushButton, IDC_MC_STOP, "&Stop", 416, 24, 56, 14},
    {K::PushButton, IDC_MC_EDIT, "&Edit", 416, 41, 56, 14},
    {K::PushButton, IDC_MC_RECORD, "&Record", 416, 58, 56, 14},
    {K::PushButton, IDC_MC_ZOOM, "&Zoom", 416, 75, 56, 14},
    {K::DefPushButton, IDC_MC_OK, "O&K", 478, 7, 56, 14},
    {K::PushButton, IDC_MC_CANCEL, "&Cancel", 478, 24, 56, 14},
    {K::PushButton, IDC_MC_HELP, "&Help", 478, 41, 56, 14},
    {K::PushButton, IDC_MC_CLEAR, "&Clear", 478, 58, 56, 14, kHidden | kDisabled},
    {K::PushButton, IDC_MC_GO, "&Go", 478, 75, 56, 14, kHidden},
    {K::PushButton, IDC_MC_TEST1, "Test", 416, 92, 56, 14, kHidden},
    {K::PushButton, IDC_MC_TEST2, "Test", 478, 92, 56, 14, kHidden},
    {K::GroupBox, IDC_MC_AV_GROUP, "Audio, Video and Animation Options", 292, 96, 242, 40},
    {K::CheckBox, IDC_MC_CONTINUOUS, "Play Continuously", 298, 108, 112, 10},
    {K::CheckBox, IDC_MC_AUDITION, "Audition", 414, 108, 112, 10},
    {K::CheckBox, IDC_MC_ANIMATION, "Process Animation", 298, 121, 112, 10},
    {K::GroupBox, IDC_MC_IMAGE_GROUP, "Image Options", 292, 140, 242, 52},
    {K::CheckBox, IDC_MC_STRETCH, "Stretch To Fit", 298, 152, 112, 10},
    {K::CheckBox, IDC_MC_ASPECT, "Maintain Aspect Ratio", 414, 152, 116, 10},
    {K::CheckBox, IDC_MC_CENTER, "Center", 298, 165, 112, 10},
    {K::CheckBox, IDC_MC_LINE_ART, "Line Art", 414, 165, 112, 10},
    {K::CheckBox, IDC_MC_TILE, "Tile", 298, 178, 112, 10},
    {K::CheckBox, IDC_MC_AUTO_DISPLAY, "Auto Display", 414, 178, 112, 10},
    {K::GroupBox, IDC_MC_STORAGE_GROUP, "Media Storage", 292, 196, 242, 26},
    {K::CheckBox, IDC_MC_RUN_EXTERNALLY, "Run Externally", 298, 208, 112, 10},
    {K::GroupBox, IDC_MC_GROUP3, "", 4, 224, 282, 30},
    {K::Static, IDC_STATIC, "Recent Directories:", 10, 237, 76, 8},
    {K::ComboBox, IDC_MC_RECENT, "", 88, 235, 192, 80},
    {K::GroupBox, IDC_MC_GROUP4, "", 292, 224, 242, 30},
    {K::Static, IDC_STATIC, "Progress:", 298, 237, 40, 8},
    {K::Progress, IDC_MC_PROGRESS, "", 340, 236, 188, 10},
};

// The two image buttons are hidden and disabled but keep their places between the direction list,
// which ends at 121, and Test at 165. Transition and direction are separate lists, as a direction
// goes with the transition chosen. The preview ends at 205 + 192 = 397, and so does Cancel below
// it.
constexpr ControlTemplate kEditTransition[] = {
    {K::Static, IDC_STATIC, "Transition", 7, 7, 100, 8},
    {K::ListBox, IDC_TR_TRANSITIONS, "", 7, 17, 120, 162},
    {K::Static, IDC_STATIC, "Direction", 133, 7, 62, 8},
    {K::ListBox, IDC_TR_DIRECTIONS, "", 133, 17, 64, 104},
    {K::Static, IDC_TR_PREVIEW, "", 205, 7, 192, 174},
    {K::PushButton, IDC_TR_IMAGE_ONE, "&Image One", 133, 127, 64, 14, kHidden | kDisabled},
    {K::PushButton, IDC_TR_IMAGE_TWO, "&Image Two", 133, 145, 64, 14, kHidden | kDisabled},
    {K::PushButton, IDC_TR_TEST, "&Test", 133, 165, 64, 14},
    {K::CheckBox, IDC_TR_RANDOM, "Randomize in books", 7, 187, 120, 10},
    {K::DefPushButton, IDOK, "O&K", 293, 186, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 347, 186, 50, 14},
};

// The static frame marks where the sheet of browse pages goes. It is 352 wide, exactly the width
// kTemplates gives those pages, and 228 high against their 202, which leaves 26 units for the
// tabs. A change to the page size therefore has to be matched here. Play, Pause, Stop and the seek
// buttons are outside the frame, so they stay in view whichever page is open.
constexpr ControlTemplate kMediaLibrary[] = {
    {K::Static, IDC_ML_SHEET_FRAME, "", 7, 7, 352, 228},
    {K::PushButton, IDC_ML_PLAY, "Play", 366, 7, 52, 14},
    {K::PushButton, IDC_ML_PAUSE, "Pause", 366, 24, 52, 14},
    {K::PushButton, IDC_ML_STOP, "Stop", 366, 41, 52, 14},
    {K::PushButton, IDC_ML_SEEK_FORWARD, "Seek Forward", 366, 58, 52, 14},
    {K::PushButton, IDC_ML_SEEK_BACK, "Seek Back", 366, 75, 52, 14},
    {K::PushButton, IDC_ML_DIRECTORIES, "...", 366, 100, 52, 14},
    {K::DefPushButton, IDOK, "OK", 366, 204, 52, 14},
    {K::PushButton, IDCANCEL, "Cancel", 366, 221, 52, 14},
};

// The library's pages: the tree on the left, the preview on the right.
constexpr ControlTemplate kBrowseVideos[] = {
    {K::Static, IDC_STATIC, "Select file to view below:", 7, 7, 160, 8},
    {K::ListBox, IDC_ML_TREE, "", 7, 17, 160, 178},
    {K::Static, IDC_STATIC, "View selection:", 175, 7, 170, 8},
    {K::Static, IDC_ML_VIDEO_PREVIEW, "", 175, 17, 170, 178},
};
// Sounds have nothing to look at, so this page has the label on the right but no preview control
// under it. The list has the same id and place as on the other three library pages; each page is a
// dialog of its own, so the shared id does not clash.
constexpr ControlTemplate kBrowseSounds[] = {
    {K::Static, IDC_STATIC, "Select file to play below:", 7, 7, 160, 8},
    {K::ListBox, IDC_ML_TREE, "", 7, 17, 160, 178},
    {K::Static, IDC_STATIC, "Play Selection:", 175, 7, 170, 8},
};
// The layout of the Videos page, with a preview id of its own, so code can tell by the id which
// kind of preview it has found. The preview ends at 345 across and 195 down, 7 units inside the
// page's 352 by 202.
constexpr ControlTemplate kBrowsePictures[] = {
    {K::Static, IDC_STATIC, "Select file to view below:", 7, 7, 160, 8},
    {K::ListBox, IDC_ML_TREE, "", 7, 17, 160, 178},
    {K::Static, IDC_STATIC, "View selection:", 175, 7, 170, 8},
    {K::Static, IDC_ML_PICTURE_PREVIEW, "", 175, 17, 170, 178},
};
// Again the Videos layout under another preview id. List and preview both start at 17 and are 178
// high, so they stay level; a change to one page should be made to all four, or the picture jumps
// when the tab changes.
constexpr ControlTemplate kBrowseAnimation[] = {
    {K::Static, IDC_STATIC, "Select file to view below:", 7, 7, 160, 8},
    {K::ListBox, IDC_ML_TREE, "", 7, 17, 160, 178},
    {K::Static, IDC_STATIC, "View selection:", 175, 7, 170, 8},
    {K::Static, IDC_ML_ANIMATION_PREVIEW, "", 175, 17, 170, 178},
};

// The four rows are 21 units apart (7, 28, 49, 70), and the columns end at 230 for the edits and
// 254 for the buttons. The browse buttons all show three dots, so only their ids tell which folder
// they are for. A fifth row would start at 91 and run into OK and Cancel at 98.
constexpr ControlTemplate kMediaDirectories[] = {
    {K::Static, IDC_STATIC, "Animations:", 7, 9, 48, 8},
    {K::Edit, IDC_ML_DIR_ANIMATIONS, "", 58, 7, 172, 14},
    {K::PushButton, IDC_ML_BROWSE_ANIMATIONS, "...", 234, 7, 20, 14},
    {K::Static, IDC_STATIC, "Pictures:", 7, 30, 48, 8},
    {K::Edit, IDC_ML_DIR_PICTURES, "", 58, 28, 172, 14},
    {K::PushButton, IDC_ML_BROWSE_PICTURES, "...", 234, 28, 20, 14},
    {K::Static, IDC_STATIC, "Sounds:", 7, 51, 48, 8},
    {K::Edit, IDC_ML_DIR_SOUNDS, "", 58, 49, 172, 14},
    {K::PushButton, IDC_ML_BROWSE_SOUNDS, "...", 234, 49, 20, 14},
    {K::Static, IDC_STATIC, "Videos:", 7, 72, 48, 8},
    {K::Edit, IDC_ML_DIR_VIDEOS, "", 58, 70, 172, 14},
    {K::PushButton, IDC_ML_BROWSE_VIDEOS, "...", 234, 70, 20, 14},
    {K::DefPushButton, IDOK, "OK", 150, 98, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 204, 98, 50, 14},
};

// The folder chooser of Select Media Directories: folders only, with the drives below them.
constexpr ControlTemplate kChooseDirectory[] = {
    {K::Static, IDC_STATIC, "Directory Name:", 7, 7, 150, 8},
    {K::ListBox, IDC_CD_FOLDERS, "", 7, 17, 150, 110},
    {K::Static, IDC_STATIC, "Dri&ves:", 7, 133, 150, 8},
    {K::ComboBox, IDC_CD_DRIVES, "", 7, 143, 150, 80},
    {K::DefPushButton, IDOK, "OK", 164, 7, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 164, 24, 50, 14},
};

// Three columns that all end at 231: the slides list (116 + 115), the hotspot list (182 + 49) and
// Close (217 + 14). The slide's frame is 200 by 150, a ratio of 4 to 3. The eleven working buttons
// are 17 units apart from 17 to 187, and the gap before Close sets it off from them. Close carries
// IDCANCEL and there is no IDOK, so no button here stands for accepting.
constexpr ControlTemplate kSlideShow[] = {
    {K::Static, IDC_STATIC, "Select slide group:", 7, 7, 100, 8},
    {K::ListBox, IDC_SS_GROUPS, "", 7, 17, 100, 84},
    {K::Static, IDC_STATIC, "Slides in group:", 7, 106, 100, 8},
    {K::ListBox, IDC_SS_SLIDES, "", 7, 116, 100, 115},
    {K::Static, IDC_STATIC, "Current slide:", 114, 7, 200, 8},
    {K::Static, IDC_SS_FRAME, "", 114, 17, 200, 150},
    {K::Static, IDC_STATIC, "Slide hotspots:", 114, 172, 200, 8},
    {K::ListBox, IDC_SS_HOTSPOT_LIST, "", 114, 182, 200, 49},
    {K::PushButton, IDC_SS_ADD_GROUP, "Add Group", 322, 17, 90, 14},
    {K::PushButton, IDC_SS_REMOVE_GROUP, "Remove Group", 322, 34, 90, 14},
    {K::PushButton, IDC_SS_ADD_SLIDE, "Add Slide", 322, 51, 90, 14},
    {K::PushButton, IDC_SS_REMOVE_SLIDE, "Remove Slide", 322, 68, 90, 14},
    {K::PushButton, IDC_SS_CONFIGURE, "Configure Slide", 322, 85, 90, 14},
    {K::PushButton, IDC_SS_RUN, "Run", 322, 102, 90, 14},
    {K::PushButton, IDC_SS_STOP, "Stop", 322, 119, 90, 14},
    {K::PushButton, IDC_SS_MARKERS, "Markers", 322, 136, 90, 14},
    {K::PushButton, IDC_SS_HOTSPOTS, "Hotspots", 322, 153, 90, 14},
    {K::PushButton, IDC_SS_TEST_CHOOSE, "Test Choose", 322, 170, 90, 14},
    {K::PushButton, IDC_SS_ACTION, "Action", 322, 187, 90, 14},
    {K::PushButton, IDCANCEL, "Close", 322, 217, 90, 14},
};

// Label and edit pairs repeat every 29 units (edits at 17, 46, 75, 104), with the label 10 units
// above its edit. The file's edit is 150 wide, not 172, to make room for the browse button, which
// ends at 179 like the wider edits. The time is asked for in milliseconds, so three seconds are
// entered as 3000.
constexpr ControlTemplate kSlideGroup[] = {
    {K::Static, IDC_STATIC, "Name of group:", 7, 7, 172, 8},
    {K::Edit, IDC_SG_GROUP, "", 7, 17, 172, 14},
    {K::Static, IDC_STATIC, "Name of slide:", 7, 36, 172, 8},
    {K::Edit, IDC_SG_SLIDE, "", 7, 46, 172, 14},
    {K::Static, IDC_STATIC, "Slide file name:", 7, 65, 150, 8},
    {K::Edit, IDC_SG_FILE, "", 7, 75, 150, 14},
    {K::PushButton, IDC_SG_BROWSE, "...", 161, 75, 18, 14},
    {K::Static, IDC_STATIC, "Time to display slide (milliseconds):", 7, 94, 172, 8},
    {K::Edit, IDC_SG_TIME, "", 7, 104, 80, 14},
    {K::DefPushButton, IDOK, "OK", 75, 124, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 129, 124, 50, 14},
};

// A cut-down form of the group dialog with the time as its one value, under an id of its own. The
// edit is 70 wide, as a number needs no more. OK and Cancel end at 141, 7 units inside the width
// of 148.
constexpr ControlTemplate kConfigureSlide[] = {
    {K::Static, IDC_STATIC, "Time to display current slide:", 7, 7, 134, 8},
    {K::Edit, IDC_CS_TIME, "", 7, 18, 70, 14},
    {K::DefPushButton, IDOK, "OK", 37, 42, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 91, 42, 50, 14},
};

// The upper three buttons work on the list, while the lower two close the dialog, and the gap from
// 55 to 96 keeps them apart. Cancel ends at 113 + 14 = 127, level with the foot of the list (7 +
// 120).
constexpr ControlTemplate kSlideRemove[] = {
    {K::ListBox, IDC_SR_LIST, "", 7, 7, 150, 120},
    {K::PushButton, IDC_SR_REMOVE, "Remove", 164, 7, 60, 14},
    {K::PushButton, IDC_SR_SELECT_ALL, "Select All", 164, 24, 60, 14},
    {K::PushButton, IDC_SR_UNSELECT_ALL, "Unselect All", 164, 41, 60, 14},
    {K::DefPushButton, IDOK, "OK", 164, 96, 60, 14},
    {K::PushButton, IDCANCEL, "Cancel", 164, 113, 60, 14},
};

// The one edit at the bottom serves whichever operation needs a value. The nine operation buttons
// are 17 units apart from 7 to 143, and the last ends at 157 with the list. OK and Cancel go below
// that line, at 166 and 183, which is what makes the dialog 204 high. A tenth operation button at
// 160 would run into OK.
constexpr ControlTemplate kSlideTest[] = {
    {K::ListBox, IDC_ST_LIST, "", 7, 7, 150, 150},
    {K::Static, IDC_STATIC, "Value for operation:", 7, 165, 80, 8},
    {K::Edit, IDC_ST_VALUE, "", 90, 163, 67, 14},
    {K::PushButton, IDC_ST_JUMP, "Jump To Slide", 164, 7, 70, 14},
    {K::PushButton, IDC_ST_CALL, "Call Slide", 164, 24, 70, 14},
    {K::PushButton, IDC_ST_RETURN, "Return", 164, 41, 70, 14},
    {K::PushButton, IDC_ST_POP_AND_JUMP, "PopAndJump", 164, 58, 70, 14},
    {K::PushButton, IDC_ST_NEXT, "JumpToNext", 164, 75, 70, 14},
    {K::PushButton, IDC_ST_PREV, "JumpToPrev", 164, 92, 70, 14},
    {K::PushButton, IDC_ST_SKIP, "Skip Next Slide", 164, 109, 70, 14},
    {K::PushButton, IDC_ST_FIRST, "FirstInGroup", 164, 126, 70, 14},
    {K::PushButton, IDC_ST_LAST, "LastInGroup", 164, 143, 70, 14},
    {K::DefPushButton, IDOK, "OK", 164, 166, 70, 14},
    {K::PushButton, IDCANCEL, "Cancel", 164, 183, 70, 14},
};

// The tree's place is a list box here, as in kToc. With OK and Cancel to the right of it, the list
// can use the height down to 147, 7 units short of the dialog's 154.
constexpr ControlTemplate kChooseSlide[] = {
    {K::ListBox, IDC_CH_TREE, "", 7, 7, 150, 140},
    {K::DefPushButton, IDOK, "OK", 164, 7, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 164, 24, 50, 14},
};

// Kept in ascending id order for the search below.
constexpr std::array kTemplates = {
    DialogTemplate{IDD_MEDIA_LIBRARY, "Multimedia Library", 424, 242, kMediaLibrary},
    DialogTemplate{IDD_LOGIN, "Login", 192, 295, kLogin},
    DialogTemplate{IDD_SLIDE_TEST, "Test Dialog", 241, 204, kSlideTest},
    DialogTemplate{IDD_CHOOSE_DIRECTORY, "Choose Directory", 221, 164, kChooseDirectory},
    DialogTemplate{IDD_CONFIGURE_SLIDE, "Configue Slide ", 148, 63, kConfigureSlide},
    DialogTemplate{IDD_MEDIA_CHOOSER, "Select Media File", 540, 260, kMediaChooser},
    DialogTemplate{IDD_ZOOM_IMAGE, "Zoom Image", 91, 63, kZoomImage},
    DialogTemplate{IDD_EDIT_TOOL_TIP, "Edit Tool Tip", 240, 92, kEditToolTip},
    DialogTemplate{IDD_TOOL_TIP_MANAGER, "Tool Tip Manager", 300, 168, kToolTipManager},
    DialogTemplate{IDD_ABOUT, "About Corvane", 240, 175, kAbout},
    DialogTemplate{IDD_SEND_MAIL, "Send Mail", 293, 217, kSendMail},
    DialogTemplate{IDD_HOTSPOT, "Hotspot Dialog", 421, 223, kHotspot},
    DialogTemplate{IDD_MARKER, "Marker Dialog", 363, 341, kMarker},
    DialogTemplate{IDD_EDIT_TEXT, "Edit Text", 220, 99, kEditText},
    DialogTemplate{IDD_MARKER_TEXT, "&Text", 340, 80, kMarkerText},
    DialogTemplate{IDD_TOC, "Table of Contents", 354, 279, kToc},
    DialogTemplate{IDD_AUDIO_PLAYBACK, "Audio Playback", 220, 112, kAudioPlayback},
    DialogTemplate{IDD_AUDIO_SETTINGS, "Audio Settings", 200, 122, kAudioSettings},
    DialogTemplate{IDD_FILE_TRANSFER, "Internet File Transfer", 349, 187, kFileTransfer},
    DialogTemplate{IDD_DUMP_HOTSPOT, "Dump Hotspot", 260, 150, kDumpHotspot},
    DialogTemplate{IDD_INDEX, "Index", 256, 218, kIndex},
    DialogTemplate{IDD_FB_JUMP_PAGE, "Jump Page", 260, 170, kFbJumpPage},
    DialogTemplate{IDD_IMAGE_VIEWER, "Image Viewer", 293, 218, kImageViewer},
    DialogTemplate{IDD_ALERT, "Alert", 160, 57, kAlert},
    DialogTemplate{IDD_WEB_BROWSER, "Configure Web Browser Window", 173, 113, kWebBrowser},
    DialogTemplate{IDD_EDIT_NUMBER, "Edit Number", 150, 57, kEditNumber},
    DialogTemplate{IDD_BACKGROUND_COLOR, "Background Color", 230, 168, kBackgroundColor},
    DialogTemplate{IDD_EDIT_TRANSITION, "Edit Transition", 404, 206, kEditTransition},
    DialogTemplate{IDD_SAVE_BEFORE_CLOSING, "Do you want to Save Before Closing?", 220, 85, kSaveBeforeClosing},
    DialogTemplate{IDD_SCORE, "Score", 288, 254, kScore},
    DialogTemplate{IDD_EXTENDED_TEXT, "Extended Text", 377, 274, kExtendedText},
    DialogTemplate{IDD_VIEW_TOOL_BARS, "View Tool Bars", 160, 70, kViewToolBars},
    DialogTemplate{IDD_SMTP_SERVER, "Enter SMTP Server Name", 151, 45, kSmtpServer},
    DialogTemplate{IDD_QUESTIONS_LEFT, "Questions Left", 245, 188, kQuestionsLeft},
    DialogTemplate{IDD_MARKER_SHAPES, "Shapes", 340, 90, kMarkerShapes},
    DialogTemplate{IDD_FB_MEDIA, "Media", 260, 170, kFbMedia},
    DialogTemplate{IDD_FB_TIMING, "Timing", 260, 170, kFbTiming},
    DialogTemplate{IDD_FB_FUNCTION, "Function", 260, 170, kFbFunction},
    DialogTemplate{IDD_FB_BUTTON_FACE, "Button Face", 260, 170, kFbButtonFace},
    DialogTemplate{IDD_CHANGE_PASSWORD, "Change Password", 200, 89, kChangePassword},
    DialogTemplate{IDD_BROWSE_VIDEOS, "Videos", 352, 202, kBrowseVideos},
    DialogTemplate{IDD_BROWSE_SOUNDS, "Sounds", 352, 202, kBrowseSounds},
    DialogTemplate{IDD_BROWSE_PICTURES, "Pictures", 352, 202, kBrowsePictures},
    DialogTemplate{IDD_BROWSE_ANIMATION, "Animation", 352, 202, kBrowseAnimation},
    DialogTemplate{IDD_MEDIA_DIRECTORIES, "Select Media Directories", 261, 119, kMediaDirectories},
    DialogTemplate{IDD_STYLE_LIST, "Dialog", 156, 132, kStyleList},
    DialogTemplate{IDD_STYLE_LIST_BOUND, "Dialog", 156, 132, kStyleListBound},
    DialogTemplate{IDD_SLIDE_SHOW, "Compose Slide Show", 419, 238, kSlideShow},
    DialogTemplate{IDD_SLIDE_GROUP, "Group Properties", 186, 143, kSlideGroup},
    DialogTemplate{IDD_CHOOSE_SLIDE, "Choose Slide", 221, 154, kChooseSlide},
    DialogTemplate{IDD_SLIDE_REMOVE, "Dialog", 231, 134, kSlideRemove},
    DialogTemplate{IDD_CONFIRM_BOX, "", 132, 95, kConfirmBox},
    DialogTemplate{IDD_FB_ANSWER, "Answer", 260, 170, kFbAnswer},
    DialogTemplate{IDD_INTERCHANGE, "Intrchng", 417, 282, kInterchange},
    DialogTemplate{IDD_BOOKMARK, "BookMark", 292, 260, kBookMark},
    DialogTemplate{IDD_FB_TEXT, "Text", 260, 170, {}},  // the page makes its editing window itself
    DialogTemplate{IDD_APPEND_FILE_DEMO, "AppendFileDemo", 270, 147, kAppendFileDemo},
    DialogTemplate{IDD_FB_TEST, "Test", 260, 170, kFbTest},
    DialogTemplate{IDD_FB_EXTERNAL, "External", 260, 170, kFbExternal},
    DialogTemplate{IDD_SEND_MAIL_PROGRESS, "Send Mail", 200, 56, kSendMailProgress},
    DialogTemplate{IDD_STREAMING_MEDIA, "Streaming Media Properties", 226, 210, kStreamingMedia},
    DialogTemplate{IDD_WEB_WIDGET_EDITOR, "Web Widget Editor", 241, 343, kWebWidgetEditor},
    DialogTemplate{IDD_WIDGET_SETTINGS, "Settings", 241, 160, kWidgetSettings},
    DialogTemplate{IDD_WIDGET_HEAD, "Head", 241, 160, kWidgetHead},
    DialogTemplate{IDD_WIDGET_TOP, "Top", 241, 160, kWidgetTop},
    DialogTemplate{IDD_WIDGET_LOAD, "Load", 241, 160, kWidgetLoad},
    DialogTemplate{IDD_WIDGET_BODY, "Body", 241, 160, kWidgetBody},
    DialogTemplate{IDD_FB_SCRIPT, "Script", 260, 170, kFbScript},
    DialogTemplate{IDD_TRANSLATION_EDITOR, "Translation Editor", 300, 200, kTranslationEditor},
};

// The binary search below gives wrong answers on an unsorted table and would do so silently, so a
// misplaced row stops the build instead. This check covers kTemplates alone; the tables of the
// four other functions need the same order, since the same search runs over them.
static_assert(AscendingIds(kTemplates), "dialog templates must stay in ascending id order");

// The program's own table first, then the tables kept beside their dialogs' ids.
std::array<std::span<const DialogTemplate>, 5> Tables() {
  // The order decides when an id occurs twice: the earlier table wins in FindDialogTemplate. The
  // count of 5 in the return type has to grow with a further table. The array is built anew on
  // each call, but its spans just refer to the tables; kTemplates is a constant that lives as long
  // as the program.
  return {kTemplates, QuestionWindowTemplates(), QuestionEditorTemplates(), TestEditorTemplates(),
          PublishingTemplates()};
}

}  // namespace

// Returns a pointer into the table, which the caller must not free, or null when no table has the
// id. A dialog that exists in a table but has no controls, as IDD_FB_TEXT, is still found: its
// list of controls is empty, its pointer is not null.
const DialogTemplate* FindDialogTemplate(int id) {
  for (std::span<const DialogTemplate> table : Tables()) {
    // Finds the first entry whose id is not below the wanted one, which need not be the entry
    // itself. For 288 it stops at IDD_FB_FUNCTION, 289, because IDD_FB_TIMING before it is 287.
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [](const DialogTemplate& t, int wanted) { return t.id < wanted; });
    // The end has to be ruled out before the id is read: a wanted id above all others leaves
    // nothing to look at. In the example above 289 is not 288, so the search goes on with the next
    // table.
    if (it != table.end() && it->id == id) return &*it;
  }
  return nullptr;
}

// Lists the templates table by table, so ids ascend within each table's stretch but not across the
// whole result. An id held by two tables appears twice here, although FindDialogTemplate returns
// just the first.
std::vector<const DialogTemplate*> DialogTemplates() {
  std::vector<const DialogTemplate*> all;
  // The inner loop must take each template by reference. With a copy, the stored address would be
  // that of a loop variable that is gone after the step. The spans are copies, which does no harm,
  // as they refer to the same entries.
  for (std::span<const DialogTemplate> table : Tables())
    for (const DialogTemplate& t : table) all.push_back(&t);
  return all;
}

// Several kinds share a class, as on Windows, where the style tells them apart. The name therefore
// cannot be turned back into a kind: BUTTON alone may be any of five.
const char* WindowClassOf(ControlKind kind) {
  // Without a default label, a compiler that checks switches over an enum can point out a kind
  // added later and forgotten here.
  switch (kind) {
    case K::Static:
    // On Windows an icon in a dialog is a static control with an icon style, hence no class of its
    // own.
    case K::Icon: return "STATIC";
    case K::PushButton:
    case K::DefPushButton:
    case K::CheckBox:
    case K::RadioButton:
    // A frame is a button class control too, although it cannot be pressed; code that collects
    // buttons by class name gets the frames as well.
    case K::GroupBox: return "BUTTON";
    case K::Edit: return "EDIT";
    case K::ListBox: return "LISTBOX";
    case K::ComboBox: return "COMBOBOX";
    // Slider and progress bar are Windows common controls, whose registered class names have this
    // longer form, unlike the built-in classes above.
    case K::Trackbar: return "msctls_trackbar32";
    case K::Progress: return "msctls_progress32";
  }
  // Reached for a value that none of the cases names, such as a number cast to ControlKind, so the
  // caller gets a usable name and never null.
  return "STATIC";
}

}  // namespace res
