/*
 * Exercises the shared dialog base on one small template, with events sent by the tests and modal
 * runs answered from a script instead of by a user. A test typically builds a TestDialog, runs its
 * setup through EnsureInitialized, DoModal or Create, and then reads its state, its pixels or the
 * lines it logged. The tooltip setting, translation table, help handler and working folder are
 * shared by the whole process, so tests that change them put them back through scope objects or by
 * hand.
 */
#include "foundation/qt/AppDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <unistd.h>

#include "foundation/Settings.h"
#include "foundation/TranslationTable.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/StaticColors.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"
#include "testsupport/TestEnv.h"

using namespace dialog_testing;

namespace {

// Both static texts carry this id, so an id lookup cannot tell them apart; the tests reach the
// first label as the front of ChildWindows.
constexpr int kStaticId = res::IDC_STATIC;

// Dialog 207 of a course's authoring side: a few controls of every kind.
constexpr res::ControlTemplate kControls[] = {
    {res::ControlKind::Static, kStaticId, "Name:", 7, 9, 40, 8},
    {res::ControlKind::Edit, 1001, "", 50, 7, 100, 14},
    {res::ControlKind::CheckBox, 1002, "Remember", 50, 26, 100, 10},
    {res::ControlKind::Static, kStaticId, "Second label", 7, 40, 80, 8},
    {res::ControlKind::DefPushButton, 1, "OK", 46, 60, 50, 14},
    {res::ControlKind::PushButton, 2, "Cancel", 100, 60, 50, 14},
};
// The id 207 enters the tooltip keys, help ids and translation entries expected below, and the
// size is in dialog units, not pixels.
constexpr res::DialogTemplate kTemplate{207, "Course Name", 160, 80, kControls};

class TestDialog : public CAppDialog {
 public:
  TestDialog() : CAppDialog(&kTemplate, nullptr) {}
};

// The destructor writes 0 whatever the setting was before, so these objects do not nest.
struct ToolTips {
  explicit ToolTips(int on) { g_ViewToolTips = on; }
  ~ToolTips() { g_ViewToolTips = 0; }
};

// Converts with the dialog's own font, because dialog units scale with it; the expected positions
// then hold for whichever font the machine supplies.
QRect TemplatePixels(const QFont& font, const res::ControlTemplate& c) {
  return platform::DialogRectToPixels(font, QRect(c.x, c.y, c.cx, c.cy));
}

}  // namespace

TEST(AppDialog, OpensTwentyPixelsLargerWithControlsMovedTenWithOrWithoutSkin) {
  // Both states are run because the growth does not depend on a skin being loaded.
  for (bool skin : {false, true}) {
    SkinLoaded loaded(skin);
    TestDialog dlg;
    dlg.EnsureInitialized();
    EXPECT_EQ(dlg.HasSkin(), skin);
    const QSize plain = platform::DialogRectToPixels(dlg.font(), QRect(0, 0, 160, 80)).size();
    EXPECT_EQ(dlg.size(), plain + QSize(20, 20)) << skin;
    for (const res::ControlTemplate& c : kControls) {
      if (c.id == kStaticId) continue;
      const QRect at = TemplatePixels(dlg.font(), c);
      EXPECT_EQ(dlg.GetDlgItem(c.id)->pos(), at.topLeft() + QPoint(10, 10)) << c.id;
    }
  }
}

TEST(AppDialog, SkinIsAttachedOnlyWithEveryPiece) {
  SkinLoaded loaded(true);
  TestDialog dlg;
  dlg.EnsureInitialized();
  ASSERT_TRUE(dlg.HasSkin());
  // Each set below is a fresh copy of the complete one with a single fault, so a result of 0 can
  // only come from that piece: a missing pointer, a bitmap that was never made, or a missing
  // palette.
  SkinPieces missing = SkinPieces::Global();
  missing.lowerLeft = nullptr;
  EXPECT_EQ(dlg.AttachSkin(missing), 0);
  CSkinBitmap empty;
  SkinPieces unmade = SkinPieces::Global();
  unmade.middle = &empty;
  EXPECT_EQ(dlg.AttachSkin(unmade), 0);
  SkinPieces noPalette = SkinPieces::Global();
  noPalette.palette = nullptr;
  EXPECT_EQ(dlg.AttachSkin(noPalette), 0);
}

TEST(AppDialog, SkinIsPaintedBehindTheControls) {
  SkinLoaded loaded(true);
  TestDialog dlg;
  dlg.EnsureInitialized();
  const QImage shot = dlg.grab().toImage();
  const QImage& corner = g_BkgUL.Image();
  const QImage& top = g_BkgTop.Image();
  // The top piece repeats every 117 pixels from x = 40. The samples 45 and 100 fall on its columns
  // 5 and 60, while 160 gives 120 % 117 = 3 and so checks the repeat. The corners are compared at
  // the window's outermost columns.
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(shot.pixel(0, y), corner.pixel(0, y)) << y;
    EXPECT_EQ(shot.pixel(shot.width() - 1, y), g_BkgUR.Image().pixel(40, y)) << y;
    // The top edge from the inner left: piece column (x - 40) % 117.
    for (int x : {45, 100, 160}) EXPECT_EQ(shot.pixel(x, y), top.pixel((x - 40) % 117, y)) << x << "," << y;
  }
  EXPECT_EQ(shot.pixel(0, shot.height() - 1), g_BkgLL.Image().pixel(0, 40));
}

TEST(AppDialog, StaticControlsAreWhiteAndButtonsKeepTheirColours) {
  TestDialog dlg;
  dlg.EnsureInitialized();
  // The front child is the "Name:" label, the first entry of kControls.
  auto* label = qobject_cast<QLabel*>(platform::ChildWindows(&dlg).front());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(IsStaticColored(label));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_TRUE(IsStaticColored(dlg.GetDlgItem(1002)));
  EXPECT_FALSE(IsStaticColored(dlg.GetDlgItem(1)));
  auto* edit = dlg.Item<QLineEdit>(1001);
  EXPECT_FALSE(IsStaticColored(edit));
  // An edit turns static when it becomes read-only or disabled.
  edit->setReadOnly(true);
  // Grabbing renders the dialog, which sends the edit the paint event on which the filter looks at
  // its read-only state again.
  dlg.grab();
  EXPECT_TRUE(IsStaticColored(edit));
  edit->setReadOnly(false);
  dlg.grab();
  EXPECT_FALSE(IsStaticColored(edit));
  // No grab is needed here: disabling sends a change event at once, and the filter handles that
  // too.
  edit->setEnabled(false);
  EXPECT_TRUE(IsStaticColored(edit));
}

TEST(AppDialog, ToolTipKeysOfStandardButtonsAndOtherControls) {
  // Only the tips written here: the Cancel button (2) has none of its own, whatever tips other
  // tests of this process stored before.
  platform::ProfileStore::Instance().DeleteKey(platform::AppProfileKey("ToolTips"));
  // OK has the key of its bare id, shared by all dialogs, while the other controls use 207 x 10000
  // + id, which makes 2071001 for the edit.
  platform::WriteProfileString("ToolTips", "English-1", "Accept the name");
  platform::WriteProfileString("ToolTips", "English-2071001", std::string(100, 'n'));
  platform::WriteProfileString("ToolTips", "English-2071002", "");
  TestDialog dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.ToolTipText(dlg.GetDlgItem(1)), "Accept the name");
  // Of the 100 characters stored, 79 come back: the reader cuts longer tips.
  EXPECT_EQ(dlg.ToolTipText(dlg.GetDlgItem(1001)), std::string(79, 'n'));
  EXPECT_EQ(dlg.ToolTipText(dlg.GetDlgItem(1002)), "");
  EXPECT_EQ(dlg.ToolTipText(dlg.GetDlgItem(2)), "");
}

TEST(AppDialog, StaticTextsAreNoTools) {
  TestDialog dlg;
  dlg.EnsureInitialized();
  ToolTipControl& tips = dlg.ToolTip();
  // Six controls less the two static texts leave the edit, the check box and the two buttons.
  EXPECT_EQ(tips.ToolCount(), 4);
  for (QWidget* child : platform::ChildWindows(&dlg))
    EXPECT_EQ(tips.HasTool(child), platform::WindowId(child) != kStaticId) << platform::WindowId(child);
  EXPECT_EQ(tips.DelayTime(), 500);
}

TEST(AppDialog, TooltipSettingIsFixedWhenTheDialogIsMade) {
  platform::WriteProfileString("ToolTips", "English-2071001", "Type the course's name");
  std::unique_ptr<TestDialog> off;
  {
    ToolTips setting(0);
    off = std::make_unique<TestDialog>();
    off->EnsureInitialized();
  }
  // The setting is on from here, yet the first dialog read 0 in its constructor and must go on
  // relaying nothing.
  ToolTips setting(1);
  QWidget* edit = off->GetDlgItem(1001);
  SendMouse(edit, QEvent::MouseMove, Qt::NoButton);
  EXPECT_EQ(off->ToolTip().RelayedCount(), 0);
  EXPECT_FALSE(off->ToolTip().IsActive());

  TestDialog on;
  on.EnsureInitialized();
  QWidget* onEdit = on.GetDlgItem(1001);
  SendMouse(onEdit, QEvent::MouseMove, Qt::NoButton);
  EXPECT_EQ(on.ToolTip().HotTool(), onEdit);
  EXPECT_EQ(on.ToolTip().PopUp(), "Type the course's name");
  SendMouse(onEdit, QEvent::MouseButtonPress, Qt::LeftButton);
  // A press takes the visible tip away.
  EXPECT_EQ(on.ToolTip().ShownText(), "");
  SendMouse(onEdit, QEvent::MouseButtonRelease, Qt::LeftButton);
  SendMouse(onEdit, QEvent::MouseButtonDblClick, Qt::LeftButton);
  SendMouse(onEdit, QEvent::MouseButtonPress, Qt::MiddleButton);
  // Five events were sent and four are counted, so one of the types is not relayed. The filter
  // judges by type alone, which is why the middle press counts just as the left one does.
  EXPECT_EQ(on.ToolTip().RelayedCount(), 4);
}

TEST(AppDialog, HelpAsksForDialogIdTimesTenThousandPlusControlId) {
  std::vector<HelpRequest> asked;
  SetHelpHandler([&](const HelpRequest& r) { asked.push_back(r); });
  TestDialog dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.GetHelpId(), 207u);
  EXPECT_TRUE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
  SendKey(dlg.GetDlgItem(1001), Qt::Key_F1);
  QHelpEvent whatsThis(QEvent::WhatsThis, QPoint(2, 2), dlg.GetDlgItem(1002)->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(dlg.GetDlgItem(1002), &whatsThis);
  const QPoint inside = dlg.GetDlgItem(2)->geometry().center();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, dlg.mapToGlobal(inside));
  // The event goes to the dialog with a point inside Cancel, so the dialog itself has to find the
  // button under it.
  QApplication::sendEvent(&dlg, &menu);
  // The handler refers to the local list, so it is removed before the first ASSERT, which would
  // leave the function on failure.
  SetHelpHandler(nullptr);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].command, HelpCommand::Window);
  EXPECT_EQ(asked[0].contextId, 2071001u);
  EXPECT_EQ(asked[1].contextId, 2071002u);
  EXPECT_EQ(asked[2].command, HelpCommand::ContextMenu);
  // Cancel has id 2, and 207 x 10000 + 2 gives 2070002. Unlike its tooltip key, a standard
  // button's help id includes the dialog.
  EXPECT_EQ(asked[2].contextId, 2070002u);
}

TEST(AppDialog, RightClickOnTheSurfaceOrAStaticOpensTheEditor) {
  // The scripted answer closes the editor wherever it opens; without it the run would wait for a
  // user.
  testing_support::ScopedAnswers answers("default");
  struct Case { const char* where; int id; bool opens; };
  const Case cases[] = {{"surface", 0, true}, {"static text", kStaticId, true}, {"button", 2, false},
                        {"edit", 1001, false}, {"check box", 1002, false}};
  for (const Case& c : cases) {
    TestDialog dlg;
    dlg.EnsureInitialized();
    QWidget* target = &dlg;
    // Three pixels in from the lower right corner lies in the margin, clear of every control.
    QPoint at(dlg.width() - 3, dlg.height() - 3);
    if (c.id != 0) {
      target = c.id == kStaticId ? platform::ChildWindows(&dlg).front() : dlg.GetDlgItem(c.id);
      at = QPoint(2, 2);
    }
    ::testing::internal::CaptureStderr();
    SendMouse(target, QEvent::MouseButtonPress, Qt::RightButton, at);
    const std::vector<std::string> lines = DialogLines(::testing::internal::GetCapturedStderr());
    // Each dialog that runs logs one line, so the number of lines tells whether the editor opened.
    EXPECT_EQ(lines.size(), c.opens ? 1u : 0u) << c.where;
    if (c.opens && !lines.empty()) {
      EXPECT_EQ(lines[0].rfind("dialog: Translation Editor -> ", 0), 0u) << lines[0];
    }
  }
  // Leaves the table empty for later tests, whatever the editor put there.
  g_TranslationTable.RemoveAll();
}

TEST(AppDialog, TranslationsReplaceCaptionAndTextsWhenItOpens) {
  g_TranslationTable.RemoveAll();
  // The entries are keyed by the 1 that OnInitDialog passes to TranslateWindow, then the dialog id
  // and the control id; control 0 stands for the caption.
  g_TranslationTable.Set(1, 207, 0, "Kursname");
  g_TranslationTable.Set(1, 207, 1002, "Merken");
  g_TranslationTable.Set(1, 207, kStaticId, "Beschriftung");
  g_TranslationTable.Set(1, 207, 2, "");  // empty: the template's text stays
  // Control 1 exists in dialog 207 as well, so OK keeping its text shows that entries of other
  // dialogs are not mixed in.
  g_TranslationTable.Set(1, 208, 1, "Other dialog");
  TestDialog dlg;
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.windowTitle(), "Kursname");
  EXPECT_EQ(dlg.GetDlgItemText(1002), "Merken");
  EXPECT_EQ(dlg.GetDlgItemText(2), "Cancel");
  EXPECT_EQ(dlg.GetDlgItemText(1), "OK");
  // Both static texts share the id, so both show its translation.
  int statics = 0;
  for (QWidget* child : platform::ChildWindows(&dlg))
    if (platform::WindowId(child) == kStaticId) {
      EXPECT_EQ(qobject_cast<QLabel*>(child)->text(), "Beschriftung");
      ++statics;
    }
  EXPECT_EQ(statics, 2);
  g_TranslationTable.RemoveAll();
}

TEST(AppDialog, ModalRunAnswersHeadless) {
  struct Case { const char* answers; int result; const char* line; };
  // Cancel, the default button and a typed text are tried in turn; a text answer ends the run with
  // OK as well.
  const Case cases[] = {{"cancel", platform::kIdCancel, "dialog: Course Name -> cancel"},
                        {"default", platform::kIdOk, "dialog: Course Name -> ok"},
                        {"text=Safety course", platform::kIdOk, "dialog: Course Name -> text=Safety course"}};
  for (const Case& c : cases) {
    testing_support::ScopedAnswers answers(c.answers);
    TestDialog dlg;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dlg.DoModal(), c.result) << c.answers;
    EXPECT_EQ(DialogLines(::testing::internal::GetCapturedStderr()), std::vector<std::string>{c.line});
  }
}

// A dialog that ends itself while it is set up (Audio Playback on a file no device plays, after
// the player's box) has nothing to show: run modally it returns its result without showing, and
// made modeless it does not show. Shown, the learner met the dialog after the box, and its Play
// brought the same box again.
TEST(AppDialog, ADialogEndedWhileItIsSetUpIsNeverShown) {
  class EndsAtOnce : public CAppDialog {
   public:
    EndsAtOnce() : CAppDialog(&kTemplate, nullptr) {}

   protected:
    BOOL OnInitDialog() override {
      // The base setup runs in full before the dialog ends itself, so the case covers a dialog
      // that is complete but already finished.
      CAppDialog::OnInitDialog();
      EndDialog(platform::kIdCancel);
      return 1;
    }
  };
  {
    EndsAtOnce dlg;
    bool shown = false;
    // Were it shown, this ends its run (with a result no button gives) and tells.
    QTimer watch;
    // A zero interval fires on every pass of the event loop, so even a short showing would be
    // noticed.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &dlg, [&] {
      if (!dlg.isVisible()) return;
      shown = true;
      dlg.done(99);
    });
    watch.start();
    EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dlg.isVisible());
  }
  EndsAtOnce modeless;
  // A modeless dialog has no modal result to hand back, so Create reports the early end with 0.
  EXPECT_EQ(modeless.Create(), 0);
  EXPECT_FALSE(modeless.isVisible());
}

TEST(AppDialog, ControlSourceAidNamesTheDialogOrSaysTheHeaderIsMissing) {
  const std::string dir = testenv::MakeTempDir("source");
  // The header is looked up in the working folder, so the test moves into an empty temporary one
  // and must remember where it came from.
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  TestDialog dlg;
  {
    testing_support::CapturedMessages messages;
    dlg.ShowControlSource();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Could not Open Resource.h");
  }
  // One define is enough for the second run: its value 207 matches the template id, and its name
  // appears in the box.
  std::ofstream(dir + "/Resource.h") << "#define IDD_COURSE_NAME 207\n";
  {
    testing_support::CapturedMessages messages;
    dlg.ShowControlSource();
    ASSERT_EQ(messages.boxes.size(), 1u);
    // Only the beginning is compared, since what follows depends on a class-wizard file that this
    // test does not create.
    EXPECT_EQ(messages.boxes[0].text.rfind("ID:IDD_COURSE_NAME\nClass:", 0), 0u) << messages.boxes[0].text;
    EXPECT_EQ(messages.boxes[0].type, platform::kMbOk | platform::kMbIconExclamation);
  }
  // The working folder belongs to the whole process; without this, later tests would run in the
  // temporary one.
  ASSERT_EQ(::chdir(previous), 0);
}
