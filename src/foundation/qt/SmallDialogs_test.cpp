/*
 * Runs the small dialogs with scripted answers or direct clicks, then checks their result codes,
 * the public fields they leave behind and the log lines they print. A test usually sets the
 * answers first, fills the dialog's fields, calls EnsureInitialized to bring them into the
 * controls, and lets DoModal play the script. Stderr is captured around DoModal, because the
 * messages and the closing line are read from there. The tool tip tests also go through the
 * profile store, which outlives each dialog, so every case reads back a key that it or its own
 * dialog has written.
 */
#include "foundation/qt/SmallDialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "foundation/qt/EditToolTipDlg.h"
#include "foundation/qt/GroupFrame.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "platform/qt/ChildWindows.h"
#include "resources/Resource.h"
#include "foundation/Crc.h"

using dialog_testing::DialogLines;

namespace {

// Goes through the button's own click, so the dialog handles it as it would a user's press. The id
// must belong to a button, since for any other control the cast gives null.
void Click(CTemplateHost& dlg, int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); }

}  // namespace

// The text is stored in the section given by m_section under "English-" plus the control id, so id
// 1042 becomes "English-1042".
TEST(EditToolTipDlg, StoresAtMostSeventyNineCharactersUnderTheControlsName) {
  struct Case { const char* typed; std::string stored; };
  const Case cases[] = {{"Opens the index", "Opens the index"},
                        {"", ""},
                        {"x", "x"}};
  const std::string hundred(100, 'w');
  for (const Case& c : cases) {
    testing_support::ScopedAnswers answers(std::string("text=") + c.typed);
    // An old entry is put there first so that the case with empty text proves something: the entry
    // must become empty, neither staying "old" nor falling back to the "?" default.
    platform::WriteProfileString("StaticText", "English-1042", "old");
    CEditToolTipDlg dlg(nullptr);
    dlg.m_title = "Edit Static Text";
    dlg.m_section = "StaticText";
    dlg.m_controlId = 1042;
    dlg.m_currentText = "old";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dlg.windowTitle(), "Edit Static Text");
    EXPECT_EQ(dlg.GetDlgItemText(res::IDC_TIP_ID), "1042");
    EXPECT_EQ(dlg.GetDlgItemText(res::IDC_TIP_CURRENT), "old");
    EXPECT_EQ(platform::GetProfileString("StaticText", "English-1042", "?"), c.stored) << c.typed;
  }
  // Here title and section are left unset, so the checks below also pin their defaults, "Edit Tool
  // Tip" and "ToolTips". Of the 100 characters typed, 79 are kept.
  testing_support::ScopedAnswers answers("text=" + hundred);
  CEditToolTipDlg dlg(nullptr);
  dlg.m_controlId = 3540007;
  ::testing::internal::CaptureStderr();
  dlg.DoModal();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dlg.windowTitle(), "Edit Tool Tip");
  EXPECT_EQ(platform::GetProfileString("ToolTips", "English-3540007", "?"), std::string(79, 'w'));
}

TEST(EditToolTipDlg, CancelWritesNothing) {
  testing_support::ScopedAnswers answers("cancel");
  // The entry exists beforehand, so a write on Cancel would show as a changed value.
  platform::WriteProfileString("ToolTips", "English-5", "kept");
  CEditToolTipDlg dlg(nullptr);
  dlg.m_controlId = 5;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(platform::GetProfileString("ToolTips", "English-5", "?"), "kept");
}

TEST(EditNumberDlg, ValuesOutsideTheRangeAreRefusedAndTheDialogStays) {
  // Three refused tries and a good one: 1 is below 2, 101 is above 100, "abc" is no number, and 42
  // passes. The dialog has to survive each refusal for the script to reach 42.
  testing_support::ScopedAnswers answers("text=1,ok,text=101,ok,text=abc,ok,text=42");
  CEditNumberDlg dlg(nullptr);
  dlg.m_title = "Edit Grid Size";
  dlg.m_minimum = 2;
  dlg.m_maximum = 100;
  dlg.m_result = 5;
  // Initialising before DoModal lets the start value and the title be seen before the script types
  // over them.
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_VALUE_EDIT), "5");
  EXPECT_EQ(dlg.windowTitle(), "Edit Grid Size");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dlg.m_result, 42);
  const std::vector<std::string> messages = DialogLines(err, "message: ");
  ASSERT_EQ(messages.size(), 3u) << err;
  EXPECT_NE(messages[0].find("Please enter an integer between 2 and 100."), std::string::npos);
  EXPECT_NE(messages[1].find("Please enter an integer between 2 and 100."), std::string::npos);
  EXPECT_NE(messages[2].find("Please enter an integer."), std::string::npos);
  // The three refusals plus one more line; a second closing line or a fourth message would break
  // the count.
  EXPECT_EQ(DialogLines(err).size(), 4u);
}

// Both limits belong to the range: 2 and 100 themselves pass, while the test above has 1 and 101
// refused.
TEST(EditNumberDlg, RangeEdgesAreAccepted) {
  for (int value : {2, 100}) {
    testing_support::ScopedAnswers answers("text=" + std::to_string(value));
    CEditNumberDlg dlg(nullptr);
    dlg.m_minimum = 2;
    dlg.m_maximum = 100;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dlg.m_result, value);
  }
}

TEST(EditTextDlg, ShowsTheTextAndReturnsTheEditedOne) {
  testing_support::ScopedAnswers answers("text=Second line");
  CEditTextDlg dlg(nullptr);
  dlg.m_text = "First";
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.windowTitle(), "Edit Text");  // no title given: the template's caption
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_TEXT_EDIT), "First");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dlg.m_text, "Second line");
  // A second dialog is needed for the title, because the caption is set during initialisation and
  // the first dialog has already been through it.
  CEditTextDlg titled(nullptr);
  titled.m_title = "Page Title";
  titled.EnsureInitialized();
  EXPECT_EQ(titled.windowTitle(), "Page Title");
}

TEST(ChangePasswordDlg, ChecksTheCurrentPasswordAndTheConfirmation) {
  struct Case {
    const char* name;
    int mode;
    const char* current;
    const char* fresh;
    const char* confirm;
    bool closes;
    // Null when the case is expected to close without a message.
    const char* message;
  };
  const Case cases[] = {
      {"text mode", 0, "secret", "new1", "new1", true, nullptr},
      {"wrong current", 0, "Secret", "new1", "new1", false, "Old Password is incorrect."},
      {"confirmation differs", 0, "secret", "new1", "new2", false,
       "New password is different from confirmation password."},
      // The stored check value belongs to "other": that text is accepted, the stored text is not.
      {"check value of another text", 1, "other", "new1", "new1", true, nullptr},
      {"stored text, other check value", 1, "secret", "new1", "new1", false, "Old Password is incorrect."},
  };
  for (const Case& c : cases) {
    testing_support::CapturedMessages messages;
    CChangePasswordDlg dlg(nullptr);
    dlg.m_storedPassword = "secret";
    dlg.m_checkValue = CChangePasswordDlg::CheckValueOf("other");
    dlg.m_mode = c.mode;
    dlg.EnsureInitialized();
    dlg.Item<QLineEdit>(res::IDC_PASSWORD_CURRENT)->setText(c.current);
    dlg.Item<QLineEdit>(res::IDC_PASSWORD_NEW)->setText(c.fresh);
    dlg.Item<QLineEdit>(res::IDC_PASSWORD_CONFIRM)->setText(c.confirm);
    // Clears the result so that a refused OK can be told from an accepted one: after a refusal it
    // is still 0.
    dlg.setResult(0);
    Click(dlg, res::IDOK);
    EXPECT_EQ(dlg.result(), c.closes ? platform::kIdOk : 0) << c.name;
    if (c.message) {
      ASSERT_EQ(messages.boxes.size(), 1u) << c.name;
      EXPECT_EQ(messages.boxes[0].text, c.message);
    } else {
      EXPECT_TRUE(messages.boxes.empty()) << c.name;
      EXPECT_EQ(dlg.m_newPassword, "new1");
      if (c.mode == 1) {
        // The checksum covers the four characters of "new1" without a terminating zero, starting
        // from 0xFFFFFFFF. After OK the field must describe the new password, no longer "other".
        EXPECT_EQ(dlg.m_checkValue, Crc32(0xFFFFFFFFu, "new1", 4));
      }
    }
  }
}

TEST(ChangePasswordDlg, EntriesHoldThirtyTwoCharactersAndStayOutOfTheLog) {
  // The script types a recognisable password, so finding it anywhere in the captured log would
  // show that an entry's content had been printed.
  testing_support::ScopedAnswers answers("text=hunter2");
  CChangePasswordDlg dlg(nullptr);
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.Item<QLineEdit>(res::IDC_PASSWORD_NEW)->maxLength(), 32);
  EXPECT_EQ(dlg.Item<QLineEdit>(res::IDC_PASSWORD_CURRENT)->echoMode(), QLineEdit::Password);
  ::testing::internal::CaptureStderr();
  dlg.DoModal();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;
}

TEST(SaveBeforeClosingDlg, YesAndNoEndWithOkAndTakeTheChecks) {
  struct Case { const char* answer; int result; int no; };
  // "default" must behave as "yes" does: OK with m_no left at 0.
  const Case cases[] = {{"yes", platform::kIdOk, 0}, {"no", platform::kIdOk, 1}, {"cancel", platform::kIdCancel, 0},
                        {"default", platform::kIdOk, 0}};
  for (const Case& c : cases) {
    testing_support::ScopedAnswers answers(c.answer);
    CSaveBeforeClosingDlg dlg(nullptr);
    dlg.EnsureInitialized();
    EXPECT_EQ(dlg.windowTitle(), "Do you want to Save Before Closing?");
    ASSERT_NE(dlg.Group(), nullptr);
    EXPECT_EQ(dlg.Group()->title(), "Before closing");
    // ChildWindows lists the topmost child first, so the group frame must keep the first place in
    // the stacking order.
    EXPECT_EQ(platform::ChildWindows(&dlg).front(), dlg.Group());
    // Only one of the two boxes is checked, so a mix-up between them would show in
    // m_compressCourse.
    dlg.Item<QCheckBox>(res::IDC_SAVE_SCORING_TABLES)->setChecked(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dlg.DoModal(), c.result) << c.answer;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dlg.m_no, c.no) << c.answer;
    EXPECT_EQ(dlg.m_compressCourse, 0);
    // The box is checked in every case, yet after Cancel the field must still be 0: the checks are
    // taken over only when the dialog ends with OK.
    EXPECT_EQ(dlg.m_prepareScoringTables, c.result == platform::kIdOk ? 1 : 0) << c.answer;
  }
}

TEST(ToolBarsDlg, FlagsGoToTheBoxesAndBack) {
  testing_support::ScopedAnswers answers("ok");
  CToolBarsDlg dlg(nullptr);
  dlg.m_questions = 1;
  dlg.m_text = 1;
  dlg.EnsureInitialized();
  EXPECT_FALSE(dlg.Item<QCheckBox>(res::IDC_BAR_MAIN)->isChecked());
  EXPECT_TRUE(dlg.Item<QCheckBox>(res::IDC_BAR_QUESTIONS)->isChecked());
  dlg.Item<QCheckBox>(res::IDC_BAR_MAIN)->setChecked(true);
  dlg.Item<QCheckBox>(res::IDC_BAR_TEXT)->setChecked(false);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  // The four flags cover each possible change: main goes from 0 to 1, questions stays 1, insert
  // stays 0 and text goes from 1 to 0.
  EXPECT_EQ((std::array{dlg.m_main, dlg.m_questions, dlg.m_insert, dlg.m_text}), (std::array{1, 1, 0, 0}));
}

TEST(DumpHotspotDlg, OneLinePerHotspot) {
  // The dialog is given only a pointer to this list, so the list is declared first and outlives
  // it. The middle hotspot has no vertices.
  const std::vector<HotspotOutline> hotspots = {{1, {{10, 20}, {30, 40}, {50, 60}}}, {7, {}}, {12, {{0, 0}}}};
  CDumpHotspotDlg dlg(nullptr);
  dlg.m_hotspots = &hotspots;
  dlg.EnsureInitialized();
  auto* list = dlg.Item<QListWidget>(res::IDC_HOTSPOT_LIST);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "1: (10, 20), (30, 40), (50, 60)");
  // Without vertices the line still has the number, the colon and the space after it.
  EXPECT_EQ(list->item(1)->text(), "7: ");
  EXPECT_EQ(list->item(2)->text(), "12: (0, 0)");
}

TEST(AlertDlg, SaysTheDeviceIsBusy) {
  testing_support::ScopedAnswers answers("default");
  CAlertDlg dlg(nullptr);
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.windowTitle(), "Alert");
  bool found = false;
  // The text is looked for among all labels, so the test does not depend on the id of the static
  // text.
  for (QWidget* child : platform::ChildWindows(&dlg))
    if (auto* label = qobject_cast<QLabel*>(child)) found = found || label->text() == "Device is Busy.";
  EXPECT_TRUE(found);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  // Comparing the whole list also proves that nothing else was logged as a dialog line.
  EXPECT_EQ(DialogLines(::testing::internal::GetCapturedStderr()), std::vector<std::string>{"dialog: Alert -> ok"});
}
