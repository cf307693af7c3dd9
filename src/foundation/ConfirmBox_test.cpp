/*
 * Tests the confirmation box from its pure rules up to the calls the program makes, together with
 * the plain message box, the text escaping and the program version. The rule tests call the
 * confirm functions directly with tables of cases. The others install a presenter that plays the
 * user: it records the request and returns a chosen button and tick, after which the profile is
 * read to see what was kept. The AutoAnswer guard controls the environment variable and clears the
 * presenters at the end, and the ConfirmBoxTest fixture empties the stored answers before each of
 * its tests.
 */
#include "foundation/ConfirmBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "foundation/AppMessageBox.h"
#include "foundation/ElfImage_testing.h"
#include "foundation/FileVersion.h"
#include "testsupport/TestEnv.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStore.h"

using namespace platform;

namespace {

// Sets CORVANE_AUTO_ANSWER (or removes it) for one test and forgets the presenters afterwards.
class AutoAnswer {
 public:
  // A null value removes the variable, which lets the presenters be used. The old value is copied
  // into a string first, because the pointer from getenv need not survive the setenv that follows.
  explicit AutoAnswer(const char* value) {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) saved_ = old;
    if (value) ::setenv("CORVANE_AUTO_ANSWER", value, 1);
    else ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
  }
  // Puts the variable back as it was, unset included, before the reset. The presenters must go
  // because they capture locals of the test by reference and would otherwise be called after those
  // are gone.
  ~AutoAnswer() {
    if (saved_) ::setenv("CORVANE_AUTO_ANSWER", saved_->c_str(), 1);
    else ::unsetenv("CORVANE_AUTO_ANSWER");
    autoanswer::Reset();
    confirm::SetPresenter(nullptr);
    SetMessageBoxPresenter(nullptr);
  }

 private:
  std::optional<std::string> saved_;
};

class ConfirmBoxTest : public ::testing::Test {
 protected:
  // The profile store outlives a single test, so an answer kept by one test would silence the box
  // in the next.
  void SetUp() override { ProfileStore::Instance().DeleteKey(AppProfileKey(confirm::kSection)); }
  // Returns the raw entry, so a test can tell a stored 0 from no entry at all; GetProfileInt with
  // a default cannot show the value's type either.
  static std::optional<RegValue> Stored(const std::string& key) {
    return ProfileStore::Instance().GetValue(AppProfileKey(confirm::kSection), key);
  }
  static size_t StoredCount() {
    return ProfileStore::Instance().ValueNames(AppProfileKey(confirm::kSection)).size();
  }
};

}  // namespace

// Type 0 is the plain OK box. Other flags, such as the default button in the last row, have to
// come through unchanged.
TEST(ConfirmBoxRules, DefaultIconOnlyWhenTheTypeNamesNone) {
  struct Case { uint32_t type, expected; };
  const Case cases[] = {
      {0, kMbOk | kMbIconExclamation},
      {kMbYesNo, kMbYesNo | kMbIconExclamation},
      {kMbOkCancel | kMbIconQuestion, kMbOkCancel | kMbIconQuestion},
      {kMbOk | kMbIconStop, kMbOk | kMbIconStop},
      {kMbYesNoCancel | kMbDefButton2, kMbYesNoCancel | kMbDefButton2 | kMbIconExclamation},
  };
  for (const Case& c : cases) EXPECT_EQ(confirm::TypeWithDefaultIcon(c.type), c.expected) << c.type;
}

TEST(ConfirmBoxRules, ButtonTable) {
  // The captions are copied into strings so that the comparison looks at their text and not at the
  // pointers Button holds.
  struct Case { uint32_t type; std::vector<std::tuple<std::string, int, int>> buttons; };
  const Case cases[] = {
      {kMbOk, {{"O&K", kIdOk, -20}}},
      {kMbOkCancel, {{"O&K", kIdOk, -44}, {"&Cancel", kIdCancel, 4}}},
      {kMbYesNoCancel, {{"&Yes", kIdYes, -68}, {"&No", kIdNo, -20}, {"&Cancel", kIdCancel, 28}}},
      {kMbYesNo | kMbIconQuestion, {{"&Yes", kIdYes, -44}, {"&No", kIdNo, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<std::tuple<std::string, int, int>> got;
    for (const confirm::Button& b : confirm::ButtonsOf(c.type)) got.emplace_back(b.text, b.id, b.leftFromCentre);
    EXPECT_EQ(got, c.buttons) << c.type;
  }
}

TEST(ConfirmBoxRules, TextMeasuring) {
  struct Case { std::vector<CSize> lines; int width, height; };
  // Widths run on from line to line: 100 then 50 gives max(50, 100 + 14) = 114, while 50 then 100
  // gives max(100, 64) = 100. Three empty lines give 14, 28, 42.
  const Case cases[] = {
      {{{300, 13}}, 300, 13},
      {{{100, 13}, {50, 13}}, 114, 26},
      {{{50, 13}, {100, 13}}, 100, 26},
      {{{0, 13}, {0, 13}, {0, 13}}, 42, 39},  // empty lines still add their height and 14 each
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    CSize s = confirm::MeasureText(c.lines);
    EXPECT_EQ(s.cx, c.width) << c.lines.size();
    EXPECT_EQ(s.cy, c.height) << c.lines.size();
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(confirm::SplitLines("Drag: a\nDrop: b"), (V{"Drag: a", "Drop: b"}));
  EXPECT_EQ(confirm::SplitLines("one\n"), (V{"one", ""}));
  EXPECT_EQ(confirm::SplitLines(""), (V{""}));
  EXPECT_EQ(confirm::SplitLines("\n\n"), (V{"", "", ""}));
}

TEST(ConfirmBoxRules, LayoutPlacesButtonsBelowIconOrTextAndSizesTheDialog) {
  confirm::LayoutInput in;
  in.icon = {10, 10, 42, 42};
  in.text = {64, 11, 175, 48};
  in.check = {10, 123, 187, 139};
  in.clientWidth = 198;

  // A wide, low text: the dialog widens to the text's right edge and the icon's margin; the
  // icon is lower.
  confirm::Layout a = confirm::LayOut(in, {200, 26}, kMbOkCancel);
  EXPECT_EQ(a.text, (CRect{64, 11, 264, 37}));
  // The text ends at 64 + 200 = 264 and the icon's left margin of 10 is added; the button row
  // needs only 88 + 20 = 108.
  EXPECT_EQ(a.clientWidth, 274);
  ASSERT_EQ(a.buttons.size(), 2u);
  // The top is the icon's bottom 42 + 14 = 56, since the text ends at 37. The centre is 274 / 2 =
  // 137, so the buttons start at 137 - 44 = 93 and 137 + 4 = 141.
  EXPECT_EQ(a.buttons[0], (CRect{93, 56, 133, 81}));
  EXPECT_EQ(a.buttons[1], (CRect{141, 56, 181, 81}));
  EXPECT_EQ(a.check, (CRect{10, 91, 187, 107}));
  // The check box starts at 56 + 25 + 10 = 91, keeps its height of 16 and ends at 107; 4 more
  // pixels close the client area.
  EXPECT_EQ(a.clientHeight, 111);

  // A narrow, tall text: the width stays, the buttons follow the text's bottom.
  confirm::Layout b = confirm::LayOut(in, {80, 65}, kMbYesNoCancel);
  EXPECT_EQ(b.clientWidth, 198);
  ASSERT_EQ(b.buttons.size(), 3u);
  // The text now ends at 11 + 65 = 76, below the icon, so the row starts at 90. With the centre at
  // 99 the first button is at 99 - 68 = 31.
  EXPECT_EQ(b.buttons[0], (CRect{31, 90, 71, 115}));
  EXPECT_EQ(b.buttons[2], (CRect{127, 90, 167, 115}));
  EXPECT_EQ(b.check.top, 125);
  EXPECT_EQ(b.clientHeight, 145);

  // Captions that need 60 pixels: the row keeps its gaps and its centre and the dialog widens
  // to hold it with the icon's margin on both sides.
  in.buttonWidth = 60;
  confirm::Layout c = confirm::LayOut(in, {80, 65}, kMbYesNoCancel);
  // Three buttons of 60 and two gaps of 8 make 196, and the margin of 10 on both sides makes 216,
  // more than the template's 198.
  EXPECT_EQ(c.clientWidth, 216);
  ASSERT_EQ(c.buttons.size(), 3u);
  EXPECT_EQ(c.buttons[0], (CRect{10, 90, 70, 115}));
  EXPECT_EQ(c.buttons[1], (CRect{78, 90, 138, 115}));
  EXPECT_EQ(c.buttons[2], (CRect{146, 90, 206, 115}));
  confirm::Layout d = confirm::LayOut(in, {200, 26}, kMbOk);
  // The centre is 137 and the single button is 20 wider than the table assumes: 137 - 20 - 10 =
  // 107, ending at 167.
  EXPECT_EQ(d.buttons[0], (CRect{107, 56, 167, 81})) << "one button stays centred";
}

// Follows one call from the outer function to the presenter: the type arrives with its icon
// already added, and the caption is filled in along the way.
TEST_F(ConfirmBoxTest, TypeZeroIsShownWithExclamationAndOneOkButton) {
  AutoAnswer env(nullptr);
  std::optional<confirm::Request> seen;
  confirm::SetPresenter([&](const confirm::Request& r) {
    seen = r;
    return confirm::Answer{kIdOk, false};
  });
  EXPECT_EQ(AppConfirmBox(1001, "Screen colour depth is low.", 0, "ScreenColorDepth"), kIdOk);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->type, kMbOk | kMbIconExclamation);
  EXPECT_EQ(seen->caption, kApplicationName);
  EXPECT_EQ(seen->key, "ScreenColorDepth");
  std::vector<confirm::Button> buttons = confirm::ButtonsOf(seen->type);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_STREQ(buttons[0].text, "O&K");
  EXPECT_EQ(buttons[0].id, kIdOk);
}

// Covers a refusal as well as a consent for the same button set: a ticked Cancel on an OK/Cancel
// box is one of its buttons and is replayed as Cancel.
TEST_F(ConfirmBoxTest, TickedAnswerIsKeptAndAnswersLaterCalls) {
  struct Case { const char* key; uint32_t type; int given; };
  const Case cases[] = {
      {"BookAdvanceNext", kMbOkCancel | kMbIconQuestion, kIdCancel},
      {"BookAdvancePrev", kMbOkCancel | kMbIconQuestion, kIdOk},
      {"HTMLPAGE", kMbYesNo | kMbIconQuestion, kIdNo},
      {"FIBRetry", kMbOk, kIdOk},
  };
  AutoAnswer env(nullptr);
  for (const Case& c : cases) {
    int shown = 0;
    confirm::SetPresenter([&](const confirm::Request&) {
      ++shown;
      return confirm::Answer{c.given, true};
    });
    EXPECT_EQ(AppConfirmBox(1002, "Go on?", c.type, c.key), c.given) << c.key;
    // The default of -5 is not an answer any row uses, so a missing entry cannot pass for a stored
    // one.
    EXPECT_EQ(GetProfileInt(confirm::kSection, c.key, -5), c.given) << c.key;
    // Later calls return the answer that was given, without showing anything.
    EXPECT_EQ(AppConfirmBox(1003, "Go on?", c.type, c.key), c.given) << c.key;
    EXPECT_EQ(ShowConfirmBox("Go on?", c.type, c.key), c.given) << c.key;
    // One showing for three calls proves that both entry points consult the stored answer first.
    EXPECT_EQ(shown, 1) << c.key;
  }
}

TEST_F(ConfirmBoxTest, AnswerWithoutTickStoresZeroAndAsksAgain) {
  AutoAnswer env(nullptr);
  int shown = 0;
  confirm::SetPresenter([&](const confirm::Request&) {
    ++shown;
    return confirm::Answer{kIdYes, false};
  });
  EXPECT_EQ(AppConfirmBox(1004, "Save as HTML?", kMbYesNo | kMbIconQuestion, "HTMLPAGE"), kIdYes);
  std::optional<RegValue> v = Stored("HTMLPAGE");
  // Without the tick an entry is still written, and its value is 0, which StoredAnswer treats as
  // nothing stored; hence the second showing.
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, RegType::Dword);
  EXPECT_EQ(GetProfileInt(confirm::kSection, "HTMLPAGE", -5), 0);
  EXPECT_EQ(AppConfirmBox(1004, "Save as HTML?", kMbYesNo | kMbIconQuestion, "HTMLPAGE"), kIdYes);
  EXPECT_EQ(shown, 2);
}

TEST_F(ConfirmBoxTest, OlderStoredFlagsStillAnswer) {
  struct Case { int32_t stored; uint32_t type; int expected; };
  // Every row has a stored value that settles the call. Values that are no button of the box and
  // no refusal, such as 6 for OK/Cancel or -3 for Yes/No, give the box's first button.
  const Case cases[] = {
      {1, kMbOk, kIdOk},
      {1, kMbOkCancel | kMbIconQuestion, kIdOk},
      {1, kMbYesNo | kMbIconQuestion, kIdYes},   // the old "do not show" flag
      {1, kMbYesNoCancel, kIdYes},
      {6, kMbOkCancel, kIdOk},                   // not a button of the box
      {-3, kMbYesNo, kIdYes},
      {2, kMbYesNoCancel, kIdCancel},            // a button of the box answers as itself
  };
  AutoAnswer env(nullptr);
  confirm::SetPresenter([](const confirm::Request&) {
    ADD_FAILURE() << "a stored answer must not show the box";
    return confirm::Answer{kIdCancel, false};
  });
  for (const Case& c : cases) {
    // The same key is overwritten for each row, so no row depends on the one before.
    ASSERT_TRUE(WriteProfileInt(confirm::kSection, "TOCPageDelete", c.stored));
    EXPECT_EQ(ShowConfirmBox("Delete the page?", c.type, "TOCPageDelete"), c.expected) << c.stored << " " << c.type;
    EXPECT_EQ(GetProfileInt(confirm::kSection, "TOCPageDelete", 0), c.stored);  // nothing written back
  }
}

TEST_F(ConfirmBoxTest, EmptyKeyNeverStores) {
  AutoAnswer env(nullptr);
  int shown = 0;
  confirm::SetPresenter([&](const confirm::Request& r) {
    ++shown;
    EXPECT_TRUE(r.key.empty());
    // The tick is set on purpose: even a ticked answer has nowhere to go without a key.
    return confirm::Answer{kIdCancel, true};
  });
  EXPECT_EQ(AppConfirmBox(1005, "Question", kMbOkCancel, ""), kIdCancel);
  // A null key has to reach the presenter as an empty string, which the check inside it confirms.
  EXPECT_EQ(AppConfirmBox(1006, "Question", kMbOkCancel, nullptr), kIdCancel);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(StoredCount(), 0u);
}

TEST_F(ConfirmBoxTest, DialogThatCannotBeCreatedReturnsMinusOneAndStoresNothing) {
  AutoAnswer env(nullptr);
  // Ticked together with -1: Run returns before StoreAnswer, so there is no entry at all, not even
  // a 0.
  confirm::SetPresenter([](const confirm::Request&) { return confirm::Answer{-1, true}; });
  EXPECT_EQ(AppConfirmBox(1007, "Question", kMbOkCancel, "ImageDeletion"), -1);
  EXPECT_FALSE(Stored("ImageDeletion").has_value());
}

TEST_F(ConfirmBoxTest, HeadlessAnswersFromTheListWithoutTick) {
  // The list holds a single answer: the first box takes "no" and the second finds it used up. The
  // presenter must stay unused in both calls, so automatic answering has to remain active after
  // the list runs out.
  AutoAnswer env("no");
  confirm::SetPresenter([](const confirm::Request&) {
    ADD_FAILURE() << "nothing is shown headless";
    return confirm::Answer{kIdYes, true};
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(AppConfirmBox(1008, "Delete item?\nIt cannot be undone.", kMbYesNo | kMbIconQuestion, "FibItemDelete"),
            kIdNo);
  EXPECT_EQ(AppConfirmBox(1009, "Retry?", kMbOk, "MCRetry"), kIdOk);  // list used up: default
  std::string err = testing::internal::GetCapturedStderr();
  // The trace keeps each box on one line: the line feed in the text is printed as a backslash and
  // an n, followed by the possible answers and the one taken.
  EXPECT_NE(err.find("message: Halvenworks | Delete item?\\nIt cannot be undone. | yes,no -> no\n"),
            std::string::npos) << err;
  EXPECT_NE(err.find("message: Halvenworks | Retry? | ok -> ok\n"), std::string::npos) << err;
  // The headless path goes through StoreAnswer too, and as it is never ticked the entry is 0 and
  // the next call asks again.
  ASSERT_TRUE(Stored("FibItemDelete").has_value());
  EXPECT_EQ(GetProfileInt(confirm::kSection, "FibItemDelete", -5), 0);
}

TEST_F(ConfirmBoxTest, FormattedConfirmationTakesTheValuesAfterTheKey) {
  AutoAnswer env(nullptr);
  confirm::Request seen;
  confirm::SetPresenter([&](const confirm::Request& r) {
    seen = r;
    return confirm::Answer{kIdOk, false};
  });
  // The key stands between the format and its values, so "Page 1" fills the first %s.
  EXPECT_EQ(AppConfirmBoxF(1010, kMbOk, "Drag: %s\nDrop: %s", "TOCDragAndDrop", "Page 1", "Chapter 2"), kIdOk);
  EXPECT_EQ(seen.text, "Drag: Page 1\nDrop: Chapter 2");
  EXPECT_EQ(seen.key, "TOCDragAndDrop");
}

TEST(AppMessageBox, FormattedTextsAreCutTo1023Characters) {
  AutoAnswer env(nullptr);
  std::string seen;
  SetMessageBoxPresenter([&](const MessageBoxRequest& r) {
    seen = r.text;
    return kIdOk;
  });
  const std::string name(2000, 'n');
  EXPECT_EQ(AppMessageBoxF(1011, kMbOk | kMbIconStop, "Can't open %s.", name.c_str()), kIdOk);
  // "Can't open " takes 11 characters, which leaves 1023 - 11 = 1012 of the name; the closing full
  // stop is cut off.
  EXPECT_EQ(seen, "Can't open " + std::string(1023 - 11, 'n'));

  confirm::Request confirmSeen;
  confirm::SetPresenter([&](const confirm::Request& r) {
    confirmSeen = r;
    return confirm::Answer{kIdOk, false};
  });
  // This test does not use the fixture that clears the profile. The empty key keeps it
  // independent: no stored answer can suppress the box and none is left behind.
  AppConfirmBoxF(1012, kMbOk, "Exclude %s?", "", name.c_str());
  EXPECT_EQ(confirmSeen.text.size(), 1023u);
}

// One presenter collects the requests of all six variants, so the expectations below must stay in
// the order of the calls.
TEST(AppMessageBox, VariantsPassTypeAndHelpId) {
  AutoAnswer env(nullptr);
  std::vector<MessageBoxRequest> seen;
  SetMessageBoxPresenter([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    return kIdNo;
  });
  EXPECT_EQ(AppMessageBox(1, "a", kMbYesNo | kMbIconStop), kIdNo);
  AppMessageBoxOK(2, "b");
  AppMessageBoxHelp(3, "c", kMbOkCancel, 77);
  AppMessageBoxHelpF(4, kMbYesNo, 78, "%d-%s", 5, "x");
  AppMessageBoxStr(5, std::string("e"), kMbIconInformation);
  AppMessageBoxStrOK(6, std::string("f"));
  ASSERT_EQ(seen.size(), 6u);
  struct Expect { const char* text; uint32_t type; uint32_t help; };
  // Unlike the confirmation box, a type without an icon arrives as it was given: "b" and "f" have
  // plain kMbOk. Variants that take no help id pass 0.
  const Expect expect[] = {{"a", kMbYesNo | kMbIconStop, 0}, {"b", kMbOk, 0},  {"c", kMbOkCancel, 77},
                           {"5-x", kMbYesNo, 78},            {"e", kMbIconInformation, 0}, {"f", kMbOk, 0}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].caption, kApplicationName);
    EXPECT_EQ(seen[i].text, expect[i].text);
    EXPECT_EQ(seen[i].type, expect[i].type) << i;
    EXPECT_EQ(seen[i].helpId, expect[i].help) << i;
  }
}

TEST(AppMessageBox, EscapeForMetaText) {
  struct Case { std::string in, out; };
  // Angle brackets become underscores and quotes of both kinds get a backslash in front; the
  // string is changed in place.
  const Case cases[] = {
      {"plain", "plain"},
      {"<b>bold</b>", "_b_bold_/b_"},
      {"it's", "it\\'s"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"\\'<\"", "\\\\'_\\\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EscapeForMetaText(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(AppMessageBox, ProgramVersion) {
  CFileVersionInfo own;
  // The test program reads its own executable, so it must itself carry a version record with a
  // FileVersion for this test to pass.
  ASSERT_EQ(own.Load("/proc/self/exe"), 1);
  std::string expected = own.GetString("FileVersion");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(GetProgramVersion(), expected);

  const std::string dir = testenv::MakeTempDir("version");
  // Writes one file and returns its path. The stream is a temporary, so it is closed and flushed
  // before the path reaches the version reader.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  VersionRecord record;
  record.fixed.signature = kFixedFileInfoSignature;
  // The table below is keyed by this same translation value, so that the strings can be found
  // through it.
  record.translations = {0x040904B0};
  record.tables = {{0x040904B0, {{"FileVersion", "6, 0, 0, 48"}}}};
  std::string stamped =
      write("stamped", elftest::BuildImage({{".text", "code"}, {kVersionSectionName, SerializeVersionRecord(record)}}).bytes);
  // The commas of the stored text come out as full stops, and the blanks after them stay.
  EXPECT_EQ(GetProgramVersionOf(stamped), "6. 0. 0. 48");

  record.tables = {{0x040904B0, {{"ProductName", "No file version"}}}};
  std::string without =
      write("without", elftest::BuildImage({{".text", "code"}, {kVersionSectionName, SerializeVersionRecord(record)}}).bytes);
  // A record without FileVersion, a file that is no program and a path that does not exist all
  // give the same fixed text, so callers get something to display in each case.
  EXPECT_EQ(GetProgramVersionOf(without), "Unknown Version");
  EXPECT_EQ(GetProgramVersionOf(write("plain", "not a program")), "Unknown Version");
  EXPECT_EQ(GetProgramVersionOf(dir + "/missing"), "Unknown Version");
}

TEST_F(ConfirmBoxTest, TickedBoxClosedWithoutAButtonNeverReplaysAsConsent) {
  // What the dialog reports for Escape and for its close box: Cancel, with the tick as it stood.
  struct Case { uint32_t type; int later; };  // later: the next call's answer, 0 = shown again
  // Cancel is kept only where the box has a Cancel button. For OK and Yes/No boxes StoreAnswer
  // writes 0 in spite of the tick, and the second call shows the box again.
  const Case cases[] = {
      {kMbOk, 0},
      {kMbOkCancel | kMbIconQuestion, kIdCancel},
      {kMbYesNo | kMbIconQuestion, 0},
      {kMbYesNoCancel, kIdCancel},
  };
  AutoAnswer env(nullptr);
  for (const Case& c : cases) {
    // The first row finds nothing to delete, as the fixture has already cleared the section, so a
    // failed deletion is accepted when no values are left.
    ASSERT_TRUE(ProfileStore::Instance().DeleteKey(AppProfileKey(confirm::kSection)) || StoredCount() == 0);
    int shown = 0;
    confirm::SetPresenter([&](const confirm::Request&) {
      ++shown;
      return confirm::Answer{kIdCancel, true};
    });
    EXPECT_EQ(AppConfirmBox(1013, "Save as HTML?", c.type, "HTMLPAGE"), kIdCancel) << c.type;
    const int again = AppConfirmBox(1014, "Save as HTML?", c.type, "HTMLPAGE");
    if (c.later == 0) {
      EXPECT_EQ(shown, 2) << c.type << ": asked again";
      EXPECT_EQ(GetProfileInt(confirm::kSection, "HTMLPAGE", -5), 0) << c.type;
    } else {
      EXPECT_EQ(shown, 1) << c.type;
      EXPECT_EQ(again, c.later) << c.type;
    }
    // Whatever the button set, closing the box must not come back later as Yes or OK; this is
    // checked for shown and replayed answers alike.
    EXPECT_NE(again, kIdYes) << c.type;
    EXPECT_NE(again, kIdOk) << c.type;
  }
}

// StoredAnswer would give the first button for a value it does not know, so without the refusal
// rule a stored Cancel would answer a Yes/No box with Yes.
TEST_F(ConfirmBoxTest, StoredRefusalOfAnotherButtonSetShowsTheBoxAgain) {
  // Profiles written before refusals were kept apart hold Cancel for Yes/No boxes.
  struct Case { int32_t stored; uint32_t type; };
  const Case cases[] = {
      {kIdCancel, kMbYesNo | kMbIconQuestion},
      {kIdNo, kMbOkCancel},
      {kIdCancel, kMbOk},
      {kIdAbort, kMbYesNoCancel},
  };
  AutoAnswer env(nullptr);
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteProfileInt(confirm::kSection, "HTMLPAGE", c.stored));
    int shown = 0;
    confirm::SetPresenter([&](const confirm::Request&) {
      ++shown;
      // The last button is returned because for the sets with several buttons it differs from the
      // first, so a wrongly replayed first button would be noticed.
      return confirm::Answer{confirm::ButtonsOf(c.type).back().id, false};
    });
    EXPECT_EQ(ShowConfirmBox("Save as HTML?", c.type, "HTMLPAGE"), confirm::ButtonsOf(c.type).back().id);
    EXPECT_EQ(shown, 1) << c.stored << " " << c.type;
  }
}
