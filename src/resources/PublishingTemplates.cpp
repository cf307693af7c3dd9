// Dialog templates of the template manager, template groups and publishing pages.
#include <array>

#include "resources/PublishingDialogIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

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
    DialogTemplate{IDD_TEMPLATE_MANAGER, "Template Manager", 480, 250, kTemplateManager},
    DialogTemplate{IDD_ADD_GROUP, "Add Group", 187, 87, kAddGroup},
});
static_assert(AscendingIds(kPublishingTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> PublishingTemplates() { return kPublishingTable; }

}  // namespace res
