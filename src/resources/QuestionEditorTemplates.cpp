// Dialog templates of the question editors and their pages.
#include <array>

#include "resources/QuestionEditorIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// Kept in ascending id order for the search.
constexpr std::array<DialogTemplate, 0> kQuestionEditorTable = {};
static_assert(AscendingIds(kQuestionEditorTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> QuestionEditorTemplates() { return kQuestionEditorTable; }

}  // namespace res
