#pragma once
// Skin bitmaps: a bitmap together with a palette made from its colour table, the ten global
// pieces every skinned window shares, and the painter of the nine-piece frame.
#include <QImage>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/SkinDib.h"
#include "foundation/SkinFrame.h"

class QPainter;
class QRect;

// The colours of a bitmap's colour table. The display shows true colour, so a palette is only
// ever read, never realised.
class CSkinPalette {
 public:
  bool IsValid() const { return !m_entries.empty(); }
  const std::vector<skin::Rgb>& Entries() const { return m_entries; }
  // The same colours as pixels.
  const QList<QRgb>& Colors() const { return m_colors; }
  void Set(std::vector<skin::Rgb> entries);
  void DeleteObject();

 private:
  std::vector<skin::Rgb> m_entries;
  QList<QRgb> m_colors;
};

class CSkinBitmap {
 public:
  // From the program's bitmap resources. With withPalette 1 the palette is built first; a
  // resource that does not exist gives 0 and no bitmap.
  int LoadResource(const char* name, int withPalette);
  // A whole .BMP file, with its palette. 0 for a null path, a file that cannot be read, one
  // shorter than 14 bytes or not starting with "BM", or an image that makes no bitmap.
  int LoadFile(const char* path);
  // From a .BMP file image in memory; 1 when the bitmap was made.
  int CreateFromPackedDib(std::span<const uint8_t> fileImage, int withPalette);
  // The palette from bitmap information (its 40-byte header, then the colour table); 0 for more
  // than 8 bits per pixel. An existing palette is dropped first.
  int CreatePaletteFromDib(std::span<const uint8_t> info);

  // Whether a bitmap was made (what the system calls having a GDI handle).
  bool HasBitmap() const { return !m_image.isNull(); }
  const QImage& Image() const { return m_image; }
  int Width() const { return m_image.width(); }
  int Height() const { return m_image.height(); }
  CSkinPalette& Palette() { return m_palette; }
  const CSkinPalette& Palette() const { return m_palette; }
  // Drops the palette, then the bitmap.
  void DeleteObject();

 private:
  QImage m_image;
  CSkinPalette m_palette;
};

// The ten pieces, loaded once at start-up before any dialog exists.
extern CSkinBitmap g_BkgTop;
extern CSkinBitmap g_BkgUR;
extern CSkinBitmap g_BkgRT;
extern CSkinBitmap g_BkgLR;
extern CSkinBitmap g_BkgBot;
extern CSkinBitmap g_BkgLL;
extern CSkinBitmap g_BkgLft;
extern CSkinBitmap g_BkgUL;
extern CSkinBitmap g_BkgMid;         // middle of property pages and tab controls
extern CSkinBitmap g_BkgMidPalette;  // middle of dialogs and sheets; its palette is the skin's

// Loads the ten pieces in order; stops at the first that fails and returns 0; 1 when all loaded.
// Tab controls made afterwards take their background from the two middles and the palette.
int LoadSkinBitmaps();
// Empties the ten pieces (tests; the program keeps them for its whole run).
void UnloadSkinBitmaps();

// The pieces of one skinned window, in the painter's order; null until attached.
struct SkinPieces {
  const CSkinBitmap* top = nullptr;
  const CSkinBitmap* upperRight = nullptr;
  const CSkinBitmap* right = nullptr;
  const CSkinBitmap* lowerRight = nullptr;
  const CSkinBitmap* bottom = nullptr;
  const CSkinBitmap* lowerLeft = nullptr;
  const CSkinBitmap* left = nullptr;
  const CSkinBitmap* upperLeft = nullptr;
  const CSkinBitmap* middle = nullptr;
  const CSkinPalette* palette = nullptr;

  // The global pieces with the middle that carries the palette.
  static SkinPieces Global();
  // All ten references set and each of the nine bitmaps made.
  bool Complete() const;
};

// Paints the skin over a client area of width x height: middle, edges, then corners.
void PaintSkinFrame(QPainter& painter, int width, int height, const SkinPieces& pieces);
// Tiles one bitmap over the area, column by column (property pages and tab controls).
void TileSkinBitmap(QPainter& painter, const QRect& area, const CSkinBitmap& bitmap);
