// Dialog templates of the test configuration, test selection and login editors.
#include <array>

#include "resources/TestEditorIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// The "Edit Users" page: eight field rows 20 units apart, each edit 3 units above its label's y so
// that the text lines up. Row 8 has its label at 21 + 7 * 20 = 161 and its edit at 158, ending at
// 172 inside the group box, which ends at 183. Below come the record line and two rows of buttons.
// Test has a place but is hidden and disabled, so it does nothing until code both shows and
// enables it. There is no OK or Cancel here, so closing must be handled outside this template.
constexpr ControlTemplate kLoginUsersPage[] = {
    {K::GroupBox, IDC_LOGIN_GROUP, "User Data", 5, 5, 290, 178},
    {K::Static, IDC_LOGIN_LABEL1, "Field One", 12, 21, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT1, "", 65, 18, 222, 14},
    {K::Static, IDC_LOGIN_LABEL2, "Field Two", 12, 41, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT2, "", 65, 38, 222, 14},
    {K::Static, IDC_LOGIN_LABEL3, "Field Three", 12, 61, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT3, "", 65, 58, 222, 14},
    {K::Static, IDC_LOGIN_LABEL4, "Field Four", 12, 81, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT4, "", 65, 78, 222, 14},
    {K::Static, IDC_LOGIN_LABEL5, "Field Five", 12, 101, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT5, "", 65, 98, 222, 14},
    {K::Static, IDC_LOGIN_LABEL6, "Field Six", 12, 121, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT6, "", 65, 118, 222, 14},
    {K::Static, IDC_LOGIN_LABEL7, "Field Seven", 12, 141, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT7, "", 65, 138, 222, 14},
    {K::Static, IDC_LOGIN_LABEL8, "Field Eight", 12, 161, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT8, "", 65, 158, 222, 14},
    {K::Static, IDC_LUSR_RECORD, "No Records", 5, 190, 120, 8},
    {K::PushButton, IDC_LUSR_FIRST, "First", 5, 204, 40, 14},
    {K::PushButton, IDC_LUSR_PREVIOUS, "Previous", 48, 204, 40, 14},
    {K::PushButton, IDC_LUSR_NEXT, "Next", 91, 204, 40, 14},
    {K::PushButton, IDC_LUSR_LAST, "Last", 134, 204, 40, 14},
    {K::PushButton, IDC_LUSR_IMPORT, "Import", 198, 204, 44, 14},
    {K::PushButton, IDC_LUSR_EXPORT, "Export", 246, 204, 44, 14},
    {K::PushButton, IDC_LUSR_ADD, "Add", 5, 222, 40, 14},
    {K::PushButton, IDC_LUSR_DELETE, "Delete", 48, 222, 40, 14},
    {K::PushButton, IDC_LUSR_EDIT, "Edit", 91, 222, 40, 14},
    {K::PushButton, IDC_LUSR_CANCEL_EDIT, "Cancel Edit", 134, 222, 52, 14},
    {K::PushButton, IDC_LUSR_SAVE, "Save", 198, 222, 44, 14},
    {K::PushButton, IDC_LUSR_TEST, "Test", 246, 222, 44, 14, kHidden | kDisabled},
};

// The "Field Names" page: the same labels and edits as the users page, with shorter edits to make
// room for three check boxes per field. Rows are 21 units apart, the edit 3 and the boxes 1 above
// the label's y; row 8 has 170, 167 and 169. The columns just fit: Password starts at 250, is 42
// wide and ends at 292, while the group box ends at 295. A new row would need a taller group box
// and dialog, and ids for its label, edit and three boxes.
constexpr ControlTemplate kLoginFieldsPage[] = {
    {K::GroupBox, IDC_LOGIN_GROUP, "Field Names", 5, 5, 290, 190},
    {K::Static, IDC_LOGIN_LABEL1, "Field One", 12, 23, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT1, "", 65, 20, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED1, "Required", 172, 22, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW1, "Show", 216, 22, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD1, "Password", 250, 22, 42, 10},
    {K::Static, IDC_LOGIN_LABEL2, "Field Two", 12, 44, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT2, "", 65, 41, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED2, "Required", 172, 43, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW2, "Show", 216, 43, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD2, "Password", 250, 43, 42, 10},
    {K::Static, IDC_LOGIN_LABEL3, "Field Three", 12, 65, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT3, "", 65, 62, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED3, "Required", 172, 64, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW3, "Show", 216, 64, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD3, "Password", 250, 64, 42, 10},
    {K::Static, IDC_LOGIN_LABEL4, "Field Four", 12, 86, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT4, "", 65, 83, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED4, "Required", 172, 85, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW4, "Show", 216, 85, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD4, "Password", 250, 85, 42, 10},
    {K::Static, IDC_LOGIN_LABEL5, "Field Five", 12, 107, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT5, "", 65, 104, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED5, "Required", 172, 106, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW5, "Show", 216, 106, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD5, "Password", 250, 106, 42, 10},
    {K::Static, IDC_LOGIN_LABEL6, "Field Six", 12, 128, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT6, "", 65, 125, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED6, "Required", 172, 127, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW6, "Show", 216, 127, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD6, "Password", 250, 127, 42, 10},
    {K::Static, IDC_LOGIN_LABEL7, "Field Seven", 12, 149, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT7, "", 65, 146, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED7, "Required", 172, 148, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW7, "Show", 216, 148, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD7, "Password", 250, 148, 42, 10},
    {K::Static, IDC_LOGIN_LABEL8, "Field Eight", 12, 170, 50, 8},
    {K::Edit, IDC_LOGIN_EDIT8, "", 65, 167, 100, 14},
    {K::CheckBox, IDC_LCFG_REQUIRED8, "Required", 172, 169, 42, 10},
    {K::CheckBox, IDC_LCFG_SHOW8, "Show", 216, 169, 32, 10},
    {K::CheckBox, IDC_LCFG_PASSWORD8, "Password", 250, 169, 42, 10},
};

// Two group boxes stand side by side, 7 to 167 and 172 to 325, which leaves a 7-unit margin in the
// 332-wide dialog. The certificate page name is read-only, so the user cannot type into it and
// Select sits beneath it, aligned to its right edge at 319. Add and Delete are hidden and
// disabled; code that wants them has to undo both. The captions and frames that no code addresses
// use IDC_STATIC, which may repeat within a dialog.
constexpr ControlTemplate kTestConfig[] = {
    {K::Static, IDC_STATIC, "&Title of the Test", 7, 7, 120, 8},
    {K::Edit, IDC_TCFG_TITLE, "", 7, 17, 318, 14},
    {K::ListBox, IDC_TCFG_BOOKS, "", 7, 36, 318, 120},
    {K::GroupBox, IDC_STATIC, "Settings", 7, 160, 160, 58},
    {K::CheckBox, IDC_TCFG_SCORE_DIALOG, "Show Score Dialog", 14, 173, 146, 10},
    {K::CheckBox, IDC_TCFG_RESTRICT, "Restrict to configured course users", 14, 187, 146, 10},
    {K::CheckBox, IDC_TCFG_REVIEW, "Allow Review", 14, 201, 146, 10},
    {K::GroupBox, IDC_STATIC, "Certificate Options", 172, 160, 153, 100},
    {K::CheckBox, IDC_TCFG_CERTIFICATE, "Show Certificate", 179, 173, 140, 10},
    {K::Static, IDC_STATIC, "Minimum Percent Score", 179, 190, 86, 8},
    {K::Edit, IDC_TCFG_MINIMUM, "", 266, 188, 40, 14},
    {K::Static, IDC_STATIC, "%", 309, 190, 10, 8},
    {K::Static, IDC_STATIC, "Certificate Page Name", 179, 207, 130, 8},
    {K::Edit, IDC_TCFG_PAGE_TITLE, "", 179, 217, 140, 14, kReadOnly},
    {K::PushButton, IDC_TCFG_SELECT_PAGE, "Select", 269, 239, 50, 14},
    {K::PushButton, IDC_TCFG_ADD, "&Add", 7, 224, 50, 14, kHidden | kDisabled},
    {K::PushButton, IDC_TEST_DELETE, "&Delete", 62, 224, 50, 14, kHidden | kDisabled},
    {K::DefPushButton, IDOK, "OK", 218, 269, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 275, 269, 50, 14},
};

// The three list buttons are 45 wide and 49 apart (7, 56, 105), with OK and Cancel on a row of
// their own below. Cancel ends at 220, in line with the right edge of the list. Delete has the
// same id as in kTestConfig, so a handler shared by both dialogs must know which one sent it.
constexpr ControlTemplate kTestSelection[] = {
    {K::ListBox, IDC_TSEL_LIST, "", 7, 7, 213, 140},
    {K::PushButton, IDC_TSEL_NEW, "&New", 7, 152, 45, 14},
    {K::PushButton, IDC_TSEL_EDIT, "&Edit", 56, 152, 45, 14},
    {K::PushButton, IDC_TEST_DELETE, "&Delete", 105, 152, 45, 14},
    {K::DefPushButton, IDOK, "OK", 118, 170, 48, 14},
    {K::PushButton, IDCANCEL, "Cancel", 172, 170, 48, 14},
};

// Each caption stands directly before its field on purpose of the keyboard: Windows passes a
// static label's mnemonic on to the next control in dialog order, so Alt+B reaches the book name
// edit when the controls are created in this sequence. The letters I, F, B, Q, T and O are
// distinct and a new caption should keep them so. The 60 units of the combo box include its
// dropped list, which is why it reaches past the dialog's height of 152.
constexpr ControlTemplate kTestElement[] = {
    {K::CheckBox, IDC_TELEM_INCLUDE, "&Include", 7, 7, 60, 10},
    {K::Static, IDC_STATIC, "Book &File Name", 7, 22, 120, 8},
    {K::Edit, IDC_TELEM_BOOK_FILE, "", 7, 32, 186, 14},
    {K::Static, IDC_STATIC, "&Book Name", 7, 50, 120, 8},
    {K::Edit, IDC_TELEM_BOOK_NAME, "", 7, 60, 186, 14},
    {K::Static, IDC_STATIC, "&Question Total", 7, 78, 80, 8},
    {K::Edit, IDC_TELEM_TOTAL, "", 7, 88, 80, 14},
    {K::Static, IDC_STATIC, "&To Be Asked", 100, 78, 80, 8},
    {K::Edit, IDC_TELEM_ASKED, "", 100, 88, 80, 14},
    {K::Static, IDC_STATIC, "&Order", 7, 106, 80, 8},
    {K::ComboBox, IDC_TELEM_ORDER, "", 7, 116, 100, 60},
    {K::DefPushButton, IDOK, "OK", 88, 132, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 143, 132, 50, 14},
};

// Kept in ascending id order for the search.
constexpr std::array kTestEditorTable = {
    DialogTemplate{IDD_LOGIN_USERS, "Edit Users", 300, 242, kLoginUsersPage},
    DialogTemplate{IDD_LOGIN_FIELDS, "Field Names", 300, 200, kLoginFieldsPage},
    DialogTemplate{IDD_TEST_CONFIG, "Test Configuration ", 332, 290, kTestConfig},
    DialogTemplate{IDD_TEST_SELECTION, "Test Selection", 227, 191, kTestSelection},
    DialogTemplate{IDD_TEST_ELEMENT, "Edit TstCfg Data", 200, 152, kTestElement},
};
// Each id must be greater than the one before it, here 279, 313, 321, 322, 323, so a misplaced or
// repeated id stops the build. The array's size is deduced from its entries, so a new dialog needs
// just a line in the right place.
static_assert(AscendingIds(kTestEditorTable), "dialog templates must stay in ascending id order");

}  // namespace

// The way out for this table, since the arrays above are local to this source. The span owns
// nothing; it views a constant array with static storage, so the entries and pointers to them stay
// valid for the whole run.
std::span<const DialogTemplate> TestEditorTemplates() { return kTestEditorTable; }

}  // namespace res
