/*
 * Pins down the rules behind the function button editor's pages: which action ids enable a page or
 * light its tab, what the fields accept, how names and codes are translated, and where defaults
 * come from. IdsToVisit supplies a pool of ids and Served runs a page rule over it, so an expected
 * set also proves that the pool's remaining ids are refused. The media and test-list checks pass
 * lambdas in place of disk and course, while the persistent defaults go through the platform's
 * profile store. The last test needs a Turkish locale in force.
 */
#include "richtext/FunctionButtonEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/ProfileStore.h"
#include "resources/ButtonEditorIds.h"
#include "richtext/FunctionButtonRecord.h"
#include "storage/Action.h"
#include "testsupport/TestEnv.h"

namespace richtext {
namespace {

using P = ButtonEditorPage;

// Every id an author can choose, the "nothing selected" id and a few around the served ranges.
std::set<int32_t> IdsToVisit() {
  std::set<int32_t> ids = {-2, -1, 7, 9, 11, 14, 17, 18, 19, 22, 23, 255, 260, 261, 511, 513, 514, 515, 516, 517};
  // The row with id -1 ends the table and is not inserted here; -1 gets into the pool through the
  // literal list above.
  for (const ActionTableEntry* row = ActionTable; row->id != -1; ++row) ids.insert(row->id);
  for (int32_t id = 0; id <= 21; ++id) ids.insert(id);
  return ids;
}

// Collects the pool's ids that the rule accepts for the page. Both page rules share this
// signature, so the enabling test and the icon test can use the same helper.
std::set<int32_t> Served(P page, bool (*rule)(P, int32_t)) {
  std::set<int32_t> out;
  for (int32_t id : IdsToVisit())
    if (rule(page, id)) out.insert(id);
  return out;
}

TEST(ButtonEditorPages, TenPagesInTabOrderWithTheirTemplatesAndCaptions) {
  const std::vector<std::tuple<std::string, int, std::string>> expected = {
      {"CPageFunctBtnFunction", 289, "Function"}, {"CPageFunctBtnToc", 219, "Jump Page"},
      {"CPageFunctBtnSelMedia", 286, "Media"},     {"CPageFunctBtnTiming", 287, "Timing"},
      {"CPageFunctBtnMCLink", 311, "Answer"},      {"CPageFunctBtnText", 319, "Text"},
      {"CPageFunctBtnTest", 325, "Test"},          {"CPageFunctBtnExe", 328, "External"},
      {"CPageFunctBtnScript", 353, "Script"},      {"CPageFunctBtnSize", 290, "Button Face"},
  };
  // Has to be an ASSERT: the loop indexes the page table by the expected size, and a shorter table
  // would be read past its end.
  ASSERT_EQ(ButtonEditorPages().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ButtonEditorPageRow& row = ButtonEditorPages()[i];
    // Each page's enumerator value must equal its place in the table, so reordering one without
    // the other fails here.
    EXPECT_EQ(static_cast<size_t>(row.page), i);
    EXPECT_EQ(row.className, std::get<0>(expected[i]));
    EXPECT_EQ(row.templateId, std::get<1>(expected[i]));
    EXPECT_EQ(row.caption, std::get<2>(expected[i]));
  }
}

TEST(ButtonEditorPages, EachPageIsEnabledOnlyForTheIdsItServes) {
  const std::set<int32_t> all = IdsToVisit();
  // From this pool the set is -2, -1, 0 and 1: the jump page stays enabled for the negative ids
  // too.
  std::set<int32_t> belowTwo;
  for (int32_t id : all)
    if (id < 2) belowTwo.insert(id);
  const std::map<P, std::set<int32_t>> expected = {
      {P::kFunction, all},
      {P::kJumpPage, belowTwo},
      {P::kMedia, {3, 4, 5, 8, 12, 13}},
      {P::kTiming, {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 21, 256, 257, 258, 259, 512, 514}},
      {P::kAnswer, {516}},
      {P::kText, {2, 10}},
      {P::kTest, {260}},
      {P::kExternal, {6, 20, 21}},
      {P::kScript, {}},
      {P::kButtonFace, all},
  };
  for (const auto& [page, ids] : expected)
    EXPECT_EQ(Served(page, PageEnabledFor), ids) << ButtonEditorPageOf(page).caption;
}

// The icon follows PageValidFor, which differs from PageEnabledFor in places. The jump page's icon
// shows for 0 and 1 but not for -2 or -1, the timing icon also shows for 20, and the script icon
// shows for 22 although that page is enabled for no id in the pool.
TEST(ButtonEditorPages, EachTabIconShowsTheIdsItsPageIsValidFor) {
  const std::set<int32_t> all = IdsToVisit();
  const std::map<P, std::set<int32_t>> expected = {
      {P::kJumpPage, {0, 1}},
      {P::kMedia, {3, 4, 5, 8, 12, 13}},
      {P::kTiming, {0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 21, 256, 257, 258, 259, 512, 514}},
      {P::kAnswer, {516}},
      {P::kText, {2, 10}},
      {P::kTest, {260}},
      {P::kExternal, {6, 20, 21}},
      {P::kScript, {22}},
      {P::kButtonFace, all},
  };
  for (const auto& [page, ids] : expected)
    EXPECT_EQ(Served(page, PageValidFor), ids) << ButtonEditorPageOf(page).caption;
  EXPECT_EQ(TabIconFor(true), 1);
  EXPECT_EQ(TabIconFor(false), 0);
}

TEST(ButtonEditorPages, FieldRangesAndTextLimits) {
  for (const IntFieldRange& r : TimingFieldRanges()) {
    EXPECT_EQ(r.minimum, -1) << r.controlId;
    EXPECT_EQ(r.maximum, 7200) << r.controlId;
  }
  // Comparing sets of control ids leaves the order of the ranges free but still catches a missing
  // or an additional field.
  std::set<int> timing;
  for (const IntFieldRange& r : TimingFieldRanges()) timing.insert(r.controlId);
  EXPECT_EQ(timing, (std::set<int>{res::IDC_FB_START, res::IDC_FB_DURATION, res::IDC_FB_RESET}));
  std::set<int> face;
  for (const IntFieldRange& r : ButtonFaceFieldRanges()) {
    face.insert(r.controlId);
    EXPECT_EQ(r.minimum, 10);
    EXPECT_EQ(r.maximum, 640);
  }
  EXPECT_EQ(face, (std::set<int>{res::IDC_FB_WIDTH, res::IDC_FB_HEIGHT}));
  const std::map<int, int> limits = {{946, 256}, {2122, 255}, {1079, 256}, {1085, 256}, {670, 40}, {896, 255}, {991, 0}};
  for (const auto& [id, limit] : limits) EXPECT_EQ(TextLimitOf(id), limit) << id;
}

TEST(ButtonEditorPages, TimingBoxesFollowTheActionsCapabilities) {
  struct Case {
    int32_t id;
    bool startFixed;
    TimingBoxes boxes;
  };
  // Boxes are listed as start, duration, reset. Action 5 with a fixed start keeps its duration
  // box, while action 6 with a fixed start has no box left.
  const Case cases[] = {
      {4, false, {true, true, true}},      // audio: start, duration and reset
      {2, false, {true, true, true}},      // popup text
      {0, false, {true, false, false}},    // a jump only starts
      {20, false, {false, false, false}},  // the page does not serve opening a course
      {516, false, {false, false, false}},
      {5, true, {false, true, false}},  // a fixed start leaves only the duration
      {6, true, {false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(TimingBoxesFor(c.id, c.startFixed), c.boxes) << c.id << " " << c.startFixed;
}

TEST(ButtonEditorPages, FunctionTreePathsJoinCategoryAndDescription) {
  std::map<int32_t, std::string> paths;
  for (const ActionTableEntry* row = ActionTable; row->id != -1; ++row) paths[row->id] = ActionTreePath(*row);
  // Counts distinct ids, since a repeated id would overwrite its entry. It must precede the
  // lookups below, because operator[] adds an empty path for an absent id and would change the
  // size.
  EXPECT_EQ(paths.size(), 27u);
  EXPECT_EQ(paths[258], "Navigation\\Go to next page.");
  EXPECT_EQ(paths[516], "Testing\\Link to an answer");
  EXPECT_EQ(paths[21], "Web\\Jump to web site or send email");
  EXPECT_EQ(paths[-2], "General\\Do nothing");
}

TEST(ButtonEditorPages, ChooserKindsAndExternalFilters) {
  const std::map<int32_t, int32_t> kinds = {{8, 2}, {3, 1}, {4, 1}, {5, 4}, {13, 4}, {12, 16}, {0, 8}, {21, 8}};
  for (const auto& [id, kind] : kinds) EXPECT_EQ(ChooserKindForAction(id), kind) << id;
  for (int32_t id : {6, 21}) {
    // STREQ compares the characters; EQ on these pointers would compare addresses. A filter is a
    // run of label and pattern pairs, each part closed by a bar.
    EXPECT_STREQ(ExternalBrowseChoice(id).filter, "Exe Files (*.exe)|*.exe|Command Files (*.com)|*.com|All Files (*.*)|*.*|");
    EXPECT_STREQ(ExternalBrowseChoice(id).initialName, "*.exe");
  }
  EXPECT_STREQ(ExternalBrowseChoice(20).filter, "VCC Files (*.vcc)|*.vcc|All Files (*.*)|*.*|");
  EXPECT_STREQ(ExternalBrowseChoice(20).initialName, "*.vcc");
}

// An empty name is refused before a copy is tried, even with all three services answering true. A
// file on disk takes precedence over the course: with both true and a failing copy the result is
// kCannotCopy, not kInCourse. A name found just in the course is kept without copying.
TEST(ButtonEditorPages, MediaNamesAreImportedKeptOrRefused) {
  struct Case {
    std::string name;
    bool onDisk, inCourse, copies;
    MediaNameCheck result;
    bool imported;
  };
  const Case cases[] = {
      {"", true, true, true, MediaNameCheck::kEmpty, false},
      {"/tmp/tone.wav", true, false, true, MediaNameCheck::kImported, true},
      {"/tmp/tone.wav", true, true, false, MediaNameCheck::kCannotCopy, true},
      {"TONE.WAV", false, true, true, MediaNameCheck::kInCourse, false},
      {"missing.wav", false, false, true, MediaNameCheck::kNotFound, false},
  };
  for (const Case& c : cases) {
    // Records the copy attempt apart from the result, as a failed copy counts as tried too. It is
    // fresh for each case, and the lambda holds it by reference.
    bool tried = false;
    const MediaNameServices services{[&](const std::string&) { return c.onDisk; },
                                     [&](const std::string&) { return c.inCourse; },
                                     [&](const std::string&) { return tried = true, c.copies; }};
    EXPECT_EQ(CheckMediaName(c.name, services), c.result) << c.name;
    EXPECT_EQ(tried, c.imported) << c.name;
  }
}

TEST(ButtonEditorPages, BorderRadiosStandForTheButtonsBorderCodes) {
  // Template order: Normal, Sunken, Flat, Outline, None; the button draws 1 flat, 2 sunken,
  // 3 outline, 4 none.
  const int32_t codes[] = {0, 2, 1, 3, 4};
  for (int radio = 0; radio < kBorderRadioCount; ++radio) {
    EXPECT_EQ(BorderForRadio(radio), codes[radio]);
    EXPECT_EQ(RadioForBorder(codes[radio]), radio);
  }
  EXPECT_EQ(RadioForBorder(9), 0) << "an unknown code shows as Normal";
  EXPECT_EQ(BorderForRadio(-1), 0);
}

// The suffix counts in either letter case, but a bare "TST" without the dot is left out. The
// second line may end in CR LF or at the end of the file, and a file with one line is still
// listed, with an empty title.
TEST(ButtonEditorPages, TestEntriesAreTheTstFilesWithTheirSecondLine) {
  const std::map<std::string, std::string> files = {
      {"FINAL.TST", "[Test]\r\nFinal Exam\r\nmore\r\n"},
      {"quiz.tst", "x\nQuiz One"},
      {"ONE.TST", "only one line"},
      {"NOTES.TXT", "a\r\nb\r\n"},
      {"TST", "a\r\nb\r\n"},
  };
  std::vector<std::string> names;
  // The map yields its names in byte order, capitals before small letters, which is why quiz.tst
  // comes last in the expected rows.
  for (const auto& [name, bytes] : files) names.push_back(name);
  const auto rows = ListTestEntries(names, [&](const std::string& n) { return files.at(n); });
  const std::vector<TestEntryRow> expected = {{"Final Exam", "FINAL.TST"}, {"", "ONE.TST"}, {"Quiz One", "quiz.tst"}};
  EXPECT_EQ(rows, expected);
  // The two widths add up to 296, 4 less than the 300 given.
  EXPECT_EQ(TestColumnWidths(300), std::make_pair(178, 118));
}

TEST(ButtonEditorPages, AnswerRowsAndSelection) {
  EXPECT_EQ(QuestionRowText("Q1", "Multiple Choice"), "Q1\tMultiple Choice");
  EXPECT_EQ(IndexOrFirst({"a", "b", "c"}, "c"), 2);
  EXPECT_EQ(IndexOrFirst({"a", "b", "c"}, "z"), 0);
  // An empty list has no first entry to fall back on, hence -1 and not 0.
  EXPECT_EQ(IndexOrFirst({}, "a"), -1);
}

TEST(ButtonEditorPages, PersistentDefaultsReadThePerActionKeys) {
  EXPECT_EQ(PersistentKey(258, 116), "258-116");
  // A key is the action id, a dash and the button's variable number: 2 is the width, 115 the
  // border and 116 the caption. The height (258-3) and tool tip (258-117) are not written, and the
  // test relies on the store not holding them.
  platform::WriteProfileInt(kPersistentSection, "258-2", 90);
  platform::WriteProfileString(kPersistentSection, "258-116", "Next");
  platform::WriteProfileInt(kPersistentSection, "258-115", 3);
  // Belongs to another action, so its text must not reach the record read for 258.
  platform::WriteProfileString(kPersistentSection, "259-116", "Last");
  FunctionButtonRecord record;
  record.m_nHeight = 33;
  record.m_strToolTip = "kept";
  ReadPersistentDefaults(258, record);
  EXPECT_EQ(record.m_nWidth, 90);
  EXPECT_EQ(record.m_nHeight, 33) << "a missing key keeps the current value";
  EXPECT_EQ(record.m_strCaption, "Next");
  EXPECT_EQ(record.m_strToolTip, "kept");
  EXPECT_EQ(record.m_nBorder, 3);
}

// The entry pattern's suffix matches in any letter case of ASCII, also where the user's locale
// gives 'i' a dotted capital of its own.
TEST(FunctionButtonEditorTest, EntryPatternsMatchUnderATurkishLocale) {
  const testenv::TurkishLocale turkish;
  // Under another locale the checks below would say nothing about Turkish case rules.
  if (!turkish.Active()) CORVANE_SKIP_UNLESS_CI(turkish.Why());
  EXPECT_TRUE(FitsEntryPattern("SETUP.INI", "*.ini"));
  EXPECT_TRUE(FitsEntryPattern("setup.ini", "*.INI"));
  // Byte FD is the dotless i in the Turkish code page, whose capital is a plain I. Folding by
  // locale would turn this suffix into INI and match it wrongly.
  EXPECT_FALSE(FitsEntryPattern("setup.\xFDn\xFD", "*.INI"));
}

}  // namespace
}  // namespace richtext
