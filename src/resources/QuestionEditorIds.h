#pragma once
// Templates and control ids of the question editors and their pages.
namespace res {

// ---- Matching editor (131) and its pair dialog (132) ----
inline constexpr int IDD_MATCH_QUESTION = 131;
inline constexpr int IDD_PAIR_EDIT = 132;
inline constexpr int IDC_MATCH_LIST = 1008;
inline constexpr int IDC_MATCH_ADD = 1009;
inline constexpr int IDC_MATCH_EDIT = 1010;
inline constexpr int IDC_MATCH_DELETE_ITEM = 1011;
inline constexpr int IDC_MATCH_TAB = 829;
inline constexpr int IDC_MATCH_DELETE_QUESTION = 112;
inline constexpr int IDC_PAIR_QUESTION = 1012;
inline constexpr int IDC_PAIR_ANSWER = 1013;

// ---- Fill-in-the-blank options editor (157) ----
inline constexpr int IDD_FIB_QUESTION = 157;
inline constexpr int IDC_FIB_LIST = 857;
inline constexpr int IDC_FIB_ADD = 1102;
inline constexpr int IDC_FIB_EDIT = 895;
inline constexpr int IDC_FIB_DELETE_ITEM = 1071;
inline constexpr int IDC_FIB_DELETE_QUESTION = 1074;
inline constexpr int IDC_FIB_TAB = 829;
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
