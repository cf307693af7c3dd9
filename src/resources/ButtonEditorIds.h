#pragma once
// Ids of the function-button editor's ten pages, of the style lists (301, 302) and of the tab
// icons (bitmap 271).

namespace res {

inline constexpr int IDD_FB_JUMP_PAGE = 219;
inline constexpr int IDD_FB_MEDIA = 286;
inline constexpr int IDD_FB_TIMING = 287;
inline constexpr int IDD_FB_FUNCTION = 289;
inline constexpr int IDD_FB_BUTTON_FACE = 290;
inline constexpr int IDD_STYLE_LIST = 301;
inline constexpr int IDD_STYLE_LIST_BOUND = 302;
inline constexpr int IDD_FB_ANSWER = 311;
inline constexpr int IDD_FB_TEXT = 319;
inline constexpr int IDD_FB_TEST = 325;
inline constexpr int IDD_FB_EXTERNAL = 328;
inline constexpr int IDD_FB_SCRIPT = 353;

inline constexpr int IDB_FB_TAB_ICONS = 271;
inline constexpr int kFbTabIconWidth = 15;

// Function (289). The tree's place holds a list box that the page replaces.
inline constexpr int IDC_FB_FUNCTION_TREE = 973;
inline constexpr int IDC_FB_HELPER_TEXT = 993;
inline constexpr int IDC_FB_FUNCTION_LIST = 857;

// Shared by the pages with one browse button.
inline constexpr int IDC_FB_BROWSE = 845;

// Jump Page (219). The scope radios in the order of their values.
inline constexpr int IDC_FB_PAGE_NAME = 1030;
inline constexpr int IDC_FB_BOOK_NAME = 1031;
inline constexpr int IDC_FB_SCOPE_UNLIMITED = 1099;
inline constexpr int IDC_FB_SCOPE_BOOK = 1097;
inline constexpr int IDC_FB_SCOPE_CHAPTER = 1095;
inline constexpr int IDC_FB_SCOPE_PAGE = 1094;

// Media (286).
inline constexpr int IDC_FB_MEDIA_FILE = 946;

// Timing (287).
inline constexpr int IDC_FB_START = 991;
inline constexpr int IDC_FB_DURATION = 992;
inline constexpr int IDC_FB_RESET = 994;

// Answer (311). Add and Delete are shown disabled.
inline constexpr int IDC_FB_ANSWER_ADD = 6;
inline constexpr int IDC_FB_ANSWER_DELETE = 112;
inline constexpr int IDC_FB_QUESTIONS = 1128;
inline constexpr int IDC_FB_ANSWERS = 1129;

// Test (325). The list view's place holds a list box that the page replaces.
inline constexpr int IDC_FB_TESTS = 584;

// External (328).
inline constexpr int IDC_FB_TARGET = 2122;

// Script (353).
inline constexpr int IDC_FB_SCRIPT_FUNCTION = 2209;

// Button Face (290). The border radios in template order: Normal, Sunken, Flat, Outline, None.
inline constexpr int IDC_FB_CAPTION = 670;
inline constexpr int IDC_FB_TOOL_TIP = 896;
inline constexpr int IDC_FB_HEIGHT = 948;
inline constexpr int IDC_FB_WIDTH = 951;
inline constexpr int IDC_FB_SHOW_IN_READER = 1032;
inline constexpr int IDC_FB_FACE_BROWSE = 1067;
inline constexpr int IDC_FB_ROLLOVER_BROWSE = 1068;
inline constexpr int IDC_FB_FACE_IMAGE = 1079;
inline constexpr int IDC_FB_BORDER_NORMAL = 1080;
inline constexpr int IDC_FB_BORDER_FLAT = 1081;
inline constexpr int IDC_FB_BORDER_SUNKEN = 1082;
inline constexpr int IDC_FB_BORDER_OUTLINE = 1083;
inline constexpr int IDC_FB_BORDER_NONE = 1084;
inline constexpr int IDC_FB_ROLLOVER_IMAGE = 1085;

// Style lists: 301 has its list as 781, 302 as 2125; the dialog binds 2125.
inline constexpr int IDC_STYLE_LIST = 781;
inline constexpr int IDC_STYLE_LIST_BOUND = 2125;

}  // namespace res
