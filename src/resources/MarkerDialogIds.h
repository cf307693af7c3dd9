#pragma once
// Ids of the Marker Dialog (187) and its "&Text" (194) and "Shapes" (283) pages.

namespace res {

inline constexpr int IDD_MARKER = 187;
inline constexpr int IDD_MARKER_TEXT = 194;
inline constexpr int IDD_MARKER_SHAPES = 283;

inline constexpr int IDC_MARKER_TAB = 829;
inline constexpr int IDC_MARKER_HELP = 936;
inline constexpr int IDC_MARKER_ADD = 958;
inline constexpr int IDC_MARKER_SYMBOLS = 962;
inline constexpr int IDC_MARKER_TEST = 964;
inline constexpr int IDC_MARKER_END_DEFINE = 971;

inline constexpr int IDC_MARKER_TEXT = 670;
inline constexpr int IDC_MARKER_FONT = 960;
inline constexpr int IDC_MARKER_BACKGROUND = 961;  // "Fill Color" on the shapes page
inline constexpr int IDC_MARKER_TRANSPARENT = 969;
inline constexpr int IDC_MARKER_BLINK = 970;

inline constexpr int IDC_MARKER_OUTLINE = 1132;
inline constexpr int IDC_MARKER_BITMAPS = 1133;
// Shape radios: none, line, rectangle, ellipse.
inline constexpr int IDC_MARKER_SHAPES[] = {968, 967, 966, 965};
// Arrow radios: none, up, down, right, left, up-right, down-right, down-left, up-left.
inline constexpr int IDC_MARKER_ARROWS[] = {1126, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125};

}  // namespace res
