/*
 * Gives dialogs and their controls compile-time integer names, so that template tables, lookup
 * code and tests refer to the same numbers. A template id picks a dialog through
 * FindDialogTemplate, and a control id then picks a control within that dialog. Control ids are
 * therefore unique per dialog and not across the program: 112, for instance, is the delete button
 * of several dialogs here. IDC_STATIC is the one id that may repeat inside a dialog. As inline
 * constexpr values they can sit in constexpr tables and be included from many sources without
 * duplicate definitions.
 */
#pragma once
// Resource ids: dialog templates and the controls whose ids key tooltips, help context ids and
// translated texts. The ids are part of what users keep in their profile and translation file,
// so they never change.

namespace res {

// A static text without an id of its own; all of them share this one.
inline constexpr int IDC_STATIC = 0xFFFF;

// Standard buttons.
inline constexpr int IDOK = 1;
// The number Windows itself uses: its dialog manager sends command 2 when the user presses Esc, so
// a handler for this id serves both the key and a Cancel button.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
// Also the number of IDC_FT_UPLOAD in the file transfer dialog, so a command 7 can be read as "No"
// only when the sending dialog is known.
inline constexpr int IDNO = 7;

// Dialog templates.
inline constexpr int IDD_LOGIN = 137;
inline constexpr int IDD_ZOOM_IMAGE = 172;
inline constexpr int IDD_EDIT_TOOL_TIP = 176;
inline constexpr int IDD_TOOL_TIP_MANAGER = 177;
inline constexpr int IDD_ABOUT = 178;
inline constexpr int IDD_HOTSPOT = 186;
inline constexpr int IDD_EDIT_TEXT = 193;
inline constexpr int IDD_AUDIO_PLAYBACK = 198;
inline constexpr int IDD_AUDIO_SETTINGS = 200;
inline constexpr int IDD_FILE_TRANSFER = 204;
// The list is not in numeric order here (204 comes before 195), and nothing depends on it. The
// ascending rule holds for the DialogTemplate tables, where AscendingIds checks it at compile
// time.
inline constexpr int IDD_TOC = 195;
inline constexpr int IDD_DUMP_HOTSPOT = 209;
inline constexpr int IDD_INDEX = 213;
inline constexpr int IDD_IMAGE_VIEWER = 227;
inline constexpr int IDD_ALERT = 228;
inline constexpr int IDD_WEB_BROWSER = 230;
inline constexpr int IDD_EDIT_NUMBER = 231;
inline constexpr int IDD_BACKGROUND_COLOR = 232;
inline constexpr int IDD_SAVE_BEFORE_CLOSING = 239;
inline constexpr int IDD_SCORE = 240;
inline constexpr int IDD_EXTENDED_TEXT = 244;
inline constexpr int IDD_INTERCHANGE = 315;
inline constexpr int IDD_VIEW_TOOL_BARS = 251;
inline constexpr int IDD_CHANGE_PASSWORD = 293;
inline constexpr int IDD_CONFIRM_BOX = 308;
inline constexpr int IDD_BOOKMARK = 318;
inline constexpr int IDD_APPEND_FILE_DEMO = 320;
inline constexpr int IDD_STREAMING_MEDIA = 339;
// The highest template id in this header. The lookup test expects 355 to find nothing, so giving
// that number to a new dialog means changing the test as well.
inline constexpr int IDD_TRANSLATION_EDITOR = 354;
inline constexpr int IDD_SEND_MAIL = 181;
inline constexpr int IDD_SMTP_SERVER = 274;
inline constexpr int IDD_QUESTIONS_LEFT = 278;
// A second, smaller layout beside IDD_SEND_MAIL. Both draw on the same IDC_MAIL_ ids, so code that
// addresses a control by id can work with either one, provided that layout has the control.
inline constexpr int IDD_SEND_MAIL_PROGRESS = 329;

// Audio Playback (198) and Audio Settings (200).
inline constexpr int IDC_AUDIO_POSITION = 901;
inline constexpr int IDC_AUDIO_REWIND = 974;
inline constexpr int IDC_AUDIO_FORWARD = 975;
inline constexpr int IDC_AUDIO_PLAY = 976;
inline constexpr int IDC_AUDIO_STOP = 977;
inline constexpr int IDC_AUDIO_LEFT = 978;
inline constexpr int IDC_AUDIO_RIGHT = 979;
inline constexpr int IDC_AUDIO_PAUSE = 980;
// Three choice groups follow one another without gaps: 981 to 983 for the frequency, 984 and 985
// for the channels, 986 and 987 for the sample size. A first-to-last range must stop at its
// group's end or it reaches into the next choice.
inline constexpr int IDC_AUDIO_11KHZ = 981;
inline constexpr int IDC_AUDIO_22KHZ = 982;
inline constexpr int IDC_AUDIO_44KHZ = 983;
inline constexpr int IDC_AUDIO_MONO = 984;
inline constexpr int IDC_AUDIO_STEREO = 985;
inline constexpr int IDC_AUDIO_8BIT = 986;
inline constexpr int IDC_AUDIO_16BIT = 987;
inline constexpr int IDC_AUDIO_CAPABILITIES = 988;
inline constexpr int IDC_AUDIO_DEVICES = 989;
inline constexpr int IDC_AUDIO_FORMATS = 990;
inline constexpr int IDC_AUDIO_GROUP_FORMAT = 1132;  // "Device Name" in Audio Settings
inline constexpr int IDC_AUDIO_GROUP_FREQUENCY = 1133;
inline constexpr int IDC_AUDIO_GROUP_CHANNELS = 1134;
inline constexpr int IDC_AUDIO_GROUP_DATA = 1135;

// About (178).
inline constexpr int IDC_ABOUT_DISK_SPACE = 593;
inline constexpr int IDC_ABOUT_MEMORY_VALUE = 632;
inline constexpr int IDC_ABOUT_PRODUCT = 914;
inline constexpr int IDC_ABOUT_LINK = 916;
inline constexpr int IDC_ABOUT_PRODUCT_MORE = 917;
inline constexpr int IDC_ABOUT_MEMORY = 918;
inline constexpr int IDC_ABOUT_WEB = 919;
inline constexpr int IDC_ABOUT_CPU_SPEED = 963;
inline constexpr int IDC_ABOUT_EDITION = 2100;
inline constexpr int IDC_ABOUT_VERSION = 2108;

// Appended files (320).
inline constexpr int IDC_AFD_GET = 571;
inline constexpr int IDC_AFD_TEXT = 583;
inline constexpr int IDC_AFD_EXE_SIZE = 584;
inline constexpr int IDC_AFD_FILES = 599;
// The same number as IDC_MATCH_PANEL of the matching question window. They do not clash because
// the two controls belong to different templates.
inline constexpr int IDC_AFD_COPY = 1005;
inline constexpr int IDC_IMAGE_PATH = 1033;
inline constexpr int IDC_AFD_SAVE = 1096;

// Tool-tip manager (177).
inline constexpr int IDC_TIP_DELETE = 112;
inline constexpr int IDC_TIP_EXPORT = 116;
inline constexpr int IDC_TIP_IMPORT = 118;
// Save, export (116), import (118) and delete (112) have the same numbers in the "Edit Users"
// page, where they are named IDC_LUSR_. Whatever is keyed by such an id needs the dialog too, to
// tell the pages apart.
inline constexpr int IDC_TIP_SAVE_ITEM = 179;
inline constexpr int IDC_TIP_LIST = 894;
inline constexpr int IDC_TIP_EDIT = 896;

// Edit tool tip (176), edit number (231), edit text (193).
inline constexpr int IDC_TIP_ID = 891;
inline constexpr int IDC_TIP_CURRENT = 893;
// Shares 895 with IDC_SCORE_TEXT of the score display window, which is a different template.
inline constexpr int IDC_VALUE_EDIT = 895;
inline constexpr int IDC_TEXT_EDIT = 670;

// Dump hotspot (209).
inline constexpr int IDC_HOTSPOT_LIST = 857;

// Template import (315).
inline constexpr int IDC_INTERCHANGE_LIST = 857;
inline constexpr int IDC_INTERCHANGE_RUN = 761;
inline constexpr int IDC_INTERCHANGE_IMPORT = 580;

// Change password (293).
inline constexpr int IDC_PASSWORD_CURRENT = 1006;
inline constexpr int IDC_PASSWORD_NEW = 1008;
inline constexpr int IDC_PASSWORD_CONFIRM = 1010;

// Save before closing (239).
inline constexpr int IDC_SAVE_GROUP = 1132;
inline constexpr int IDC_SAVE_COMPRESS = 1136;
inline constexpr int IDC_SAVE_SCORING_TABLES = 1137;

// View tool bars (251).
inline constexpr int IDC_BAR_MAIN = 1177;
inline constexpr int IDC_BAR_QUESTIONS = 1179;
inline constexpr int IDC_BAR_INSERT = 1180;
inline constexpr int IDC_BAR_TEXT = 1181;

// Confirmation box (308).
inline constexpr int IDC_CONFIRM_CHECK = 644;
// The test of the confirmation box spells out 644, 800 and 803 as plain numbers and expects the
// controls in that order. Changing a constant here therefore fails the test even though the
// template would still compile.
inline constexpr int IDC_CONFIRM_ICON = 800;
inline constexpr int IDC_CONFIRM_TEXT = 803;

// Translation editor (354).
inline constexpr int IDC_TRANSLATION_APPLY = 2210;
inline constexpr int IDC_TRANSLATION_PASTE = 2211;
inline constexpr int IDC_TRANSLATION_TEXT = 2212;
inline constexpr int IDC_TRANSLATION_LANGUAGE = 2213;
inline constexpr int IDC_TRANSLATION_SOURCES = 2214;

// Table of contents (195). The tree's place holds a list box that the dialog replaces.
inline constexpr int IDC_TOC_ADD = 110;
// One of several delete buttons numbered 112; the tool-tip manager, background color and streaming
// media dialogs use it as well.
inline constexpr int IDC_TOC_DELETE = 112;
inline constexpr int IDC_TOC_EDIT = 114;
inline constexpr int IDC_TOC_HELP = 936;
inline constexpr int IDC_TOC_TECH_SUPPORT = 939;
inline constexpr int IDC_TOC_NEW_BOOK = 941;
inline constexpr int IDC_TOC_EXPAND_ALL = 964;
inline constexpr int IDC_TOC_TREE = 973;
inline constexpr int IDC_TOC_EXPAND = 1073;
inline constexpr int IDC_TOC_CUT = 1075;
inline constexpr int IDC_TOC_COPY = 1076;
inline constexpr int IDC_TOC_PASTE = 1077;
inline constexpr int IDC_TOC_RELOAD = 1078;
inline constexpr int IDC_TOC_DRAG_CUTS = 1098;

// Index (213). The topic list's place holds a list box that the dialog replaces.
inline constexpr int IDC_INDEX_ADD_PAGES = 574;
inline constexpr int IDC_INDEX_READ = 586;
inline constexpr int IDC_INDEX_LIST_TOPICS = 605;
inline constexpr int IDC_INDEX_DISPLAY = 616;
inline constexpr int IDC_INDEX_KEYWORDS = 627;
inline constexpr int IDC_INDEX_TOPICS = 633;
// Equal to IDC_LOGIN_EDIT1, the first login field. A search for 945 in the sources turns up both,
// so check which dialog is meant before changing code that uses it.
inline constexpr int IDC_INDEX_FIND = 945;
inline constexpr int IDC_INDEX_EXCLUDE = 1044;
// Its number falls between IDC_BKG_BLUE (1053) and IDC_BKG_YELLOW (1055), which is one reason the
// background color ids cannot be treated as an unbroken range.
inline constexpr int IDC_EXTENDED_TEXT_FRAME = 1054;
inline constexpr int IDC_INDEX_EXPORT_HTML = 2188;

// Bookmarks (318). The list's place holds a list box that the dialog replaces.
inline constexpr int IDC_BMK_FILE = 559;
inline constexpr int IDC_BMK_LIST = 582;
inline constexpr int IDC_BMK_DELETE_ALL = 611;
inline constexpr int IDC_BMK_HELP = 630;
inline constexpr int IDC_BMK_BOOK_NAME = 648;
inline constexpr int IDC_BMK_SAVE = 652;
inline constexpr int IDC_BMK_PAGE_NAME = 657;
inline constexpr int IDC_BMK_AUTO_SAVE = 662;
inline constexpr int IDC_BMK_BROWSE = 786;
// The web browser dialog's delete button, IDC_WEB_DELETE, has this number too.
inline constexpr int IDC_BMK_DELETE = 872;
inline constexpr int IDC_BMK_ADD = 1102;
inline constexpr int IDC_BMK_GOTO = 2123;

// Background Color (232).
inline constexpr int IDC_BKG_DELETE = 112;
inline constexpr int IDC_BKG_IMAGE_FILE = 1043;
// The seven colour ids are not consecutive: red, green and blue are 1049, 1051 and 1053, then
// yellow to gray run from 1055 to 1058. Code that goes through the colours has to list them, since
// counting up from 1049 would hit 1050, 1052 and 1054.
inline constexpr int IDC_BKG_RED = 1049;
inline constexpr int IDC_BKG_GREEN = 1051;
inline constexpr int IDC_BKG_BLUE = 1053;
inline constexpr int IDC_BKG_YELLOW = 1055;
inline constexpr int IDC_BKG_PURPLE = 1056;
inline constexpr int IDC_BKG_CYAN = 1057;
inline constexpr int IDC_BKG_GRAY = 1058;
// The four directions run from 1059 to 1062 and the three types from 1063 to 1065, each without a
// gap. Since the types start right after the directions, a range over the directions must end at
// IDC_BKG_RIGHT_TO_LEFT.
inline constexpr int IDC_BKG_TOP_TO_BOTTOM = 1059;
inline constexpr int IDC_BKG_BOTTOM_TO_TOP = 1060;
inline constexpr int IDC_BKG_LEFT_TO_RIGHT = 1061;
inline constexpr int IDC_BKG_RIGHT_TO_LEFT = 1062;
inline constexpr int IDC_BKG_SOLID = 1063;
inline constexpr int IDC_BKG_GRADIENT = 1064;
inline constexpr int IDC_BKG_IMAGE = 1065;
inline constexpr int IDC_BKG_SELECT = 1066;
inline constexpr int IDC_BKG_BROWSE = 1067;
inline constexpr int IDC_BKG_SWATCH = 1068;
// 1132 is a group box number used again and again: audio settings, save before closing, file
// transfer and the login editor pages have it too. The caption and place come from each dialog's
// own template.
inline constexpr int IDC_BKG_TYPE_GROUP = 1132;
inline constexpr int IDC_BKG_COLOR_GROUP = 1133;
inline constexpr int IDC_BKG_DIRECTION_GROUP = 1134;

// Hotspot Dialog (186).
inline constexpr int IDC_HOTSPOT_ADD_REGION = 930;
inline constexpr int IDC_HOTSPOT_ADD_RECTANGLE = 931;
inline constexpr int IDC_HOTSPOT_REGIONS = 932;
inline constexpr int IDC_HOTSPOT_DELETE = 933;
inline constexpr int IDC_HOTSPOT_FUNCTION = 934;
inline constexpr int IDC_HOTSPOT_HELP = 936;
inline constexpr int IDC_HOTSPOT_END_DEFINE = 937;
inline constexpr int IDC_HOTSPOT_DEBUG = 1012;
// The mouse button and key ids have holes at 1087 and 1091, so they must be named one by one.
// Several of them also equal button ids of the matching window, for example 1089, which is
// MatchLeftButtonId(1).
inline constexpr int IDC_HOTSPOT_LEFT = 1085;
inline constexpr int IDC_HOTSPOT_RIGHT = 1086;
inline constexpr int IDC_HOTSPOT_MIDDLE = 1088;
inline constexpr int IDC_HOTSPOT_CTRL = 1089;
inline constexpr int IDC_HOTSPOT_SHIFT = 1090;
inline constexpr int IDC_HOTSPOT_DOUBLE_CLICK = 1092;
inline constexpr int IDC_HOTSPOT_NEW_GROUP = 1141;
inline constexpr int IDC_HOTSPOT_SELECTED_GROUP = 1142;

// Internet File Transfer (204). Upload and Download keep the numbers 7 and 3 of their buttons.
inline constexpr int IDC_FT_PROGRESS = 901;
inline constexpr int IDC_FT_URL = 949;
inline constexpr int IDC_FT_LOCAL_FILE = 952;
inline constexpr int IDC_FT_USER_NAME = 954;
inline constexpr int IDC_FT_PASSWORD = 957;
inline constexpr int IDC_FT_PROXY = 958;
inline constexpr int IDC_FT_COUNT = 998;
inline constexpr int IDC_FT_RUNNING_URL = 999;
inline constexpr int IDC_FT_NOTE = 1000;
inline constexpr int IDC_FT_TIME = 1002;
inline constexpr int IDC_FT_GROUP = 1132;
inline constexpr int IDC_FT_FRAME = 2133;
inline constexpr int IDC_FT_DOWNLOAD = 3;
// Equal to IDNO. In this dialog command 7 starts from the Upload button, so generic yes/no
// handling must not see it first.
inline constexpr int IDC_FT_UPLOAD = 7;
// Configure Web Browser Window (230).
inline constexpr int IDC_WEB_ADDRESS = 949;
inline constexpr int IDC_WEB_RELOAD = 1045;
inline constexpr int IDC_WEB_JUMPS = 1046;
inline constexpr int IDC_WEB_DELETE = 872;

// Streaming Media Properties (339).
inline constexpr int IDC_STREAM_BROWSE = 845;
inline constexpr int IDC_STREAM_DELETE = 112;
inline constexpr int IDC_STREAM_FILE = 2179;
inline constexpr int IDC_STREAM_SERVER_FILE = 2180;
inline constexpr int IDC_STREAM_USE_SERVER = 2181;
inline constexpr int IDC_STREAM_NO_CONTROLS = 2183;
inline constexpr int IDC_STREAM_MINIMAL_CONTROLS = 2184;
inline constexpr int IDC_STREAM_FULL_CONTROLS = 2185;
// Send Mail (181 and the compact 329) and Enter SMTP Server Name (274).
inline constexpr int IDC_MAIL_ABORT_SEND = 572;
// 857 also names the lists of the dump hotspot and template import dialogs, so the number alone
// does not tell what kind of control it is.
inline constexpr int IDC_MAIL_STATUS = 857;
inline constexpr int IDC_MAIL_SEND_NOW = 877;
inline constexpr int IDC_MAIL_ATTACH = 879;
inline constexpr int IDC_MAIL_PROGRESS = 901;
inline constexpr int IDC_MAIL_ACTIVITY = 902;
inline constexpr int IDC_MAIL_FROM = 922;
inline constexpr int IDC_MAIL_TO = 923;
inline constexpr int IDC_MAIL_SERVER = 925;
inline constexpr int IDC_MAIL_SUBJECT = 926;
inline constexpr int IDC_MAIL_ATTACHMENT = 928;
inline constexpr int IDC_MAIL_MESSAGE = 947;
inline constexpr int IDC_SMTP_SERVER_NAME = 2190;

// Score (240) and Questions Left (278). The lists' places hold list boxes that the windows replace
// with report lists; the three hidden statics keep the places of the compact layout's buttons.
inline constexpr int IDC_SCORE_ITEMS = 1138;
inline constexpr int IDC_SCORE_PRINT = 1147;
inline constexpr int IDC_SCORE_SUMMARY = 2126;
inline constexpr int IDC_SCORE_PLACE_OK = 2127;
inline constexpr int IDC_SCORE_PLACE_PRINT = 2128;
inline constexpr int IDC_SCORE_PLACE_CANCEL = 2129;
inline constexpr int IDC_QUESTIONS_LEFT_LIST = 2134;
inline constexpr int IDC_SCORE_ITEMS_LABEL = 2154;

// Commands of small windows.
inline constexpr int ID_HELP_BAR_HELP = 936;
// Set far above the other control ids in this header, which end at 2214, with IDC_STATIC as the
// exception at 0xFFFF.
inline constexpr int IDC_HOSTED_WINDOW = 7000;

// Login (137): the document name, and a label above an edit for each of the eight fields.
inline constexpr int IDC_LOGIN_DOCUMENT = 1150;
// The field edits follow no formula: 945 is followed by 639, 645, 650, 656, 661, 665 and 669.
// Adding an index to IDC_LOGIN_EDIT1 would address unrelated controls, so a loop over the fields
// needs a table of these ids. The two login editor pages use the same edits and labels, so a
// change here reaches them too.
inline constexpr int IDC_LOGIN_EDIT1 = 945;
inline constexpr int IDC_LOGIN_EDIT2 = 639;
inline constexpr int IDC_LOGIN_EDIT3 = 645;
inline constexpr int IDC_LOGIN_EDIT4 = 650;
inline constexpr int IDC_LOGIN_EDIT5 = 656;
inline constexpr int IDC_LOGIN_EDIT6 = 661;
inline constexpr int IDC_LOGIN_EDIT7 = 665;
inline constexpr int IDC_LOGIN_EDIT8 = 669;
// The labels are just as irregular, with steps between 7 and 13, and need their own table in the
// same field order as the edits.
inline constexpr int IDC_LOGIN_LABEL1 = 557;
inline constexpr int IDC_LOGIN_LABEL2 = 568;
inline constexpr int IDC_LOGIN_LABEL3 = 579;
inline constexpr int IDC_LOGIN_LABEL4 = 590;
inline constexpr int IDC_LOGIN_LABEL5 = 597;
inline constexpr int IDC_LOGIN_LABEL6 = 609;
inline constexpr int IDC_LOGIN_LABEL7 = 622;
inline constexpr int IDC_LOGIN_LABEL8 = 629;

}  // namespace res
