#pragma once
// Templates and control ids of the question windows on a page.
#include <array>
#include <cstdint>

namespace res {

// The multiple-choice window: 24 answer buttons in three columns of eight. The ids are the
// button positions 0-23, in template order.
inline constexpr int IDD_MC_ANSWERS = 138;
inline constexpr std::array<int32_t, 24> kMcAnswerButtonIds = {553, 585, 649, 625, 563, 594, 654, 634,
                                                               575, 606, 660, 638, 617, 643, 664, 667,
                                                               671, 676, 681, 685, 689, 692, 695, 698};

// The fill-in-the-blank window: the entry and OK (control 1).
inline constexpr int IDD_FIB_QUESTION = 133;
inline constexpr int IDC_FIB_ANSWER = 827;
// The score display: the read-only line over the (hidden) configuration button.
inline constexpr int IDD_SCORE_DISPLAY = 327;
inline constexpr int IDC_SCORE_TEXT = 895;
inline constexpr int IDC_SCORE_DISPLAY_BUTTON = 2102;
// The matching question window (184): 25 rows of a left button, a light and a right button, and
// the line panel between the columns. Row 24 is in the template but never a pair.
inline constexpr int IDD_MATCH_QUESTION = 184;
inline constexpr int IDC_MATCH_PANEL = 1005;
inline constexpr int kMatchTemplateRows = 25;
constexpr int MatchLeftButtonId(int row) { return row == 0 ? 1002 : 1086 + 3 * row; }
constexpr int MatchRightButtonId(int row) { return row == 0 ? 1003 : 1087 + 3 * row; }
constexpr int MatchLightId(int row) { return row == 0 ? 1004 : 1088 + 3 * row; }

}  // namespace res
