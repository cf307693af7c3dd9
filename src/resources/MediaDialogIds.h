/*
 * Numbers the windows and controls of the media dialogs, so layouts and dialog code can name the
 * same control without repeating literals. IDD_ constants stand for whole templates and IDC_
 * constants for controls inside one. Control numbers repeat between groups, as with 880, 899 and
 * 739, so a control id means something only together with the dialog it is looked up in. As inline
 * constexpr, the constants can be included by several sources without clashing definitions.
 */
#pragma once
// Ids of the authoring media dialogs: the media chooser's panel (164), Edit Transition (237), the
// Multimedia Library (102) with its pages (296-299) and Select Media Directories (300), the
// folder chooser panel (160), and the slide-show composer (303) with its companions (304-306,
// 156, 162).

namespace res {

// Template numbers share one range with the question editors': 162 and 164 are taken here, 163 and
// 165 there. Check the other id headers before picking a new one.
inline constexpr int IDD_MEDIA_LIBRARY = 102;
inline constexpr int IDD_SLIDE_TEST = 156;
inline constexpr int IDD_CHOOSE_DIRECTORY = 160;
inline constexpr int IDD_CONFIGURE_SLIDE = 162;
inline constexpr int IDD_MEDIA_CHOOSER = 164;
inline constexpr int IDD_EDIT_TRANSITION = 237;
// The four pages run videos, sounds, pictures, animation from 296 to 299. The IDC_ML_DIR_ and
// IDC_ML_BROWSE_ ids further down are declared in the reverse order, so an index into one set does
// not fit the other: position 0 is videos here but animations there.
inline constexpr int IDD_BROWSE_VIDEOS = 296;
inline constexpr int IDD_BROWSE_SOUNDS = 297;
inline constexpr int IDD_BROWSE_PICTURES = 298;
inline constexpr int IDD_BROWSE_ANIMATION = 299;
inline constexpr int IDD_MEDIA_DIRECTORIES = 300;
inline constexpr int IDD_SLIDE_SHOW = 303;
inline constexpr int IDD_SLIDE_GROUP = 304;
inline constexpr int IDD_CHOOSE_SLIDE = 305;
inline constexpr int IDD_SLIDE_REMOVE = 306;

// The media chooser's panel (164).
inline constexpr int IDC_MC_FILE_DIALOG = 1119;  // where the file dialog goes
inline constexpr int IDC_MC_PREVIEW_FRAME = 1130;  // where the preview goes
inline constexpr int IDC_MC_AUTO_DISPLAY = 873;
inline constexpr int IDC_MC_TEST1 = 875;
inline constexpr int IDC_MC_PLAY = 880;
inline constexpr int IDC_MC_CONTINUOUS = 882;
inline constexpr int IDC_MC_CLEAR = 884;
inline constexpr int IDC_MC_OK = 886;
inline constexpr int IDC_MC_CANCEL = 888;
inline constexpr int IDC_MC_RECENT = 890;
inline constexpr int IDC_MC_GO = 892;
inline constexpr int IDC_MC_EDIT = 895;
inline constexpr int IDC_MC_RECORD = 898;
inline constexpr int IDC_MC_STOP = 899;
inline constexpr int IDC_MC_AUDITION = 900;
inline constexpr int IDC_MC_PROGRESS = 901;
inline constexpr int IDC_MC_STRETCH = 902;
inline constexpr int IDC_MC_ASPECT = 903;
inline constexpr int IDC_MC_CENTER = 904;
inline constexpr int IDC_MC_LINE_ART = 905;
inline constexpr int IDC_MC_TILE = 906;
inline constexpr int IDC_MC_HELP = 907;
inline constexpr int IDC_MC_ANIMATION = 908;
inline constexpr int IDC_MC_ZOOM = 909;
inline constexpr int IDC_MC_TEST2 = 911;
// 1132 to 1135 are also the numbers of the question pages' group frames (IDC_QPAGE_GROUP1 to 4).
// The two sets belong to different windows and must stay that way.
inline constexpr int IDC_MC_AV_GROUP = 1132;
inline constexpr int IDC_MC_IMAGE_GROUP = 1133;
inline constexpr int IDC_MC_GROUP3 = 1134;
inline constexpr int IDC_MC_GROUP4 = 1135;
inline constexpr int IDC_MC_STORAGE_GROUP = 2146;
inline constexpr int IDC_MC_RUN_EXTERNALLY = 2145;
// The file dialog's own controls, as the panel's rules name them.
inline constexpr int IDC_FD_FILE_TYPE = 1136;
// These match the Windows common-dialog numbers from dlgs.h: 1136 is cmb1 (0x470), 1137 is cmb2
// (0x471), 1152 is edt1 (0x480) and 1038 is pshHelp (0x40E). A new number here would no longer
// find the system control.
inline constexpr int IDC_FD_DRIVES = 1137;
inline constexpr int IDC_FD_FILE_NAME = 1152;
inline constexpr int IDC_FD_HELP = 1038;

// Edit Transition (237).
inline constexpr int IDC_TR_IMAGE_ONE = 845;
inline constexpr int IDC_TR_IMAGE_TWO = 847;
inline constexpr int IDC_TR_TRANSITIONS = 857;
inline constexpr int IDC_TR_DIRECTIONS = 859;
inline constexpr int IDC_TR_RANDOM = 881;
inline constexpr int IDC_TR_TEST = 964;
inline constexpr int IDC_TR_PREVIEW = 1110;

// The Multimedia Library (102), its pages and Select Media Directories (300).
inline constexpr int IDC_ML_PAUSE = 10;
inline constexpr int IDC_ML_SHEET_FRAME = 587;
inline constexpr int IDC_ML_SEEK_FORWARD = 618;
inline constexpr int IDC_ML_SEEK_BACK = 628;
// Same number as IDC_MC_PLAY, just as 899 is Stop in the chooser, the library and the slide-show
// composer.
inline constexpr int IDC_ML_PLAY = 880;
inline constexpr int IDC_ML_STOP = 899;
inline constexpr int IDC_ML_DIRECTORIES = 1069;
inline constexpr int IDC_ML_TREE = 564;
inline constexpr int IDC_ML_ANIMATION_PREVIEW = 635;
inline constexpr int IDC_ML_PICTURE_PREVIEW = 595;
inline constexpr int IDC_ML_VIDEO_PREVIEW = 607;
// 635 is also IDC_ML_ANIMATION_PREVIEW. The two must not end up in one dialog, where a lookup by
// id would find just one of them.
inline constexpr int IDC_ML_DIR_ANIMATIONS = 635;
inline constexpr int IDC_ML_DIR_PICTURES = 668;
inline constexpr int IDC_ML_DIR_SOUNDS = 672;
inline constexpr int IDC_ML_DIR_VIDEOS = 677;
// No fixed offset leads from a directory id to its browse id: 635 to 682 is 47, 668 to 686 is 18,
// 677 to 693 is 16. Pair them by name.
inline constexpr int IDC_ML_BROWSE_ANIMATIONS = 682;
inline constexpr int IDC_ML_BROWSE_PICTURES = 686;
inline constexpr int IDC_ML_BROWSE_SOUNDS = 690;
inline constexpr int IDC_ML_BROWSE_VIDEOS = 693;
inline constexpr int IDC_CD_FOLDERS = 1121;
inline constexpr int IDC_CD_DRIVES = 1137;

// The slide-show composer (303) and its companions.
inline constexpr int IDC_SS_ADD_GROUP = 554;
inline constexpr int IDC_SS_REMOVE_GROUP = 565;
inline constexpr int IDC_SS_ADD_SLIDE = 576;
inline constexpr int IDC_SS_REMOVE_SLIDE = 588;
inline constexpr int IDC_SS_GROUPS = 747;
inline constexpr int IDC_SS_SLIDES = 752;
inline constexpr int IDC_SS_CONFIGURE = 757;
inline constexpr int IDC_SS_RUN = 761;
inline constexpr int IDC_SS_MARKERS = 769;
inline constexpr int IDC_SS_HOTSPOTS = 773;
inline constexpr int IDC_SS_HOTSPOT_LIST = 776;
inline constexpr int IDC_SS_FRAME = 779;
inline constexpr int IDC_SS_TEST_CHOOSE = 793;
inline constexpr int IDC_SS_STOP = 899;
inline constexpr int IDC_SS_ACTION = 1093;
inline constexpr int IDC_SG_GROUP = 619;
inline constexpr int IDC_SG_SLIDE = 706;
inline constexpr int IDC_SG_FILE = 709;
inline constexpr int IDC_SG_TIME = 712;
inline constexpr int IDC_SG_BROWSE = 786;
inline constexpr int IDC_CS_TIME = 620;
inline constexpr int IDC_SR_LIST = 739;
inline constexpr int IDC_SR_REMOVE = 555;
inline constexpr int IDC_SR_SELECT_ALL = 566;
inline constexpr int IDC_SR_UNSELECT_ALL = 577;
// Equal to IDC_SR_LIST, so code handling 739 has to know which dialog sent it.
inline constexpr int IDC_ST_LIST = 739;
inline constexpr int IDC_ST_VALUE = 621;
inline constexpr int IDC_ST_JUMP = 743;
inline constexpr int IDC_ST_CALL = 556;
inline constexpr int IDC_ST_RETURN = 567;
inline constexpr int IDC_ST_POP_AND_JUMP = 578;
inline constexpr int IDC_ST_NEXT = 589;
inline constexpr int IDC_ST_PREV = 596;
inline constexpr int IDC_ST_SKIP = 608;
inline constexpr int IDC_ST_FIRST = 748;
inline constexpr int IDC_ST_LAST = 753;
inline constexpr int IDC_CH_TREE = 790;

}  // namespace res
