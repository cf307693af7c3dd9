// Dialog templates of the question windows on a page.
#include <array>

#include "resources/QuestionWindowIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

// The matching window: rows 9 units apart from y = 7, each a left button, its light and a right
// button, then the line panel.
constexpr auto kMatchQuestion = [] {
  std::array<ControlTemplate, 3 * kMatchTemplateRows + 1> controls{};
  for (int r = 0; r < kMatchTemplateRows; ++r) {
    const int y = 7 + 9 * r;
    controls[static_cast<size_t>(3 * r)] = {K::PushButton, MatchLeftButtonId(r), "ButtonLeft1", 7, y, 136, 9};
    controls[static_cast<size_t>(3 * r + 1)] = {K::Static, MatchLightId(r), "IndLeft", 144, y, 11, 8};
    controls[static_cast<size_t>(3 * r + 2)] = {K::PushButton, MatchRightButtonId(r), "ButtonRight1", 208, y, 138, 9};
  }
  controls.back() = {K::Static, IDC_MATCH_PANEL, "Static", 157, 7, 46, 225};
  return controls;
}();

// Kept in ascending id order for the search.
constexpr std::array<DialogTemplate, 1> kQuestionWindowTable = {{
    {IDD_MATCH_QUESTION, "", 353, 239, kMatchQuestion},
}};
static_assert(AscendingIds(kQuestionWindowTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> QuestionWindowTemplates() { return kQuestionWindowTable; }

}  // namespace res
