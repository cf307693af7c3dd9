// Dialog templates of the question editors and their pages.
#include <array>

#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// The list views and tab controls are stood in for by list boxes and empty static texts; the
// dialogs put their own controls in those places.

constexpr ControlTemplate kMatchQuestionControls[] = {
    {K::ListBox, IDC_MATCH_LIST, "", 7, 7, 316, 96},
    {K::PushButton, IDC_MATCH_ADD, "Add...", 7, 107, 50, 14},
    {K::PushButton, IDC_MATCH_EDIT, "Edit...", 61, 107, 50, 14},
    {K::PushButton, IDC_MATCH_DELETE_ITEM, "&Delete Item", 115, 107, 50, 14},
    {K::Static, IDC_MATCH_TAB, "", 7, 126, 316, 172},
    {K::PushButton, IDC_MATCH_DELETE_QUESTION, "Delete", 7, 304, 50, 14},
    {K::DefPushButton, IDOK, "OK", 219, 304, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 273, 304, 50, 14},
};

constexpr ControlTemplate kPairEditControls[] = {
    {K::Static, IDC_STATIC, "&Question:", 7, 7, 206, 8},
    {K::Edit, IDC_PAIR_QUESTION, "", 7, 17, 206, 14},
    {K::Static, IDC_STATIC, "&Answer", 7, 36, 206, 8},
    {K::Edit, IDC_PAIR_ANSWER, "", 7, 46, 206, 14},
    {K::DefPushButton, IDOK, "OK", 109, 66, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 163, 66, 50, 14},
};

constexpr ControlTemplate kFibQuestionControls[] = {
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

constexpr ControlTemplate kListQuestionPageControls[] = {
    {K::ListBox, IDC_LISTQ_LIST, "", 7, 7, 186, 86},
    {K::PushButton, IDC_LISTQ_INSERT, "&Insert", 7, 98, 42, 14},
    {K::PushButton, IDC_LISTQ_DELETE, "&Delete", 53, 98, 42, 14},
    {K::PushButton, IDC_LISTQ_EDIT, "&Edit", 99, 98, 42, 14},
    {K::PushButton, IDC_LISTQ_OK, "O&K", 151, 98, 42, 14},
};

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

constexpr ControlTemplate kQuestionSelectControls[] = {
    {K::Static, IDC_STATIC, "Select the question that this hypertext will reference", 7, 7, 246, 10},
    {K::ListBox, IDC_QSEL_LIST, "", 7, 20, 246, 100, kTabStops | kHorzScroll},
    {K::PushButton, IDC_QSEL_ADD, "Add", 7, 128, 50, 14},
    {K::PushButton, IDC_QSEL_HELP, "Help", 61, 128, 50, 14},
    {K::DefPushButton, IDOK, "OK", 149, 128, 50, 14},
    {K::PushButton, IDCANCEL, "Cancel", 203, 128, 50, 14},
};

constexpr ControlTemplate kGenericListControls[] = {
    {K::ListBox, IDC_GENERIC_LIST, "", 7, 7, 120, 126},
    {K::Static, IDC_GENERIC_GUIDE, "Helper Text", 134, 7, 109, 126},
};

// Kept in ascending id order for the search.
constexpr std::array kQuestionEditorTable = {
    DialogTemplate{IDD_MATCH_QUESTION, "Matching Question Edit", 330, 325, kMatchQuestionControls},
    DialogTemplate{IDD_PAIR_EDIT, "Pair Edit", 220, 87, kPairEditControls},
    DialogTemplate{IDD_FIB_QUESTION, "Fill in the Blank Options", 330, 325, kFibQuestionControls},
    DialogTemplate{IDD_LIST_QUESTION_PAGE, "List Question", 200, 119, kListQuestionPageControls},
    DialogTemplate{IDD_LIST_QUESTION, "List Question", 330, 325, kListQuestionControls},
    DialogTemplate{IDD_QUESTION_SELECT, "Question Selection", 260, 149, kQuestionSelectControls},
    DialogTemplate{IDD_GENERIC_LIST, "Generic List Page", 250, 140, kGenericListControls},
};
static_assert(AscendingIds(kQuestionEditorTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> QuestionEditorTemplates() { return kQuestionEditorTable; }

}  // namespace res
