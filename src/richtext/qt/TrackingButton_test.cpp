/*
 * Draws real buttons on a shown page and checks the results by the pixels of a grabbed picture,
 * the geometry, the font, the clicks counted and the sounds played. The tests make their buttons
 * through the fixture, set a state or send mouse events straight to them, look again, and delete
 * the button. Where a test has a table of cases, each case gets a fresh button, so no state
 * carries over. Two tests change state of the whole process, the application font in one and the
 * wave player with its resource finder in the other, and put it back at their end.
 */
#include "richtext/qt/TrackingButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Sounds.h"
#include "platform/qt/Convert.h"

namespace richtext {
namespace {

using namespace trackbutton;

// Gives the tests the timer handler, as a tick would reach it.
class TestButton : public CTrackingButton {
 public:
  using CTrackingButton::CTrackingButton;
  using CTrackingButton::OnTimer;
};

// The page is the parent of the buttons, so when a failed ASSERT leaves a test before its delete,
// the page still frees the button as the fixture goes.
class TrackingButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = std::make_unique<QWidget>();
    page_->resize(400, 300);
    page_->show();
  }

  // The caption is set after the geometry, so with the auto-size bit in the style the button may
  // already be larger than asked for when it comes back. The caller may delete it early, as a
  // deleted child leaves its parent's list.
  TestButton* Make(uint32_t style, const QRect& at, const char* caption = "") {
    auto* button = new TestButton(page_.get(), 0, style);
    button->setGeometry(at);
    button->SetWindowText(caption);
    button->show();
    return button;
  }

  // Alpha is forced to 255, so that a grab with an alpha channel still compares by colour alone.
  static QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }
  static QRgb Rgb(platform::ColorRef c) { return platform::ColorRefToArgb(c); }

  // The box around every pixel inside the frame that is not the face colour.
  static QRect InkBox(const QImage& image, platform::ColorRef face) {
    // Starts null, and uniting with a null rectangle gives the other one, so a picture without ink
    // returns an empty box. The margin of 4 keeps the 2-pixel frame out: in a 120 by 40 button, x
    // runs from 4 to 115 and y from 4 to 35.
    QRect box;
    for (int y = 4; y < image.height() - 4; ++y)
      for (int x = 4; x < image.width() - 4; ++x)
        if (Pixel(image, x, y) != Rgb(face)) box |= QRect(x, y, 1, 1);
    return box;
  }

  // sendEvent delivers at once, without the event loop, so the effects can be checked as soon as
  // this returns.
  void Click(QWidget* w, bool doubleClick = false) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    if (doubleClick) {
      // Qt reports the second press of a double click as this event in place of a press, so the
      // whole sequence is press, release, double click, release.
      QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &dbl);
      QApplication::sendEvent(w, &release);
    }
  }

  std::unique_ptr<QWidget> page_;
};

TEST_F(TrackingButtonTest, FramesAtRestAndPressed) {
  struct Case {
    uint32_t style;
    bool pressed;
    platform::ColorRef topLeft, bottomRight, innerTopLeft, innerBottomRight;
  };
  const platform::ColorRef F = kColourButtonFace;
  // Style bit 0x40 is raised and swaps its light and dark sides when pressed. 0x80 rests in the
  // look 0x40 has when pressed, and goes flat when pressed. 0x200 is a one-pixel line, the inner
  // ring being the face colour F, and becomes two pixels thick when pressed.
  const Case cases[] = {
      {0x48, false, kColourHighlight, kColourDarkShadow, kColourLight, kColourShadow},
      {0x48, true, kColourDarkShadow, kColourHighlight, kColourShadow, kColourLight},
      {0x88, false, kColourDarkShadow, kColourHighlight, kColourShadow, kColourLight},
      {0x88, true, kColourShadow, kColourShadow, F, F},
      {0x208, false, kColourShadow, kColourShadow, F, F},
      {0x208, true, kColourShadow, kColourShadow, kColourShadow, kColourShadow},
  };
  for (const Case& c : cases) {
    TestButton* b = Make(c.style, QRect(10, 10, 100, 40));
    // Sets the pressed look alone; Qt emits neither pressed nor clicked for it.
    b->setDown(c.pressed);
    const QImage shot = b->grab().toImage();
    // The points below count one picture pixel per widget unit, so a scaled screen has to stop the
    // test here. The last pixel of 100 by 40 is (99, 39), and the inner ring ends at (98, 38).
    ASSERT_EQ(shot.size(), QSize(100, 40));
    const std::string what = std::to_string(c.style) + (c.pressed ? " pressed" : " at rest");
    EXPECT_EQ(Pixel(shot, 0, 0), Rgb(c.topLeft)) << what;
    EXPECT_EQ(Pixel(shot, 50, 0), Rgb(c.topLeft)) << what;
    EXPECT_EQ(Pixel(shot, 0, 20), Rgb(c.topLeft)) << what;
    EXPECT_EQ(Pixel(shot, 99, 39), Rgb(c.bottomRight)) << what;
    EXPECT_EQ(Pixel(shot, 50, 39), Rgb(c.bottomRight)) << what;
    EXPECT_EQ(Pixel(shot, 99, 20), Rgb(c.bottomRight)) << what;
    EXPECT_EQ(Pixel(shot, 1, 1), Rgb(c.innerTopLeft)) << what;
    EXPECT_EQ(Pixel(shot, 50, 1), Rgb(c.innerTopLeft)) << what;
    EXPECT_EQ(Pixel(shot, 98, 38), Rgb(c.innerBottomRight)) << what;
    EXPECT_EQ(Pixel(shot, 50, 20), Rgb(F)) << what;
    delete b;
  }
}

TEST_F(TrackingButtonTest, BorderCodesDrawTheirFrames) {
  struct Case {
    int32_t border;
    QRgb corner, inside;
  };
  // The outline of code 3 pushes the raised frame in by one pixel: the highlight that code 7 has
  // at (0, 0) is found at (1, 1).
  const Case cases[] = {
      {1, Rgb(kColourShadow), Rgb(kColourButtonFace)},        // flat
      {2, Rgb(kColourDarkShadow), Rgb(kColourShadow)},        // sunken
      {3, qRgb(0, 0, 0), Rgb(kColourHighlight)},              // outline, then the raised frame
      {4, Rgb(kColourButtonFace), Rgb(kColourButtonFace)},    // no frame
      {7, Rgb(kColourHighlight), Rgb(kColourLight)},          // normal
  };
  for (const Case& c : cases) {
    // Without the auto-size bit the size stays 80 by 30 whatever the default style asks for.
    TestButton* b = Make(FaceStyleFor(kDefaultStyle, c.border, "") & ~kAutoSize, QRect(10, 10, 80, 30));
    const QImage shot = b->grab().toImage();
    EXPECT_EQ(Pixel(shot, 0, 0), c.corner) << c.border;
    EXPECT_EQ(Pixel(shot, 1, 1), c.inside) << c.border;
    delete b;
  }
}

TEST_F(TrackingButtonTest, PressedCaptionMovesTwoPixelsRightAndDown) {
  for (uint32_t frame : {0x40u, 0x80u, 0x200u}) {
    TestButton* b = Make(0x8 | frame, QRect(10, 10, 120, 40), "&Next");
    const QRect rest = InkBox(b->grab().toImage(), kColourButtonFace);
    b->setDown(true);
    const QRect pressed = InkBox(b->grab().toImage(), kColourButtonFace);
    ASSERT_FALSE(rest.isEmpty()) << frame;
    // Comparing whole boxes also shows that the caption keeps its width and height, so nothing of
    // it is cut off by the move.
    EXPECT_EQ(pressed, rest.translated(2, 2)) << frame;
    delete b;
  }
}

TEST_F(TrackingButtonTest, CaptionHasItsMnemonicAndDisabledLook) {
  TestButton* plain = Make(0x48, QRect(10, 10, 120, 40), "Next");
  TestButton* b = Make(0x48, QRect(10, 60, 120, 40), "&Next");
  const QRect plainInk = InkBox(plain->grab().toImage(), kColourButtonFace);
  const QRect ink = InkBox(b->grab().toImage(), kColourButtonFace);
  ASSERT_FALSE(plainInk.isEmpty());
  // The ampersand takes no room and is not drawn; the letter after it is underlined.
  EXPECT_NEAR(ink.left(), plainInk.left(), 1);
  // The underline may reach a pixel past the letter, but a drawn ampersand would push the text
  // much further right.
  EXPECT_LE(ink.right(), plainInk.right() + 1);
  EXPECT_EQ(ink.top(), plainInk.top());
  // "Next" has no letter reaching below the baseline, so the lower edge can only come from the
  // underline.
  EXPECT_GT(ink.bottom(), plainInk.bottom());
  delete plain;
  b->setEnabled(false);
  const QImage disabled = b->grab().toImage();
  EXPECT_EQ(Pixel(disabled, 60, 4), Rgb(kColourDisabledFace));
  bool highlight = false, shadow = false;
  for (int y = 0; y < disabled.height(); ++y)
    for (int x = 4; x < disabled.width() - 4; ++x) {
      // The frame uses these two colours as well, so its rows and columns are left out; what is
      // found must belong to the caption.
      highlight |= Pixel(disabled, x, y) == Rgb(kColourHighlight) && y > 3 && y < 36;
      shadow |= Pixel(disabled, x, y) == Rgb(kColourShadow) && y > 3 && y < 36;
    }
  EXPECT_TRUE(highlight && shadow) << "the disabled caption is embossed";
  delete b;
}

TEST_F(TrackingButtonTest, WideCaptionGrowsTheButtonAndItNeverShrinks) {
  TestButton* b = Make(kDefaultStyle, QRect(100, 50, 40, 20));
  const char* caption = "&A caption much wider than forty pixels";
  b->SetWindowText(caption);
  const QSize text = QFontMetrics(b->CaptionFont()).size(Qt::TextShowMnemonic | Qt::TextSingleLine,
                                                          QString::fromLatin1(caption));
  // Text 200 pixels wide, for example, makes the button 205 wide.
  EXPECT_EQ(b->width(), text.width() + 5);
  // The given height is a lower limit: text 14 high would need 19 and leaves the button at 20,
  // while text 17 high makes it 22.
  EXPECT_EQ(b->height(), std::max(20, text.height() + 5));
  // Grown evenly about the old centre.
  EXPECT_NEAR(b->geometry().center().x(), 120, 1);
  const QRect grown = b->geometry();
  // A page that places it smaller again sees it grow back.
  b->setGeometry(100, 50, 40, 20);
  // The button sizes itself again within setGeometry, so the smaller size is already gone when the
  // call returns.
  EXPECT_EQ(b->geometry(), grown);
  b->SetWindowText("&Go");
  EXPECT_EQ(b->geometry(), grown);
  // Without the auto-size bit it keeps the size it is given.
  b->ModifyTrackStyle(kAutoSize, 0);
  // The same call that grew the button above now has to leave it at 40, even though its caption
  // may need more.
  b->setGeometry(100, 50, 40, 20);
  EXPECT_EQ(b->width(), 40);
  delete b;
}

TEST_F(TrackingButtonTest, PressesAreIgnoredWhileSelected) {
  TestButton* b = Make(0x48, QRect(10, 10, 80, 30), "&Go");
  int clicks = 0;
  QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
  b->SetChecked(1);
  Click(b);
  EXPECT_EQ(clicks, 0);
  // The tracker's handle fills the corner where the frame would be.
  const QImage selected = b->grab().toImage();
  // This point lies just inside the 2-pixel frame, where an unselected button shows its face, so
  // black here can only be the tracker's.
  EXPECT_EQ(Pixel(selected, 3, 3), qRgb(0, 0, 0));
  b->SetChecked(0);
  Click(b);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Pixel(b->grab().toImage(), 3, 3), Rgb(kColourButtonFace));
  delete b;
}

TEST_F(TrackingButtonTest, SelectedButtonShowsTheTrackerCursorOverItsHandles) {
  struct Case {
    int selected;
    QPoint at;
    bool trackerCursor;
  };
  // In a button of 80 by 30, (2, 2) and (78, 28) are in opposite corners and (40, 15) is the
  // middle, which has no handle. The last case repeats the first point unselected.
  const Case cases[] = {{1, {2, 2}, true}, {1, {78, 28}, true}, {1, {40, 15}, false}, {0, {2, 2}, false}};
  for (const Case& c : cases) {
    TestButton* b = Make(0x48, QRect(10, 10, 80, 30));
    b->SetChecked(c.selected);
    QMouseEvent move(QEvent::MouseMove, QPointF(c.at), b->mapToGlobal(QPointF(c.at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    // Qt sets this attribute when a widget is given a cursor of its own and clears it on
    // unsetCursor, so the shape need not be known.
    EXPECT_EQ(b->testAttribute(Qt::WA_SetCursor), c.trackerCursor) << c.selected << " " << c.at.x();
    delete b;
  }
}

TEST_F(TrackingButtonTest, DisabledBitmapFaceIsEmbossedUnlessItsStyleSaysPlain) {
  QImage black(8, 8, QImage::Format_RGB32);
  black.fill(Qt::black);
  const QPixmap face = QPixmap::fromImage(black);
  struct Case {
    uint32_t style;
    QRgb at, below;
  };
  // The shape covers offsets 0 to 7 from its corner and the highlight copy 1 to 8. At offset 2
  // both are drawn and the later shadow wins; at offset 8 the highlight alone is left. The plain
  // style has no second copy, so offset 8 is bare face.
  const Case cases[] = {
      {0x4A, Rgb(kColourShadow), Rgb(kColourHighlight)},
      {0x4A | kPlainDisabledBitmap, qRgb(0, 0, 0), Rgb(kColourDisabledFace)},
  };
  for (const Case& c : cases) {
    TestButton* b = Make(c.style, QRect(10, 10, 40, 40));
    // Both states get the same picture, so a difference when disabled comes from the style.
    b->SetBitmapFaces(face, face, CSize(8, 8));
    // Read while enabled and used again after disabling, which relies on the picture keeping its
    // place.
    const CPoint p = b->CurrentLayout().imagePos;
    ASSERT_TRUE(p.x > 2 && p.y > 2 && p.x + 9 < 38 && p.y + 9 < 38);
    EXPECT_EQ(Pixel(b->grab().toImage(), p.x + 2, p.y + 2), qRgb(0, 0, 0)) << "enabled: the face as it is";
    b->setEnabled(false);
    const QImage shot = b->grab().toImage();
    EXPECT_EQ(Pixel(shot, p.x + 2, p.y + 2), c.at) << std::hex << c.style;
    // One pixel below and right of the shape only the highlight copy reaches.
    EXPECT_EQ(Pixel(shot, p.x + 8, p.y + 8), c.below) << std::hex << c.style;
    delete b;
  }
}

TEST_F(TrackingButtonTest, DoubleClickTogglesSelectionOnlyWithItsStyle) {
  struct Case {
    uint32_t style;
    int selectedAfter;
  };
  const Case cases[] = {{0x48 | kDoubleClickSelects, 1}, {0x48, 0}};
  for (const Case& c : cases) {
    TestButton* b = Make(c.style, QRect(10, 10, 80, 30), "&Go");
    Click(b, true);
    EXPECT_EQ(b->IsSelected(), c.selectedAfter) << std::hex << c.style;
    delete b;
  }
}

TEST_F(TrackingButtonTest, DefaultFontIsTheApplicationFontInTenthsOfAPoint) {
  const QFont saved = QApplication::font();
  QFont app = saved;
  app.setPixelSize(16);
  QApplication::setFont(app);
  TestButton* b = Make(0x48, QRect(10, 10, 80, 30), "&Go");
  const int dpi = b->logicalDpiY();
  const QFont font = b->CaptionFont();
  EXPECT_EQ(font.family(), app.family());
  // The division is in whole numbers and comes first, so fractions of a point are lost: 72 * 16 /
  // 96 gives 12 points, and at 100 dpi 11.52 becomes 11.
  EXPECT_DOUBLE_EQ(font.pointSizeF(), (72 * 16 / dpi * 10) / 10.0);

  LogFont pixels;
  // A negative height is the character height in pixels, so -20 asks for a 20-pixel font.
  pixels.lfHeight = -20;
  pixels.lfWeight = 700;
  pixels.lfItalic = 1;
  std::snprintf(pixels.lfFaceName, sizeof pixels.lfFaceName, "%s", "Serif");
  b->SetFont(pixels, 0);
  EXPECT_EQ(b->CaptionFont().pixelSize(), 20);
  EXPECT_TRUE(b->CaptionFont().italic());
  EXPECT_EQ(b->CaptionFont().weight(), QFont::Bold);
  EXPECT_EQ(b->CaptionFont().family(), "Serif");

  // A height no screen font has is drawn at the largest there is, never negated past the range.
  LogFont huge = pixels;
  huge.lfHeight = INT32_MIN;
  b->SetFont(huge, 0);
  EXPECT_EQ(b->CaptionFont().pixelSize(), 10000);

  // The description is still the 20-pixel one; the flag overrides it. Qt returns -1 as pixel size
  // for a font set in points.
  b->SetFont(pixels, 1);
  EXPECT_EQ(b->CaptionFont().pixelSize(), -1) << "back to a point font";
  EXPECT_EQ(b->CaptionFont().family(), app.family());
  delete b;
  QApplication::setFont(saved);
}

TEST_F(TrackingButtonTest, NavigationLabelLeavesTheCaption) {
  TestButton* b = Make(0x48, QRect(10, 10, 80, 30), "&Next");
  b->SetNavigationLabel("&NEXT");
  EXPECT_EQ(b->GetWindowText(), "&Next");
  delete b;
}

TEST_F(TrackingButtonTest, FlashTimerFiveDrawsTheBorder) {
  TestButton* b = Make(0x48, QRect(10, 10, 80, 30));
  EXPECT_FALSE(b->IsTimerRunning(CTrackingButton::kFlashTimerId));
  b->StartFlash();
  EXPECT_TRUE(b->IsTimerRunning(CTrackingButton::kFlashTimerId));
  b->OnTimer(1);  // not the flash timer
  EXPECT_FALSE(b->IsFlashOn());
  // Ticks are given by hand, so the test need not wait for the interval; each one turns the border
  // on or off.
  b->OnTimer(CTrackingButton::kFlashTimerId);
  EXPECT_TRUE(b->IsFlashOn());
  // The first pixel inside the push frame at half height, where the flashing border begins.
  EXPECT_EQ(Pixel(b->grab().toImage(), 2, 15), Rgb(kColourFlash));
  b->OnTimer(CTrackingButton::kFlashTimerId);
  EXPECT_FALSE(b->IsFlashOn());
  EXPECT_EQ(Pixel(b->grab().toImage(), 2, 15), Rgb(kColourButtonFace));
  b->SetColors(-1, -1, -1, 0x00FF00);
  b->OnTimer(CTrackingButton::kFlashTimerId);
  EXPECT_EQ(Pixel(b->grab().toImage(), 2, 15), qRgb(0, 255, 0));
  // The last tick left the border on, so this also checks that stopping turns it off.
  b->StopFlash();
  EXPECT_FALSE(b->IsTimerRunning(CTrackingButton::kFlashTimerId));
  EXPECT_FALSE(b->IsFlashOn());
  delete b;
}

// Keeps the bytes it is given as text. As the finder below hands out short words in place of wave
// data, the list shows which resource was played and how often.
class RecordingPlayer : public CWavePlayer {
 public:
  std::vector<std::string> played;
  bool HasDevice() override { return true; }
  int PlaySync(const void* wave, size_t size) override {
    played.emplace_back(static_cast<const char*>(wave), size);
    return 1;
  }
};

TEST_F(TrackingButtonTest, ClickSoundsOnPressOrRelease) {
  RecordingPlayer player;
  // The player is a local object, so it has to be taken out again before the test ends, or the
  // pointer would outlive it.
  SetWavePlayer(&player);
  SetWaveResourceFinder([](const std::string& name) -> std::optional<std::string> {
    const std::map<std::string, std::string> waves = {{"BEEP", "beep"}, {"CLICK", "click"}};
    auto it = waves.find(name);
    if (it == waves.end()) return std::nullopt;
    return it->second;
  });
  struct Case {
    uint32_t style;
    int selected;
    std::vector<std::string> played;
  };
  const Case cases[] = {
      {0x48, 0, {}},
      {0x48 | kSoundOnPress, 0, {"beep"}},
      {0x48 | kSoundOnRelease, 0, {"beep"}},
      {0x48 | kSoundOnPress | kSoundOnRelease, 0, {"beep", "beep"}},
      {0x48 | kSoundOnPress, 1, {}},  // an ignored press makes no sound
  };
  for (const Case& c : cases) {
    player.played.clear();
    TestButton* b = Make(c.style, QRect(10, 10, 80, 30));
    b->SetChecked(c.selected);
    Click(b);
    EXPECT_EQ(player.played, c.played) << std::hex << c.style;
    delete b;
  }
  player.played.clear();
  TestButton* b = Make(0x48 | kSoundOnPress, QRect(10, 10, 80, 30));
  b->SetClickSound("CLICK");
  Click(b);
  // An empty name is silent, so the two clicks leave one entry in the list.
  b->SetClickSound("");
  Click(b);
  EXPECT_EQ(player.played, (std::vector<std::string>{"click"}));
  delete b;
  SetWavePlayer(nullptr);
  SetWaveResourceFinder(nullptr);
}

}  // namespace
}  // namespace richtext
