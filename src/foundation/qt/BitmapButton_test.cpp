/*
 * Exercises the owner-drawn button through its public methods and through mouse events sent to it,
 * then checks the texts, pixels, geometry and results that come out. The helpers build a button
 * with a known font, size and id, and small images whose pixels can be worked out by hand. Some
 * state is shared across the process: the caption texts in the profile, the resource lookup and
 * the main window. Each button that needs an id has its own, so a caption stored for one test does
 * not reach another, and the lookup and main window are reset after use. Widgets and fonts need a
 * running QApplication.
 */
#include "foundation/qt/BitmapButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "foundation/BitmapHeaders.h"
#include "foundation/InterfaceText.h"
#include "foundation/qt/ControlResources.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WindowBase.h"
#include "platform/qt/WindowData.h"

namespace {

// Large bold strokes leave pixels in the pure text colour, which ShowsColour looks for; thin
// smoothed strokes could consist of blended shades only. A pixel size keeps the measurements
// independent of the screen's resolution.
QFont BigFont() {
  QFont f = QApplication::font();
  f.setPixelSize(20);
  f.setBold(true);
  return f;
}

// One exact match is enough, so blended edge pixels neither help nor hurt. Alpha is forced to
// opaque on the image side because the wanted colour is opaque.
bool ShowsColour(const QImage& image, platform::ColorRef colour) {
  const QRgb wanted = platform::ToQColor(colour).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == wanted) return true;
  return false;
}

// A 16 x 16 picture with a four-colour table: a magenta background and a blue, a red and an
// olive band.
QImage IndexedImage() {
  QImage image(16, 16, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 0, 255), qRgb(0, 0, 200), qRgb(220, 0, 0), qRgb(200, 200, 0)});
  // In an indexed image setPixel takes a table index, not a colour. Columns 0 to 3 get index 0;
  // elsewhere rows 0 to 5 get 1 (blue), rows 6 to 11 get 2 (red) and rows 12 to 15 get 3 (olive,
  // as 15 / 6 is 2).
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 4 ? 0 : 1 + (y / 6));
  return image;
}

// Has no colour table, and its 20 x 12 size differs from the 16 x 16 indexed image.
QImage TrueColourImage() {
  QImage image(20, 12, QImage::Format_RGB888);
  image.fill(QColor(10, 120, 30));
  return image;
}

// The parent owns the button and deletes it, so tests never do. The id is set here because the
// profile caption is stored and looked up under it.
COXBitmapButton* OwnerDrawn(QWidget* parent, int id, const std::string& text) {
  auto* button = new COXBitmapButton(parent);
  platform::SetWindowId(button, id);
  button->SetButtonStyle(bitmapbutton::kOwnerDraw | bitmapbutton::kCenter | bitmapbutton::kVCenter);
  button->setFont(BigFont());
  button->SetWindowText(text);
  button->resize(160, 60);
  return button;
}

TEST(BitmapButtonTest, WindowTextCarriesCaptionAndTip) {
  QWidget dialog;
  COXBitmapButton* button = OwnerDrawn(&dialog, 2001, "Go\nNext page");
  EXPECT_EQ(button->GetCaption(), "Go");
  EXPECT_EQ(button->GetTipText(), "Next page");
  EXPECT_EQ(button->text(), "Go") << "only the caption is drawn";
  EXPECT_EQ(button->toolTip(), "") << "no tooltip before tips are enabled";
  EXPECT_EQ(button->EnableTips(1), 1);
  EXPECT_TRUE(button->HasTips());
  EXPECT_EQ(button->toolTip(), "Next page");
  button->SetTipText("Forward");
  EXPECT_EQ(button->GetWindowText(), "Go\nForward");
  EXPECT_EQ(button->toolTip(), "Forward");
  button->SetCaption("Weiter");
  EXPECT_EQ(button->GetWindowText(), "Weiter\nForward");
  // Clearing the tip drops the line feed too, so the window text is the bare caption again.
  button->SetTipText("");
  EXPECT_EQ(button->GetWindowText(), "Weiter");
  EXPECT_EQ(button->toolTip(), "") << "an empty line removes the tool";
  button->EnableTips(0);
  EXPECT_FALSE(button->HasTips());
}

TEST(BitmapButtonTest, ProfileCaptionReplacesTheTemplateOneAndItsColour) {
  struct Case {
    int id;
    std::optional<std::string> stored;
    std::string caption;
    platform::ColorRef colour;
  };
  // A missing text and a stored empty one must behave alike: the caption and colour from the
  // template stay. Only a non-empty stored text replaces both.
  const Case cases[] = {
      {2101, std::nullopt, "Speed", bitmapbutton::kTemplateCaptionColour},
      {2102, std::string(), "Speed", bitmapbutton::kTemplateCaptionColour},
      {2103, std::string("Tempo"), "Tempo", bitmapbutton::kReplacedCaptionColour},
  };
  for (const Case& c : cases) {
    // The text has to be in the profile before PreSubclassWindow, which is where the button picks
    // it up.
    if (c.stored) {
      ASSERT_TRUE(WriteInterfaceText(kButtonTextSection, static_cast<uint32_t>(c.id), *c.stored));
    }
    QWidget dialog;
    COXBitmapButton* button = OwnerDrawn(&dialog, c.id, "Speed\ntip");
    button->PreSubclassWindow();
    EXPECT_EQ(button->GetCaption(), c.caption) << c.id;
    EXPECT_EQ(button->GetTipText(), "tip");
    EXPECT_EQ(button->CaptionColour(), c.colour);
    // grab renders the button off screen, so the dialog need not be shown.
    const QImage shot = button->grab().toImage();
    EXPECT_TRUE(ShowsColour(shot, c.colour)) << c.id;
    const platform::ColorRef other = c.colour == bitmapbutton::kTemplateCaptionColour
                                         ? bitmapbutton::kReplacedCaptionColour
                                         : bitmapbutton::kTemplateCaptionColour;
    // Finding the right colour is not enough: the other caption colour must be absent from the
    // whole picture.
    EXPECT_FALSE(ShowsColour(shot, other)) << c.id;
  }
}

TEST(BitmapButtonTest, RightClickEditsTheCaptionEvenToEmpty) {
  QWidget dialog;
  COXBitmapButton* button = OwnerDrawn(&dialog, 2201, "Start\nBegins");
  // Only the press is sent. sendEvent returns after the handler has run, so the edit is finished
  // when this returns and the scripted answer has to be in place beforehand.
  auto rightClick = [button] {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
  };
  {
    testing_support::ScopedAnswers answers("text=Los");
    rightClick();
  }
  EXPECT_EQ(button->GetCaption(), "Los");
  EXPECT_EQ(ReadInterfaceText(kButtonTextSection, 2201), "Los");
  EXPECT_EQ(button->CaptionReplaced(), 0) << "editing does not change the caption colour";
  {
    // An edit to empty is taken as it is, unlike an empty text found in the profile, which leaves
    // the template's caption. The tip line survives both edits.
    testing_support::ScopedAnswers answers("text=");
    rightClick();
  }
  EXPECT_EQ(button->GetCaption(), "");
  EXPECT_EQ(button->GetTipText(), "Begins");
}

TEST(BitmapButtonTest, ImagesWithAColourTableGetAGreyTwin) {
  QWidget dialog;
  COXBitmapButton* button = OwnerDrawn(&dialog, 2301, "Img");
  const platform::ColorRef magenta = platform::MakeColorRef(255, 0, 255);
  ASSERT_EQ(button->LoadBitmapImage(IndexedImage(), 0, magenta), 1);
  ASSERT_EQ(button->Images().size(), 3u);
  EXPECT_EQ(button->GetPalette().size(), 4);
  // The samples at x = 8 lie right of the four transparent columns, and rows 2, 8 and 14 fall in
  // the blue, red and olive bands. The grey twin holds stepped greys rather than the luminance
  // itself: 19 gives 0, 66 gives 128 and 180 gives 192.
  const QImage normal = button->Images()[0].toImage(), grey = button->Images()[1].toImage();
  EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0) << "the transparent colour is masked";
  EXPECT_EQ(qAlpha(grey.pixel(0, 0)), 0);
  EXPECT_EQ(normal.pixel(8, 2) | 0xFF000000u, qRgb(0, 0, 200));
  EXPECT_EQ(grey.pixel(8, 2) | 0xFF000000u, qRgb(0, 0, 0));        // luminance 19
  EXPECT_EQ(grey.pixel(8, 8) | 0xFF000000u, qRgb(128, 128, 128));  // red: 66
  EXPECT_EQ(grey.pixel(8, 14) | 0xFF000000u, qRgb(192, 192, 192)); // olive: 180

  // A true-colour image has no palette and no grey twin: normal and embossed only.
  ASSERT_EQ(button->LoadBitmapImage(TrueColourImage(), 0), 1);
  EXPECT_EQ(button->Images().size(), 2u);
  EXPECT_TRUE(button->GetPalette().isEmpty());
  bitmapbutton::State disabled;
  disabled.disabled = true;
  // With two images there is no grey one, and index 1 is the embossed image; a disabled state
  // still selects the normal image at 0.
  EXPECT_EQ(bitmapbutton::ImageIndex(disabled, 2), 0);

  // A null image fails the load and also discards the images loaded before.
  EXPECT_EQ(button->LoadBitmapImage(QImage(), 0), 0);
  EXPECT_TRUE(button->Images().empty());
}

TEST(BitmapButtonTest, ResourcesByNameOrNumber) {
  QWidget dialog;
  COXBitmapButton* button = OwnerDrawn(&dialog, 2401, "Res");
  // Without a lookup no resource can be found, so both kinds of load return 0 and leave no images.
  SetControlResourceLookup(nullptr);
  EXPECT_EQ(button->LoadBitmap("ARROW", 0), 0);
  EXPECT_EQ(button->LoadIcon(130, 0), 0);
  EXPECT_TRUE(button->Images().empty());

  // A packed 2 x 2 bitmap of 24 bits per pixel, as the resources keep it.
  CBitmapInfoHeader info;
  info.Get().biWidth = 2;
  info.Get().biHeight = 2;
  info.Get().biPlanes = 1;
  info.Get().biBitCount = 24;
  corvane::ByteWriter packed;
  info.Write(packed);
  // The pixel rows follow the info header directly, with no file header and no colour table. A row
  // is 2 x 3 = 6 bytes, padded to 8.
  for (int row = 0; row < 2; ++row) {
    for (int px = 0; px < 2; ++px) packed.bytes(std::string("\x10\x20\x30", 3));  // blue, green, red
    packed.zeros(2);                                                           // rows end on 4 bytes
  }
  SetControlResourceLookup([&](ControlResourceKind kind, const std::string& name) -> std::optional<std::string> {
    // A numeric id reaches the lookup as text, so 310 is asked for as "#310".
    if (kind == ControlResourceKind::Bitmap && name == "#310") return packed.str();
    return std::nullopt;
  });
  ASSERT_EQ(button->LoadBitmap(310, 0), 1);
  EXPECT_EQ(button->Images()[0].toImage().pixel(1, 1) | 0xFF000000u, qRgb(0x30, 0x20, 0x10));
  EXPECT_EQ(button->LoadBitmap("#311", 0), 0);
  // The lookup reads packed by reference, and packed ends with this test, so the lookup must not
  // outlive it.
  SetControlResourceLookup(nullptr);
}

TEST(BitmapButtonTest, PackedBitmapsWithShortHeadersAreRefused) {
  EXPECT_EQ(BitmapFileFromPackedDib(""), "");
  // One byte short of the 40-byte info header.
  EXPECT_EQ(BitmapFileFromPackedDib(std::string(39, '\0')), "");
  CBitmapInfoHeader info;
  info.Get().biSize = 4000;  // larger than the bytes
  corvane::ByteWriter out;
  info.Write(out);
  EXPECT_EQ(BitmapFileFromPackedDib(out.str()), "");
  CBitmapInfoHeader eightBit;
  eightBit.Get().biBitCount = 8;
  corvane::ByteWriter good;
  eightBit.Write(good);
  // At 8 bits per pixel the colour table has 256 entries of 4 bytes, which is 1024 bytes. No pixel
  // bytes follow, so the expected pixel offset, 14 + 40 + 1024 = 1078, equals the file size.
  good.zeros(1024);
  const std::string file = BitmapFileFromPackedDib(good.str());
  ASSERT_EQ(file.size(), 14u + 40 + 1024);
  corvane::ByteReader in(file);
  CBitmapFileHeader header;
  ASSERT_TRUE(header.Read(in));
  EXPECT_EQ(header.Get().bfType, kBitmapFileType);
  EXPECT_EQ(header.Get().bfOffBits, 14u + 40 + 256 * 4);
}

// A window that records who announced a layout change.
class Listener : public platform::WindowBase<QWidget> {
 public:
  using WindowBase::WindowBase;
  std::vector<QWidget*> heard;

 protected:
  // Accepts only a layout change without payload; returning false leaves other messages unhandled.
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override {
    if (kind != platform::kLayoutChanged || !data.isEmpty()) return false;
    heard.push_back(sender);
    return true;
  }
};

TEST(BitmapButtonTest, FittingToContentResizesAndAnnouncesTheLayoutChange) {
  Listener main;
  // The announcement goes to the descendants of the registered main window: here page and the
  // window nested in it, but not main itself.
  platform::SetMainWindow(&main);
  auto* page = new Listener(&main);
  auto* nested = new Listener(page);
  COXBitmapButton* button = OwnerDrawn(page, 2501, "Fit me");
  button->move(30, 40);
  ASSERT_EQ(button->LoadBitmapImage(IndexedImage(), 0, -1), 1);
  const CSize fit = button->ComputeFitSize();
  const QFontMetrics metrics(BigFont());
  const QSize text = metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, "Fit me");
  // The image and caption are stacked, so the wider of the two decides the width while their
  // heights add up. The image takes 6 extra pixels each way; the caption takes 10 across and 6
  // down.
  EXPECT_EQ(fit.cx, std::max(16 + 6, text.width() + 10));
  EXPECT_EQ(fit.cy, 16 + 6 + text.height() + 6);

  button->FitToContent();
  EXPECT_EQ(button->geometry(), QRect(30, 40, fit.cx, fit.cy)) << "resized in place";
  EXPECT_EQ(button->Tracker().m_rect, (CRect{1, 1, fit.cx - 2, fit.cy - 2}));
  EXPECT_TRUE(main.heard.empty()) << "the main window's descendants hear it";
  EXPECT_EQ(page->heard, std::vector<QWidget*>{button});
  EXPECT_EQ(nested->heard, std::vector<QWidget*>{button});

  // Loading with resize does the same.
  page->heard.clear();
  button->LoadBitmapImage(TrueColourImage(), 1);
  EXPECT_EQ(page->heard.size(), 1u);
  // main lives on the stack, so it is unregistered before it is destroyed.
  platform::SetMainWindow(nullptr);
}

TEST(BitmapButtonTest, SoftDisableChangesOnlyTheLookAndTheTabStop) {
  QWidget dialog;
  COXBitmapButton* button = OwnerDrawn(&dialog, 2601, "Soft");
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  // Qt still sees an enabled widget under soft disable, so the button itself has to keep these
  // events from becoming a click.
  auto click = [button] {
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
  };
  button->SetSoftDisable(1);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->IsButtonEnabled(), 1);
  // The result tells the previous state, not success: 0 when the button was enabled, non-zero when
  // it was disabled.
  EXPECT_EQ(button->EnableWindow(0), 0) << "it was enabled";
  EXPECT_TRUE(button->isEnabled()) << "the window itself stays enabled";
  EXPECT_EQ(button->IsButtonEnabled(), 0);
  EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus);
  click();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->EnableWindow(1), 1) << "it was disabled";
  EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
  click();
  EXPECT_EQ(clicks, 1);
  button->EnableWindow(0);
  // Leaving soft mode while disabled turns the look into a real window disable and gives the tab
  // stop back.
  button->SetSoftDisable(0);
  EXPECT_FALSE(button->isEnabled()) << "the remembered state goes to the window";
  EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(button->EnableWindow(1), 1);
  EXPECT_TRUE(button->isEnabled());
}

TEST(BitmapButtonTest, HotTrackingIsForOwnerDrawnButtonsOnly) {
  QWidget dialog;
  dialog.resize(400, 200);
  auto* plain = new COXBitmapButton(&dialog);
  // The setters refuse a button without the owner-draw style and leave the defaults: tracking off,
  // framed when cold on.
  EXPECT_EQ(plain->SetHotTracking(1), 0);
  EXPECT_EQ(plain->SetFramedWhenCold(0), 0);
  EXPECT_EQ(plain->GetHotTracking(), 0);
  EXPECT_EQ(plain->GetFramedWhenCold(), 1);

  COXBitmapButton* button = OwnerDrawn(&dialog, 2701, "Hot");
  button->move(100, 50);
  EXPECT_EQ(button->SetHotTracking(1), 1);
  dialog.show();
  button->HotCheck(button->mapToGlobal(QPoint(20, 20)));
  EXPECT_TRUE(button->IsHot());
  // HotCheck takes screen coordinates. With the button at x = 100, this point is at x = 50 in the
  // dialog: outside the button but still over its parent.
  button->HotCheck(button->mapToGlobal(QPoint(-50, 20)));
  EXPECT_FALSE(button->IsHot());
  button->SetHotTracking(0);
  // The same point that made the button hot above has no effect once tracking is off.
  button->HotCheck(button->mapToGlobal(QPoint(20, 20)));
  EXPECT_FALSE(button->IsHot());
}

TEST(BitmapButtonTest, SetIconMakesTheButtonOwnerDrawnAndAppliesTheProfileCaption) {
  ASSERT_TRUE(WriteInterfaceText(kButtonTextSection, 2801, "Profil"));
  QWidget dialog;
  auto* button = new COXBitmapButton(&dialog);
  platform::SetWindowId(button, 2801);
  button->SetWindowText("Plain");
  // An empty name loads nothing and keeps the style, yet the profile caption is still applied.
  EXPECT_EQ(button->SetIcon(""), 1);
  EXPECT_FALSE(button->IsOwnerDraw());
  EXPECT_EQ(button->GetCaption(), "Profil");
  EXPECT_EQ(button->CaptionReplaced(), 1);
  SetControlResourceLookup(nullptr);
  EXPECT_EQ(button->SetIcon("NOICON"), 0);
  // The style changes even though the icon failed to load.
  EXPECT_TRUE(button->IsOwnerDraw());
}

}  // namespace
