#pragma once
// What the function-button editor's pages hold and check, as plain values: which action ids each
// page serves and shows as valid, the limits of its fields, the choices its browse buttons offer
// and the rows its lists show. The pages themselves (richtext/qt/FunctionButtonSheet.h) only
// move these between members and controls. No command of the player opens the editor.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ActionTableEntry;
struct FunctionButtonRecord;

namespace richtext {

// The pages in their tab order.
enum class ButtonEditorPage : int {
  kFunction,
  kJumpPage,
  kMedia,
  kTiming,
  kAnswer,
  kText,
  kTest,
  kExternal,
  kScript,
  kButtonFace,
};
inline constexpr int kButtonEditorPageCount = 10;

struct ButtonEditorPageRow {
  ButtonEditorPage page;
  const char* className;
  int templateId;
  const char* caption;
};
std::span<const ButtonEditorPageRow> ButtonEditorPages();
const ButtonEditorPageRow& ButtonEditorPageOf(ButtonEditorPage page);

// Whether the page's controls are enabled while the action id is chosen.
bool PageEnabledFor(ButtonEditorPage page, int32_t actionId);
// Whether the page counts as valid (its tab's icon) for the action id. The Function page has no
// icon of its own and is always valid.
bool PageValidFor(ButtonEditorPage page, int32_t actionId);
// The icon of a tab: 1 for a valid page, 0 for one that does not serve the action.
inline int TabIconFor(bool valid) { return valid ? 1 : 0; }

// Integer fields and their accepted ranges (a value outside is refused with "Please enter an
// integer between min and max.").
struct IntFieldRange {
  int controlId;
  int32_t minimum;
  int32_t maximum;
};
// Start, duration and reset of the Timing page; width and height of the Button Face page.
std::span<const IntFieldRange> TimingFieldRanges();
std::span<const IntFieldRange> ButtonFaceFieldRanges();
// Text fields and the most characters each takes.
struct TextFieldLimit {
  int controlId;
  int maxChars;
};
std::span<const TextFieldLimit> TextFieldLimits();
// The limit of that control; 0 for a control without one.
int TextLimitOf(int controlId);

// Which of the Timing page's boxes are enabled for an action: start for the ids the page serves,
// duration when the action has one, reset when it can be reset; a start fixed by the page
// disables start and reset.
struct TimingBoxes {
  bool start = false;
  bool duration = false;
  bool reset = false;
  bool operator==(const TimingBoxes&) const = default;
};
TimingBoxes TimingBoxesFor(int32_t actionId, bool startFixed);

// The Function page's tree: each row of the action table as "category\description" with the
// action id as its item data.
std::string ActionTreePath(const ActionTableEntry& row);

// The media chooser's kind mask for an action's media: pictures 2, sounds 1, videos 4,
// documents 16, anything else 8. The Button Face page asks for pictures and videos (6).
int32_t ChooserKindForAction(int32_t actionId);
inline constexpr int32_t kChooserKindFace = 6;

// The External page's file filter and first name: programs for ids 6 and 21, courses for 20.
struct BrowseChoice {
  const char* filter;
  const char* initialName;
};
BrowseChoice ExternalBrowseChoice(int32_t actionId);

// What going on from a page does with a media name. A name of a disk file is copied into the
// course under its own name; a name that is a course entry stays; anything else is refused.
enum class MediaNameCheck { kEmpty, kInCourse, kImported, kCannotCopy, kNotFound };
struct MediaNameServices {
  std::function<bool(const std::string&)> onDisk;
  std::function<bool(const std::string&)> inCourse;
  // Copies a disk file into the course: true when it was copied.
  std::function<bool(const std::string&)> import;
};
MediaNameCheck CheckMediaName(const std::string& name, const MediaNameServices& services);

// The border radio buttons of the Button Face page in template order (Normal, Sunken, Flat,
// Outline, None) and the border code each stands for.
inline constexpr int kBorderRadioCount = 5;
int32_t BorderForRadio(int radio);
// The radio of a border code; codes that none stands for show as Normal.
int RadioForBorder(int32_t border);

// The Test page: course entries whose name fits the pattern ("*.TST", letter case ignored), each
// shown with the second line of its file as the test's name.
struct TestEntryRow {
  std::string testName;
  std::string entryName;
  bool operator==(const TestEntryRow&) const = default;
};
inline constexpr char kTestEntryPattern[] = "*.TST";
bool FitsEntryPattern(const std::string& name, const std::string& pattern);
// The second line of a file's bytes (carriage returns and line feeds removed); empty when the file
// has no second line.
std::string SecondLineOf(std::string_view bytes);
std::vector<TestEntryRow> ListTestEntries(const std::vector<std::string>& names,
                                          const std::function<std::string(const std::string&)>& readEntry);
// The widths of the two columns for a list of that width: 89/150 and 59/150 of it.
std::pair<int, int> TestColumnWidths(int listWidth);

// The Answer page's rows: "name\ttype" for each question with a name.
std::string QuestionRowText(const std::string& name, const std::string& typeName);
// The index of the entry equal to wanted, else 0; -1 for an empty list.
int IndexOrFirst(const std::vector<std::string>& entries, const std::string& wanted);

// The Button Face page's per-action defaults in the profile section "Persistent", key
// "actionId-variable"; the record's current values are the defaults.
inline constexpr char kPersistentSection[] = "Persistent";
std::string PersistentKey(uint32_t actionId, uint32_t variable);
void ReadPersistentDefaults(uint32_t actionId, FunctionButtonRecord& record);

}  // namespace richtext
