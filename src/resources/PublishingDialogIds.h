#pragma once
// Templates and control ids of the template manager, template groups and publishing pages.
namespace res {

// The publishing destination pages and the Advanced page.
inline constexpr int IDD_DEST_EXE = 246;
inline constexpr int IDD_DEST_FTP = 248;
inline constexpr int IDD_DEST_EMAIL = 326;
inline constexpr int IDD_DEST_WEB = 341;
inline constexpr int IDD_ADVANCED = 347;
inline constexpr int IDC_DEST_USER = 954;  // the sender on the E-Mail page
inline constexpr int IDC_DEST_PASSWORD = 957;
inline constexpr int IDC_DEST_PROXY = 958;
inline constexpr int IDC_DEST_SINGLE_EXE = 1153;
inline constexpr int IDC_DEST_HTML = 1154;
inline constexpr int IDC_DEST_ADDRESS = 1156;  // the recipient on the E-Mail page
inline constexpr int IDC_DEST_FOLDER = 1158;
inline constexpr int IDC_DEST_SMTP_SERVER = 2189;
inline constexpr int IDC_ADVANCED_HTML_NAME = 2208;

// The course HTML page (meta tags).
inline constexpr int IDD_COURSE_HTML = 345;
inline constexpr int IDC_META_GROUP = 1141;
inline constexpr int IDC_META_ADD = 2202;
inline constexpr int IDC_META_DELETE = 2203;
inline constexpr int IDC_META_LIST = 2204;
inline constexpr int IDC_META_NAME = 2205;
inline constexpr int IDC_META_CONTENT = 2206;
inline constexpr int IDC_META_TYPE_NAME = 2207;
inline constexpr int IDC_META_TYPE_HTTP_EQUIV = 2208;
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
