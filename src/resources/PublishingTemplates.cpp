// Dialog templates of the template manager, template groups and publishing pages.
#include <array>

#include "resources/PublishingDialogIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// Kept in ascending id order for the search.
constexpr std::array<DialogTemplate, 0> kPublishingTable = {};
static_assert(AscendingIds(kPublishingTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> PublishingTemplates() { return kPublishingTable; }

}  // namespace res
