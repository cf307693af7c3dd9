// The image object's metafile and plot branches, painted through the installed players into the
// image's own surface: where the picture lands under each display option, and what loading
// answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "images/Image.h"
#include "images/VectorTestWriters.h"
#include "images/qt/VectorDecoders.h"
#include "testsupport/TestEnv.h"

namespace images {
using vectortest::Bytes;
using vectortest::EmfWriter;
using vectortest::WmfWriter;

namespace {

// Colours as COLORREF (0x00BBGGRR) for the writers.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
  static const std::string dir = testenv::MakeTempDir("imgvec");
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(testenv::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
  return path;
}

// Four filled quadrants over the box (0, 0, 1000, 500): red, green above blue, yellow; no outline.
std::string QuadrantsWmf() {
  WmfWriter w;
  w.Pen(5, 0, 0).Select(0);
  const uint32_t colours[] = {kRed, kGreen, kBlue, kYellow};
  for (int i = 0; i < 4; ++i) {
    const int l = (i % 2) * 500, t = (i / 2) * 250;
    w.Brush(colours[i]).Select(i + 1).Rectangle(l, t, l + 500, t + 250);
  }
  return WriteTemp("quadrants.wmf", w.File(true, 0, 0, 1000, 500));
}

// The same quadrants as an EMF whose frame is the whole 1000 x 1000 pixel reference device.
std::string QuadrantsEmf() {
  EmfWriter w;
  w.bounds[2] = w.bounds[3] = 1000;
  w.Select(0x80000008);  // the null pen
  const uint32_t colours[] = {kRed, kGreen, kBlue, kYellow};
  for (uint32_t i = 0; i < 4; ++i) {
    const int l = static_cast<int>(i % 2) * 500, t = static_cast<int>(i / 2) * 500;
    w.Brush(i + 1, colours[i]).Select(i + 1).Rectangle(l, t, l + 500, t + 500);
  }
  return WriteTemp("quadrants.emf", w.File());
}

// A red cross through the middle of the plotting area.
std::string CrossPlot() {
  const std::string text = "IN;SP2;PU0,5521;PD16640,5521;PU8320,0;PD8320,11042;";
  return WriteTemp("cross.plt", Bytes(text.begin(), text.end()));
}

std::unique_ptr<images::CImage> Shown(const std::string& path, const DisplayOptions& o, int32_t w, int32_t h) {
  auto image = std::make_unique<images::CImage>(nullptr);
  image->Create(WS_CHILD, CRect(0, 0, w, h), 1);
  image->m_nBorder = o.border;
  image->m_bScale = o.scale;
  image->m_bCenter = o.center;
  image->m_bAspect = o.aspect;
  image->m_bTile = o.tile;
  EXPECT_EQ(image->LoadImage(path), 1) << path;
  return image;
}

// R, G, B, Y for the four colours, '.' for the erase grey, 'W' white, '?' anything else.
char Letter(uint32_t argb) {
  switch (argb & 0xFFFFFF) {
    case 0xFF0000: return 'R';
    case 0x00FF00: return 'G';
    case 0x0000FF: return 'B';
    case 0xFFFF00: return 'Y';
    case 0x808080: return '.';
    case 0xFFFFFF: return 'W';
    default: return '?';
  }
}

// The letters at the given points, as one string.
std::string Sample(const corvane::Surface& s, const std::vector<CPoint>& points) {
  std::string out;
  for (const CPoint& p : points) out += Letter(s.At(p.x, p.y));
  return out;
}

class ImageVectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = GetVectorDecoderMakers();
    InstallVectorDecoders();
  }
  void TearDown() override { GetVectorDecoderMakers() = m_saved; }

 private:
  VectorDecoderMakers m_saved;
};

// Points of a 40 x 20 window: one inside each quadrant of the whole window, then two that a
// border of 4 moves into another quadrant (22, 12) or off the EMF (38, 18), and the corner (1, 1).
const std::vector<CPoint> kPoints = {{8, 4}, {32, 4}, {8, 16}, {32, 16}, {22, 12}, {38, 18}, {1, 1}};

struct ModeCase {
  const char* name;
  DisplayOptions options;
  std::string wmf;  // letters at kPoints
  std::string emf;
};

}  // namespace

TEST_F(ImageVectorTest, MetafilesFillTheWindowFromTheBorderWhateverTheOtherOptions) {
  const std::string wmf = QuadrantsWmf(), emf = QuadrantsEmf();
  // A placeable WMF starts at the border and keeps the window's full size (its far side is cut);
  // an EMF takes the size less the border as its viewport and keeps its origin at the corner.
  const ModeCase cases[] = {
      {"scaled, aspect (a page image)", {0, 0, true, false, true, false}, "RGBYYYR", "RGBYYYR"},
      {"unscaled", {}, "RGBYYYR", "RGBYYYR"},
      {"centred", {0, 0, false, true, false, false}, "RGBYYYR", "RGBYYYR"},
      {"tiled", {0, 0, false, false, false, true}, "RGBYYYR", "RGBYYYR"},
      {"border 4", {4, 0, true, false, true, false}, "RGBYRY.", "RG..Y.R"},
      {"border 4, centred, tiled", {4, 0, false, true, false, true}, "RGBYRY.", "RG..Y.R"},
  };
  for (const ModeCase& c : cases) {
    for (const auto& [path, expected] : {std::pair{wmf, c.wmf}, std::pair{emf, c.emf}}) {
      auto image = Shown(path, c.options, 40, 20);
      corvane::Surface scratch;
      EXPECT_EQ(Sample(image->Draw(scratch, 40, 20), kPoints), expected) << c.name << " " << path;
      EXPECT_EQ(image->m_ptOrigin, (CPoint{c.options.border, c.options.border})) << c.name;
      EXPECT_EQ(image->m_sizeDrawn, CSize(40, 20)) << c.name;
      EXPECT_EQ(image->m_nPicWidth, 40);
      EXPECT_EQ(image->m_nPicHeight, 20);
    }
  }
}

TEST_F(ImageVectorTest, PlotsFillTheWholeWindowOnWhitePaperWhateverTheOptions) {
  const std::string plot = CrossPlot();
  const DisplayOptions options[] = {{}, {0, 0, true, true, true, false}, {6, 2, false, true, false, true}};
  for (const DisplayOptions& o : options) {
    auto image = Shown(plot, o, 40, 20);
    corvane::Surface scratch;
    const corvane::Surface& s = image->Draw(scratch, 40, 20);
    // White paper from the corner on, the border included.
    EXPECT_EQ(Sample(s, {{1, 1}, {38, 1}, {1, 18}, {38, 18}, {10, 4}, {30, 16}}), "WWWWWW") << o.border;
    // The cross: red in the middle row and the middle column, within a pixel of the centre lines.
    auto redNear = [&s](int x, int y, bool vertical) {
      for (int d = -1; d <= 1; ++d)
        if (Letter(vertical ? s.At(x + d, y) : s.At(x, y + d)) == 'R') return true;
      return false;
    };
    for (int x : {3, 12, 28, 36}) EXPECT_TRUE(redNear(x, 10, false)) << "row at x " << x << " border " << o.border;
    for (int y : {2, 6, 14, 17}) EXPECT_TRUE(redNear(20, y, true)) << "column at y " << y << " border " << o.border;
    EXPECT_EQ(image->m_sizeDrawn, CSize(40, 20));
  }
}

TEST_F(ImageVectorTest, RepaintsFollowTheWindowSize) {
  auto image = Shown(QuadrantsWmf(), {}, 40, 20);
  corvane::Surface scratch;
  image->Draw(scratch, 40, 20);
  image->MoveWindow(CRect(0, 0, 80, 40));
  const corvane::Surface& s = image->Draw(scratch, 80, 40);
  EXPECT_EQ(Sample(s, {{36, 16}, {44, 16}, {36, 24}, {44, 24}}), "RGBY");
  EXPECT_EQ(image->m_nPicWidth, 80);
  EXPECT_EQ(image->m_nPicHeight, 40);
}

TEST_F(ImageVectorTest, LoadingAnswersByKind) {
  const std::string wmf = QuadrantsWmf(), emf = QuadrantsEmf(), plot = CrossPlot();
  const std::string folder = testenv::MakeTempDir("imgvecbad");
  const std::string type3 = folder + "/type3.wmf";
  WmfWriter bad;
  bad.type = 3;
  const Bytes badBytes = bad.File(false);
  ASSERT_TRUE(testenv::WriteFileBytes(type3, std::string(badBytes.begin(), badBytes.end())));
  const std::string notEmf = folder + "/first.emf";
  EmfWriter second;
  second.firstType = 2;
  const Bytes notEmfBytes = second.File();
  ASSERT_TRUE(testenv::WriteFileBytes(notEmf, std::string(notEmfBytes.begin(), notEmfBytes.end())));
  const std::string emptyPlot = folder + "/empty.plt";
  ASSERT_TRUE(testenv::WriteFileBytes(emptyPlot, ""));

  struct Case {
    std::string path;
    BOOL loaded;
  };
  // A metafile that does not read is no picture (and the image shows none).
  const Case cases[] = {{wmf, 1},        {emf, 1},       {plot, 1},           {folder + "/missing.wmf", 0},
                        {type3, 0},      {notEmf, 0},    {emptyPlot, 0},      {folder + "/missing.plt", 0}};
  for (const Case& c : cases) {
    images::CImage image(nullptr);
    image.Create(WS_CHILD, CRect(0, 0, 40, 20), 1);
    EXPECT_EQ(image.LoadImage(c.path), c.loaded) << c.path;
    EXPECT_EQ(image.HasImage(), c.loaded) << c.path;
    EXPECT_EQ(image.GetImageRect(), CRect(0, 0, 320, 240)) << c.path;
    EXPECT_EQ(image.GetDib(), nullptr) << c.path;
    corvane::Surface scratch;
    // Without a picture the window is erased at every paint; with one only at the first.
    image.Draw(scratch, 40, 20);
    EXPECT_EQ(image.m_bNeedErase, c.loaded ? 0 : 1) << c.path;
  }

  // While one picture is held: a second metafile answers 1 and keeps the first, a second plot 0.
  images::CImage image(nullptr);
  image.Create(WS_CHILD, CRect(0, 0, 40, 20), 1);
  ASSERT_EQ(image.LoadImage(wmf), 1);
  EXPECT_EQ(image.LoadImage(folder + "/missing.emf"), 1);
  corvane::Surface scratch;
  EXPECT_EQ(Sample(image.Draw(scratch, 40, 20), {{8, 4}}), "R");
  image.CloseImage();
  EXPECT_FALSE(image.HasImage());
  ASSERT_EQ(image.LoadImage(plot), 1);
  EXPECT_EQ(image.LoadImage(plot), 0);
  image.CloseImage();
  EXPECT_EQ(image.LoadImage(plot), 1);
}

TEST_F(ImageVectorTest, WithoutPlayersVectorPicturesDoNotLoad) {
  GetVectorDecoderMakers() = {};
  images::CImage image(nullptr);
  EXPECT_EQ(image.LoadImage(QuadrantsWmf()), 0);
  EXPECT_EQ(image.LoadImage(CrossPlot()), 0);
  EXPECT_FALSE(image.HasImage());
}

}  // namespace images
