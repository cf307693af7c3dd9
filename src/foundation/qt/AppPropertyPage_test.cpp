/*
 * Runs property pages built from two small templates, first alone and then inside a sheet, without
 * a user. Input comes as synthetic mouse events, dialogs leave lines on stderr that the tests
 * capture, and the drawn result is read back from grabbed images. The skin, the tooltip setting,
 * the translation table, the profile and the help handler are shared by the whole process, so the
 * tests set those they depend on.
 */
#include "foundation/qt/AppPropertyPage.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include "foundation/qt/AppTabCtrl.h"

#include "foundation/Settings.h"
#include "foundation/TranslationTable.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/AppPropertySheet.h"
#include "foundation/qt/StaticColors.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/ProfileStore.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Dialogs.h"
#include "resources/Resource.h"

using namespace dialog_testing;

namespace {

// The first label has the shared id IDC_STATIC, so the tests reach it as the first child window
// instead of by id; keep it in front.
constexpr res::ControlTemplate kPageControls[] = {
    {res::ControlKind::Static, res::IDC_STATIC, "Caption text", 7, 9, 60, 8},
    {res::ControlKind::Static, 1301, "Disabled label", 7, 22, 60, 8, res::kDisabled},
    {res::ControlKind::Edit, 1302, "read only", 70, 7, 80, 14, res::kReadOnly},
    {res::ControlKind::PushButton, 1, "Apply here", 70, 30, 50, 14},
};
constexpr res::DialogTemplate kPage{512, "Scoring", 160, 60, kPageControls};
constexpr res::DialogTemplate kSecondPage{513, "Report", 120, 90, {}};

// Counts OnOK calls, to show which pages a sheet's OK reaches.
class CountingPage : public CAppPropertyPage {
 public:
  explicit CountingPage(const res::DialogTemplate* t) : CAppPropertyPage(t) {}
  void OnOK() override { ++oks; }
  int oks = 0;
};

}  // namespace

TEST(AppPropertyPage, ToolTipKeysUsePageIdForEveryControl) {
  // This key names control 1 without a page; the page must pass it over for 5120001, made of page
  // 512 and control 1.
  platform::WriteProfileString("ToolTips", "English-1", "shared by dialogs");
  platform::WriteProfileString("ToolTips", "English-5120001", "page button");
  platform::WriteProfileString("ToolTips", "English-5121301", "label tip");
  CAppPropertyPage page(&kPage);
  page.EnsureInitialized();
  EXPECT_EQ(page.ToolTipText(page.GetDlgItem(1)), "page button");
  EXPECT_EQ(page.ToolTipText(page.GetDlgItem(1301)), "label tip");
  // Every child is a tool, static texts included.
  EXPECT_EQ(page.ToolTip().ToolCount(), 4);
  EXPECT_TRUE(page.ToolTip().HasTool(platform::ChildWindows(&page).front()));
}

TEST(AppPropertyPage, StaticTextsOfAPageGoOverThePageToTheirTool) {
  // On just while the page is built, since the constructor copies the setting; resetting it
  // afterwards leaves this page's tips on.
  g_ViewToolTips = 1;
  platform::WriteProfileString("ToolTips", "English-5121301", "label tip");
  CAppPropertyPage page(&kPage);
  page.EnsureInitialized();
  g_ViewToolTips = 0;
  QWidget* label = page.GetDlgItem(1301);
  // The label lets the mouse through: the page hears the move and finds the tool under it.
  SendMouse(&page, QEvent::MouseMove, Qt::NoButton, label->geometry().center());
  EXPECT_EQ(page.ToolTip().HotTool(), label);
  EXPECT_EQ(page.ToolTip().PopUp(), "label tip");
}

TEST(AppPropertyPage, NeitherGrowsNorMovesAndColoursStaticsByState) {
  CAppPropertyPage page(&kPage);
  page.EnsureInitialized();
  // The template is in dialog units, so the expected pixels depend on the page's font.
  EXPECT_EQ(page.size(), platform::DialogRectToPixels(page.font(), QRect(0, 0, 160, 60)).size());
  EXPECT_EQ(page.GetDlgItem(1302)->pos(), platform::DialogRectToPixels(page.font(), QRect(70, 7, 80, 14)).topLeft());
  QWidget* enabledLabel = platform::ChildWindows(&page).front();
  EXPECT_EQ(enabledLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
  QWidget* disabledLabel = page.GetDlgItem(1301);
  EXPECT_EQ(disabledLabel->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
  // A read-only edit keeps its own colours on a page.
  EXPECT_FALSE(IsStaticColored(page.GetDlgItem(1302)));
  // The change of state passes the page's event filter, which turns the label from black to white
  // with no further call from here.
  disabledLabel->setEnabled(true);
  EXPECT_EQ(disabledLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST(AppPropertyPage, BackgroundIsTheTiledMiddlePiece) {
  CAppPropertyPage page(&kPage);
  {
    // Without a skin the bitmap has no image, so initialisation leaves the background unset. It
    // runs once per page, which is why the skin loaded further down must be set by hand.
    SkinLoaded loaded(false);
    page.EnsureInitialized();
    EXPECT_EQ(page.Background(), nullptr);
  }
  CSkinBitmap unmade;
  EXPECT_EQ(page.SetBackground(&unmade, &g_BkgMidPalette.Palette()), 0);
  EXPECT_EQ(page.SetBackground(&g_BkgMid, nullptr), 0);
  SkinLoaded loaded(true);
  ASSERT_EQ(page.SetBackground(&g_BkgMid, &g_BkgMidPalette.Palette()), 1);
  const QImage shot = page.grab().toImage();
  const QImage& mid = g_BkgMid.Image();
  // Tiling starts at the page's corner, so a pixel maps back by remainder: with a piece 64 wide, x
  // = 200 would be column 8.
  for (QPoint p : {QPoint(0, 0), QPoint(3, 50), QPoint(200, 40)})
    EXPECT_EQ(shot.pixel(p), mid.pixel(p.x() % mid.width(), p.y() % mid.height())) << p.x() << "," << p.y();
}

TEST(AppPropertyPage, RightClickEditsThePagesTextsAndHelpOpensTheContents) {
  testing_support::ScopedAnswers answers("default");
  // Emptied first, so an entry found below was made during this test.
  g_TranslationTable.RemoveAll();
  CAppPropertyPage page(&kPage);
  page.EnsureInitialized();
  ::testing::internal::CaptureStderr();
  SendMouse(&page, QEvent::MouseButtonPress, Qt::RightButton, QPoint(page.width() - 2, page.height() - 2));
  // A right click on a button is not one on the surface, so the single dialog line must come from
  // the click before.
  SendMouse(page.GetDlgItem(1), QEvent::MouseButtonPress, Qt::RightButton);
  const std::vector<std::string> lines = DialogLines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(g_TranslationTable.Find(0, 512, 1302), 0);
  g_TranslationTable.RemoveAll();

  std::vector<HelpRequest> asked;
  SetHelpHandler([&](const HelpRequest& r) { asked.push_back(r); });
  EXPECT_EQ(page.OnCommandHelp(), 1);
  // The handler holds a reference to the local vector and must be gone before that is.
  SetHelpHandler(nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].command, HelpCommand::Finder);
}

TEST(AppPropertySheet, PagesAreInitialisedWhenShownAndOkReachesThem) {
  SkinLoaded loaded(true);
  testing_support::ScopedAnswers answers("default");
  CountingPage first(&kPage), second(&kSecondPage);
  CAppPropertySheet sheet("Function Button", nullptr);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  sheet.EnsureInitialized();
  EXPECT_TRUE(sheet.HasSkin());
  EXPECT_EQ(sheet.TabControl()->GetItemCount(), 2);
  EXPECT_EQ(sheet.TabControl()->GetItemText(1), "Report");
  EXPECT_TRUE(sheet.TabControl()->HasBackground());
  EXPECT_TRUE(first.isVisibleTo(&sheet));
  EXPECT_FALSE(second.isVisibleTo(&sheet));
  // The user picks the second tab.
  sheet.TabControl()->ChangeSelection(1);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_TRUE(second.isVisibleTo(&sheet));
  EXPECT_FALSE(first.isVisibleTo(&sheet));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sheet.DoModal(), platform::kIdOk);
  EXPECT_EQ(DialogLines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"dialog: Function Button -> ok"});
  // The second page is in front here, yet OK must reach the first as well.
  EXPECT_EQ(first.oks, 1);
  EXPECT_EQ(second.oks, 1);
  const QImage shot = sheet.grab().toImage();
  EXPECT_EQ(shot.pixel(0, 0), g_BkgUL.Image().pixel(0, 0));
}
