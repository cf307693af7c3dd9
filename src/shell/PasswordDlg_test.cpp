#include "shell/PasswordDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/MessageBox.h"
#include "platform/qt/Commands.h"
#include "platform/qt/WindowBase.h"
#include "platform/qt/testing/EventLoop.h"
#include "shell/PasswordCheck.h"
#include "shell/ShellIds.h"

namespace {

using testing_support::CapturedMessages;
using testing_support::ScopedAnswers;

// Stands in for the view: counts the File Close commands it receives.
class ViewWindow : public platform::WindowBase<QWidget>, public platform::CommandTarget {
 public:
  ViewWindow() { MapCommand(kIdFileClose, [this] { ++closes; }); }
  int closes = 0;
  // Posts a marker behind whatever is already queued for this window and runs the event loop until
  // it arrives, so a File Close posted earlier has been counted by then. Without this wait, a
  // count of zero would prove nothing.
  void Drain() {
    bool reached = false;
    platform::PostToWindow(this, [&reached] { reached = true; });
    ASSERT_TRUE(testing_support::RunUntil([&] { return reached; }));
  }
};

TEST(PasswordDlg, WrongEntryAsksIncorrectAndKeepsTheDialogOpenOnOk) {
  struct Case {
    int boxAnswer;
    bool dialogEnded;
  } cases[] = {{platform::kIdOk, false}, {platform::kIdCancel, true}};
  for (const Case& c : cases) {
    CPasswordDlg dlg;
    dlg.m_nMode = 1;
    dlg.m_dwCheckValue = PasswordCheckValue("secret");
    // The entry field is found by its object name, the control id in decimal. The text differs
    // from the password only in case, so this also pins that case matters.
    dlg.findChild<QLineEdit*>(QString::number(CPasswordDlg::IDC_PASSWORD))->setText("SECRET");
    // A known starting value: if the result is still 0 after OnOK, the dialog was not ended.
    dlg.setResult(0);
    CapturedMessages boxes(c.boxAnswer);
    dlg.OnOK();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "incorrect");
    EXPECT_EQ(boxes.boxes[0].type, platform::kMbIconInformation | platform::kMbOkCancel);
    EXPECT_EQ(dlg.m_bAccepted, 0);
    EXPECT_EQ(dlg.result(), c.dialogEnded ? platform::kIdCancel : 0);
  }
}

TEST(PasswordDlg, RightEntryIsAcceptedWithoutAnyBox) {
  CPasswordDlg dlg;
  dlg.m_nMode = 1;
  dlg.m_dwCheckValue = PasswordCheckValue("secret");
  dlg.findChild<QLineEdit*>(QString::number(CPasswordDlg::IDC_PASSWORD))->setText("secret");
  CapturedMessages boxes;
  dlg.OnOK();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(dlg.m_bAccepted, 1);
  EXPECT_EQ(dlg.result(), platform::kIdOk);
}

TEST(PasswordDlg, EntryIsEchoedAsAsterisks) {
  CPasswordDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Enter Password");
  EXPECT_EQ(dlg.findChild<QLineEdit*>(QString::number(CPasswordDlg::IDC_PASSWORD))->echoMode(), QLineEdit::Password);
}

TEST(PasswordDlg, TheViewClosesTheCourseUnlessTheLearnerGetsIn) {
  struct Case {
    const char* answers;  // the dialog's and the "incorrect" box's answers in turn
    bool shown;
  } cases[] = {
      {"text=secret", true},
      {"cancel", false},                        // Cancel on the dialog
      {"text=Secret,cancel", false},            // Cancel on the "incorrect" box
      {"text=wrong,ok,text=secret", true},      // another try after "incorrect"
      {"text=wrong,ok,text=bad,cancel", false},
  };
  for (const Case& c : cases) {
    // A new view for each case, so closes starts at 0.
    ViewWindow view;
    ScopedAnswers answers(c.answers);
    EXPECT_EQ(AskCoursePassword(&view, &view, PasswordCheckValue("secret")), c.shown) << c.answers;
    EXPECT_EQ(view.closes, 0) << "File Close is posted, not sent";
    view.Drain();
    EXPECT_EQ(view.closes, c.shown ? 0 : 1) << c.answers;
  }
}

// The view asks for the password inside its busy opening: the dialog and its "incorrect" box are
// shown with the ordinary pointer, and the busy cursor is back for the rest of the opening.
TEST(PasswordDlg, TheBusyCursorIsNotShownOverTheDialogOrItsBox) {
  ViewWindow view;
  // Empty until sampled, so a dialog or box that never appeared fails the comparisons below
  // instead of passing as "not busy".
  std::optional<bool> busyOverDialog, busyOverBox;
  CapturedMessages boxes(platform::kIdCancel);
  platform::SetMessageBoxPresenter([&](const platform::MessageBoxRequest& r) {
    boxes.boxes.push_back(r);
    busyOverBox = QApplication::overrideCursor() != nullptr;
    return platform::kIdCancel;
  });
  // Queued before the blocking call below; it fires inside the dialog's own modal loop, when the
  // dialog is the active modal widget.
  QTimer::singleShot(0, &view, [&] {
    auto* dlg = dynamic_cast<CPasswordDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    busyOverDialog = QApplication::overrideCursor() != nullptr;
    dlg->findChild<QLineEdit*>(QString::number(CPasswordDlg::IDC_PASSWORD))->setText("wrong");
    dlg->OnOK();
  });
  QApplication::setOverrideCursor(Qt::WaitCursor);
  EXPECT_FALSE(AskCoursePassword(&view, &view, PasswordCheckValue("secret")));
  // Sampled before the restore, which removes the wait cursor this test set itself.
  const bool busyAfter = QApplication::overrideCursor() != nullptr;
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(busyOverDialog, std::optional<bool>(false));
  EXPECT_EQ(busyOverBox, std::optional<bool>(false));
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(busyAfter);
}

}  // namespace
