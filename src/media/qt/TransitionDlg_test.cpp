// Edit Transition: the random box and the chosen transition decide what can be used, "&Test"
// previews on the two pictures in turn, and only OK changes the settings.
#include "media/qt/TransitionDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>

#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "resources/MediaDialogIds.h"

namespace media {
namespace {

// Exercises the dialog through its real controls: a test sets the public members, calls
// EnsureInitialized so the lists and the check box start from them, then selects rows or clicks
// buttons by resource id and reads back enabled states, members or preview pixels. Values set
// before that call are the starting point that later expectations compare against. The modal path
// through EditTransitionSettings and the bitmap window are checked with scripted answers instead.
struct Enabled {
  bool transitions, directions, test;
  bool operator==(const Enabled&) const = default;
};

// The looked-up controls are dereferenced unchecked, so call this only after EnsureInitialized.
Enabled EnabledOf(const CTransitionDlg& dlg) {
  return {dlg.GetDlgItem(res::IDC_TR_TRANSITIONS)->isEnabled(), dlg.GetDlgItem(res::IDC_TR_DIRECTIONS)->isEnabled(),
          dlg.GetDlgItem(res::IDC_TR_TEST)->isEnabled()};
}

TEST(EditTransition, ListsHoldTheTypesAndDirectionsInNumberOrder) {
  CTransitionDlg dlg;
  // Both values are the last valid rows, 16 of 0 to 16 and 7 of 0 to 7, so a list that is one
  // entry short cannot select them.
  dlg.m_type = 16;
  dlg.m_direction = 7;
  dlg.EnsureInitialized();
  auto* types = dlg.Item<QListWidget>(res::IDC_TR_TRANSITIONS);
  auto* directions = dlg.Item<QListWidget>(res::IDC_TR_DIRECTIONS);
  // Asserted rather than expected, because item(16) of a shorter list is null and reading its text
  // would crash.
  ASSERT_EQ(types->count(), 17);
  EXPECT_EQ(types->item(0)->text(), "No Transition");
  EXPECT_EQ(types->item(6)->text(), "Fade");
  EXPECT_EQ(types->item(16)->text(), "Twisting Page Peel");
  EXPECT_EQ(types->currentRow(), 16);
  ASSERT_EQ(directions->count(), 8);
  EXPECT_EQ(directions->item(0)->text(), "Left");
  EXPECT_EQ(directions->item(7)->text(), "Lower Left");
  EXPECT_EQ(directions->currentRow(), 7);
}

TEST(EditTransition, WhatTheRandomBoxAndTheTypeLeaveUsable) {
  struct Case {
    int random, type;
    Enabled enabled;
  };
  const Case cases[] = {
      {0, 1, {true, true, true}},     // Slide has a direction
      {0, 2, {true, true, true}},     // so has Wipe
      {0, 6, {true, false, true}},    // Fade has none
      {0, 0, {true, false, true}},
      {1, 1, {false, false, false}},  // a random pick leaves nothing to choose
  };
  for (const Case& c : cases) {
    // A fresh dialog for each case shows that initialization alone applies the rules, without any
    // change of selection or click.
    CTransitionDlg dlg;
    dlg.m_random = c.random;
    dlg.m_type = c.type;
    dlg.EnsureInitialized();
    EXPECT_EQ(EnabledOf(dlg), c.enabled) << c.random << " " << c.type;
    EXPECT_EQ(dlg.Item<QCheckBox>(res::IDC_TR_RANDOM)->isChecked(), c.random != 0);
  }
}

TEST(EditTransition, TickingRandomAndChangingTheTypeFollowTheRules) {
  CTransitionDlg dlg;
  dlg.m_type = 1;
  dlg.EnsureInitialized();
  auto* types = dlg.Item<QListWidget>(res::IDC_TR_TRANSITIONS);
  // Changing the row from code emits the list's selection signals too, so the rule runs as it
  // would for a user's choice.
  types->setCurrentRow(6);  // Fade
  EXPECT_EQ(EnabledOf(dlg), (Enabled{true, false, true}));
  types->setCurrentRow(1);  // Slide
  EXPECT_EQ(EnabledOf(dlg), (Enabled{true, true, true}));
  dlg.Item<QCheckBox>(res::IDC_TR_RANDOM)->click();
  EXPECT_EQ(EnabledOf(dlg), (Enabled{false, false, false}));
  // The member follows the box at once, without OK, unlike the type and direction, which change
  // only when OK is pressed.
  EXPECT_EQ(dlg.m_random, 1);
  dlg.Item<QCheckBox>(res::IDC_TR_RANDOM)->click();
  // Slide is still the selected row, so unticking the box brings the directions back as well.
  EXPECT_EQ(EnabledOf(dlg), (Enabled{true, true, true}));
}

TEST(EditTransition, TestingTwiceShowsTheFirstPictureThenTheSecond) {
  CTransitionDlg dlg;
  dlg.m_type = 6;
  dlg.EnsureInitialized();
  dlg.show();
  ASSERT_NE(dlg.PreviewWindow(), nullptr);
  // The sky at the top of the day picture is blue, the dusk picture's is dark gold.
  const auto topColour = [&dlg] {
    const corvane::Surface& s = dlg.PreviewSurface();
    // The mask drops the alpha byte; an empty surface yields 0, which matches neither expected
    // colour, so a preview that drew nothing fails.
    return s.Empty() ? 0u : s.At(s.width / 2, 2) & 0xFFFFFFu;
  };
  EXPECT_EQ(dlg.PreviewToggle(), 0);
  dlg.Item<QAbstractButton>(res::IDC_TR_TEST)->click();
  // Read straight after the click, so the preview has to have finished by the time the click
  // returns.
  EXPECT_EQ(topColour(), 0x4E6CAEu) << "day: red 78, green 108, blue 174";
  EXPECT_EQ(dlg.PreviewToggle(), 1);
  dlg.Item<QAbstractButton>(res::IDC_TR_TEST)->click();
  EXPECT_EQ(topColour(), 0x78581Au) << "dusk: red 120, green 88, blue 26";
  EXPECT_EQ(dlg.PreviewToggle(), 0);
  // Nothing selected: nothing previews.
  dlg.Item<QListWidget>(res::IDC_TR_TRANSITIONS)->setCurrentRow(-1);
  // Called directly, so the result does not depend on whether the button is enabled without a
  // selection.
  dlg.Preview();
  EXPECT_EQ(dlg.PreviewToggle(), 0);
}

TEST(EditTransition, OnlyOkTakesTheChoice) {
  for (int button : {platform::kIdCancel, platform::kIdOk}) {
    CTransitionDlg dlg;
    dlg.m_type = 3;
    dlg.m_direction = 2;
    dlg.EnsureInitialized();
    // Both new rows differ from the starting values (type 3 to 1, direction 2 to 5), so a kept and
    // a taken choice cannot be confused.
    dlg.Item<QListWidget>(res::IDC_TR_TRANSITIONS)->setCurrentRow(1);
    dlg.Item<QListWidget>(res::IDC_TR_DIRECTIONS)->setCurrentRow(5);
    dlg.Item<QAbstractButton>(button)->click();
    const bool ok = button == platform::kIdOk;
    EXPECT_EQ(dlg.m_type, ok ? 1 : 3) << button;
    EXPECT_EQ(dlg.m_direction, ok ? 5 : 2) << button;
  }
  // Run through the settings: Cancel leaves the transition as it was.
  CTransition transition;
  // Three different values, so fields mixed up on the way through the dialog would show.
  transition.m_nType = 9;
  transition.m_nSubtype = 4;
  transition.m_bRandom = 1;
  // Must be in place before the call below, which runs the dialog and returns only with its
  // result.
  testing_support::ScopedAnswers answers("cancel");
  EXPECT_EQ(EditTransitionSettings(transition, nullptr), platform::kIdCancel);
  EXPECT_EQ(transition.m_nType, 9);
  EXPECT_EQ(transition.m_nSubtype, 4);
  EXPECT_EQ(transition.m_bRandom, 1);
}

TEST(FadeWindow, ShowsItsBitmapOrReportsTheMissingOne) {
  CFadeWindow shown("TRANSIT1");
  EXPECT_TRUE(shown.HasBitmap());
  testing_support::ScopedAnswers answers("ok");
  // Capturing starts before the construction because the constructor itself loads the bitmap and
  // reports the failure.
  testing::internal::CaptureStderr();
  CFadeWindow missing("NO SUCH BITMAP");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(missing.HasBitmap());
  EXPECT_NE(err.find("CFadeWindow::LoadBitmap Failed."), std::string::npos) << err;
}

}  // namespace
}  // namespace media
