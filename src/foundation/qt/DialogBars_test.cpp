/*
 * Tests the dialog bars, the bar host, the colour chooser and the placement window on real Qt
 * widgets. Bars created inside a frame live on the heap and are deleted by the frame, which is a
 * local. Several tests go through process-wide state (the main window, the help handler, the
 * chooser's static flags) and put it back, because later tests share the process.
 */
#include "foundation/qt/DialogBars.h"

#include <gtest/gtest.h>

#include <QTextEdit>
#include <QTimer>

#include "foundation/qt/AppColorDialog.h"
#include "foundation/qt/AppHelp.h"
#include "foundation/qt/PlacementWnd.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/WindowData.h"
#include "resources/Resource.h"

using namespace dialog_testing;

namespace {

// Keeps the sender and kind of each message in order of arrival and drops the payload; returning
// true reports the message as handled.
class Listener : public platform::WindowBase<QWidget> {
 public:
  using platform::WindowBase<QWidget>::WindowBase;
  std::vector<std::pair<QWidget*, uint32_t>> heard;

 protected:
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray&) override {
    heard.emplace_back(sender, kind);
    return true;
  }
};

}  // namespace

TEST(AppDialogBar, MovingStoresTheRectangleAndTellsEveryWindow) {
  QWidget frame;
  frame.resize(600, 400);
  platform::SetMainWindow(&frame);
  auto* listener = new Listener(&frame);
  auto* bar = new CAppDialogBar;
  ASSERT_EQ(bar->Create(&frame, res::IDD_EDIT_NUMBER, 0, 4711), 1);
  EXPECT_EQ(platform::WindowId(bar), 4711);
  EXPECT_NE(bar->GetDlgItem(res::IDC_VALUE_EDIT), nullptr);
  bar->SetName("TOOLBAR");
  EXPECT_STREQ(bar->GetName(), "TOOLB");
  bar->MoveWindow(20, 30, 150, 60, 1);
  EXPECT_EQ(bar->geometry(), QRect(20, 30, 150, 60));
  EXPECT_EQ(bar->m_stored.GetName(), "TOOLB");
  int32_t v[4] = {};
  // Slots 0 to 3 hold x, y, width and height, not the right and bottom edges: 20, 30, 150, 60.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(bar->m_stored.GetInt(i, v[i]));
  EXPECT_EQ((std::array{v[0], v[1], v[2], v[3]}), (std::array{20, 30, 150, 60}));
  ASSERT_EQ(listener->heard.size(), 1u);
  EXPECT_EQ(listener->heard[0], std::make_pair(static_cast<QWidget*>(bar), platform::kLayoutChanged));
  platform::SetMainWindow(nullptr);
}

TEST(AppDialogBar, RestoringTakesTheStoredValuesAndKeepsMissingOnes) {
  QWidget frame;
  frame.show();
  auto* bar = new CAppDialogBar;
  ASSERT_EQ(bar->Create(&frame, "#231", 0, 1), 1);
  auto* sibling = new QWidget(&frame);
  sibling->raise();
  CBarRectRecord stored;
  // Only x and width are stored. Slots 1 and 3 stay empty, so the bar keeps its own m_y of 12 and
  // m_height of 34, and the result is 5, 12, 77, 34.
  stored.SetInt(0, 5);
  stored.SetInt(2, 77);
  bar->m_stored = stored;
  bar->m_y = 12;
  bar->m_height = 34;
  // Zero means reading the record into the window. The sibling was raised above the bar
  // beforehand, so finding the bar at the front shows that restoring raises it too.
  bar->ExchangeRect(0);
  EXPECT_EQ(bar->geometry(), QRect(5, 12, 77, 34));
  EXPECT_EQ(platform::ChildWindows(&frame).front(), bar);
  // Raising another window leaves the bar on top once it moves again.
  sibling->raise();
  bar->MoveWindow(CRect(1, 2, 11, 22), 0);
  EXPECT_EQ(platform::ChildWindows(&frame).front(), bar);
  EXPECT_EQ(bar->Create(&frame, "NAMED", 0, 1), 0);
}

TEST(HelpDialogBar, HelpOpensTheContents) {
  std::vector<HelpRequest> asked;
  SetHelpHandler([&](const HelpRequest& r) { asked.push_back(r); });
  CHelpDialogBar bar;
  bar.OnHelp();
  // The handler holds a reference to the local list, so it is removed before the first assertion
  // that can leave the test.
  SetHelpHandler(nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].command, HelpCommand::Finder);
}

TEST(BarHost, HostedWindowFollowsTheBarsSize) {
  QWidget frame;
  frame.show();
  auto* host = new CBarHost;
  ASSERT_EQ(host->Create(&frame, 0, 0, 59000), 1);
  ASSERT_NE(host->Hosted(), nullptr);
  EXPECT_EQ(platform::WindowId(host->Hosted()), 7000);
  EXPECT_EQ(host->Hosted()->geometry(), QRect(10, 10, 100, 100));
  EXPECT_EQ(host->Tracker().m_nStyle, 10u);
  EXPECT_EQ(host->Tracker().GetHandleSize(), 12);
  host->resize(300, 200);
  // The hosted window keeps a margin of 10 on each side: 300 - 20 = 280 and 200 - 20 = 180. The
  // tracker's rectangle lies one pixel inside the host, from 1, 1 to 299, 199.
  EXPECT_EQ(host->Hosted()->geometry(), QRect(10, 10, 280, 180));
  EXPECT_EQ(host->Tracker().m_rect, CRect(1, 1, 299, 199));
  EXPECT_FALSE(host->Hosted()->isReadOnly());
  platform::SendWindowData(host, &frame, 0);
  EXPECT_TRUE(host->Hosted()->isReadOnly());
}

TEST(BarHost, DynamicLayout) {
  struct Case { const char* name; uint32_t mode; int length; int flag; CSize result; CSize docked; CSize floating; };
  // Stretching gives 32767 in one direction, the width with LM_HORZ and the height without, and
  // leaves the stored sizes alone. With LM_LENGTHY the length is a height (90 gives 200 x 90),
  // with mode 0 a width (240 gives 240 x 115); both go into the floating size, and into the docked
  // size only when the flag is set.
  const Case cases[] = {
      {"docked", LM_HORZDOCK, 50, 0, {200, 115}, {200, 115}, {200, 115}},
      {"docked stretched across", LM_HORZDOCK | LM_STRETCH | LM_HORZ, 50, 0, {32767, 115}, {200, 115}, {200, 115}},
      {"docked stretched down", LM_VERTDOCK | LM_STRETCH, 50, 0, {200, 32767}, {200, 115}, {200, 115}},
      {"floating last width", LM_MRUWIDTH, 50, 0, {200, 115}, {200, 115}, {200, 115}},
      {"floating height", LM_LENGTHY, 90, 0, {200, 90}, {200, 115}, {200, 90}},
      {"floating height, docked too", LM_LENGTHY, 90, 1, {200, 90}, {200, 90}, {200, 90}},
      {"floating width", 0, 240, 0, {240, 115}, {200, 115}, {240, 115}},
      {"floating width, docked too", 0, 240, 1, {240, 115}, {240, 115}, {240, 115}},
  };
  for (const Case& c : cases) {
    CBarHost host;
    host.m_floatChangesDocked = c.flag;
    EXPECT_EQ(host.CalcDynamicLayout(c.length, c.mode), c.result) << c.name;
    EXPECT_EQ(host.m_dockedSize, c.docked) << c.name;
    EXPECT_EQ(host.m_floatingSize, c.floating) << c.name;
  }
}

TEST(AppColorDialog, BehavesAsTheStandardChooserUntilTheEyeDropperPicks) {
  testing_support::ScopedAnswers answers("default");
  CAppColorDialog::s_picked = false;
  CAppColorDialog dlg(platform::MakeColorRef(10, 20, 30), 0, nullptr);
  EXPECT_EQ(dlg.GetColor(), platform::MakeColorRef(10, 20, 30));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  platform::ColorRef picked = 0;
  EXPECT_EQ(dlg.GetPickedColor(&picked), 0);

  QWidget swatch(&dlg);
  swatch.setGeometry(5, 5, 40, 20);
  // Stands in for reading the screen: every position gives the same colour, so the test does not
  // depend on what is displayed.
  auto screen = [](QPoint) { return platform::MakeColorRef(200, 100, 50); };
  QMouseEvent outside(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(dlg.mapToGlobal(QPoint(100, 100))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(CAppColorDialog::EyeDropperHook(&dlg, &swatch, &outside, screen));
  EXPECT_FALSE(CAppColorDialog::s_dragging);
  // Event positions are in the dialog's coordinates: 10, 10 there is 5, 5 within the swatch.
  QMouseEvent inside(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(swatch.mapToGlobal(QPoint(5, 5))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(CAppColorDialog::EyeDropperHook(&dlg, &swatch, &inside, screen));
  EXPECT_TRUE(CAppColorDialog::s_dragging);
  // Far outside the swatch, but a drag is under way, so the move is still taken and the colour
  // goes into the title.
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), QPointF(300, 300), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  EXPECT_TRUE(CAppColorDialog::EyeDropperHook(&dlg, &swatch, &move, screen));
  EXPECT_EQ(dlg.windowTitle(), "Color (200,100,50)");
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(300, 300), QPointF(300, 300), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  EXPECT_TRUE(CAppColorDialog::EyeDropperHook(&dlg, &swatch, &up, screen));
  EXPECT_FALSE(CAppColorDialog::s_dragging);
  EXPECT_EQ(dlg.result(), platform::kIdOk);
  ASSERT_EQ(dlg.GetPickedColor(&picked), 1);
  EXPECT_EQ(picked, platform::MakeColorRef(200, 100, 50));
  EXPECT_EQ(dlg.GetColor(), picked);
  CAppColorDialog::s_picked = false;
}

TEST(PlacementWnd, ClickPlacesAndEscapeOrRightButtonCancel) {
  WithAPerson person;
  QWidget page;
  page.resize(400, 300);
  page.show();
  struct Case { const char* name; std::function<void(QWidget*)> act; CRect placed; };
  // The 60 x 40 frame is centred on the click: 100 - 30 = 70 and 80 - 20 = 60, up to 130 and 100.
  // A cancelled run leaves the rectangle empty.
  const Case cases[] = {
      {"click",
       [](QWidget* p) {
         SendMouse(p, QEvent::MouseMove, Qt::NoButton, QPoint(100, 80));
         SendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 80));
         SendMouse(p, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 80));
       },
       CRect(70, 60, 130, 100)},
      {"release without press, then escape",
       [](QWidget* p) {
         // A release with no press before it places nothing, and a plain letter does not end the
         // run; Escape does.
         SendMouse(p, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 80));
         SendKey(p, Qt::Key_A);
         SendKey(p, Qt::Key_Escape);
       },
       CRect()},
      {"right button", [](QWidget* p) { SendMouse(p, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5)); },
       CRect()},
  };
  for (const Case& c : cases) {
    CPlacementWnd placement(60, 40);
    // Run does not return until the placing is over, so the input is queued first and arrives once
    // its event loop turns.
    QTimer::singleShot(0, &page, [&] { c.act(&page); });
    // Run returns 1 for a cancel as well; the empty rectangle is what tells the two apart.
    EXPECT_EQ(placement.Run(&page), 1) << c.name;
    EXPECT_EQ(placement.m_placement, c.placed) << c.name;
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.name;
  }
}

TEST(PlacementWnd, HeadlessPlacesOnTheCentreUnlessCancelled) {
  QWidget page;
  page.resize(400, 300);
  struct Case { const char* answers; CRect placed; const char* line; };
  // Qt's centre of a 400 x 300 rectangle is 199, 149, so the frame starts at 199 - 30 = 169 and
  // 149 - 20 = 129.
  const Case cases[] = {{"default", CRect(169, 129, 229, 169), "dialog: Placement -> ok"},
                        {"ok", CRect(169, 129, 229, 169), "dialog: Placement -> ok"},
                        {"cancel", CRect(), "dialog: Placement -> cancel"}};
  for (const Case& c : cases) {
    testing_support::ScopedAnswers answers(c.answers);
    CPlacementWnd placement(60, 40);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(placement.Run(&page), 1) << c.answers;
    EXPECT_EQ(DialogLines(::testing::internal::GetCapturedStderr()), std::vector<std::string>{c.line});
    EXPECT_EQ(placement.m_placement, c.placed) << c.answers;
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(placement.isVisible());
  }
}

TEST(PlacementWnd, RefusedWhileAnotherWindowHoldsTheMouse) {
  QWidget page, other;
  page.resize(200, 200);
  page.show();
  other.show();
  other.grabMouse();
  CPlacementWnd placement(10, 10);
  // A refusal returns 0, unlike a cancel, and leaves the rectangle empty.
  EXPECT_EQ(placement.Run(&page), 0);
  other.releaseMouse();
  EXPECT_TRUE(placement.m_placement.IsRectEmpty());
}
