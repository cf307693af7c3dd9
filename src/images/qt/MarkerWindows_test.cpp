// Marker windows as they draw over the picture, and clicks on the image window reaching the
// hotspots.
#include "images/qt/MarkerWindows.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "foundation/Settings.h"
#include "foundation/testing/DibPictures.h"
#include "images/DibUtilities.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"
#include "resources/Bitmaps.h"
#include "storage/ActionTestSupport.h"
#include "testsupport/TestEnv.h"

namespace images {

namespace {

// Full alpha is part of both constants because pixel() on an RGB32 image reports 0xFF there, which
// lets whole values be compared.
constexpr QRgb kBackdrop = 0xFF204060;
constexpr QRgb kBlack = 0xFF000000;

class MarkerWindowTest : public ::testing::Test {
 protected:
  // Settings are loaded and unloaded around each test, so a change made in one does not reach the
  // next.
  void SetUp() override { LoadAppSettings(); }
  void TearDown() override { UnloadAppSettings(); }
};

QImage Backdrop(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kBackdrop);
  return image;
}

// Text is empty by default, so that the probes see the shape alone. The yellow background reads
// back as 0xFFFFFF00, since a QRgb holds red above blue.
CMarker Marker(int32_t shape, BOOL transparent, const char* text = "") {
  CMarker m;
  m.m_nShape = shape;
  m.m_bTransparent = transparent;
  m.m_strText = text;
  m.m_crBackground = 0x00FFFF;  // yellow, stored as 0x00BBGGRR
  return m;
}

TEST_F(MarkerWindowTest, ShapesOutlinesAndLinesOverThePicture) {
  struct Probe {
    int x, y;
    QRgb colour;
  };
  CMarker line = Marker(kMarkerShapeLine, 1);
  // Direction 2 runs along the top edge, so the probe at (20, 0) is black and the middle keeps the
  // picture.
  line.m_nDirection = 2;
  CMarker down = Marker(kMarkerShapeLine, 0);
  // Direction 4 runs down the left edge. The marker is not transparent, yet its middle must stay
  // untouched, because a line shape draws its line and fills no box.
  down.m_nDirection = 4;
  struct Case {
    const char* name;
    CMarker marker;
    std::vector<Probe> probes;
  };
  // Probes are for a 40 x 20 canvas, whose last pixel is (39, 19). The transparent rectangle draws
  // its right edge at x = 40 and its bottom edge at y = 20, both outside the canvas, so (39, 10)
  // and (20, 19) still show the picture.
  const Case cases[] = {
      {"filled box", Marker(kMarkerShapeNone, 0), {{0, 0, 0xFFFFFF00}, {39, 19, 0xFFFFFF00}, {20, 10, 0xFFFFFF00}}},
      {"transparent without text paints nothing", Marker(kMarkerShapeNone, 1), {{0, 0, kBackdrop}, {20, 10, kBackdrop}, {39, 19, kBackdrop}}},
      {"transparent rectangle: its top and left edges", Marker(kMarkerShapeRect, 1),
       {{20, 0, kBlack}, {0, 10, kBlack}, {39, 10, kBackdrop}, {20, 19, kBackdrop}, {20, 10, kBackdrop}}},
      {"filled ellipse", Marker(kMarkerShapeEllipse, 0), {{20, 10, 0xFFFFFF00}, {0, 0, kBackdrop}, {39, 19, kBackdrop}}},
      {"transparent ellipse outline", Marker(kMarkerShapeEllipse, 1), {{20, 10, kBackdrop}, {0, 0, kBackdrop}, {0, 10, kBlack}}},
      {"line to the right", line, {{20, 0, kBlack}, {20, 10, kBackdrop}}},
      {"downward line on a filled marker leaves its box unfilled", down, {{0, 10, kBlack}, {20, 10, kBackdrop}}},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, since PaintMarker draws over what it is given.
    QImage canvas = Backdrop(40, 20);
    PaintMarker(canvas, c.marker, false);
    for (const Probe& p : c.probes)
      EXPECT_EQ(canvas.pixel(p.x, p.y), p.colour) << c.name << " at " << p.x << "," << p.y;
  }
  // A transparent marker with text paints its text alone.
  QImage canvas = Backdrop(40, 20);
  CMarker text = Marker(kMarkerShapeNone, 1, "WW");
  // Black text over a darker or smoothed edge still gives pixels below the backdrop's grey, so
  // counting darker pixels works without knowing the exact glyphs.
  text.m_crText = 0x000000;
  PaintMarker(canvas, text, false);
  int dark = 0, other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const QRgb p = canvas.pixel(x, y);
      if (p == kBackdrop) continue;
      (qGray(p) < qGray(kBackdrop) ? dark : other)++;
    }
  // A low bound, because the number of pixels depends on the font installed.
  EXPECT_GT(dark, 10) << "the text is drawn";
  // Opposite corners still hold the picture, which shows that no background was filled behind the
  // text.
  EXPECT_EQ(canvas.pixel(0, 0), kBackdrop);
  EXPECT_EQ(canvas.pixel(39, 19), kBackdrop);
}

TEST_F(MarkerWindowTest, ArrowsAreCombinedByTheirMasks) {
  // Value 9 draws the "0" picture, stretched twice over a 64 x 64 window: white where the
  // figure is, black on the rest of its mask, the picture beneath everywhere else.
  const auto load = [](const char* name) {
    const std::span<const uint8_t> b = res::FindBitmapResource(name);
    return QImage::fromData(b.data(), static_cast<int>(b.size()), "BMP").convertToFormat(QImage::Format_RGB32);
  };
  // The names follow the pattern PaintMarker builds: "M", the arrow code, then "M" for the figure
  // or "B" for the mask.
  const QImage figure = load("M0M"), mask = load("M0B");
  ASSERT_FALSE(figure.isNull());
  CMarker m = Marker(kMarkerShapeNone, 1);
  m.m_nArrow = 9;
  QImage canvas = Backdrop(64, 64);
  PaintMarker(canvas, m, false);
  int whites = 0, rims = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Halving the coordinates finds the source pixel, as the 32 x 32 pictures are stretched to
      // 64 x 64 without smoothing: canvas (10, 11) comes from (5, 5).
      const bool f = (figure.pixel(x / 2, y / 2) & 0xFFFFFF) == 0xFFFFFF;
      const bool k = (mask.pixel(x / 2, y / 2) & 0xFFFFFF) == 0xFFFFFF;
      // The figure is tested first because it is or-ed in last. For a red byte of 0x20, a clear
      // mask gives 0xDF after the first inversion and 0x20 again after the second step; a set mask
      // gives 0x00, and a white figure pixel then raises it to 0xFF.
      const QRgb expected = f ? 0xFFFFFFFF : k ? kBlack : kBackdrop;
      ASSERT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
      whites += f;
      rims += k && !f;
    }
  }
  // These bounds keep the test from passing on blank pictures, for which the loop above would find
  // nothing but backdrop.
  EXPECT_GT(whites, 100);
  EXPECT_GT(rims, 100);
  // 19 names no picture: nothing is drawn.
  m.m_nArrow = 19;
  QImage plain = Backdrop(64, 64);
  PaintMarker(plain, m, false);
  EXPECT_EQ(plain, Backdrop(64, 64));
}

// A 20 x 10 picture, left half red and right half blue, in a 40 x 20 window.
struct WindowFixture {
  // The order matters: players use the view's log, the image points to the view and the window
  // refers to the image. Destruction runs backwards, so the window goes first.
  actiontest::RecordingView view;
  actiontest::ScopedPlayers players{view.log};
  images::CImage image{&view};
  std::unique_ptr<CImageWindow> window;

  WindowFixture() {
    dibtest::DibSpec s;
    s.width = 20;
    s.height = 10;
    std::vector<uint32_t> row(20, 0xFF0000);
    std::fill(row.begin() + 10, row.end(), 0x0000FF);
    // All ten rows are equal, so the bottom-up order of a DIB makes no difference here. Width 20
    // leaves ten red and ten blue pixels in each.
    for (int y = 0; y < 10; ++y) s.data += dibtest::Row24(row);
    const std::string path = testenv::MakeTempDir("marker-window") + "/halves.bmp";
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(SaveDibFile(path, dibtest::Dib(s)), 1);
    // Names the file without loading it; the tests load it themselves, after adding markers where
    // they need them.
    image.m_strFileName = path;
    image.m_bScale = image.m_bAspect = 1;
    // The image and its widget are both given 40 x 20, twice the picture's size, so window
    // coordinates are picture coordinates times 2.
    image.MoveWindow(CRect(0, 0, 40, 20), false);
    window = std::make_unique<CImageWindow>(nullptr, image);
    window->resize(40, 20);
    // Shown, so that a new size reaches it at once.
    window->show();
  }
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPointF at(x, y);
    // The same button is passed as the one that changed and as the one held down, which suits the
    // presses and double clicks sent here.
    QMouseEvent e(type, at, window->mapToGlobal(at), button, button, keys);
    QCoreApplication::sendEvent(window.get(), &e);
  }
};

TEST_F(MarkerWindowTest, MarkersAreChildWindowsAtThePictureScaleAndBlink) {
  WindowFixture f;
  CMarker box = Marker(kMarkerShapeNone, 0);
  box.m_rect = CRect(0, 0, 5, 5);
  box.m_crBackground = 0x00FF00;  // green
  box.m_bBlink = 1;
  f.image.m_markers.Add(box);
  // The marker is added to the array first, and reloading then makes the child window for it.
  f.image.ReloadImage();
  const QList<CTextMarkerWindow*> children = f.window->findChildren<CTextMarkerWindow*>();
  ASSERT_EQ(children.size(), 1);
  // The 5 x 5 marker covers 10 x 10 window pixels at scale 2.
  EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 10, 10));
  EXPECT_FALSE(children[0]->isEnabled());
  EXPECT_TRUE(children[0]->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the hotspots";
  QImage shot = f.window->grab().toImage();
  // Point (5, 5) lies inside the marker. Point (15, 15) lies outside it but in the left half of
  // the picture, hence red.
  EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shot.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
  // The blink timer's handler is called directly, so the test needs no waiting and knows the tick
  // at which it looks.
  for (int tick = 1; tick <= 4; ++tick) f.image.OnBlinkTimer();
  EXPECT_FALSE(children[0]->isVisibleTo(f.window.get()));
  shot = f.window->grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << "hidden at tick 4: the picture shows";
  // A new size lays the markers out again.
  f.image.MoveWindow(CRect(0, 0, 80, 40), false);
  // The picture is now drawn at 80 / 20 = 4 times its size, which makes the 5 x 5 marker 20 x 20.
  f.window->resize(80, 40);
  EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 20, 20));
  f.image.DestroyMarkers();
  // The widget is deleted together with its record and not queued for later deletion, so it is
  // gone without processing events.
  EXPECT_TRUE(f.window->findChildren<CTextMarkerWindow*>().isEmpty());
}

TEST_F(MarkerWindowTest, MouseButtonsAndKeysReachTheHotspots) {
  struct Case {
    uint32_t flags;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    bool fires;
  };
  // The rows pair a hotspot's flags with the event sent. They show that an extra key must be asked
  // for: flags 0x01 ignore a left press with Shift, while 0x05 accept it. A double click likewise
  // fires for 0x21 but not for 0x01.
  const Case cases[] = {
      {0x01, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier, true},
      {0x01, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier, false},
      {0x05, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier, true},
      {0x09, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ControlModifier, true},
      {0x02, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier, true},
      {0x10, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::NoModifier, false},
      {0x21, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::NoModifier, true},
      {0x01, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::NoModifier, false},
      {0x22, QEvent::MouseButtonDblClick, Qt::RightButton, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    // A new fixture for each case starts with an empty log, so the counts below belong to one
    // case.
    WindowFixture f;
    ASSERT_EQ(f.image.LoadImage(f.image.m_strFileName), 1);
    CPointArray right;
    // The corners are in picture coordinates and enclose the right half, x from 10 to 20.
    for (const CPoint p : {CPoint{10, 0}, CPoint{20, 0}, CPoint{20, 10}, CPoint{10, 10}}) right.Add(p.x, p.y);
    right.m_nFlags = c.flags;
    right.m_action.m_nActionId = kActionNextPage;
    f.image.m_hotspots.Add(right);
    // Window point (10, 10) is picture point (5, 5), outside the hotspot.
    f.Send(c.type, 10, 10, c.button, c.keys);
    EXPECT_TRUE(f.view.log.empty()) << "the left half has no hotspot";
    // Window point (30, 10) is picture point (15, 5), inside it. A hotspot that fires leaves one
    // entry in the view's log, from its next page action.
    f.Send(c.type, 30, 10, c.button, c.keys);
    EXPECT_EQ(f.view.log.size(), c.fires ? 1u : 0u) << std::hex << c.flags << " by " << c.type << " " << c.button;
  }
}

}  // namespace

}  // namespace images
