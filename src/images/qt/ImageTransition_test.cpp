// An image's transition as its window plays it: the first paint shows what lies beneath, the
// effect then reaches the window frame by frame, and the window ends on the exact picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>

#include "foundation/Settings.h"
#include "foundation/testing/DibPictures.h"
#include "images/DibUtilities.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "images/qt/MarkerWindows.h"
#include "media/TransitionEffects.h"
#include "testsupport/TestEnv.h"

namespace {

constexpr int kPictureW = 80, kPictureH = 60;

uint32_t PictureColour(int x, int y) { return static_cast<uint32_t>((x * 3) << 16 | (y * 4) << 8 | 0x40); }

std::string WritePicture() {
  const std::string path = testenv::MakeTempDir("imagetransition") + "/picture.bmp";
  return images::SaveDibFile(path, dibtest::Dib(dibtest::Picture24Spec(kPictureW, kPictureH, PictureColour))) == 1
             ? path
             : std::string();
}

// The page's colour beneath the image (0xRRGGBB).
constexpr uint32_t kTransitionPageColour = 0x108020;

void FillTransitionBackdrop(QWidget* widget, QColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The picture at path loaded into image, to appear through a short effect of the given type.
bool LoadWithEffect(images::CImage& image, const std::string& path, int32_t type = 2) {
  if (image.LoadImage(path) != 1) return false;
  image.m_transition.m_nType = type;
  image.m_transition.m_nSubtype = 4;
  image.m_transition.m_dDuration = 0.12;
  return true;
}

class ImageTransition : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAppSettings();
    g_DebugViewEffects = 1;
    media::InstallTransitionEffects();
  }
  void TearDown() override {
    SetTransitionPlayer(nullptr);
    UnloadAppSettings();
  }
};

TEST_F(ImageTransition, FirstPaintPlaysTheEffectFrameByFrameAndEndsOnThePicture) {
  const std::string path = WritePicture();
  ASSERT_FALSE(path.empty());
  for (int32_t type : {2, 6, 12, 15, 16, 18, 25}) {
    QWidget page;
    page.resize(120, 90);
    FillTransitionBackdrop(&page, kTransitionPageColour);
    images::CImage image(nullptr);
    ASSERT_TRUE(LoadWithEffect(image, path, type));
    auto* window = new images::CImageWindow(&page, image);
    window->setGeometry(20, 15, kPictureW, kPictureH);
    ASSERT_TRUE(image.TransitionDue());
    page.show();
    QElapsedTimer guard;
    guard.start();
    while ((image.TransitionDue() || window->PlayingTransition()) && guard.elapsed() < 10000) QApplication::processEvents();
    ASSERT_FALSE(image.TransitionDue()) << "type " << type;
    // The first frame shows what lay beneath, then the slices of 1/60 s of a 0.12 s effect.
    EXPECT_GE(window->TransitionPresents(), 3) << "type " << type;
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(kPictureW, kPictureH));
    int wrong = 0;
    for (int y = 0; y < kPictureH; ++y)
      for (int x = 0; x < kPictureW; ++x) wrong += (shot.pixel(x, y) & 0xFFFFFF) != PictureColour(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "type " << type;
    // Later paints copy the picture without an effect.
    const int presents = window->TransitionPresents();
    window->repaint();
    EXPECT_EQ(window->TransitionPresents(), presents);
  }
}

// The effect starts from what the learner saw under the image: the windows stacked beneath it (a
// background picture or gradient covers the page), not the page's own colour.
TEST_F(ImageTransition, TheFirstPaintShowsTheWindowsBeneathTheImage) {
  const std::string path = WritePicture();
  ASSERT_FALSE(path.empty());
  QWidget page;
  page.resize(120, 90);
  FillTransitionBackdrop(&page, kTransitionPageColour);
  // Beneath: a window over all of the page, and one over its left half on top of that.
  auto* all = new QWidget(&page);
  all->setGeometry(0, 0, 120, 90);
  FillTransitionBackdrop(all, QColor(0x20, 0x30, 0xC0));
  auto* left = new QWidget(&page);
  left->setGeometry(0, 0, 60, 90);
  FillTransitionBackdrop(left, QColor(0xC0, 0x30, 0x20));
  images::CImage image(nullptr);
  ASSERT_TRUE(LoadWithEffect(image, path));
  auto* window = new images::CImageWindow(&page, image);
  window->setGeometry(20, 15, kPictureW, kPictureH);
  // Above the image: not beneath it, so not in the picture.
  auto* above = new QWidget(&page);
  above->setGeometry(0, 0, 30, 30);
  FillTransitionBackdrop(above, QColor(0xFF, 0xFF, 0x00));
  ASSERT_TRUE(image.TransitionDue());
  const QImage first = window->grab().toImage();
  ASSERT_EQ(first.size(), QSize(kPictureW, kPictureH));
  EXPECT_EQ(first.pixel(5, 5) & 0xFFFFFF, 0xC03020u) << "the left window at page x 25";
  EXPECT_EQ(first.pixel(70, 50) & 0xFFFFFF, 0x2030C0u) << "the covering window at page x 90";
}

// A transparent marker on a picture that appears through an effect draws over what the window
// shows at each moment: what lay beneath before the effect, then its frames, then the picture;
// its box never hides them.
TEST_F(ImageTransition, TransparentMarkersShowEachFrameOfTheEffect) {
  const std::string path = WritePicture();
  ASSERT_FALSE(path.empty());
  QWidget page;
  page.resize(120, 90);
  FillTransitionBackdrop(&page, kTransitionPageColour);
  images::CImage image(nullptr);
  ASSERT_TRUE(LoadWithEffect(image, path));
  image.m_bScale = image.m_bAspect = 1;
  image.MoveWindow(CRect(20, 15, 20 + kPictureW, 15 + kPictureH), false);
  auto* window = new images::CImageWindow(&page, image);
  window->setGeometry(20, 15, kPictureW, kPictureH);
  images::CMarker ellipse;
  ellipse.m_nShape = images::kMarkerShapeEllipse;
  ellipse.m_bTransparent = 1;
  ellipse.m_rect = CRect(10, 10, 50, 40);
  image.m_markers.Add(ellipse);
  image.ReloadImage();
  const QList<images::CTextMarkerWindow*> markers = window->findChildren<images::CTextMarkerWindow*>();
  ASSERT_EQ(markers.size(), 1);
  ASSERT_EQ(markers[0]->geometry(), QRect(10, 10, 40, 30));
  ASSERT_TRUE(image.TransitionDue());
  // The effect: the picture's left half, then all of it, the window caught after each frame.
  std::vector<QImage> frames;
  SetTransitionPlayer([&](CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect, double,
                          int32_t, int32_t) {
    for (const int reached : {rect.Width() / 2, rect.Width()}) {
      for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < reached; ++x) screen.Pixels()[y * screen.Stride() + x] = source.argb[y * source.width + x];
      screen.Present(CRect(0, 0, reached, rect.Height()));
      frames.push_back(window->grab().toImage());
    }
    return 1;
  });
  const QImage before = window->grab().toImage();
  page.show();
  QElapsedTimer guard;
  guard.start();
  while ((image.TransitionDue() || window->PlayingTransition()) && guard.elapsed() < 10000) QApplication::processEvents();
  ASSERT_FALSE(image.TransitionDue());
  ASSERT_EQ(frames.size(), 2u);
  const QImage after = window->grab().toImage();
  // Corners of the marker's box outside the ellipse, and points inside it, on both halves.
  const QPoint probes[] = {{12, 12}, {47, 12}, {12, 37}, {47, 37}, {30, 25}, {45, 25}};
  struct Moment {
    const char* name;
    const QImage& shot;
    int pictureUpTo;  // the picture shows left of this column, what lay beneath right of it
  };
  const Moment moments[] = {{"before the effect", before, 0},
                            {"half way", frames[0], kPictureW / 2},
                            {"at its last frame", frames[1], kPictureW},
                            {"after it", after, kPictureW}};
  for (const Moment& m : moments) {
    ASSERT_EQ(m.shot.size(), QSize(kPictureW, kPictureH)) << m.name;
    for (const QPoint& p : probes) {
      const uint32_t want = p.x() < m.pictureUpTo ? PictureColour(p.x(), p.y()) : kTransitionPageColour;
      EXPECT_EQ(m.shot.pixel(p) & 0xFFFFFF, want) << m.name << " at " << p.x() << "," << p.y();
    }
  }
}

// With no effect to play (type 0), or effects switched off, the first paint shows the picture.
TEST_F(ImageTransition, NoEffectShowsThePictureAtTheFirstPaint) {
  const std::string path = WritePicture();
  ASSERT_FALSE(path.empty());
  for (int32_t type : {0, 27}) {
    images::CImage image(nullptr);
    ASSERT_EQ(image.LoadImage(path), 1);
    image.m_transition.m_nType = type;
    images::CImageWindow window(nullptr, image);
    window.resize(kPictureW, kPictureH);
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixel(7, 9) & 0xFFFFFF, PictureColour(7, 9)) << type;
    EXPECT_EQ(window.TransitionPresents(), 0);
  }
}

}  // namespace
