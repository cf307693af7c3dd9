/*
 * Drives a real matching question on a test page and checks what the user would see: where the
 * rows lie, how the lines are coloured and when the lights blink. The question tests build a
 * MatchOnPage, click its buttons as a user would and then read widget state or grabbed pixels. The
 * two MatchLights tests need no page and put a light or a panel straight onto a bare widget.
 * Colours are compared exactly, so a change to the drawing code shows up here.
 */
#include "questions/qt/MatchQuestionWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "platform/qt/ChildWindows.h"
#include "questions/qt/MatchLights.h"
#include "richtext/qt/TrackingButton.h"
#include "storage/qt/PageOnWindowTestView.h"

namespace questions {
namespace {

// Handing the installer to the base makes inserted matching questions get their real windows,
// which the casts in MatchOnPage rely on.
class MatchPageView : public CPageOnWindowTestView {
 public:
  MatchPageView() : CPageOnWindowTestView(InstallMatchQuestionWindows) {}
};

// A matching question of `pairs` pairs on a page, in a host of width x height, shown.
struct MatchOnPage {
  // A constructor cannot use ASSERT, so failures here are only recorded and each test asserts
  // `window` again before using it. The question's fields are set before page->UpdateDataChunk(1),
  // while the size goes straight into the host's chunk before UpdateDataChunk(0).
  MatchOnPage(int32_t pairs, int32_t width, int32_t height) {
    host = view.page->InsertQuestionObject(kQuestionMatching, 0);
    EXPECT_NE(host, nullptr);
    page = dynamic_cast<CMatchQuestionPage*>(host->GetChild());
    EXPECT_NE(page, nullptr);
    CMatchQuestionData& q = page->Question();
    q.m_nPairCount = pairs;
    q.m_nShuffleLeft = 0;
    for (int32_t i = 0; i < pairs; ++i) {
      q.m_left[i].SetText("Left " + std::to_string(i));
      q.m_right[i].SetText("Right " + std::to_string(i));
    }
    page->UpdateDataChunk(1);
    host->GetDataChunk().SetInt(2, width);
    host->GetDataChunk().SetInt(3, height);
    host->UpdateDataChunk(0);
    host->ShowWindow(SW_SHOW);
    view.Widget().show();
    window = dynamic_cast<CMatchQuestionWindow*>(page->GetWindow());
    EXPECT_NE(window, nullptr);
  }
  // The right column may be shuffled, so an item has to be looked up in the row order. Gives -1
  // when no row holds the item.
  int32_t RowOfRight(int32_t item) const {
    for (int32_t r = 0; r < 24; ++r)
      if (page->RightOrder()[r] == item) return r;
    return -1;
  }
  // Left buttons are addressed by item, since m_nShuffleLeft is 0 and row equals item there; the
  // right partner needs its row first.
  void Pair(int32_t item, int32_t partner) {
    window->LeftButton(item)->click();
    window->RightButton(RowOfRight(partner))->click();
  }
  // How many pixels of the panel (or of that picture of it) have that colour.
  int CountInPanel(QRgb colour, QImage panel = {}) {
    // Clicks may leave repaints pending, and these are run before the picture is taken. Passing a
    // picture skips the grab and counts in that one instead.
    QApplication::processEvents();
    if (panel.isNull()) panel = window->Panel()->grab().toImage();
    int n = 0;
    for (int y = 0; y < panel.height(); ++y)
      for (int x = 0; x < panel.width(); ++x) n += panel.pixel(x, y) == colour;
    return n;
  }

  // The view owns the widgets; the three pointers below are only borrowed from it and are never
  // deleted here.
  MatchPageView view;
  CQuestionBase* host = nullptr;
  CMatchQuestionPage* page = nullptr;
  CMatchQuestionWindow* window = nullptr;
};

const QRgb kGreen = qRgb(0, 255, 0), kRed = qRgb(255, 0, 0), kBlack = qRgb(0, 0, 0);

TEST(MatchQuestionWindow, PairingEveryItemColoursTheLinesAndDisablesEveryButton) {
  MatchOnPage m(3, 420, 150);
  ASSERT_NE(m.window, nullptr);
  // The window sits 10 pixels inside its host on each side: 420 - 20 = 400 wide and 150 - 20 = 130
  // high.
  EXPECT_EQ(m.window->geometry(), QRect(10, 10, 400, 130));
  EXPECT_EQ(m.window->LeftButton(1)->GetWindowText(), "Left 1");
  EXPECT_TRUE(m.window->LeftButton(3)->isHidden());
  EXPECT_TRUE(m.window->Light(3)->isHidden());
  // One pair made: a black line, nothing coloured yet.
  m.Pair(0, 0);
  EXPECT_GT(m.CountInPanel(kBlack), 0);
  // The panel's frame is black as well, so the second line is proved by a rise over this count and
  // not by a count above zero.
  const int blackAfterOne = m.CountInPanel(kBlack);
  EXPECT_EQ(m.CountInPanel(kGreen), 0);
  m.Pair(1, 2);
  EXPECT_GT(m.CountInPanel(kBlack), blackAfterOne);
  m.Pair(2, 1);
  // Letters stand for items by index: left 1 was joined to right 2, which reads B=C. Only A=A is a
  // true pair, so one line turns green and two turn red, hence more red than green.
  EXPECT_EQ(m.page->Result().GetValue(), "A=A;B=C;C=B;");
  EXPECT_GT(m.CountInPanel(kGreen), 0);
  EXPECT_GT(m.CountInPanel(kRed), m.CountInPanel(kGreen));
  // Covers all 24 rows, where the unused ones pass by being hidden. The loop after it demands that
  // the three used rows are really disabled.
  for (int32_t r = 0; r < 24; ++r) {
    EXPECT_FALSE(m.window->LeftButton(r)->isEnabled() && m.window->LeftButton(r)->isVisible()) << r;
    EXPECT_FALSE(m.window->RightButton(r)->isEnabled() && m.window->RightButton(r)->isVisible()) << r;
  }
  for (int32_t r = 0; r < 3; ++r) EXPECT_FALSE(m.window->LeftButton(r)->isEnabled()) << r;
  const QImage shot = m.view.Widget().grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString path = QString::fromStdString(::testing::TempDir()) + "/match-paired.png";
  EXPECT_TRUE(shot.save(path));
  // The panel's lines are in the view's own picture too.
  const QPoint panelAt = m.window->Panel()->mapTo(&m.view.Widget(), QPoint(0, 0));
  // Cutting the panel's area out of the view's picture and finding equal counts shows that the
  // lines also survive when a parent widget draws its children.
  const QImage panelInView = shot.copy(QRect(panelAt, m.window->Panel()->size()));
  EXPECT_EQ(m.CountInPanel(kGreen, panelInView), m.CountInPanel(kGreen));
  EXPECT_EQ(m.CountInPanel(kRed, panelInView), m.CountInPanel(kRed));
}

TEST(MatchQuestionWindow, ThirteenPairsPlaceEveryRowInsideTheWindow) {
  MatchOnPage m(13, 420, 400);
  ASSERT_NE(m.window, nullptr);
  // Starting at -1 lets the first row begin at 0 and still pass the strict comparison; after that
  // each row must start below the one before.
  int lastBottom = -1;
  for (int32_t r = 0; r < 13; ++r) {
    SCOPED_TRACE(r);
    const QRect left = m.window->LeftButton(r)->geometry(), right = m.window->RightButton(r)->geometry();
    EXPECT_TRUE(m.window->LeftButton(r)->isVisible());
    EXPECT_TRUE(m.window->RightButton(r)->isVisible());
    EXPECT_GT(left.top(), lastBottom);
    EXPECT_EQ(left.top(), right.top());
    EXPECT_LE(left.bottom(), m.window->height());
    EXPECT_LT(left.right(), m.window->Light(r)->geometry().left());
    EXPECT_LT(m.window->Panel()->geometry().right(), right.left());
    lastBottom = left.bottom();
  }
  EXPECT_TRUE(m.window->LeftButton(13)->isHidden());
  // A second layout leaves every row where it was.
  const QRect row12 = m.window->LeftButton(12)->geometry();
  // The rectangle gives edges, not a size: 410 - 10 = 400 by 390 - 10 = 380, the same area the 420
  // x 400 host already produced.
  m.window->MoveWindowAndLayout(CRect(10, 10, 410, 390));
  EXPECT_EQ(m.window->LeftButton(12)->geometry(), row12);
}

TEST(MatchQuestionWindow, TheChosenLightBlinksOnItsTimersTheOthersStayOff) {
  MatchOnPage m(2, 420, 100);
  ASSERT_NE(m.window, nullptr);
  CBlinkStatic* light = m.window->Light(0);
  const auto centre = [&] {
    QApplication::processEvents();
    return light->grab().toImage().pixel(3, 5);
  };
  // Taken before any click, as the reference for the dark phase.
  const QRgb off = centre();
  m.window->LeftButton(0)->click();
  EXPECT_TRUE(light->IsTimerRunning(CBlinkLight::kOnTimer));
  EXPECT_TRUE(light->IsTimerRunning(CBlinkLight::kPeriodTimer));
  EXPECT_FALSE(m.window->Light(1)->IsTimerRunning(CBlinkLight::kPeriodTimer));
  const QRgb on = centre();
  EXPECT_NE(on, off);
  // The timer handlers are called by hand, so the test does not wait for real time: kOnTimer ends
  // the lit phase and kPeriodTimer starts the next one.
  light->Light().OnTimer(CBlinkLight::kOnTimer);
  EXPECT_EQ(centre(), off);
  light->Light().OnTimer(CBlinkLight::kPeriodTimer);
  EXPECT_EQ(centre(), on);
  // Choosing the partner ends the blinking. The light then has a third look, different from both
  // lit and dark.
  m.window->RightButton(0)->click();
  const QRgb steady = centre();
  EXPECT_NE(steady, on);
  EXPECT_NE(steady, off);
  EXPECT_FALSE(light->IsTimerRunning(CBlinkLight::kPeriodTimer));
}

TEST(MatchLights, ASteadyLightShowsItsPictureAtOnceAndAnUnknownNameDrawsNothing) {
  QWidget parent;
  parent.resize(60, 40);
  struct Row {
    const char* text;
    BOOL loaded;
  };
  for (const Row& r : {Row{"IndLeft", 1}, Row{"NoSuchLight", 0}}) {
    SCOPED_TRACE(r.text);
    auto* label = new QLabel(r.text, &parent);
    platform::SetWindowId(label, 77);
    auto* light = new CBlinkStatic(&parent);
    // The label's text names the picture, and the light takes over the label's id even when no
    // picture of that name is found.
    EXPECT_EQ(light->SubclassLight(77, &parent), r.loaded);
    EXPECT_EQ(platform::FindChildWindow(&parent, 77), light);
    light->SetState(CBlinkLight::kSteady);
    const QImage shot = light->grab().toImage();
    if (r.loaded) {
      EXPECT_EQ(light->size(), QSize(12, 12));
      // The steady lamp's gold face inside its black rim on the host's grey.
      EXPECT_EQ(shot.pixel(5, 2), qRgb(190, 150, 52));
      EXPECT_EQ(shot.pixel(1, 5), kBlack);
      EXPECT_EQ(shot.pixel(0, 0), qRgb(128, 128, 128));
    } else {
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ASSERT_EQ(shot.pixel(x, y), shot.pixel(0, 0));
    }
    // The next round uses id 77 under the same parent again, so this light must be gone by then.
    delete light;
  }
}

TEST(MatchLights, APanelWithoutPairsShowsOnlyItsWhiteRectangle) {
  QWidget owner;
  owner.resize(200, 100);
  auto* placeholder = new QLabel("Static", &owner);
  platform::SetWindowId(placeholder, 1005);
  placeholder->setGeometry(80, 0, 40, 100);
  auto* panel = new CIndicatorStatic(kMatchLeftIds, kMatchRightIds, 24);
  // Every row reports a default MatchRowInfo, so there is nothing to connect. The panel takes the
  // placeholder's 40 x 100 size, checked below.
  ASSERT_EQ(panel->SubclassPanel(1005, &owner, [](int32_t) { return MatchRowInfo{}; }), 1);
  EXPECT_TRUE(panel->Lines().empty());
  const QImage shot = panel->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(40, 100));
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      // The outermost pixel on each side is the frame; everything inside must be plain white.
      const bool frame = x == 0 || y == 0 || x == shot.width() - 1 || y == shot.height() - 1;
      ASSERT_EQ(shot.pixel(x, y), frame ? kBlack : qRgb(255, 255, 255)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace questions
