/*
 * Drives the background colour dialog with synthetic mouse clicks and checks its controls, its
 * m_choice and the gradient window behind it. The tests build a window through Gradient, and most
 * turn it into a choice with OpenBackgroundColor and call EnsureInitialized, which sets up the
 * controls without a modal loop. Where a modal dialog does run, ScopedAnswers supplies the answer
 * and the line written to stderr shows which dialog was asked.
 */
#include "images/qt/BackgroundColorDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <cstdlib>
#include <string>

#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "images/Gradient.h"
#include "resources/Resource.h"

namespace {

using dialog_testing::SendMouse;

// Qt buttons report a click on release after a press, so both events are sent. The ASSERT leaves
// only this helper when the control is missing; the calling test goes on.
void Click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton);
}

// A missing control counts as not checked, so a wrong id fails the expectation instead of
// crashing.
bool Checked(const images::CBackgroundColorDlg& dlg, int id) {
  auto* b = dlg.Item<QAbstractButton>(id);
  return b && b->isChecked();
}

// A gradient window with its settings as a page would have loaded them.
struct Gradient {
  // The slots do not follow the argument order: the type sits in 5, after the solid flag in 3 and
  // its colour in 4. Slot 2 is not set here.
  images::CGradientWnd wnd{nullptr};
  Gradient(int32_t colour, int32_t direction, int32_t type, int32_t solid, uint32_t solidColour) {
    wnd.m_values[0] = colour, wnd.m_values[1] = direction, wnd.m_values[5] = type;
    wnd.m_values[3] = solid, wnd.m_values[4] = static_cast<int32_t>(solidColour);
  }
};

}  // namespace

// The last two rows hold values out of range: colour 0 opens on blue, and directions 9 and -4 both
// open on top to bottom. Colour numbers do not follow the order of the control ids either, since 3
// is yellow and 4 is blue.
TEST(BackgroundColorDialog, OpensOnTheWindowsSettingsWithTheGroupsItsTypeEnables) {
  const struct {
    int32_t colour, direction, type;
    int colourId, directionId, typeId;
    bool colourGroup, select, swatch;
  } cases[] = {
      {4, 1, 0, res::IDC_BKG_BLUE, res::IDC_BKG_BOTTOM_TO_TOP, res::IDC_BKG_GRADIENT, true, false, false},
      {3, 2, 0, res::IDC_BKG_YELLOW, res::IDC_BKG_LEFT_TO_RIGHT, res::IDC_BKG_GRADIENT, true, false, false},
      {7, 3, 1, res::IDC_BKG_GRAY, res::IDC_BKG_RIGHT_TO_LEFT, res::IDC_BKG_SOLID, false, true, true},
      {0, 9, 0, res::IDC_BKG_BLUE, res::IDC_BKG_TOP_TO_BOTTOM, res::IDC_BKG_GRADIENT, true, false, false},
      {1, -4, 2, res::IDC_BKG_RED, res::IDC_BKG_TOP_TO_BOTTOM, res::IDC_BKG_IMAGE, false, false, false},
  };
  for (const auto& c : cases) {
    // The solid flag goes in as 0 even for type 1, yet 1 is expected below: opening the dialog
    // must work it out from the type.
    Gradient g(c.colour, c.direction, c.type, 0, 0x0000FF);
    images::CBackgroundColorDlg dlg;
    dlg.m_choice = images::OpenBackgroundColor(g.wnd);
    dlg.EnsureInitialized();
    // Names the failing row in the messages, such as "7/3/1" for the gray solid one.
    const std::string at = std::to_string(c.colour) + "/" + std::to_string(c.direction) + "/" + std::to_string(c.type);
    EXPECT_EQ(dlg.GetWindowText(), "Background Color");
    EXPECT_TRUE(Checked(dlg, c.colourId)) << at;
    EXPECT_TRUE(Checked(dlg, c.directionId)) << at;
    EXPECT_TRUE(Checked(dlg, c.typeId)) << at;
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_BKG_GREEN)->isEnabled(), c.colourGroup) << at;
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_BKG_LEFT_TO_RIGHT)->isEnabled(), c.colourGroup) << at;
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_BKG_SELECT)->isEnabled(), c.select) << at;
    EXPECT_EQ(dlg.m_choice.solid, c.type == 1 ? 1 : 0) << at;
    ASSERT_NE(dlg.Swatch(), nullptr);
    EXPECT_EQ(dlg.Swatch()->Painted(), c.swatch) << at;
    // The image controls stay out of sight whatever the type.
    EXPECT_TRUE(dlg.GetDlgItem(res::IDC_BKG_IMAGE)->isHidden());
    EXPECT_TRUE(dlg.GetDlgItem(res::IDC_BKG_IMAGE_FILE)->isHidden());
  }
}

TEST(BackgroundColorDialog, ClickedChoicesReachTheWindowOnOkAndSelectPaintsTheSwatch) {
  Gradient g(4, 1, 0, 0, 0x808080);
  g.wnd.CreateGradientPalette(1);
  // Taken after the first palette is built, so a different number at the end can only come from a
  // later rebuild.
  const uint64_t before = g.wnd.Generation();
  images::CBackgroundColorDlg dlg;
  dlg.m_choice = images::OpenBackgroundColor(g.wnd);
  dlg.EnsureInitialized();
  // Colour and direction are clicked while the type is still gradient. Choosing solid disables
  // both groups, and a disabled button ignores the mouse.
  Click(dlg.GetDlgItem(res::IDC_BKG_CYAN));
  Click(dlg.GetDlgItem(res::IDC_BKG_RIGHT_TO_LEFT));
  // Solid: the colour groups go off, Select comes on; the swatch waits for a colour.
  Click(dlg.GetDlgItem(res::IDC_BKG_SOLID));
  EXPECT_FALSE(dlg.GetDlgItem(res::IDC_BKG_CYAN)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(res::IDC_BKG_SELECT)->isEnabled());
  EXPECT_FALSE(dlg.Swatch()->Painted());
  {
    // The colour chooser starts at black; OK takes it.
    testing_support::ScopedAnswers answers("ok");
    // The chooser reports itself on stderr, so exactly one line shows that Select opened one
    // dialog.
    testing::internal::CaptureStderr();
    Click(dlg.GetDlgItem(res::IDC_BKG_SELECT));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog_testing::DialogLines(err).size(), 1u) << err;
  }
  EXPECT_TRUE(dlg.Swatch()->Painted());
  // Black is also the swatch's initial value, so this alone would prove little; Painted above and
  // the pixel below show that it was really filled.
  EXPECT_EQ(dlg.Swatch()->Colour(), 0u);
  EXPECT_EQ(dlg.Swatch()->grab().toImage().pixelColor(dlg.Swatch()->width() / 2, dlg.Swatch()->height() / 2),
            QColor(0, 0, 0));
  Click(dlg.GetDlgItem(res::IDOK));
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  // The clicks have changed only the dialog's copy; the window takes the settings here.
  images::ApplyBackgroundColor(dlg.m_choice, g.wnd);
  // Cyan is 6 and right to left is 3: both choices outlive the disabling of their groups.
  EXPECT_EQ(g.wnd.ColourIndex(), 6);
  EXPECT_EQ(g.wnd.Direction(), 3);
  EXPECT_EQ(g.wnd.BackgroundType(), 1);
  EXPECT_TRUE(g.wnd.Solid());
  EXPECT_EQ(g.wnd.SolidColour(), 0u);
  EXPECT_EQ(g.wnd.m_bRemove, 0);
  // The palette was built again: one entry, the solid colour.
  EXPECT_NE(g.wnd.Generation(), before);
  EXPECT_EQ(g.wnd.Entries(), (std::vector<uint32_t>{0x000000}));
}

TEST(BackgroundColorDialog, DeleteClosesWithOkAndTheFlagAndCancelChangesNothing) {
  {
    Gradient g(2, 0, 0, 0, 0x808080);
    images::CBackgroundColorDlg dlg;
    dlg.m_choice = images::OpenBackgroundColor(g.wnd);
    dlg.EnsureInitialized();
    // Delete ends the dialog by itself, with no click on OK, and reports the same result as OK.
    Click(dlg.GetDlgItem(res::IDC_BKG_DELETE));
    EXPECT_EQ(dlg.result(), platform::kIdOk);
    EXPECT_EQ(dlg.m_choice.remove, 1);
  }
  {
    Gradient g(2, 0, 0, 0, 0x808080);
    images::CBackgroundColorDlg dlg;
    dlg.m_choice = images::OpenBackgroundColor(g.wnd);
    dlg.EnsureInitialized();
    Click(dlg.GetDlgItem(res::IDC_BKG_PURPLE));
    Click(dlg.GetDlgItem(res::IDCANCEL));
    EXPECT_EQ(dlg.result(), platform::kIdCancel);
  }
}

// The window's Edit command runs the installed dialog; headless it is answered from the list.
TEST(BackgroundColorDialog, TheWindowsEditRunsTheDialogAndAppliesOnlyOk) {
  // The hook is global to the process, which is why the test takes it out again at the end.
  images::InstallBackgroundColorDialog();
  const struct {
    const char* answer;
    int result;
  } cases[] = {{"cancel", platform::kIdCancel}, {"ok", platform::kIdOk}};
  for (const auto& c : cases) {
    Gradient g(5, 2, 0, 0, 0x123456);
    g.wnd.m_values[2] = 220;
    testing_support::ScopedAnswers answers(c.answer);
    testing::internal::CaptureStderr();
    // The command returns false for either answer, so the outcome has to be read from the stored
    // chunk.
    EXPECT_FALSE(g.wnd.OnMenuCommand(images::CGradientWnd::kEditCommand));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog_testing::DialogLines(err), (std::vector<std::string>{std::string("dialog: Background Color -> ") + c.answer}));
    // OK takes the settings the dialog opened with: purple, left to right, gradient.
    EXPECT_EQ(g.wnd.ColourIndex(), 5) << c.answer;
    EXPECT_EQ(g.wnd.Direction(), 2) << c.answer;
    EXPECT_EQ(g.wnd.BackgroundType(), 0) << c.answer;
    // Only OK saves the chunk.
    int32_t stored = -1;
    // Each round has a fresh window, so after Cancel the variable must be absent, not merely
    // unchanged.
    EXPECT_EQ(g.wnd.GetDataChunk().GetInt(17001, stored) != 0, c.result == platform::kIdOk) << c.answer;
  }
  images::SetBackgroundColorDialog(nullptr);
}

// Type 1 paints the swatch on opening, so the picture shows the colour without a click.
TEST(BackgroundColorDialog, Screenshot) {
  Gradient g(4, 1, 1, 1, 0x3080C0);
  images::CBackgroundColorDlg dlg;
  dlg.m_choice = images::OpenBackgroundColor(g.wnd);
  dlg.EnsureInitialized();
  const QImage shot = dlg.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(dialog_testing::ClippedTexts(&dlg).empty());
  // The swatch shows the solid colour (0x00BBGGRR 0x3080C0: red C0, green 80, blue 30).
  const QPoint centre = dlg.Swatch()->geometry().center();
  EXPECT_EQ(shot.pixelColor(centre), QColor(0xC0, 0x80, 0x30));
  // The picture is kept only when the variable names a directory. That directory must exist, or
  // the failed save fails the test.
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(demo) + "/background-color.png")));
  }
}
