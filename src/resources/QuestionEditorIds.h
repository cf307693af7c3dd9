/*
 * Numbers the question editors, the pages shown in their tab areas and the controls of both, and
 * maps each retry-formula value to its radio button. Each IDD_ constant has a row in the table of
 * QuestionEditorTemplates.cpp, whose layouts place the IDC_ controls. Several editors give the
 * same number to controls with the same role, such as 829 for the tab area and 895 for Edit, while
 * other numbers are reused for unrelated controls. Look a control up in its own window, never by
 * number alone.
 */
#pragma once
// Templates and control ids of the question editors and their pages.
namespace res {

// Templates.
inline constexpr int IDD_QUEST_SCORING = 163;
inline constexpr int IDD_QUEST_FEEDBACK = 165;
inline constexpr int IDD_QUEST_JUMP = 168;
inline constexpr int IDD_QUEST_REPORT = 171;
inline constexpr int IDD_MC_QUESTION = 174;
inline constexpr int IDD_QUEST_WINDOW = 291;
inline constexpr int IDD_QUEST_BUTTON = 295;

// Frames the pages share: the first, second, third and fourth group of a page.
inline constexpr int IDC_QPAGE_GROUP1 = 1132;
// The number does not tell what a frame holds: this one is the retry formula on the scoring page,
// the font on the window page and the border on the button page.
inline constexpr int IDC_QPAGE_GROUP2 = 1133;
inline constexpr int IDC_QPAGE_GROUP3 = 1134;
inline constexpr int IDC_QPAGE_GROUP4 = 1135;

// Scoring (163). The answer-type radios in their group's order: incorrect (0), correct (1),
// link (2).
inline constexpr int IDC_QSCORE_INCORRECT = 832;
// The ids do not follow the group's order: value 1 is 691, below 832 for value 0 and 834 for value
// 2. Map values to ids one by one; arithmetic or an id range would go wrong.
inline constexpr int IDC_QSCORE_CORRECT = 691;
inline constexpr int IDC_QSCORE_LINK = 834;
inline constexpr int IDC_QSCORE_SURVEY = 1106;
inline constexpr int IDC_QSCORE_RANDOMIZE = 1109;
inline constexpr int IDC_QSCORE_POINTS = 851;
inline constexpr int IDC_QSCORE_RETRIES = 1111;
// The retry point formula radios, in the order of the value they stand for (0 to 5).
inline constexpr int IDC_QSCORE_NO_CREDIT = 848;
inline constexpr int IDC_QSCORE_FULL_CREDIT = 836;
inline constexpr int IDC_QSCORE_LESS_HALF = 838;
inline constexpr int IDC_QSCORE_LESS_THIRD = 841;
inline constexpr int IDC_QSCORE_LESS_QUARTER = 844;
inline constexpr int IDC_QSCORE_LESS_FIFTH = 855;
// Index with the stored formula value to get its radio: 3 gives 841, "1/3 less per retry". From 2
// to 5 the value equals the fraction's denominator. The ids are not ascending (848 comes first),
// so keep this order and check that a value is within 0 to 5 before indexing.
inline constexpr int kQuestScoringFormulaIds[6] = {IDC_QSCORE_NO_CREDIT,     IDC_QSCORE_FULL_CREDIT,
                                                   IDC_QSCORE_LESS_HALF,     IDC_QSCORE_LESS_THIRD,
                                                   IDC_QSCORE_LESS_QUARTER, IDC_QSCORE_LESS_FIFTH};

// Feedback (165) and jump (168).
inline constexpr int IDC_QFEED_FIRST_TEXT = 1100;
inline constexpr int IDC_QFEED_SECOND_TEXT = 1101;
inline constexpr int IDC_QFEED_FIRST_CONFIGURE = 757;
inline constexpr int IDC_QFEED_SECOND_CONFIGURE = 762;
inline constexpr int IDC_QJUMP_TEXT = 1103;
inline constexpr int IDC_QJUMP_SECOND_TEXT = 1104;
inline constexpr int IDC_QJUMP_CONFIGURE = 842;

// Report (171).
inline constexpr int IDC_QREPORT_NAME = 858;
inline constexpr int IDC_QREPORT_CATEGORY = 861;
inline constexpr int IDC_QREPORT_EDIT_CATEGORIES = 863;

// Window (291).
inline constexpr int IDC_QWND_DOCKABLE = 1003;
inline constexpr int IDC_QWND_TITLE_BAR = 972;
inline constexpr int IDC_QWND_TITLE = 950;
inline constexpr int IDC_QWND_TRANSPARENT = 969;
// The three border radios serve two pages, Window (291) and Button options (295), so a lookup must
// go to the page that is meant.
inline constexpr int IDC_QWND_BORDER_NONE = 1004;
inline constexpr int IDC_QWND_BORDER_STYLE1 = 1005;
inline constexpr int IDC_QWND_BORDER_STYLE2 = 1007;
inline constexpr int IDC_QWND_PASSWORD = 1105;
inline constexpr int IDC_QWND_USE_FONT = 1116;
inline constexpr int IDC_QWND_HIDDEN = 1020;
inline constexpr int IDC_QWND_PARSE_NORMAL = 2186;
// The frame's number falls between the radios 2186 and 2188, so a loop from 2186 to 2189 would
// also hit the group box.
inline constexpr int IDC_QWND_PARSE_GROUP = 2187;
inline constexpr int IDC_QWND_PARSE_WILDCARD = 2188;
inline constexpr int IDC_QWND_PARSE_REGEX = 2189;
inline constexpr int IDC_QWND_OTHER_GROUP = 2164;
inline constexpr int IDC_QWND_SAMPLE = 1115;
inline constexpr int IDC_QWND_BROWSE = 1114;

// Button options (295).
inline constexpr int IDC_QBTN_TEXT_COLOR = 1042;
inline constexpr int IDC_QBTN_BACK_COLOR = 1041;
inline constexpr int IDC_QBTN_IMAGE = 1043;
inline constexpr int IDC_QBTN_BROWSE = 845;

// Multiple choice question (174).
inline constexpr int IDC_MCQ_ANSWERS = 819;
inline constexpr int IDC_MCQ_ADD = 1070;
inline constexpr int IDC_MCQ_DELETE_ANSWER = 1071;
inline constexpr int IDC_MCQ_EDIT = 895;
inline constexpr int IDC_MCQ_COLUMNS = 866;
inline constexpr int IDC_MCQ_TABS = 829;
inline constexpr int IDC_MCQ_DELETE_QUESTION = 1074;
// Above 32767, so it must be kept as an unsigned 16-bit command number; read as a signed one it
// would become -7866.
inline constexpr int IDC_MCQ_HELP = 57670;
// 1009 and 1011 mean Add and Delete Item in the matching editor, so a command handler cannot be
// shared between the two editors unchanged.
inline constexpr int IDC_MCQ_DUMP_CHUNK = 1009;
inline constexpr int IDC_MCQ_LIST_CHUNK = 1011;
inline constexpr int IDC_MCQ_BUTTONS = 868;
// The hidden "Modified" button: its id is the command the scoring page posts after a change.
inline constexpr int IDC_QUEST_MODIFIED = 1029;

// ---- Matching editor (131) and its pair dialog (132) ----
inline constexpr int IDD_MATCH_QUESTION_EDITOR = 131;
inline constexpr int IDD_PAIR_EDIT = 132;
inline constexpr int IDC_MATCH_LIST = 1008;
inline constexpr int IDC_MATCH_ADD = 1009;
inline constexpr int IDC_MATCH_EDIT = 1010;
inline constexpr int IDC_MATCH_DELETE_ITEM = 1011;
inline constexpr int IDC_MATCH_TAB = 829;
// Here 112 deletes the whole question, while in the list question window the same number
// (IDC_LISTQ_DELETE) is the Delete beside the list.
inline constexpr int IDC_MATCH_DELETE_QUESTION = 112;
inline constexpr int IDC_PAIR_QUESTION = 1012;
inline constexpr int IDC_PAIR_ANSWER = 1013;

// ---- Fill-in-the-blank options editor (157) ----
inline constexpr int IDD_FIB_QUESTION_EDITOR = 157;
inline constexpr int IDC_FIB_LIST = 857;
inline constexpr int IDC_FIB_ADD = 1102;
inline constexpr int IDC_FIB_EDIT = 895;
inline constexpr int IDC_FIB_DELETE_ITEM = 1071;
inline constexpr int IDC_FIB_DELETE_QUESTION = 1074;
inline constexpr int IDC_FIB_TAB = 829;
// Not the 1029 of IDC_QUEST_MODIFIED: a handler meant for both hidden buttons has to take both
// numbers.
inline constexpr int IDC_FIB_MODIFIED = 1072;

// ---- List question window (169) and its editor (170) ----
inline constexpr int IDD_LIST_QUESTION_PAGE = 169;
inline constexpr int IDD_LIST_QUESTION = 170;
inline constexpr int IDC_LISTQ_LIST = 857;
inline constexpr int IDC_LISTQ_INSERT = 110;
inline constexpr int IDC_LISTQ_DELETE = 112;
inline constexpr int IDC_LISTQ_EDIT = 114;
inline constexpr int IDC_LISTQ_OK = 824;
inline constexpr int IDC_LISTQ_DESIGN = 1132;
inline constexpr int IDC_LISTQ_ANSWERS = 819;
inline constexpr int IDC_LISTQ_TAB = 829;
inline constexpr int IDC_LISTQ_EDITOR_EDIT = 895;
inline constexpr int IDC_LISTQ_EDITOR_INSERT = 110;
// Insert has the number 110 in both list question windows, but Delete differs: 872 in the editor,
// 112 in the window.
inline constexpr int IDC_LISTQ_EDITOR_DELETE = 872;

// ---- Question Selection (238) ----
inline constexpr int IDD_QUESTION_SELECT = 238;
inline constexpr int IDC_QSEL_LIST = 1128;
inline constexpr int IDC_QSEL_ADD = 6;
inline constexpr int IDC_QSEL_HELP = 936;

// ---- Generic list page (288) ----
inline constexpr int IDD_GENERIC_LIST = 288;
inline constexpr int IDC_GENERIC_LIST = 857;
inline constexpr int IDC_GENERIC_GUIDE = 993;

}  // namespace res
