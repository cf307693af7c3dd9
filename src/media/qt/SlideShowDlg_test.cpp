// The slide-show composer and its companions driven through their buttons: a group that loses
// its only slide leaves the group list, the group dialog refuses a name another group begins
// with, and the test dialog's Return asks for a selection first.
#include "media/qt/SlideShowDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <fstream>

#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/testing/ScopedAnswers.h"
#include "media/qt/SlideTracker.h"
#include "resources/MediaDialogIds.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// A composer with group "Intro" (one slide) and group "Main" (two slides).
struct Composer {
  // Fills the series and the group list separately, because adding to the series directly doesn't
  // touch the lists. The dialog must be initialized first, as the slide window is created there.
  // The image file holds a single letter, so these tests cover the bookkeeping and not the
  // drawing. The slide list stays empty until a test selects a group.
  Composer() : dir(testenv::MakeTempDir("composer")) {
    std::ofstream(dir + "/a.bmp") << "x";
    dlg.EnsureInitialized();
    CSlideSeries& s = dlg.SlideWindow()->Series();
    // An index of -1 appends, so the series becomes Title at 0, One at 1 and Two at 2.
    s.AddSlide(-1, dir + "/a.bmp", "Title", "Intro", 100, true);
    s.AddSlide(-1, dir + "/a.bmp", "One", "Main", 100, true);
    // The empty group name puts this slide into "Main", the group begun by the one before it.
    s.AddSlide(-1, dir + "/a.bmp", "Two", "", 100, true);
    dlg.GroupList()->addItem(QStringLiteral("Intro"));
    dlg.GroupList()->addItem(QStringLiteral("Main"));
  }
  std::string dir;
  CSlideShowDlg dlg;
};

// Title is both start and end of "Intro", so removing it takes the group's row away as well, and
// "Main" moves up to row 0 with its slides at indices 0 and 1.
TEST(SlideComposer, RemovingTheOnlySlideOfAGroupRemovesTheGroup) {
  Composer c;
  c.dlg.GroupList()->setCurrentRow(0);
  ASSERT_EQ(c.dlg.SlideList()->count(), 1);
  testing_support::ScopedAnswers answers("yes");
  c.dlg.Item<QAbstractButton>(res::IDC_SS_REMOVE_SLIDE)->click();
  ASSERT_EQ(c.dlg.GroupList()->count(), 1);
  EXPECT_EQ(c.dlg.GroupList()->item(0)->text(), "Main");
  EXPECT_EQ(c.dlg.SlideWindow()->Series().Count(), 2);
  // A slide of a larger group leaves the group in place.
  c.dlg.GroupList()->setCurrentRow(0);
  // Row 1 is "Two", which doesn't start its group, so only the slide goes and "One" remains.
  c.dlg.SlideList()->setCurrentRow(1);
  c.dlg.Item<QAbstractButton>(res::IDC_SS_REMOVE_SLIDE)->click();
  EXPECT_EQ(c.dlg.GroupList()->count(), 1);
  EXPECT_EQ(c.dlg.SlideList()->count(), 1);
}

// The answer is checked before the selection is read, so anything but yes leaves both the list and
// the three slides as they were.
TEST(SlideComposer, NoAnswerRemovesNothing) {
  Composer c;
  c.dlg.GroupList()->setCurrentRow(1);
  testing_support::ScopedAnswers answers("no");
  c.dlg.Item<QAbstractButton>(res::IDC_SS_REMOVE_GROUP)->click();
  EXPECT_EQ(c.dlg.GroupList()->count(), 2);
  EXPECT_EQ(c.dlg.SlideWindow()->Series().Count(), 3);
}

// Each click ends in a button refresh, so the states can be checked right away without waiting for
// the timer. The group is selected first so that there is a slide to run.
TEST(SlideComposer, ButtonsFollowThePlayingSeries) {
  Composer c;
  c.dlg.GroupList()->setCurrentRow(1);
  c.dlg.UpdateButtons();
  EXPECT_TRUE(c.dlg.GetDlgItem(res::IDC_SS_RUN)->isEnabled());
  EXPECT_FALSE(c.dlg.GetDlgItem(res::IDC_SS_STOP)->isEnabled());
  c.dlg.Item<QAbstractButton>(res::IDC_SS_RUN)->click();
  EXPECT_TRUE(c.dlg.SlideWindow()->Series().IsPlaying());
  EXPECT_FALSE(c.dlg.GetDlgItem(res::IDC_SS_ADD_GROUP)->isEnabled());
  EXPECT_TRUE(c.dlg.GetDlgItem(res::IDC_SS_STOP)->isEnabled());
  c.dlg.Item<QAbstractButton>(res::IDC_SS_STOP)->click();
  EXPECT_FALSE(c.dlg.SlideWindow()->Series().IsPlaying());
  EXPECT_TRUE(c.dlg.GetDlgItem(res::IDC_SS_ADD_GROUP)->isEnabled());
}

// "intro" is the beginning of "Introduction" apart from case, and that is enough for a refusal.
// The mode stays at its default of 0, the one in which a group name is entered.
TEST(SlideGroupDialog, ANameAnotherGroupBeginsWithIsRefused) {
  const std::string dir = testenv::MakeTempDir("group-dialog");
  std::ofstream(dir + "/a.bmp") << "x";
  const std::vector<std::string> groups = {"Introduction"};
  CSlideGroupDlg dlg;
  dlg.m_pGroups = &groups;
  dlg.EnsureInitialized();
  EXPECT_FALSE(dlg.GetDlgItem(res::IDOK)->isEnabled()) << "three boxes are empty";
  dlg.Item<QLineEdit>(res::IDC_SG_GROUP)->setText(QStringLiteral("intro"));
  dlg.Item<QLineEdit>(res::IDC_SG_SLIDE)->setText(QStringLiteral("First"));
  dlg.Item<QLineEdit>(res::IDC_SG_FILE)->setText(QString::fromStdString(dir + "/a.bmp"));
  // Setting the text counts as an edit, which re-evaluates the OK button; it is enabled once the
  // third box is filled.
  ASSERT_TRUE(dlg.GetDlgItem(res::IDOK)->isEnabled());
  testing_support::ScopedAnswers answers("ok");
  // The message text is read from stderr, so capturing has to start before the click that raises
  // the box.
  testing::internal::CaptureStderr();
  dlg.Item<QAbstractButton>(res::IDOK)->click();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No duplicate group names."), std::string::npos) << err;
  // The refusal returns before the base class can close the dialog, which leaves the result at its
  // initial 0 and allows the second attempt below.
  EXPECT_EQ(dlg.result(), 0) << "the dialog stays open";
  dlg.Item<QLineEdit>(res::IDC_SG_GROUP)->setText(QStringLiteral("Outro"));
  dlg.Item<QAbstractButton>(res::IDOK)->click();
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  EXPECT_EQ(dlg.m_strGroup, "Outro");
}

TEST(SlideGroupDialog, CaptionsByMode) {
  const std::pair<int, QString> cases[] = {
      {0, "Group Properties"}, {1, "New Slide Properties"}, {2, "Change Slide Configuration"}};
  for (const auto& [mode, caption] : cases) {
    CSlideGroupDlg dlg;
    // The mode is set before initialization because the caption and the group box are decided
    // there and not updated later.
    dlg.m_nMode = mode;
    dlg.EnsureInitialized();
    EXPECT_EQ(dlg.windowTitle(), caption);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_SG_GROUP)->isEnabled(), mode == 0);
  }
}

TEST(SlideTestDialog, ReturnWithoutASelectionAsksForOne) {
  Composer c;
  CSlideTestDlg test(nullptr, c.dlg.SlideWindow());
  test.EnsureInitialized();
  ASSERT_EQ(test.List()->count(), 3);
  // The list shows full names, group and slide joined by a backslash, and the jump below passes
  // that text on to the series.
  EXPECT_EQ(test.List()->item(1)->text(), "Main\\One");
  testing_support::ScopedAnswers answers("ok");
  testing::internal::CaptureStderr();
  test.Item<QAbstractButton>(res::IDC_ST_RETURN)->click();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No Selection"), std::string::npos) << err;
  // With a selection, a jump shows the slide.
  test.List()->setCurrentRow(2);
  // Row 2 is "Main\Two", the third slide, so the current index becomes 2.
  test.Item<QAbstractButton>(res::IDC_ST_JUMP)->click();
  EXPECT_EQ(c.dlg.SlideWindow()->Series().Current(), 2);
}

TEST(SlideRemoveDialog, RemovesTheSelectedSlidesAtOnce) {
  Composer c;
  CSlideRemoveDlg remove(nullptr, c.dlg.SlideWindow());
  remove.EnsureInitialized();
  ASSERT_EQ(remove.List()->count(), 3);
  // Selecting the first and last rows shows that indices are taken as they were before the
  // removal: if slide 0 went first and the rest weren't allowed for, index 2 would no longer
  // exist.
  remove.List()->item(0)->setSelected(true);
  remove.List()->item(2)->setSelected(true);
  remove.Item<QAbstractButton>(res::IDC_SR_REMOVE)->click();
  EXPECT_EQ(remove.List()->count(), 1);
  ASSERT_EQ(c.dlg.SlideWindow()->Series().Count(), 1);
  // The slide that is left keeps its group in its name, since "One" is the start of "Main".
  EXPECT_EQ(c.dlg.SlideWindow()->Series().GetSlide(0)->name, "Main\\One");
  EXPECT_EQ(c.dlg.SlideWindow()->Series().Current(), 0);
}

TEST(ChooseSlideDialog, AGroupAloneIsNoChoice) {
  Composer c;
  CChooseSlideDlg choose(nullptr, c.dlg.SlideWindow());
  choose.EnsureInitialized();
  // The three slides give two top-level nodes, one per group, with "One" and "Two" both under
  // "Main".
  ASSERT_EQ(choose.Tree()->topLevelItemCount(), 2);
  QTreeWidgetItem* main = choose.Tree()->topLevelItem(1);
  ASSERT_EQ(main->childCount(), 2);
  testing_support::ScopedAnswers answers("ok");
  // A group node's path has no slide part, so OK is refused and the dialog can be used again for
  // the valid choice.
  choose.Tree()->setCurrentItem(main);
  testing::internal::CaptureStderr();
  choose.Item<QAbstractButton>(res::IDOK)->click();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("You must select a slide name"), std::string::npos) << err;
  // The second child has the path "Main\Two", which splits into the two strings checked below.
  choose.Tree()->setCurrentItem(main->child(1));
  choose.Item<QAbstractButton>(res::IDOK)->click();
  EXPECT_EQ(choose.m_strGroup, "Main");
  EXPECT_EQ(choose.m_strSlide, "Two");
}

}  // namespace
}  // namespace media
