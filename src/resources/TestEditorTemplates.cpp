// Dialog templates of the test configuration, test selection and login editors.
#include <array>

#include "resources/TestEditorIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// Kept in ascending id order for the search.
constexpr std::array<DialogTemplate, 0> kTestEditorTable = {};
static_assert(AscendingIds(kTestEditorTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> TestEditorTemplates() { return kTestEditorTable; }

}  // namespace res
