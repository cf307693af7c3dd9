#pragma once
// Templates and control ids of the web widget's editor and its five property pages.
namespace res {

inline constexpr int IDD_WEB_WIDGET_EDITOR = 340;
inline constexpr int IDD_WIDGET_SETTINGS = 348;
inline constexpr int IDD_WIDGET_HEAD = 349;
inline constexpr int IDD_WIDGET_TOP = 350;
inline constexpr int IDD_WIDGET_LOAD = 351;
inline constexpr int IDD_WIDGET_BODY = 352;

inline constexpr int IDC_WIDGET_DELETE = 112;
inline constexpr int IDC_WIDGET_SAVE = 179;
inline constexpr int IDC_WIDGET_LOAD = 180;
inline constexpr int IDC_WIDGET_ONLOAD = 946;
inline constexpr int IDC_WIDGET_ONUNLOAD = 947;
inline constexpr int IDC_WIDGET_BODY = 948;
inline constexpr int IDC_WIDGET_NAME = 2168;
inline constexpr int IDC_WIDGET_HEAD = 2169;
inline constexpr int IDC_WIDGET_TOP = 2171;
inline constexpr int IDC_WIDGET_GROUP = 2185;
inline constexpr int IDC_WIDGET_DIV = 2193;

}  // namespace res
