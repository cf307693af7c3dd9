// Dialog templates of the question windows on a page.
#include <array>

#include "resources/QuestionWindowIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// Kept in ascending id order for the search.
constexpr std::array<DialogTemplate, 0> kQuestionWindowTable = {};
static_assert(AscendingIds(kQuestionWindowTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> QuestionWindowTemplates() { return kQuestionWindowTable; }

}  // namespace res
