// What a person sees of the framework's dialogs: every caption whole, every control inside the
// window, and the skin's corners where the skin says.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <memory>

#include "foundation/qt/ConfirmBoxDlg.h"
#include "foundation/qt/EditToolTipDlg.h"
#include "foundation/qt/SmallDialogs.h"
#include "foundation/qt/ToolTipManagerDlg.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "platform/MessageBox.h"
#include "resources/ButtonEditorIds.h"

using dialog_testing::ClippedTexts;

namespace {

// Both checks return lists of offenders, so comparing with an empty list makes a failure print
// which captions or controls are wrong. The dialog is shown first so that it is measured as
// displayed.
void ExpectWholeAndInside(QWidget& dlg, const std::string& name) {
  dlg.show();
  EXPECT_EQ(ClippedTexts(&dlg), std::vector<std::string>{}) << name;
  EXPECT_EQ(dialog_testing::ControlsOutside(&dlg), std::vector<std::string>{}) << name;
}

}  // namespace

TEST(DialogLook, TemplateDialogsShowEveryCaptionWholeWithTheSkin) {
  // Declared first, so the skin object outlives every dialog made below.
  dialog_testing::SkinLoaded skin(true);
  // Factories rather than dialogs, so each dialog is built while the skin is loaded and is gone
  // before the next one.
  struct Case { const char* name; std::function<std::unique_ptr<CTemplateDialog>()> make; };
  const Case cases[] = {
      {"alert", [] { return std::make_unique<CAlertDlg>(nullptr); }},
      {"edit number", [] { return std::make_unique<CEditNumberDlg>(nullptr); }},
      {"edit text", [] { return std::make_unique<CEditTextDlg>(nullptr); }},
      {"change password", [] { return std::make_unique<CChangePasswordDlg>(nullptr); }},
      {"save before closing", [] { return std::make_unique<CSaveBeforeClosingDlg>(nullptr); }},
      {"tool bars", [] { return std::make_unique<CToolBarsDlg>(nullptr); }},
      {"dump hotspot", [] { return std::make_unique<CDumpHotspotDlg>(nullptr); }},
      {"edit tool tip", [] { return std::make_unique<CEditToolTipDlg>(nullptr); }},
      {"tool tip manager", [] { return std::make_unique<CToolTipManagerDlg>(nullptr); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CTemplateDialog> dlg = c.make();
    // The dialog is shown without DoModal, so the initialisation has to be asked for before
    // measuring.
    dlg->EnsureInitialized();
    ExpectWholeAndInside(*dlg, c.name);
  }
}

// The function-button editor's pages and the style lists, built straight from their templates.
TEST(DialogLook, ButtonEditorAndStyleListTemplatesShowEveryCaptionWhole) {
  dialog_testing::SkinLoaded skin(true);
  for (int id : {res::IDD_FB_JUMP_PAGE, res::IDD_FB_MEDIA, res::IDD_FB_TIMING, res::IDD_FB_FUNCTION,
                 res::IDD_FB_BUTTON_FACE, res::IDD_STYLE_LIST, res::IDD_STYLE_LIST_BOUND, res::IDD_FB_ANSWER,
                 res::IDD_FB_TEXT, res::IDD_FB_TEST, res::IDD_FB_EXTERNAL, res::IDD_FB_SCRIPT}) {
    // A missing template stops the test with its id, before a dialog is built from it.
    ASSERT_NE(res::FindDialogTemplate(id), nullptr) << id;
    CTemplateDialog dlg(static_cast<uint32_t>(id), nullptr);
    dlg.EnsureInitialized();
    ExpectWholeAndInside(dlg, std::to_string(id));
  }
}

TEST(DialogLook, ConfirmationBoxesShowEveryButtonWholeAndCentred) {
  dialog_testing::SkinLoaded skin(true);
  using namespace platform;
  for (uint32_t type : {kMbOk, kMbOkCancel, kMbYesNoCancel, kMbYesNo}) {
    CConfirmBoxDlg dlg(nullptr, {"Halvenworks", "Save the changes made to this page before going on?",
                                 confirm::TypeWithDefaultIcon(type), "BookAdvanceNext"});
    ExpectWholeAndInside(dlg, std::to_string(type));
    // right() is the last pixel inside, so subtracting 1 more gives the free columns: width 300
    // and right 279 leave 20.
    EXPECT_GE(dlg.width() - dlg.TextControl()->geometry().right() - 1, dlg.IconControl()->x())
        << "the text keeps the icon's margin on the right";
    const QList<QPushButton*> buttons = dlg.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(buttons.isEmpty());
    // Qt lists children in the order they were made, so this relies on the buttons being created
    // from left to right.
    const int rowLeft = buttons.front()->geometry().left(), rowRight = buttons.back()->geometry().right();
    // The difference between the left and right margins. In a width of 300, a row from 100 to 199
    // gives 100 + 199 + 1 - 300 = 0; a difference of up to 2 is accepted, which is one pixel off
    // the centre.
    EXPECT_LE(std::abs((rowLeft + rowRight + 1) - dlg.width()), 2) << "the row is centred, type " << type;
    for (QPushButton* b : buttons) EXPECT_EQ(b->width(), buttons.front()->width()) << type;
  }
}
