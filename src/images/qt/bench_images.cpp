// Pictures against Qt's own path. Decoding: a large 24-bit and a large RLE8 BMP read into pixels
// by the system's reader and by QImage's BMP reader from the same bytes. Painting: 25 images and
// a background painted by the image objects onto a window-sized canvas, beside drawing the same
// pictures, cached as QImages, directly.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "foundation/BmpFile.h"
#include "foundation/testing/DibPictures.h"
#include "images/Gradient.h"
#include "images/Image.h"
#include "images/qt/ImageWindows.h"

namespace {

// Each decode benchmark builds its file bytes before the timed loop and passes them to a shared
// loop, so both readers get the same input and building it is not timed. Both paint benchmarks
// start from the same page: one calls the image objects' Draw in every iteration, the other calls
// it once beforehand and then only copies finished pixels. The pixels are computed from their
// coordinates, so every run measures the same pictures.
constexpr int kSide = 1024;

std::vector<uint8_t> Large24() {
  dibtest::DibSpec s;
  s.width = kSide;
  s.height = kSide;
  std::vector<uint32_t> row(kSide);
  for (int y = 0; y < kSide; ++y) {
    // The largest product, 1023 * 1023 = 1046529, is below 2^20, so the mixed value fits 24 bits
    // without a mask.
    for (int x = 0; x < kSide; ++x) row[static_cast<size_t>(x)] = static_cast<uint32_t>((x * 7) ^ (y * 13) ^ (x * y));
    s.data += dibtest::Row24(row);
  }
  return corvane::MakeBmpFileImage(dibtest::Dib(s));
}

std::vector<uint8_t> LargeRle8() {
  dibtest::DibSpec s;
  s.width = kSide;
  s.height = kSide;
  s.bitCount = 8;
  s.compression = corvane::kDibRle8;
  // A grey ramp: index 0x80 becomes 0x808080, and index 255 ends at 0xFFFFFF.
  for (uint32_t i = 0; i < 256; ++i) s.table.push_back(i * 0x010101u);
  std::vector<std::vector<uint8_t>> rows(kSide, std::vector<uint8_t>(kSide));
  // The index changes every nine columns, so a row is 113 runs of nine equal pixels and a last one
  // of seven. The sum reaches 113 + 204 = 317, which the mask wraps to 61.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<uint8_t>((x / 9 + y / 5) & 0xFF);
  s.data = dibtest::Rle8(rows);
  return corvane::MakeBmpFileImage(dibtest::Dib(s));
}

// Bitmap and pixels are constructed inside the loop, so their allocations count in each iteration,
// as the QImage's do on the other side.
void Ours(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    corvane::CPackedBitmap bitmap;
    corvane::ParseBmpFileImage(file, &bitmap);
    corvane::DibPixels pixels;
    corvane::DecodeDibPixels(bitmap.Bytes(), 0x808080, &pixels);
    benchmark::DoNotOptimize(pixels.argb.data());
  }
}

void Qt(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    QImage image = QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP");
    // The RLE8 file loads as an indexed image; converting it makes the palette lookup part of the
    // measured time.
    image = image.convertToFormat(QImage::Format_RGB32);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_Decode24_Ours(benchmark::State& state) { Ours(state, Large24()); }
void BM_Decode24_QImage(benchmark::State& state) { Qt(state, Large24()); }
void BM_DecodeRle8_Ours(benchmark::State& state) { Ours(state, LargeRle8()); }
void BM_DecodeRle8_QImage(benchmark::State& state) { Qt(state, LargeRle8()); }

// 25 images of 120 x 90 pictures (scaled into 120 x 90 windows) and a gradient behind them.
struct Page {
  std::vector<std::unique_ptr<images::CImage>> images;
  // Entry i is the surface passed to Draw of image i, so this must be as long as the image list.
  std::vector<corvane::Surface> screens;
  images::CGradientWnd gradient{nullptr};
  corvane::Surface background;
};

std::unique_ptr<Page> MakePage() {
  auto page = std::make_unique<Page>();
  dibtest::DibSpec s;
  s.width = 120;
  s.height = 90;
  for (int y = 0; y < 90; ++y) {
    std::vector<uint32_t> row;
    // x * 2 stays at or below 238, so it never carries into the next byte, which holds y * 2: x =
    // 10, y = 3 gives 20 + 1536 = 0x000614.
    for (int x = 0; x < 120; ++x) row.push_back(static_cast<uint32_t>(x * 2 + y * 512));
    s.data += dibtest::Row24(row);
  }
  const std::vector<uint8_t> file = corvane::MakeBmpFileImage(dibtest::Dib(s));
  corvane::CPackedBitmap bitmap;
  corvane::ParseBmpFileImage(file, &bitmap);
  for (int i = 0; i < 25; ++i) {
    auto image = std::make_unique<images::CImage>(nullptr);
    image->Create(0, CRect(0, 0, 120, 90), i + 1);
    image->m_bScale = 1;
    image->ShowBitmap(bitmap);
    page->images.push_back(std::move(image));
  }
  page->screens.resize(25);
  page->gradient.CreateGradientPalette(1);
  return page;
}

// As the windows paint: the gradient's bands are drawn again only when its settings change, each
// image shows the surface its object keeps.
void BM_PaintPage_Ours(benchmark::State& state) {
  auto page = MakePage();
  QImage canvas(640, 480, QImage::Format_RGB32);
  // The generation the background was last drawn at; once it matches, later iterations skip the
  // bands.
  uint64_t drawn = 0;
  for (auto _ : state) {
    QPainter painter(&canvas);
    if (drawn != page->gradient.Generation()) {
      page->gradient.Draw(page->background, 640, 480);
      drawn = page->gradient.Generation();
    }
    images::PaintSurface(painter, 0, 0, page->background);
    // Five columns at steps of 125 by 95: image 7 lands at (250, 95), and image 24 at (500, 380)
    // ends at (620, 470), inside the canvas.
    for (size_t i = 0; i < page->images.size(); ++i)
      images::PaintSurface(painter, static_cast<int>(i % 5) * 125, static_cast<int>(i / 5) * 95,
                           page->images[i]->Draw(page->screens[i], 120, 90));
  }
}

void BM_PaintPage_CachedQImages(benchmark::State& state) {
  auto page = MakePage();
  page->gradient.Draw(page->background, 640, 480);
  // This QImage only wraps the surface's pixels, so the page must outlive it and the gradient must
  // be drawn first.
  const QImage background(reinterpret_cast<const uchar*>(page->background.argb.data()), 640, 480, QImage::Format_RGB32);
  std::vector<QImage> cached;
  for (size_t i = 0; i < page->images.size(); ++i) {
    const corvane::Surface& shown = page->images[i]->Draw(page->screens[i], 120, 90);
    // The copy gives each cached image its own pixels, independent of the surface.
    cached.push_back(QImage(reinterpret_cast<const uchar*>(shown.argb.data()), 120, 90, QImage::Format_RGB32).copy());
  }
  QImage canvas(640, 480, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&canvas);
    painter.drawImage(0, 0, background);
    for (size_t i = 0; i < cached.size(); ++i)
      painter.drawImage(static_cast<int>(i % 5) * 125, static_cast<int>(i / 5) * 95, cached[i]);
  }
}

}  // namespace

BENCHMARK(BM_Decode24_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode24_QImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRle8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRle8_QImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_CachedQImages)->Unit(benchmark::kMicrosecond);
