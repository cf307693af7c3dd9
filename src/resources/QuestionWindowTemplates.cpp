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

// The multiple-choice window: columns 121 units apart, rows 16 apart; the captions are
// placeholders that the window always replaces with answer texts.
constexpr auto kMcQuestion = [] {
  constexpr const char* kPlaceholders[] = {"Answer Number One", "Answer Number Two", "Answer Number Three",
                                           "Answer Number Four", "Answer Number Five", "Answer Number Six",
                                           "Answer Number Seven", "Answer Number Eight"};
  std::array<ControlTemplate, kMcAnswerButtonIds.size()> controls{};
  for (size_t k = 0; k < controls.size(); ++k) {
    const int column = static_cast<int>(k / 8), row = static_cast<int>(k % 8);
    controls[k] = {K::PushButton, kMcAnswerButtonIds[k], kPlaceholders[row], 121 * column, 16 * row, 118, 14};
  }
  return controls;
}();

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
constexpr std::array<DialogTemplate, 4> kQuestionWindowTable = {{
    {IDD_FIB_QUESTION, "", 135, 14, kFibQuestionControls},
    {IDD_MC_ANSWERS, "", 360, 126, kMcQuestion},
    {IDD_MATCH_QUESTION, "", 353, 239, kMatchQuestion},
    {IDD_SCORE_DISPLAY, "", 153, 114, kScoreDisplayControls},
}};
static_assert(AscendingIds(kQuestionWindowTable), "dialog templates must stay in ascending id order");

}  // namespace

std::span<const DialogTemplate> QuestionWindowTemplates() { return kQuestionWindowTable; }

}  // namespace res
