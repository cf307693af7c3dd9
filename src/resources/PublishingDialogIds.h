#pragma once
// Templates and control ids of the template manager, template groups and publishing pages.
namespace res {

// Template manager (316) and Add Group (317).
inline constexpr int IDD_TEMPLATE_MANAGER = 316;
inline constexpr int IDD_ADD_GROUP = 317;

inline constexpr int IDC_TEMPLATE_MANAGER_GROUPS = 558;
inline constexpr int IDC_TEMPLATE_MANAGER_THUMBNAILS = 581;
inline constexpr int IDC_TEMPLATE_MANAGER_CREATE_GROUP = 598;
inline constexpr int IDC_TEMPLATE_MANAGER_DELETE_GROUP = 610;
inline constexpr int IDC_TEMPLATE_MANAGER_HELP = 936;
inline constexpr int IDC_TEMPLATE_MANAGER_DELETE_TEMPLATE = 1143;

inline constexpr int IDC_ADD_GROUP_NAME = 570;
inline constexpr int IDC_ADD_GROUP_DIRECTORY = 647;
inline constexpr int IDC_ADD_GROUP_DESCRIPTION = 651;

}  // namespace res
