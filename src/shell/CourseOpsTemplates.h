#pragma once
// Dialog templates and control ids of the developer tools and the book and page attribute forms.
#include "resources/DialogTemplates.h"

namespace res {

inline constexpr int IDD_TEST_BED = 180;
inline constexpr int IDD_NAV_OBJECT = 202;
inline constexpr int IDD_CHUNK_LIST = 203;
inline constexpr int IDD_HEX_DUMP = 206;
inline constexpr int IDD_PAGE_ATTR = 211;
inline constexpr int IDD_DEBUG_REGISTRY = 214;
inline constexpr int IDD_NEW_FEATURES = 215;
inline constexpr int IDD_BOOK_ATTR = 234;
inline constexpr int IDD_PMT_DIRECTORY = 235;
inline constexpr int IDD_WINDOW_STYLE = 292;  // never among the resources
inline constexpr int IDD_PAGE_NAME = 346;

// The list of every developer tool.
inline constexpr int IDC_DEV_LIST = 857;
// Hex dump, chunk list, PMT directory.
inline constexpr int IDC_CHUNK_MODIFIED = 997;
inline constexpr int IDC_PMT_COPY = 1076;
inline constexpr int IDC_PMT_DELETE = 112;
inline constexpr int IDC_PMT_PRINT = 1078;
inline constexpr int IDC_PMT_REPLACE = 1080;
inline constexpr int IDC_PMT_SAVE_LISTING = 1079;
inline constexpr int IDC_PMT_SAVE_FILE = 1077;
inline constexpr int IDC_PMT_CAPACITY = 2104;
// Debug registry.
inline constexpr int IDC_REG_VALUE = 895;
inline constexpr int IDC_REG_MODIFY = 604;
// New features.
inline constexpr int IDC_FEATURE_TREE = 973;
// Window style editor.
inline constexpr int IDC_STYLE_VALUE = 792;
// Test bed.
inline constexpr int IDC_TEST_ICON_BUTTON = 875;
inline constexpr int IDC_TEST_BITMAP_BUTTON = 935;
inline constexpr int IDC_TEST_FLIP = 913;
inline constexpr int IDC_TEST_CHECK = 915;
inline constexpr int IDC_TEST_RADIO = 920;

// Book and page attributes.
inline constexpr int IDC_BOOK_NAME = 1087;
inline constexpr int IDC_BOOK_TECH_INFO = 5;
inline constexpr int IDC_ATTR_HIDDEN = 1020;
inline constexpr int IDC_ATTR_AUTO_NAME = 1024;
inline constexpr int IDC_ATTR_PAGE_NAME = 895;
inline constexpr int IDC_ATTR_MAKE_FIRST = 1027;
inline constexpr int IDC_ATTR_CHAPTER = 1018;
inline constexpr int IDC_ATTR_CHAPTER_NAME = 897;

// The templates of the ids above (null for one the resources lack).
const DialogTemplate* FindCourseOpsTemplate(int id);

}  // namespace res
