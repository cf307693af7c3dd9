// The controls together on one dialog, as a person sees them: a group frame, static texts from
// the template and from the profile, a coloured edit field, a list, a tree, a tab control on a
// skin texture and bitmap buttons (enabled, disabled, cold hot-tracking). The picture is checked
// for the colours each control owes; with CORVANE_GALLERY_PNG set it is also written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "foundation/InterfaceText.h"
#include "foundation/qt/AppEdit.h"
#include "foundation/qt/AppListCtrl.h"
#include "foundation/qt/AppStatic.h"
#include "foundation/qt/AppTabCtrl.h"
#include "foundation/qt/AppTreeCtrl.h"
#include "foundation/qt/BitmapButton.h"
#include "foundation/qt/GroupFrame.h"
#include "platform/qt/ChildWindows.h"
#include "platform/qt/Convert.h"

namespace {

// The area must lie inside the image. Child geometries fit directly, because they are relative to
// the dialog that was grabbed. Alpha is forced to opaque on both sides, so only red, green and
// blue are compared.
int CountColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u)) ++n;
  return n;
}

QImage ArrowImage() {
  QImage image(24, 24, QImage::Format_Indexed8);
  image.setColorTable({qRgb(255, 0, 255), qRgb(0, 0, 160), qRgb(230, 200, 0)});
  image.fill(0);
  // The upper half is blue and the lower yellow on a magenta ground. Rows start at x = 4 and are
  // 10 pixels long at y = 4, 18 at y = 12 and 11 at y = 19, so the tip at x = 21 stays inside the
  // 24 columns.
  for (int y = 4; y < 20; ++y)
    for (int x = 4; x < 4 + (10 - std::abs(y - 12)) + 8; ++x) image.setPixel(x, y, y < 12 ? 1 : 2);
  return image;
}

TEST(ControlsGalleryTest, ControlsShowTheirColours) {
  QFont font = QApplication::font();
  // A size in pixels keeps the text the same height whatever the screen's resolution.
  font.setPixelSize(14);
  QWidget dialog;
  dialog.setFont(font);
  dialog.resize(640, 420);
  dialog.setAutoFillBackground(true);

  auto* group = new CGroupFrame(QStringLiteral("Learner"), &dialog);
  group->setGeometry(10, 10, 300, 120);
  // Written before the control with id 7002 is made. Id 7001 gets no entry here, so the two
  // statics, given the same template text, must end up in different colours.
  ASSERT_TRUE(WriteInterfaceText(kStaticTextSection, 7002, "Name from the profile"));
  auto* fromTemplate = new CAppStatic(&dialog, 7001, "Name from the template");
  fromTemplate->setGeometry(24, 36, 260, 22);
  auto* fromProfile = new CAppStatic(&dialog, 7002, "Name from the template");
  fromProfile->setGeometry(24, 62, 260, 22);
  auto* edit = new CAppEdit(&dialog);
  edit->setGeometry(24, 92, 200, 26);
  edit->setText("Coloured edit field");
  const platform::ColorRef editBackground = platform::MakeColorRef(255, 250, 205);
  edit->SetBackgroundColor(editBackground);
  edit->SetTextColor(platform::MakeColorRef(128, 0, 0), 1);

  auto* list = new CAppListCtrl(&dialog);
  list->setGeometry(10, 140, 300, 120);
  list->SetExtendedStyle(0x21);
  list->SetColumns("Question|Score|Result", '|');
  list->SetRows({"1|10|correct", "2|0|wrong", "3|5|partly"}, '|');
  list->AutoSizeColumns();

  auto* tree = new CAppTreeCtrl(&dialog);
  tree->setGeometry(10, 270, 300, 140);
  tree->InsertPath("Course\\Introduction\\Welcome", 1);
  tree->InsertPath("Course\\Introduction\\Goals", 2);
  tree->InsertPath("Course\\Chapter 1\\Basics", 3);
  tree->ExpandAll();

  QImage texture(16, 16, QImage::Format_RGB32);
  texture.fill(QColor(40, 60, 120));
  // The diagonal takes 16 of the 256 pixels, which leaves 240 in the base colour that is counted
  // below.
  for (int i = 0; i < 16; ++i) texture.setPixelColor(i, i, QColor(60, 90, 160));
  const QList<QRgb> skinPalette{qRgb(40, 60, 120), qRgb(60, 90, 160)};
  auto* tabs = new CAppTabCtrl(&dialog);
  tabs->setGeometry(320, 10, 310, 150);
  tabs->SetBackground(&texture, &texture, &skinPalette);
  tabs->AddTab("General");
  tabs->AddTab("Scoring");
  tabs->AddTab("Report");
  for (int i = 0; i < 3; ++i) {
    auto* page = new QLabel(QStringLiteral("Page %1").arg(i + 1), tabs);
    page->setStyleSheet("color: white");
    page->resize(120, 20);
    platform::Restack(page, platform::StackPlace::Bottom);
    page->setVisible(i == 0);
  }
  tabs->ChangeSelection(1);

  auto* go = new COXBitmapButton(&dialog);
  platform::SetWindowId(go, 7101);
  go->SetButtonStyle(bitmapbutton::kOwnerDraw | bitmapbutton::kCenter | bitmapbutton::kVCenter);
  go->SetWindowText("&Next page\nGo to the next page");
  go->setGeometry(330, 180, 140, 70);
  go->LoadBitmapImage(ArrowImage(), 0, platform::MakeColorRef(255, 0, 255));

  // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
  // "ck" would be read as part of it.
  ASSERT_TRUE(WriteInterfaceText(kButtonTextSection, 7102, "Zur&\xFC" "ck"));
  auto* back = new COXBitmapButton(&dialog);
  platform::SetWindowId(back, 7102);
  back->SetButtonStyle(bitmapbutton::kOwnerDraw | bitmapbutton::kCenter | bitmapbutton::kVCenter);
  back->SetWindowText("&Back");
  // Called by hand, and for this button only, once its id and template caption are set. The checks
  // below expect the replaced caption's colour here and the template's colour on the first button.
  back->PreSubclassWindow();
  back->setGeometry(480, 180, 140, 70);
  back->LoadBitmapImage(ArrowImage().mirrored(true, false), 0, platform::MakeColorRef(255, 0, 255));

  auto* disabled = new COXBitmapButton(&dialog);
  disabled->SetButtonStyle(bitmapbutton::kOwnerDraw | bitmapbutton::kCenter | bitmapbutton::kVCenter);
  disabled->SetWindowText("Disabled");
  disabled->setGeometry(330, 260, 140, 70);
  disabled->LoadBitmapImage(ArrowImage(), 0, platform::MakeColorRef(255, 0, 255));
  disabled->EnableWindow(0);

  auto* cold = new COXBitmapButton(&dialog);
  cold->SetButtonStyle(bitmapbutton::kOwnerDraw | bitmapbutton::kCenter | bitmapbutton::kVCenter);
  cold->SetWindowText("Cold");
  cold->setGeometry(480, 260, 140, 70);
  cold->LoadBitmapImage(ArrowImage(), 0, platform::MakeColorRef(255, 0, 255));
  cold->SetHotTracking(1);
  cold->SetFramedWhenCold(0);

  dialog.show();
  const QImage shot = dialog.grab().toImage();
  // Saved before the checks, so a failing run leaves its picture as well.
  if (const char* path = std::getenv("CORVANE_GALLERY_PNG")) shot.save(QString::fromLocal8Bit(path), "PNG");

  auto colour = [](platform::ColorRef c) { return platform::ToQColor(c).rgb(); };
  // Smoothed text has few pixels in its exact colour, so one is enough to show which colour was
  // used.
  EXPECT_GT(CountColour(shot, fromTemplate->geometry(), colour(CAppStatic::kResourceTextColour)), 0);
  EXPECT_EQ(CountColour(shot, fromTemplate->geometry(), colour(CAppStatic::kProfileTextColour)), 0);
  EXPECT_GT(CountColour(shot, fromProfile->geometry(), colour(CAppStatic::kProfileTextColour)), 0);
  // The field covers 200 by 26 = 5200 pixels, so 100 leaves ample room for text and border.
  EXPECT_GT(CountColour(shot, edit->geometry(), colour(editBackground)), 100);
  // The tab control covers 46500 pixels; the limit of 1000 is out of reach for a few stray ones.
  EXPECT_GT(CountColour(shot, tabs->geometry(), qRgb(40, 60, 120)), 1000) << "the skin texture";
  EXPECT_GT(CountColour(shot, tabs->geometry(), colour(platform::MakeColorRef(255, 255, 200))), 0) << "selected tab";
  EXPECT_GT(CountColour(shot, go->geometry(), colour(bitmapbutton::kTemplateCaptionColour)), 0);
  // The arrow's blue rows are 10 to 17 pixels long, 108 in all, so the limit of 20 allows for some
  // being covered.
  EXPECT_GT(CountColour(shot, go->geometry(), qRgb(0, 0, 160)), 20) << "the image";
  EXPECT_GT(CountColour(shot, back->geometry(), colour(bitmapbutton::kReplacedCaptionColour)), 0);
  EXPECT_EQ(CountColour(shot, disabled->geometry(), qRgb(0, 0, 160)), 0) << "embossed, not the colours";
  EXPECT_EQ(CountColour(shot, cold->geometry(), qRgb(0, 0, 160)), 0) << "grey while cold";
  // Together with the line above this proves that the image was drawn without its colours, and not
  // left out.
  EXPECT_GT(CountColour(shot, cold->geometry(), qRgb(0, 0, 0)), 20) << "the grey image's dark part";
}

}  // namespace
