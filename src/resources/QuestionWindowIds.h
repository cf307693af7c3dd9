#pragma once
// Templates and control ids of the question windows on a page.
namespace res {

// The fill-in-the-blank window: the entry and OK (control 1).
inline constexpr int IDD_FIB_QUESTION = 133;
inline constexpr int IDC_FIB_ANSWER = 827;
// The score display: the read-only line over the (hidden) configuration button.
inline constexpr int IDD_SCORE_DISPLAY = 327;
inline constexpr int IDC_SCORE_TEXT = 895;
inline constexpr int IDC_SCORE_DISPLAY_BUTTON = 2102;

}  // namespace res
