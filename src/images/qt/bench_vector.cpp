// Painting a 10,000-record WMF and a 10,000-instruction plot into 640 × 480, beside QPainter
// drawing the same shapes directly: the floor is the rasterising that no player can avoid, and
// the ratio shows what playing the recorded commands adds (the mapping, pen and state changes).
// Nearly all of either side's time is spent in Qt's rasteriser (nine tenths of the plot's, the
// player's own code a few hundredths), so on a busy machine the wall time wanders with the
// scheduler: read the CPU column, which measured the plot at 1.0x to 1.05x where the wall time
// gave 0.96x to 1.65x.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "images/HpglPlot.h"
#include "images/Metafile.h"
#include "images/VectorTestWriters.h"
#include "images/qt/VectorPainter.h"

namespace {

void EnsureApp() {
  static int argc = 1;
  static char name[] = "bench_vector";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

// Lines and rectangles in a 1000 × 1000 window.
struct Shape {
  int kind, x0, y0, x1, y1;
};
Shape ShapeAt(int i) { return {i % 2, (i * 37) % 1000, (i * 91) % 1000, (i * 53) % 1000, (i * 17) % 1000}; }

std::vector<uint8_t> BigWmf() {
  vectortest::WmfWriter w;
  w.WindowExt(1000, 1000);
  for (int i = 0; i < 10000; ++i) {
    Shape s = ShapeAt(i);
    if (s.kind) w.Rectangle(s.x0, s.y0, s.x1, s.y1);
    else w.LineTo(s.x1, s.y1);
  }
  return w.File(true, 0, 0, 1000, 1000);
}

std::string BigPlot() {
  std::string t = "IN;SP1;PD;";
  for (int i = 0; i < 10000; ++i) {
    Shape s = ShapeAt(i);
    t += "PA" + std::to_string(s.x0 * 16) + "," + std::to_string(s.y0 * 11) + ";";
  }
  return t;
}

// Plays a read picture into 640 x 480 once per iteration.
void PlayInto640x480(benchmark::State& state, const corvane::VectorPicture& pic) {
  QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    corvane::PlayVectorPicture(p, pic, QRect(0, 0, 640, 480));
  }
}

void BM_PlayWmf(benchmark::State& state) {
  EnsureApp();
  PlayInto640x480(state, corvane::ReadWmf(BigWmf()));
}
BENCHMARK(BM_PlayWmf);

void BM_DirectShapes(benchmark::State& state) {
  EnsureApp();
  QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    p.setTransform(QTransform::fromScale(0.64, 0.48));
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    QPointF current;
    for (int i = 0; i < 10000; ++i) {
      Shape s = ShapeAt(i);
      if (s.kind) {
        p.drawRect(QRectF(QPointF(s.x0, s.y0), QPointF(s.x1, s.y1)));
      } else {
        p.drawLine(current, QPointF(s.x1, s.y1));
        current = QPointF(s.x1, s.y1);
      }
    }
  }
}
BENCHMARK(BM_DirectShapes);

void BM_PlayPlot(benchmark::State& state) {
  EnsureApp();
  PlayInto640x480(state, corvane::ReadHpgl(BigPlot()));
}
BENCHMARK(BM_PlayPlot);

void BM_DirectPlotLines(benchmark::State& state) {
  EnsureApp();
  QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 640, 480), Qt::white);
    p.setTransform(QTransform::fromScale(640.0 / 16640, 480.0 / 11042));
    p.setPen(QPen(Qt::black, 0));
    QPointF current(0, 11042);
    for (int i = 0; i < 10000; ++i) {
      Shape s = ShapeAt(i);
      QPointF to(s.x0 * 16, 11042 - s.y0 * 11);
      p.drawLine(current, to);
      current = to;
    }
  }
}
BENCHMARK(BM_DirectPlotLines);

// Reading is once per picture, not per paint; measured so a slow reader shows.
void BM_ReadWmf(benchmark::State& state) {
  std::vector<uint8_t> bytes = BigWmf();
  for (auto _ : state) benchmark::DoNotOptimize(corvane::ReadWmf(bytes));
}
BENCHMARK(BM_ReadWmf);

}  // namespace
