/*
 * Keeps the layouts of the developer dialogs and of the book and page forms as constant tables,
 * and finds one by its dialog id. A control array describes what sits in a dialog, and a row of
 * kTemplates joins that array to an id, a caption and a size. The dialog classes ask
 * FindCourseOpsTemplate for their row and hand the pointer to their base class. A new dialog
 * therefore needs an id in the header, a control array and a row, or the lookup returns null for
 * it.
 */
#include "shell/CourseOpsTemplates.h"

#include <array>

#include "resources/Resource.h"

namespace res {
namespace {

using K = ControlKind;

// The numbers are left, top, width and height in the dialog's own units. With a dialog width of
// 390, the list ends at 7 + 376 = 383 and the button at 333 + 50 = 383, which keeps the left
// margin of 7 on the right as well.
constexpr ControlTemplate kHexDump[] = {
    {K::ListBox, IDC_DEV_LIST, "", 7, 7, 376, 196, kTabStops | kHorzScroll},
    {K::DefPushButton, IDOK, "OK", 333, 208, 50, 14},
};

// The report list and the tree are put in place of their template stand-ins when the dialog
// starts.
constexpr ControlTemplate kPmtDirectory[] = {
    {K::Static, IDC_STATIC, "VCC Capacity:", 7, 7, 60, 8},
    {K::Static, IDC_PMT_CAPACITY, "N/A", 70, 7, 200, 8},
    {K::ListBox, IDC_DEV_LIST, "", 7, 19, 389, 205},
    {K::PushButton, IDC_PMT_SAVE_FILE, "Save File", 65, 230, 45, 14},
    {K::PushButton, IDC_PMT_PRINT, "Print", 113, 230, 45, 14},
    {K::PushButton, IDC_PMT_COPY, "Copy", 161, 230, 45, 14},
    {K::PushButton, IDC_PMT_DELETE, "Delete", 209, 230, 45, 14},
    {K::PushButton, IDC_PMT_SAVE_LISTING, "Save Listing", 257, 230, 45, 14},
    {K::PushButton, IDC_PMT_REPLACE, "Replace File", 305, 230, 45, 14},
    {K::DefPushButton, IDOK, "OK", 354, 230, 45, 14},
};

// The column headings are one text padded with blanks, while the list below uses tab stops set
// when the dialog starts, so a change to one has to be matched by eye in the other.
constexpr ControlTemplate kChunkList[] = {
    {K::Static, IDC_STATIC, "ID                  Name                                    Version         Value", 7, 7,
     376, 8},
    {K::ListBox, IDC_DEV_LIST, "", 7, 17, 376, 179, kTabStops | kHorzScroll},
    {K::CheckBox, IDC_CHUNK_MODIFIED, "Modified", 7, 207, 60, 10, kDisabled},
    {K::DefPushButton, IDOK, "OK", 333, 201, 50, 14},
};

constexpr ControlTemplate kNavObject[] = {
    {K::ListBox, IDC_DEV_LIST, "", 7, 7, 189, 176},
    {K::DefPushButton, IDOK, "OK", 204, 7, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 204, 24, 50, 14},
};

constexpr ControlTemplate kDebugRegistry[] = {
    {K::ListBox, IDC_DEV_LIST, "", 7, 7, 186, 143, kHorzScroll},
    {K::Edit, IDC_REG_VALUE, "", 7, 158, 142, 14},
    {K::PushButton, IDC_REG_MODIFY, "Modify", 153, 158, 40, 14},
    {K::DefPushButton, IDOK, "OK", 143, 177, 50, 14},
};

constexpr ControlTemplate kNewFeatures[] = {
    {K::Static, IDC_FEATURE_TREE, "", 19, 45, 281, 197},
    {K::DefPushButton, IDOK, "OK", 135, 253, 50, 14},
};

// The last two check boxes lie over each other, at tops 90 and 89, and both start hidden and
// disabled. Code that reveals one must leave the other hidden.
constexpr ControlTemplate kPageAttr[] = {
    {K::Static, IDC_STATIC, "Chapter Name", 8, 5, 100, 8},
    {K::Edit, IDC_ATTR_CHAPTER_NAME, "", 7, 15, 172, 14},
    {K::Static, IDC_STATIC, "Page Name", 7, 34, 100, 8},
    {K::Edit, IDC_ATTR_PAGE_NAME, "", 7, 44, 172, 14},
    {K::CheckBox, IDC_ATTR_HIDDEN, "Hidden", 7, 64, 60, 10},
    {K::CheckBox, IDC_ATTR_CHAPTER, "Chapter", 7, 77, 60, 10},
    {K::PushButton, IDCANCEL, "&Cancel", 129, 66, 50, 14},
    {K::DefPushButton, IDOK, "O&K", 129, 83, 50, 14},
    {K::CheckBox, IDC_ATTR_AUTO_NAME, "Auto-Generate Page Name ", 7, 90, 110, 10, kHidden | kDisabled},
    {K::CheckBox, IDC_ATTR_MAKE_FIRST, "Make First in Chapter", 7, 89, 110, 10, kHidden | kDisabled},
};

// Uses the ids and positions of kPageAttr for the shared fields but has no OK or Cancel, so a
// caller can't count on a button here to end the dialog.
constexpr ControlTemplate kPageName[] = {
    {K::Static, IDC_STATIC, "Chapter Name", 8, 5, 100, 8},
    {K::Edit, IDC_ATTR_CHAPTER_NAME, "", 7, 15, 172, 14},
    {K::Static, IDC_STATIC, "Page Name", 7, 34, 100, 8},
    {K::Edit, IDC_ATTR_PAGE_NAME, "", 7, 44, 172, 14},
    {K::CheckBox, IDC_ATTR_HIDDEN, "Hidden", 7, 64, 60, 10},
    {K::CheckBox, IDC_ATTR_CHAPTER, "Chapter", 7, 77, 60, 10},
    {K::CheckBox, IDC_ATTR_AUTO_NAME, "Auto-Generate Page Name ", 7, 90, 110, 10, kHidden | kDisabled},
    {K::CheckBox, IDC_ATTR_MAKE_FIRST, "Make First in Chapter", 7, 89, 110, 10, kHidden | kDisabled},
};

// The Hidden box and the Tech Info button share the lower left corner and both start hidden and
// disabled, so at most one of them can be shown there.
constexpr ControlTemplate kBookAttr[] = {
    {K::Static, IDC_STATIC, "Book Name", 7, 7, 100, 8},
    {K::Edit, IDC_BOOK_NAME, "", 7, 17, 171, 13},
    {K::DefPushButton, IDOK, "O&K", 129, 34, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 75, 34, 50, 14},
    {K::CheckBox, IDC_ATTR_HIDDEN, "Hidden", 7, 36, 50, 10, kHidden | kDisabled},
    {K::PushButton, IDC_BOOK_TECH_INFO, "&Tech Info", 7, 34, 50, 14, kHidden | kDisabled},
};

// The radio control is declared as a check box; CTestBedDlg swaps in a real radio button under the
// same caption when it starts.
constexpr ControlTemplate kTestBed[] = {
    {K::DefPushButton, IDOK, "O&K", 316, 7, 50, 14},
    {K::PushButton, IDCANCEL, "&Cancel", 316, 24, 50, 14},
    {K::PushButton, IDC_TEST_ICON_BUTTON, "Test", 250, 180, 50, 30},
    {K::PushButton, IDC_TEST_BITMAP_BUTTON, "Test", 250, 230, 50, 30},
    {K::PushButton, IDC_TEST_FLIP, "Flip Status", 316, 41, 50, 14},
    {K::CheckBox, IDC_TEST_CHECK, "Check Test", 7, 200, 80, 10},
    {K::CheckBox, IDC_TEST_RADIO, "Radio Test", 7, 215, 80, 10},
    {K::Static, IDC_STATIC, "Icon Button", 190, 190, 55, 8},
    {K::Static, IDC_STATIC, "Bitmap Button", 190, 240, 55, 8},
};

// The ids differ from row to row, so the order of the rows has no effect on the lookup.
constexpr std::array kTemplates = {
    DialogTemplate{IDD_TEST_BED, "TestBed Dialog", 373, 289, kTestBed},
    DialogTemplate{IDD_NAV_OBJECT, "Navigation Object", 261, 190, kNavObject},
    DialogTemplate{IDD_CHUNK_LIST, "Chunk List", 392, 221, kChunkList},
    DialogTemplate{IDD_HEX_DUMP, "Hex Dump", 390, 228, kHexDump},
    DialogTemplate{IDD_PAGE_ATTR, "Edit Page Attributes", 186, 106, kPageAttr},
    DialogTemplate{IDD_DEBUG_REGISTRY, "Debug Registry Settings", 200, 198, kDebugRegistry},
    DialogTemplate{IDD_NEW_FEATURES, "New Features", 321, 277, kNewFeatures},
    DialogTemplate{IDD_BOOK_ATTR, "Edit Book Attributes", 186, 55, kBookAttr},
    DialogTemplate{IDD_PMT_DIRECTORY, "Edit PMT Directory", 406, 250, kPmtDirectory},
    DialogTemplate{IDD_PAGE_NAME, "Name", 186, 106, kPageName},
};

}  // namespace

// The result points into static storage: it stays valid for the whole run and the caller must not
// delete it. IDD_WINDOW_STYLE (292) has no row and gives null.
const DialogTemplate* FindCourseOpsTemplate(int id) {
  // The loop variable must stay a reference, since its address is returned; a copy would be gone
  // after the return.
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace res
