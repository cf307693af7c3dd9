// Dialog templates of the template manager, template groups and publishing pages.
#include <array>

#include "resources/PublishingDialogIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// Positions are left, top, width and height inside the 196 x 127 page of the table below. The
// folder field shows the margins: 7 + 182 = 189, which leaves 7 on the right. The Web page uses
// the same ids for folder, HTML and single-exe, so code can treat these controls alike on both
// pages.
constexpr ControlTemplate kDestExePage[] = {
    {K::CheckBox, IDC_DEST_SINGLE_EXE, "Single File Exe", 7, 7, 100, 10},
    {K::Static, IDC_STATIC, "Destination", 7, 24, 100, 8},
    {K::Edit, IDC_DEST_FOLDER, "", 7, 34, 182, 14},
    {K::CheckBox, IDC_DEST_HTML, "HTML", 7, 56, 100, 10},
};

// HTML starts disabled here, unlike on the Network and Web pages, so it stays off until code
// enables it. The address field has the id that holds the recipient on the E-Mail page.
constexpr ControlTemplate kDestFtpPage[] = {
    {K::Static, IDC_STATIC, "FTP Address", 7, 7, 80, 8},
    {K::Edit, IDC_DEST_ADDRESS, "", 7, 17, 182, 14},
    {K::Static, IDC_STATIC, "User", 7, 36, 80, 8},
    {K::Edit, IDC_DEST_USER, "", 7, 46, 88, 14},
    {K::Static, IDC_STATIC, "Password", 101, 36, 80, 8},
    {K::Edit, IDC_DEST_PASSWORD, "", 101, 46, 88, 14, kPassword},
    {K::Static, IDC_STATIC, "Proxy", 7, 65, 80, 8},
    {K::Edit, IDC_DEST_PROXY, "", 7, 75, 182, 14},
    {K::CheckBox, IDC_DEST_SINGLE_EXE, "Single File Exe", 7, 96, 90, 10},
    {K::CheckBox, IDC_DEST_HTML, "HTML", 101, 96, 80, 10, kDisabled},
};

// The password label and its field both start hidden. Showing the field takes more than its own
// id: the label carries IDC_STATIC like the other labels, so it cannot be told apart by id. The
// combo box's 80 counts its dropped list; closed, it must end above the label at y 36.
constexpr ControlTemplate kDestEmailPage[] = {
    {K::Static, IDC_STATIC, "SMTP Server", 7, 7, 80, 8},
    {K::ComboBox, IDC_DEST_SMTP_SERVER, "", 7, 17, 182, 80},
    {K::Static, IDC_STATIC, "Recipient's E-Mail Address", 7, 36, 120, 8},
    {K::Edit, IDC_DEST_ADDRESS, "", 7, 46, 182, 14},
    {K::Static, IDC_STATIC, "Sender's E-Mail Address", 7, 65, 120, 8},
    {K::Edit, IDC_DEST_USER, "", 7, 75, 182, 14},
    {K::Static, IDC_STATIC, "SMTP Password", 7, 94, 80, 8, kHidden},
    {K::Edit, IDC_DEST_PASSWORD, "", 7, 104, 88, 14, kPassword | kHidden | kDisabled},
    {K::CheckBox, IDC_DEST_SINGLE_EXE, "Single File Exe", 101, 106, 88, 10},
};

// The two literals of the long text are joined as they stand, so the blank after the first "web"
// is what separates it from "site". The text ends at 7 + 48 = 55, just above the label at 60;
// longer wording needs more height and everything below moved down.
constexpr ControlTemplate kDestWebPage[] = {
    {K::Static, IDC_STATIC,
     "You must supply a directory for where Halvenworks will place all files before publishing them to your web "
     "site.\n\nThe Web Publishing Wizard will then send all files in this directory to your web site.",
     7, 7, 182, 48},
    {K::Static, IDC_STATIC, "Build Directory", 7, 60, 100, 8},
    {K::Edit, IDC_DEST_FOLDER, "", 7, 70, 182, 14},
    {K::CheckBox, IDC_DEST_HTML, "HTML", 7, 92, 80, 10},
    {K::CheckBox, IDC_DEST_SINGLE_EXE, "Single File Exe", 101, 92, 88, 10},
};

// Add and Delete sit beneath the fields and end on the same right edge: 216 + 45 = 261, as do 88 +
// 173 and 14 + 247. The frame ends at 268 x 175, leaving a margin of 7 in the 275 x 182 page.
constexpr ControlTemplate kCourseHtmlPage[] = {
    {K::GroupBox, IDC_META_GROUP, "Meta Tags", 7, 7, 261, 168},
    {K::ListBox, IDC_META_LIST, "", 14, 20, 247, 82},
    {K::Static, IDC_STATIC, "Type", 14, 108, 40, 8},
    {K::RadioButton, IDC_META_TYPE_NAME, "Name", 58, 107, 50, 10},
    {K::RadioButton, IDC_META_TYPE_HTTP_EQUIV, "HTTP-Equiv", 112, 107, 60, 10},
    {K::Static, IDC_STATIC, "Name / Http-Equiv", 14, 122, 70, 8},
    {K::Edit, IDC_META_NAME, "", 88, 120, 173, 14},
    {K::Static, IDC_STATIC, "Content:", 14, 140, 70, 8},
    {K::Edit, IDC_META_CONTENT, "", 88, 138, 173, 14},
    {K::PushButton, IDC_META_ADD, "Add", 167, 156, 45, 14},
    {K::PushButton, IDC_META_DELETE, "Delete", 216, 156, 45, 14},
};

// The field's id, 2208, is also that of the HTTP-Equiv radio on the course HTML page. The two work
// because they are in separate dialogs; putting both on one page would need a new number.
constexpr ControlTemplate kAdvancedPage[] = {
    {K::Static, IDC_STATIC, "Html File Name (leave blank for default)", 7, 7, 182, 8},
    {K::Edit, IDC_ADVANCED_HTML_NAME, "", 7, 17, 182, 14},
};

// The thumbnail list (581) is made by the dialog itself in the area right of the group list.
constexpr ControlTemplate kTemplateManager[] = {
    {K::Static, IDC_STATIC, "&Groups", 7, 7, 60, 8},
    {K::ListBox, IDC_TEMPLATE_MANAGER_GROUPS, "", 7, 17, 110, 226},
    {K::Static, IDC_STATIC, "&Templates", 124, 7, 60, 8},
    {K::DefPushButton, IDOK, "OK", 423, 7, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 423, 24, 50, 14},
    {K::PushButton, IDC_TEMPLATE_MANAGER_CREATE_GROUP, "&New Group...", 423, 48, 50, 14},
    {K::PushButton, IDC_TEMPLATE_MANAGER_DELETE_GROUP, "Delete &Group", 423, 65, 50, 14, kDisabled},
    {K::PushButton, IDC_TEMPLATE_MANAGER_DELETE_TEMPLATE, "&Delete", 423, 82, 50, 14},
    {K::PushButton, IDC_TEMPLATE_MANAGER_HELP, "&Help", 423, 106, 50, 14},
};

// OK starts disabled, so code must enable it before the dialog can be accepted. The hidden
// description field lies partly in the row of the buttons, at y 63 to 75 against 65 to 79; showing
// it would need a new layout.
constexpr ControlTemplate kAddGroup[] = {
    {K::Static, IDC_STATIC, "&Group name", 7, 7, 38, 8},
    {K::Edit, IDC_ADD_GROUP_NAME, "", 7, 17, 173, 12},
    {K::Static, IDC_STATIC, "&Description", 7, 59, 35, 8, kHidden | kDisabled},
    {K::Edit, IDC_ADD_GROUP_DESCRIPTION, "", 7, 63, 28, 12, kMultiline | kHidden | kDisabled},
    {K::Static, IDC_STATIC, "D&irectory", 7, 33, 28, 8},
    {K::Edit, IDC_ADD_GROUP_DIRECTORY, "", 7, 43, 173, 12},
    {K::DefPushButton, IDOK, "OK", 73, 65, 50, 14, kDisabled},
    {K::PushButton, IDCANCEL, "Cancel", 130, 65, 50, 14},
};

// Kept in ascending id order for the search.
constexpr auto kPublishingTable = std::to_array<DialogTemplate>({
    DialogTemplate{IDD_DEST_EXE, "Network / CD-ROM", 196, 127, kDestExePage},
    DialogTemplate{IDD_DEST_FTP, "Internet", 196, 127, kDestFtpPage},
    DialogTemplate{IDD_TEMPLATE_MANAGER, "Template Manager", 480, 250, kTemplateManager},
    DialogTemplate{IDD_ADD_GROUP, "Add Group", 187, 87, kAddGroup},
    DialogTemplate{IDD_DEST_EMAIL, "E-Mail", 196, 127, kDestEmailPage},
    DialogTemplate{IDD_DEST_WEB, "Web Publishing Wizard", 196, 127, kDestWebPage},
    DialogTemplate{IDD_COURSE_HTML, "HTML", 275, 182, kCourseHtmlPage},
    DialogTemplate{IDD_ADVANCED, "Advanced", 196, 127, kAdvancedPage},
});
// A row put in the wrong place stops the build instead of making a lookup miss. Order goes by
// number, not by declaration: IDD_COURSE_HTML (345) comes before IDD_ADVANCED (347), though the
// header declares them far apart and the other way round.
static_assert(AscendingIds(kPublishingTable), "dialog templates must stay in ascending id order");

}  // namespace

// Hands out a view of the table without copying. The table has static storage, so the span stays
// valid for the whole run. A new dialog needs an id, a control array and a row in the table to be
// reachable from here.
std::span<const DialogTemplate> PublishingTemplates() { return kPublishingTable; }

}  // namespace res
