/*
 * Holds the rules of the function-button editor as constant tables and small functions that keep
 * no state between calls. PageEnabledFor is the basic rule for which action id belongs to which
 * page; PageValidFor and TimingBoxesFor build on it and change single cases. Access to the disk
 * and the course comes in through the caller's callbacks, while ReadPersistentDefaults goes to the
 * profile itself. Unknown ids, codes and indexes mostly fall back to a default instead of
 * reporting an error.
 */
#include "richtext/FunctionButtonEditor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

#include "foundation/TextUtil.h"
#include "platform/Ascii.h"
#include "platform/ProfileStore.h"
#include "resources/ButtonEditorIds.h"
#include "richtext/FunctionButtonRecord.h"
#include "storage/Action.h"

namespace richtext {
namespace {

using P = ButtonEditorPage;

// The rows must stand in the order of the enumerators, because ButtonEditorPageOf uses the page's
// value as the index.
constexpr std::array<ButtonEditorPageRow, kButtonEditorPageCount> kPages = {{
    {P::kFunction, "CPageFunctBtnFunction", res::IDD_FB_FUNCTION, "Function"},
    {P::kJumpPage, "CPageFunctBtnToc", res::IDD_FB_JUMP_PAGE, "Jump Page"},
    {P::kMedia, "CPageFunctBtnSelMedia", res::IDD_FB_MEDIA, "Media"},
    {P::kTiming, "CPageFunctBtnTiming", res::IDD_FB_TIMING, "Timing"},
    {P::kAnswer, "CPageFunctBtnMCLink", res::IDD_FB_ANSWER, "Answer"},
    {P::kText, "CPageFunctBtnText", res::IDD_FB_TEXT, "Text"},
    {P::kTest, "CPageFunctBtnTest", res::IDD_FB_TEST, "Test"},
    {P::kExternal, "CPageFunctBtnExe", res::IDD_FB_EXTERNAL, "External"},
    {P::kScript, "CPageFunctBtnScript", res::IDD_FB_SCRIPT, "Script"},
    {P::kButtonFace, "CPageFunctBtnSize", res::IDD_FB_BUTTON_FACE, "Button Face"},
}};

bool OneOf(int32_t id, std::initializer_list<int32_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Both ends belong to the range.
bool Within(int32_t id, int32_t low, int32_t high) { return id >= low && id <= high; }

// The ids the Timing page serves; its icon also counts action 20 as valid.
bool TimingServes(int32_t id) {
  return Within(id, 0, 6) || OneOf(id, {8, 10, 12, 16, 21, 512, 514}) || Within(id, 256, 259);
}

constexpr IntFieldRange kTimingRanges[] = {
    {res::IDC_FB_START, -1, 7200},
    {res::IDC_FB_DURATION, -1, 7200},
    {res::IDC_FB_RESET, -1, 7200},
};

constexpr IntFieldRange kFaceRanges[] = {
    {res::IDC_FB_WIDTH, 10, 640},
    {res::IDC_FB_HEIGHT, 10, 640},
};

constexpr TextFieldLimit kTextLimits[] = {
    {res::IDC_FB_MEDIA_FILE, 256}, {res::IDC_FB_TARGET, 255},  {res::IDC_FB_FACE_IMAGE, 256},
    {res::IDC_FB_ROLLOVER_IMAGE, 256}, {res::IDC_FB_CAPTION, 40}, {res::IDC_FB_TOOL_TIP, 255},
};

// Border codes as the function button draws them (1 flat, 2 sunken, 3 outline, 4 none, 0 normal),
// in the order of the radios.
constexpr std::array<int32_t, kBorderRadioCount> kBorderOfRadio = {0, 2, 1, 3, 4};

}  // namespace

std::span<const ButtonEditorPageRow> ButtonEditorPages() { return kPages; }

const ButtonEditorPageRow& ButtonEditorPageOf(ButtonEditorPage page) { return kPages[static_cast<size_t>(page)]; }

// An id can enable several pages at once: 10 opens Timing and Text, 12 opens Media and Timing,
// besides the two pages that are open for every id.
bool PageEnabledFor(ButtonEditorPage page, int32_t id) {
  switch (page) {
    case P::kFunction:
    case P::kButtonFace: return true;
    // Negative ids pass here too, while PageValidFor accepts just 0 and 1: for -1 the page is
    // enabled but does not count as valid.
    case P::kJumpPage: return id < 2;
    case P::kMedia: return OneOf(id, {3, 4, 5, 8, 12, 13});
    case P::kTiming: return TimingServes(id);
    case P::kAnswer: return id == kActionSelectAnswer;
    case P::kText: return OneOf(id, {2, 10});
    case P::kTest: return id == kActionTest;
    case P::kExternal: return OneOf(id, {6, 20, 21});
    case P::kScript: return false;
  }
  return false;
}

// Differs from PageEnabledFor in three pages: Jump Page is stricter, Timing also takes
// kActionOpenCourseFile, and Script is valid for 22 although its controls are never enabled. The
// remaining pages use the same rule for both, so a change there affects the icon as well.
bool PageValidFor(ButtonEditorPage page, int32_t id) {
  switch (page) {
    case P::kFunction:
    case P::kButtonFace: return true;
    case P::kJumpPage: return id == 0 || id == 1;
    case P::kTiming: return TimingServes(id) || id == kActionOpenCourseFile;
    case P::kScript: return id == 22;
    default: return PageEnabledFor(page, id);
  }
}

std::span<const IntFieldRange> TimingFieldRanges() { return kTimingRanges; }
std::span<const IntFieldRange> ButtonFaceFieldRanges() { return kFaceRanges; }
std::span<const TextFieldLimit> TextFieldLimits() { return kTextLimits; }

int TextLimitOf(int controlId) {
  for (const TextFieldLimit& l : kTextLimits)
    if (l.controlId == controlId) return l.maxChars;
  return 0;
}

// A temporary action that is given just the id answers whether there is a duration and a reset.
// The braces fill start, duration and reset in the order of the struct's fields. A fixed start
// leaves the duration box as the action decides.
TimingBoxes TimingBoxesFor(int32_t actionId, bool startFixed) {
  CAction action;
  action.m_nActionId = actionId;
  TimingBoxes boxes{PageEnabledFor(P::kTiming, actionId), action.HasDuration() != 0, action.CanReset() != 0};
  if (startFixed) boxes.start = boxes.reset = false;
  return boxes;
}

// Null texts are replaced by empty ones because "%s" needs a string; the backslash is written in
// any case.
std::string ActionTreePath(const ActionTableEntry& row) {
  return FormatText("%s\\%s", row.category ? row.category : "", row.description ? row.description : "");
}

// Each kind is a bit of its own, so that kinds can be added up, as kChooserKindFace does with 2
// and 4.
int32_t ChooserKindForAction(int32_t actionId) {
  CAction action;
  action.m_nActionId = actionId;
  switch (action.GetMediaKind()) {
    case kMediaImage: return 2;
    case kMediaAudio: return 1;
    case kMediaVideo: return 4;
    case kMediaDocument: return 16;
    default: return 8;
  }
}

// A filter is made of pairs of label and pattern, each part closed by a bar. Any id other than
// kActionOpenCourseFile gets the program filter.
BrowseChoice ExternalBrowseChoice(int32_t actionId) {
  if (actionId == kActionOpenCourseFile) return {"VCC Files (*.vcc)|*.vcc|All Files (*.*)|*.*|", "*.vcc"};
  return {"Exe Files (*.exe)|*.exe|Command Files (*.com)|*.com|All Files (*.*)|*.*|", "*.exe"};
}

// The disk is asked before the course, so a name found in both is imported. A callback that is not
// set counts as a no: without onDisk the check goes on to the course, and without import a disk
// file ends as kCannotCopy.
MediaNameCheck CheckMediaName(const std::string& name, const MediaNameServices& services) {
  if (name.empty()) return MediaNameCheck::kEmpty;
  if (services.onDisk && services.onDisk(name))
    return services.import && services.import(name) ? MediaNameCheck::kImported : MediaNameCheck::kCannotCopy;
  if (services.inCourse && services.inCourse(name)) return MediaNameCheck::kInCourse;
  return MediaNameCheck::kNotFound;
}

// Radio 1 gives code 2, and RadioForBorder(2) gives 1 again. An index outside the five radios
// gives code 0.
int32_t BorderForRadio(int radio) {
  if (radio < 0 || radio >= kBorderRadioCount) return kBorderOfRadio[0];
  return kBorderOfRadio[static_cast<size_t>(radio)];
}

// A code without a radio does not survive the round trip: 7 shows as radio 0, which BorderForRadio
// turns into 0.
int RadioForBorder(int32_t border) {
  for (int i = 0; i < kBorderRadioCount; ++i)
    if (kBorderOfRadio[static_cast<size_t>(i)] == border) return i;
  return 0;
}

bool FitsEntryPattern(const std::string& name, const std::string& pattern) {
  // The pattern is "*" and a suffix; the suffix must end the name, letter case aside.
  const std::string suffix = pattern.rfind('*', 0) == 0 ? pattern.substr(1) : pattern;
  // Has to come before the substr below, where the difference of the two sizes would wrap around
  // for a shorter name.
  if (name.size() < suffix.size()) return false;
  // Without a leading star the whole name must match: "BA.TST" ends in "A.TST" but is refused for
  // its length.
  if (pattern.rfind('*', 0) != 0 && name.size() != suffix.size()) return false;
  return ascii::EqualNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

// For "12\r\nFinal\r\nmore" the result is "Final". A second line without a line feed runs to the
// end of the bytes, since find then returns npos and substr takes everything.
std::string SecondLineOf(std::string_view bytes) {
  const size_t firstEnd = bytes.find('\n');
  if (firstEnd == std::string_view::npos) return {};
  std::string_view rest = bytes.substr(firstEnd + 1);
  rest = rest.substr(0, rest.find('\n'));
  std::string line(rest);
  std::erase(line, '\r');
  return line;
}

// Entries are read only after their name fits the pattern. Without a reader the rows are still
// listed, with an empty test name, and the order of the names is kept.
std::vector<TestEntryRow> ListTestEntries(const std::vector<std::string>& names,
                                          const std::function<std::string(const std::string&)>& readEntry) {
  std::vector<TestEntryRow> rows;
  for (const std::string& name : names)
    if (FitsEntryPattern(name, kTestEntryPattern)) rows.push_back({SecondLineOf(readEntry ? readEntry(name) : ""), name});
  return rows;
}

// Multiplies before dividing, as whole-number division first would lose the remainder: a width of
// 300 gives 178 and 118, which leaves 4 over.
std::pair<int, int> TestColumnWidths(int listWidth) { return {listWidth * 89 / 150, listWidth * 59 / 150}; }

std::string QuestionRowText(const std::string& name, const std::string& typeName) {
  return FormatText("%s\t%s", name.c_str(), typeName.c_str());
}

// Of several equal entries the first one counts. A result of 0 can therefore mean a match or no
// match at all.
int IndexOrFirst(const std::vector<std::string>& entries, const std::string& wanted) {
  if (entries.empty()) return -1;
  const auto it = std::find(entries.begin(), entries.end(), wanted);
  return it == entries.end() ? 0 : static_cast<int>(it - entries.begin());
}

// Action 3 and variable 17 give "3-17".
std::string PersistentKey(uint32_t actionId, uint32_t variable) { return FormatText("%u-%u", actionId, variable); }

// The record must be filled before the call, because each field is passed as the fallback for its
// own key and then overwritten with the answer.
void ReadPersistentDefaults(uint32_t actionId, FunctionButtonRecord& record) {
  auto number = [actionId](uint32_t variable, int32_t& value) {
    value = platform::GetProfileInt(kPersistentSection, PersistentKey(actionId, variable), value);
  };
  auto text = [actionId](uint32_t variable, std::string& value) {
    value = platform::GetProfileString(kPersistentSection, PersistentKey(actionId, variable), value);
  };
  number(fcnbt::DC_APP_WIDTH, record.m_nWidth);
  number(fcnbt::DC_APP_HEIGHT, record.m_nHeight);
  number(fcnbt::DC_FB_SHOW_IN_READER, record.m_bShowInReader);
  text(fcnbt::DC_FB_FACE_IMAGE, record.m_strFaceImage);
  text(fcnbt::kRolloverImage, record.m_strRolloverImage);
  text(fcnbt::DC_FB_FACE_TEXT, record.m_strCaption);
  text(fcnbt::kToolTip, record.m_strToolTip);
  number(fcnbt::DC_FB_BORDER, record.m_nBorder);
}

}  // namespace richtext
