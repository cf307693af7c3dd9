#include "images/qt/VectorPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <string>
#include <vector>

#include "images/HpglPlot.h"
#include "images/Metafile.h"
#include "images/VectorTestWriters.h"
#include "images/qt/MetaFilePicture.h"
#include "images/qt/Plt.h"
#include "testsupport/TestEnv.h"

#ifdef CORVANE_HAVE_QT_SVG
#include <QSvgRenderer>
#endif

using namespace corvane;
using vectortest::Bytes;
using vectortest::EmfWriter;
using vectortest::Put16;
using vectortest::Put32;
using vectortest::WmfWriter;

namespace {

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }
// Ink within a pixel of (x, y), for outlines whose rounding may move them by one.
bool DarkNear(const QImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Dark(image, x + dx, y + dy)) return true;
  return false;
}

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
  static const std::string dir = testenv::MakeTempDir("vector");
  std::string path = dir + "/" + name;
  testenv::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// A placeable WMF over the box (0, 0, 1000, 500): a frame and an ellipse outline in the lower
// right, then a black rectangle in the upper left.
Bytes ShapesWmf() {
  WmfWriter w;
  w.WindowOrg(0, 0).WindowExt(1000, 500);
  w.Pen(0, 0, 0).Select(0);
  w.Rec(0x02FC, {1, 0, 0, 0}).Select(1);  // null brush
  w.Rectangle(0, 0, 1000, 500);
  w.Ellipse(600, 250, 900, 450);
  w.Brush(0).Select(2);
  w.Rectangle(100, 50, 400, 200);
  return w.File(true, 0, 0, 1000, 500);
}

// The same drawing as an EMF in pixels of a 1000 × 1000 pixel, 100 × 100 mm reference device.
Bytes ShapesEmf() {
  EmfWriter w;
  w.frame[2] = 4000, w.frame[3] = 2000;
  w.bounds[2] = 400, w.bounds[3] = 200;
  w.Pen(1, 0, 0).Select(1).Select(0x80000005);
  w.Rectangle(0, 0, 400, 200);
  w.Select(0x80000004);
  w.Rectangle(40, 20, 160, 80);
  w.Ellipse(240, 100, 360, 180);
  return w.File();
}

const char* kShapesPlot =
    "IN;SP1;PU0,0;PD16000,0,16000,10000,0,10000,0,0;"
    "PU2000,6000;PD6000,6000,6000,9000,2000,9000,2000,6000;"
    "PU13000,3000;PD;AA11000,3000,360;PU;";

// Which cells of an n × n grid over the ink's bounding box hold ink; the bounding box makes two
// renderings of different scale and margins comparable.
std::vector<bool> InkGrid(const QImage& image, int n) {
  int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Dark(image, x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  std::vector<bool> grid(static_cast<size_t>(n * n), false);
  if (x1 < x0) return grid;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Dark(image, x, y)) {
        int gx = std::min(n - 1, (x - x0) * n / (x1 - x0 + 1)), gy = std::min(n - 1, (y - y0) * n / (y1 - y0 + 1));
        grid[static_cast<size_t>(gy * n + gx)] = true;
      }
  return grid;
}

// The share of inked cells of either grid that the other grid inks too, within one cell.
double Agreement(const std::vector<bool>& a, const std::vector<bool>& b, int n) {
  auto near = [n](const std::vector<bool>& g, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < n && yy < n && g[static_cast<size_t>(yy * n + xx)]) return true;
      }
    return false;
  };
  int inked = 0, matched = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      size_t i = static_cast<size_t>(y * n + x);
      if (a[i]) ++inked, matched += near(b, x, y);
      if (b[i]) ++inked, matched += near(a, x, y);
    }
  return inked ? static_cast<double>(matched) / inked : 0;
}

// Runs a converter; false when it is not installed or fails.
bool Convert(const QString& program, const QStringList& args) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return false;
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

TEST(VectorPainter, PlaceableBoxFillsTheTarget) {
  CMetaFilePicture pic;
  ASSERT_EQ(pic.Load(WriteTemp("shapes.wmf", ShapesWmf())), 1);
  QImage image = White(220, 120);
  QPainter p(&image);
  EXPECT_EQ(pic.Draw(&p, CRect(0, 0, 200, 100)), 1);
  p.end();
  // The box (0, 0, 1000, 500) onto (0, 0, 200, 100): the rectangle (100, 50, 400, 200) lands on
  // (20, 10, 80, 40), the ellipse's outline (600, 250, 900, 450) on (120, 50, 180, 90).
  EXPECT_TRUE(Dark(image, 50, 25));
  EXPECT_TRUE(Dark(image, 22, 12));
  EXPECT_FALSE(Dark(image, 17, 25));
  EXPECT_FALSE(Dark(image, 83, 25));
  EXPECT_TRUE(DarkNear(image, 150, 50));
  EXPECT_TRUE(DarkNear(image, 120, 70));
  EXPECT_TRUE(DarkNear(image, 178, 70));  // the right edge ends one pixel before 180
  EXPECT_FALSE(Dark(image, 150, 70));
  EXPECT_FALSE(Dark(image, 150, 30));
  EXPECT_TRUE(Dark(image, 100, 0));    // the frame's top edge
  EXPECT_FALSE(Dark(image, 210, 110));  // nothing outside the target
}

TEST(VectorPainter, EmptyPictureDrawsNothing) {
  CMetaFilePicture pic;
  EXPECT_EQ(pic.Load(WriteTemp("bad.wmf", Bytes{1, 2, 3})), 0);
  CPlt plot;
  EXPECT_EQ(plot.Load(WriteTemp("empty.plt", Bytes{})), 0);
  QImage image = White(50, 50);
  QPainter p(&image);
  p.setPen(Qt::red);
  EXPECT_EQ(pic.Draw(&p, CRect(0, 0, 50, 50)), 0);
  EXPECT_EQ(plot.Draw(&p, CRect(0, 0, 50, 50)), 0);
  EXPECT_EQ(p.pen().color(), QColor(Qt::red));
  p.end();
  EXPECT_EQ(image, White(50, 50));
}

TEST(VectorPainter, PlotStretchesOverTheTargetWithYUp) {
  CPlt plot;
  ASSERT_EQ(plot.Load(WriteTemp("edges.plt", Bytes{})), 0);
  std::string text = "IN;SP2;PU0,0;PD16640,0,16640,11042;PU0,5521;PD8320,5521;";
  ASSERT_EQ(plot.Load(WriteTemp("edges.plt", Bytes(text.begin(), text.end()))), 1);
  QImage image(240, 140, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  EXPECT_EQ(plot.Draw(&p, CRect(10, 10, 200, 100)), 1);
  p.end();
  // White paper over exactly the target.
  EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(9, 50), QColor(Qt::black));
  // Red lines: the bottom edge (y 0 is the target's bottom), the right edge, and the left half
  // of the middle row.
  EXPECT_EQ(image.pixelColor(100, 110), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(210, 50), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(150, 60), QColor(Qt::white));
}

TEST(VectorPainter, RenderingIsKeptPerTargetSize) {
  VectorPicture pic = ReadHpgl(kShapesPlot);
  VectorRenderCache cache;
  QImage image = White(300, 200);
  QPainter p(&image);
  ASSERT_TRUE(cache.Draw(p, pic, QRect(0, 0, 200, 100)));
  qint64 first = cache.Image().cacheKey();
  ASSERT_TRUE(cache.Draw(p, pic, QRect(0, 0, 200, 100)));
  EXPECT_EQ(cache.Image().cacheKey(), first);
  ASSERT_TRUE(cache.Draw(p, pic, QRect(0, 0, 250, 150)));
  EXPECT_NE(cache.Image().cacheKey(), first);
  EXPECT_EQ(cache.Image().size(), QSize(251, 151));  // with the far edge
}

TEST(VectorPainter, EmfFrameGoesThroughTheReferenceDevice) {
  VectorPicture pic = ReadEmf(ShapesEmf());
  ASSERT_FALSE(pic.empty());
  QImage image = White(250, 250);
  QPainter p(&image);
  // The 1000-pixel reference device onto a 500-pixel extent halves everything: the rectangle
  // (40, 20, 160, 80) lands on (20, 10, 80, 40).
  ASSERT_TRUE(PlayVectorPicture(p, pic, QRect(0, 0, 500, 500)));
  p.end();
  EXPECT_TRUE(Dark(image, 50, 25));
  EXPECT_FALSE(Dark(image, 17, 25));
  EXPECT_TRUE(Dark(image, 150, 70));
  EXPECT_FALSE(Dark(image, 210, 110));
}

TEST(VectorPainter, RichTextEntryDrawsBitsOfBothKinds) {
  Bytes wmf = ShapesWmf(), emf = ShapesEmf();
  QImage a = White(200, 100), b = White(250, 250);
  QPainter pa(&a), pb(&b);
  EXPECT_EQ(DrawMetafileBits(pa, wmf, false, CRect(0, 0, 200, 100)), 1);
  EXPECT_EQ(DrawMetafileBits(pb, emf, true, CRect(0, 0, 500, 500)), 1);
  EXPECT_EQ(DrawMetafileBits(pa, emf, false, CRect(0, 0, 200, 100)), 0);
  pa.end(), pb.end();
  EXPECT_TRUE(Dark(a, 50, 25));
  EXPECT_TRUE(Dark(b, 50, 25));
}

// The same fixtures drawn by the converters the system packages: the shapes must cover the same
// places: nine in ten inked cells of a 16 × 16 grid over the ink have ink within one cell in the
// other rendering (outlines on the picture's edges fall on either side of it).
TEST(VectorPainter, RenderingsAgreeWithPackagedConverters) {
  const int n = 16;
  int compared = 0;
  {
    std::string wmf = WriteTemp("cmp.wmf", ShapesWmf()), png = wmf + ".png";
    if (Convert("wmf2gd", {"--maxwidth=400", "--maxheight=200", "--maxpect", "-o", QString::fromStdString(png),
                           QString::fromStdString(wmf)})) {
      QImage theirs(QString::fromStdString(png));
      ASSERT_FALSE(theirs.isNull());
      VectorPicture pic = ReadWmf(ShapesWmf());
      QImage ours = White(400, 200);
      QPainter p(&ours);
      PlayVectorPicture(p, pic, QRect(0, 0, 400, 200));
      p.end();
      EXPECT_GE(Agreement(InkGrid(ours, n), InkGrid(theirs, n), n), 0.9) << "WMF";
      ++compared;
    }
  }
#ifdef CORVANE_HAVE_QT_SVG
  {
    std::string emf = WriteTemp("cmp.emf", ShapesEmf()), svg = emf + ".svg";
    if (Convert("emf2svg-conv", {"-i", QString::fromStdString(emf), "-o", QString::fromStdString(svg)})) {
      QSvgRenderer renderer(QString::fromStdString(svg));
      ASSERT_TRUE(renderer.isValid());
      QImage theirs = White(400, 200);
      QPainter ps(&theirs);
      renderer.render(&ps);
      ps.end();
      VectorPicture pic = ReadEmf(ShapesEmf());
      QImage ours = White(400, 200);
      QPainter p(&ours);
      PlayVectorPicture(p, pic, QRect(0, 0, 1000, 1000));
      p.end();
      EXPECT_GE(Agreement(InkGrid(ours, n), InkGrid(theirs, n), n), 0.9) << "EMF";
      ++compared;
    }
  }
#endif
  {
    std::string plt(kShapesPlot);
    std::string in = WriteTemp("cmp.plt", Bytes(plt.begin(), plt.end())), png = in + ".png";
    if (Convert("hp2xx", {"-q", "-m", "png", "-f", QString::fromStdString(png), QString::fromStdString(in)})) {
      QImage theirs(QString::fromStdString(png));
      ASSERT_FALSE(theirs.isNull());
      VectorPicture pic = ReadHpgl(kShapesPlot);
      QImage ours = White(416, 276);
      QPainter p(&ours);
      PlayVectorPicture(p, pic, QRect(0, 0, 416, 276));
      p.end();
      EXPECT_GE(Agreement(InkGrid(ours, n), InkGrid(theirs, n), n), 0.9) << "plot";
      ++compared;
    }
  }
  // The converters come with the build's packages (scripts/setup.sh); none missing here.
  EXPECT_EQ(compared, 3);
}
