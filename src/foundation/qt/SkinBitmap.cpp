/*
 * Turns BMP data from files or resources into QImages with optional palettes, and paints a window
 * frame from nine of them. LoadFile and LoadResource both end in CreateFromPackedDib, which checks
 * the file header and decodes the pixels. LoadSkinBitmaps fills the shared globals and then gives
 * the tab controls pointers into them, so it has to succeed before anything is painted with the
 * skin. The painters take their positions from the skin functions and only draw the images there.
 */
#include "foundation/qt/SkinBitmap.h"

#include <QPainter>
#include <QRect>
#include <array>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"
#include "foundation/qt/AppTabCtrl.h"
#include "resources/Bitmaps.h"

CSkinBitmap g_BkgTop;
CSkinBitmap g_BkgUR;
CSkinBitmap g_BkgRT;
CSkinBitmap g_BkgLR;
CSkinBitmap g_BkgBot;
CSkinBitmap g_BkgLL;
CSkinBitmap g_BkgLft;
CSkinBitmap g_BkgUL;
CSkinBitmap g_BkgMid;
CSkinBitmap g_BkgMidPalette;

namespace {

QImage ToImage(const skin::DibSection& dib) {
  // QImage is null when the size is not usable or memory runs out; CreateFromPackedDib turns that
  // into 0.
  QImage image(dib.width, dib.Rows(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Format_RGB32 expects the top byte to be 0xFF. It also makes the pixels compare equal to the
    // palette's qRgb values.
    for (int x = 0; x < image.width(); ++x) line[x] = 0xFF000000u | dib.PixelRgb(x, y);
  }
  return image;
}

// A .BMP file as bytes; false when it cannot be read whole.
bool ReadBmpFile(const char* path, std::vector<uint8_t>& out) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  uint8_t buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
    // Checked after each block, so the buffer passes the limit by at most one block of 16384 bytes
    // before reading stops, even for a source that never ends.
    if (out.size() > skin::kMaxDibBytes + (1u << 20)) {  // larger than any bitmap we would make
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

// Replaces both lists together, so that index i names the same colour in each.
void CSkinPalette::Set(std::vector<skin::Rgb> entries) {
  m_entries = std::move(entries);
  m_colors.clear();
  for (const skin::Rgb& c : m_entries) m_colors.append(qRgb(c.red, c.green, c.blue));
}

void CSkinPalette::DeleteObject() {
  m_entries.clear();
  m_colors.clear();
}

int CSkinBitmap::CreatePaletteFromDib(std::span<const uint8_t> info) {
  m_palette.DeleteObject();
  // Collected locally: when the information gives no palette, m_palette stays empty.
  std::vector<skin::Rgb> entries;
  if (!skin::CreatePaletteFromDib(info, &entries)) return 0;
  m_palette.Set(std::move(entries));
  return 1;
}

int CSkinBitmap::CreateFromPackedDib(std::span<const uint8_t> fileImage, int withPalette) {
  // The whole file header must be there before the information behind it is looked at.
  corvane::ByteReader reader(fileImage.data(), fileImage.size());
  BITMAPFILEHEADER header;
  // A size field larger than the data means a truncated file, while extra bytes behind the image
  // are accepted. This check must come before the subspan below, whose offset may not exceed the
  // length.
  if (!ReadHeader(reader, header) || header.bfSize > fileImage.size()) return 0;
  // The result is ignored on purpose of the format: a 24-bit image has no palette and still loads.
  if (withPalette == 1) CreatePaletteFromDib(fileImage.subspan(kBitmapFileHeaderSize));
  skin::DibSection dib;
  if (!skin::CreateDibFromFileImage(fileImage, &dib)) return 0;
  QImage image = ToImage(dib);
  if (image.isNull()) return 0;
  // Assigned only after everything succeeded, so a failed decode leaves the previous picture in
  // place.
  m_image = std::move(image);
  return 1;
}

int CSkinBitmap::LoadResource(const char* name, int withPalette) {
  if (name == nullptr) return 0;
  std::span<const uint8_t> image = res::FindBitmapResource(name);
  if (image.empty()) return 0;
  // Built here, so the call below passes 0 and does not build it a second time.
  if (withPalette == 1) CreatePaletteFromDib(image.subspan(kBitmapFileHeaderSize));
  return CreateFromPackedDib(image, 0);
}

int CSkinBitmap::LoadFile(const char* path) {
  if (path == nullptr) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadBmpFile(path, bytes)) return 0;
  if (bytes.size() < kBitmapFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return 0;
  return CreateFromPackedDib(bytes, 1);
}

void CSkinBitmap::DeleteObject() {
  m_palette.DeleteObject();
  m_image = QImage();
}

int LoadSkinBitmaps() {
  struct Load { CSkinBitmap* bitmap; const char* name; int withPalette; };
  // BKG_MID is loaded twice: without a palette for pages and tab controls, and with one for
  // dialogs and sheets.
  const std::array<Load, 10> order = {{{&g_BkgTop, "BKG_TOP", 0},
                                       {&g_BkgUR, "BKG_UR", 0},
                                       {&g_BkgRT, "BKG_RT", 0},
                                       {&g_BkgLR, "BKG_LR", 0},
                                       {&g_BkgBot, "BKG_BOT", 0},
                                       {&g_BkgLL, "BKG_LL", 0},
                                       {&g_BkgLft, "BKG_LFT", 0},
                                       {&g_BkgUL, "BKG_UL", 0},
                                       {&g_BkgMid, "BKG_MID", 0},
                                       {&g_BkgMidPalette, "BKG_MID", 1}}};
  for (const Load& l : order)
    if (!l.bitmap->LoadResource(l.name, l.withPalette)) return 0;
  // Reached only when all ten loaded; after a failure the pieces already loaded stay, but the tab
  // controls get no new skin. They receive addresses of the globals' members, not fresh objects.
  SetTabControlSkin({&g_BkgMid.Image(), &g_BkgMidPalette.Image(), &g_BkgMidPalette.Palette().Colors()});
  return 1;
}

void UnloadSkinBitmaps() {
  for (CSkinBitmap* b : {&g_BkgTop, &g_BkgUR, &g_BkgRT, &g_BkgLR, &g_BkgBot, &g_BkgLL, &g_BkgLft, &g_BkgUL, &g_BkgMid,
                         &g_BkgMidPalette})
    b->DeleteObject();
  // Withdraws the pointers given out by LoadSkinBitmaps.
  SetTabControlSkin({});
}

SkinPieces SkinPieces::Global() {
  return {&g_BkgTop, &g_BkgUR, &g_BkgRT, &g_BkgLR, &g_BkgBot, &g_BkgLL, &g_BkgLft, &g_BkgUL, &g_BkgMidPalette,
          &g_BkgMidPalette.Palette()};
}

bool SkinPieces::Complete() const {
  const std::array<const CSkinBitmap*, 9> all = {top, upperRight, right, lowerRight, bottom,
                                                 lowerLeft, left, upperLeft, middle};
  // Only the reference is checked; a palette without entries still counts.
  if (palette == nullptr) return false;
  for (const CSkinBitmap* b : all)
    if (b == nullptr || !b->HasBitmap()) return false;
  return true;
}

void PaintSkinFrame(QPainter& painter, int width, int height, const SkinPieces& pieces) {
  // The order must match the numbering of the skin pieces, because the positions here index both
  // the sizes and, through b.piece, the images drawn.
  const std::array<const CSkinBitmap*, skin::kPieceCount> byPiece = {
      pieces.top, pieces.upperRight, pieces.right, pieces.lowerRight, pieces.bottom,
      pieces.lowerLeft, pieces.left, pieces.upperLeft, pieces.middle};
  skin::PieceSizes sizes;
  for (size_t i = 0; i < byPiece.size(); ++i)
    if (byPiece[i]) sizes[i] = {byPiece[i]->Width(), byPiece[i]->Height()};
  for (const skin::Blit& b : skin::FrameBlits(width, height, sizes))
    painter.drawImage(b.x, b.y, byPiece[static_cast<size_t>(b.piece)]->Image());
}

void TileSkinBitmap(QPainter& painter, const QRect& area, const CSkinBitmap& bitmap) {
  // The far edges are computed from left and width because QRect::right() is one less: an area at
  // x 10, 100 wide, ends at 110, not 109.
  for (const skin::Blit& b : skin::TileBlits(skin::kMiddle, {bitmap.Width(), bitmap.Height()}, area.left(), area.top(),
                                             area.left() + area.width(), area.top() + area.height()))
    painter.drawImage(b.x, b.y, bitmap.Image());
}
