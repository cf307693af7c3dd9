/*
 * Names the dialogs and controls that the test and login editor templates are built from. The
 * numbers need to be unique only within one template, so several repeat ids from Resource.h. The
 * two login pages also take their field labels and edits from Resource.h, and this header adds
 * just what those pages have beyond the login dialog.
 */
#pragma once
// Templates and control ids of the test configuration, test selection and login editors.
namespace res {

inline constexpr int IDD_LOGIN_USERS = 279;
inline constexpr int IDD_LOGIN_FIELDS = 313;
inline constexpr int IDD_TEST_CONFIG = 321;
inline constexpr int IDD_TEST_SELECTION = 322;
inline constexpr int IDD_TEST_ELEMENT = 323;

// "Test Configuration ".
inline constexpr int IDC_TCFG_TITLE = 658;
inline constexpr int IDC_TCFG_BOOKS = 561;
inline constexpr int IDC_TCFG_SCORE_DIALOG = 1155;
inline constexpr int IDC_TCFG_RESTRICT = 1154;
inline constexpr int IDC_TCFG_REVIEW = 1157;
inline constexpr int IDC_TCFG_CERTIFICATE = 1156;
inline constexpr int IDC_TCFG_MINIMUM = 2107;
inline constexpr int IDC_TCFG_PAGE_TITLE = 2106;
inline constexpr int IDC_TCFG_SELECT_PAGE = 2105;
// The same number as the bookmark dialog's IDC_BMK_ADD.
inline constexpr int IDC_TCFG_ADD = 1102;
// Delete in the configuration and in the selection.
inline constexpr int IDC_TEST_DELETE = 612;

// "Test Selection".
inline constexpr int IDC_TSEL_LIST = 584;
inline constexpr int IDC_TSEL_NEW = 592;
inline constexpr int IDC_TSEL_EDIT = 600;

// "Edit TstCfg Data".
inline constexpr int IDC_TELEM_INCLUDE = 601;
inline constexpr int IDC_TELEM_BOOK_FILE = 613;
inline constexpr int IDC_TELEM_BOOK_NAME = 624;
inline constexpr int IDC_TELEM_TOTAL = 631;
inline constexpr int IDC_TELEM_ASKED = 636;
inline constexpr int IDC_TELEM_ORDER = 641;

// "Field Names" and "Edit Users": the label and edit of each field are the login's own ids
// (IDC_LOGIN_LABEL1 ..., IDC_LOGIN_EDIT1 ...).
inline constexpr int IDC_LOGIN_GROUP = 1132;
// The eight Required ids and the eight Show ids are interleaved (696, 700, 702, 704, 707 ...), and
// 699 and 717 belong to the users page. A range from the first to the last would mix them, so each
// set has to be listed by field.
inline constexpr int IDC_LCFG_REQUIRED1 = 696;
inline constexpr int IDC_LCFG_REQUIRED2 = 702;
inline constexpr int IDC_LCFG_REQUIRED3 = 707;
inline constexpr int IDC_LCFG_REQUIRED4 = 713;
inline constexpr int IDC_LCFG_REQUIRED5 = 718;
inline constexpr int IDC_LCFG_REQUIRED6 = 722;
inline constexpr int IDC_LCFG_REQUIRED7 = 727;
inline constexpr int IDC_LCFG_REQUIRED8 = 733;
inline constexpr int IDC_LCFG_SHOW1 = 700;
inline constexpr int IDC_LCFG_SHOW2 = 704;
inline constexpr int IDC_LCFG_SHOW3 = 710;
inline constexpr int IDC_LCFG_SHOW4 = 715;
inline constexpr int IDC_LCFG_SHOW5 = 720;
inline constexpr int IDC_LCFG_SHOW6 = 724;
inline constexpr int IDC_LCFG_SHOW7 = 730;
inline constexpr int IDC_LCFG_SHOW8 = 736;
inline constexpr int IDC_LCFG_PASSWORD1 = 740;
inline constexpr int IDC_LCFG_PASSWORD2 = 744;
inline constexpr int IDC_LCFG_PASSWORD3 = 749;
inline constexpr int IDC_LCFG_PASSWORD4 = 754;
inline constexpr int IDC_LCFG_PASSWORD5 = 758;
inline constexpr int IDC_LCFG_PASSWORD6 = 763;
inline constexpr int IDC_LCFG_PASSWORD7 = 766;
inline constexpr int IDC_LCFG_PASSWORD8 = 770;

inline constexpr int IDC_LUSR_RECORD = 699;
inline constexpr int IDC_LUSR_FIRST = 673;
inline constexpr int IDC_LUSR_PREVIOUS = 678;
inline constexpr int IDC_LUSR_NEXT = 683;
inline constexpr int IDC_LUSR_LAST = 687;
// Equal to IDYES, so a command 6 from this page means Add, not an answer to a question.
inline constexpr int IDC_LUSR_ADD = 6;
// Delete, edit, save, import and export reuse numbers that the tool-tip manager or the table of
// contents also has.
inline constexpr int IDC_LUSR_DELETE = 112;
inline constexpr int IDC_LUSR_EDIT = 114;
inline constexpr int IDC_LUSR_CANCEL_EDIT = 717;
inline constexpr int IDC_LUSR_SAVE = 179;
inline constexpr int IDC_LUSR_IMPORT = 118;
inline constexpr int IDC_LUSR_EXPORT = 116;
inline constexpr int IDC_LUSR_TEST = 875;

}  // namespace res
