// Dialog templates of the question windows on a page.
#include <array>

#include "resources/QuestionWindowIds.h"
#include "resources/Resource.h"
#include "resources/TemplateTables.h"

namespace res {
namespace {

using K = ControlKind;

constexpr ControlTemplate kFibQuestionControls[] = {
    {K::Edit, IDC_FIB_ANSWER, "", 0, 0, 108, 14},
    {K::DefPushButton, IDOK, "O&K", 111, 0, 24, 14},
};

constexpr ControlTemplate kScoreDisplayControls[] = {
    {K::Edit, IDC_SCORE_TEXT, "", 0, 0, 153, 113, kCentered},
    {K::PushButton, IDC_SCORE_DISPLAY_BUTTON, "Score Display", 1, 0, 152, 113},
};

// Kept in ascending id order for the search.
constexpr std::array<DialogTemplate, 2> kQuestionWindowTable = {
    DialogTemplate{IDD_FIB_QUESTION, "", 135, 14, kFibQuestionControls},
    DialogTemplate{IDD_SCORE_DISPLAY, "", 153, 114, kScoreDisplayControls},
};
static_assert(AscendingIds(kQuestionWindowTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> QuestionWindowTemplates() { return kQuestionWindowTable; }

}  // namespace res
