/*
 * Tests loading from files, memory and resources, then the painted frame. Small BMP images are
 * built by hand or copied from the resources, written to temporary files where a path is needed,
 * and compared by size, palette and pixel. The tests that load the global skin unload it again, so
 * no state passes to the next one.
 */
#include "foundation/qt/SkinBitmap.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <fstream>

#include "foundation/BitmapHeaders.h"
#include "foundation/ByteReader.h"
#include "resources/Bitmaps.h"
#include "testsupport/TestEnv.h"

namespace {

std::string WriteBytes(const std::string& name, const std::string& bytes) {
  const std::string path = testenv::MakeTempDir("bmp") + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A 2 x 1 picture of 24 bits per pixel: one red and one blue pixel.
std::string TwentyFourBitFile() {
  CBitmapFileHeader file;
  // File header, information header and one row: 14 + 40 + 8 = 62 bytes. Two pixels take 6 bytes,
  // and BMP rows are padded to a multiple of four, hence 8.
  file.Get().bfSize = 14 + 40 + 8;
  file.Get().bfOffBits = 14 + 40;
  CBitmapInfoHeader info;
  info.Get().biWidth = 2;
  info.Get().biHeight = 1;
  info.Get().biPlanes = 1;
  info.Get().biBitCount = 24;
  corvane::ByteWriter w;
  file.Write(w);
  info.Write(w);
  // Pixels are stored blue, green, red, so the first three bytes are red and the next three blue;
  // two bytes of padding follow. The length is passed explicitly because the zero bytes would
  // otherwise end the string.
  w.bytes(std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8));
  return w.str();
}

std::string SkinFile(const char* name) {
  std::span<const uint8_t> image = res::FindBitmapResource(name);
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

}  // namespace

TEST(SkinBitmap, FilesThatAreNoBitmapsGiveNothing) {
  const std::string good = TwentyFourBitFile();
  struct Case { const char* name; std::string bytes; };
  // 13 bytes is one short of the file header. The last case has 61 bytes while its size field
  // still says 62, so it is refused although its start is valid.
  const Case cases[] = {{"13 bytes", good.substr(0, 13)},
                        {"other start", "BX" + good.substr(2)},
                        {"empty", ""},
                        {"size field past the end", good.substr(0, good.size() - 1)}};
  for (const Case& c : cases) {
    CSkinBitmap bitmap;
    EXPECT_EQ(bitmap.LoadFile(WriteBytes("f.bmp", c.bytes).c_str()), 0) << c.name;
    EXPECT_FALSE(bitmap.HasBitmap()) << c.name;
  }
  CSkinBitmap bitmap;
  EXPECT_EQ(bitmap.LoadFile(nullptr), 0);
  EXPECT_EQ(bitmap.LoadFile((testenv::MakeTempDir("bmp") + "/missing.bmp").c_str()), 0);
}

// An image that ends inside its file header, with a size field that fits it, asks for its palette
// from the bytes behind that header: it gives nothing and reads no byte past its end.
TEST(SkinBitmap, PackedImageShorterThanItsFileHeaderGivesNothing) {
  // Six bytes hold just "BM" and the size field; 10 and 13 end further inside the header. As the
  // size field equals the real length, it cannot be the reason for the refusal: the incomplete
  // header must be.
  for (size_t n : {6u, 10u, 13u}) {
    corvane::ByteWriter w;
    w.bytes("BM");
    w.u32le(static_cast<uint32_t>(n));
    std::vector<uint8_t> image(w.str().begin(), w.str().end());
    image.resize(n, 0);
    CSkinBitmap bitmap;
    EXPECT_EQ(bitmap.CreateFromPackedDib(image, 1), 0) << n;
    EXPECT_FALSE(bitmap.HasBitmap()) << n;
    EXPECT_FALSE(bitmap.Palette().IsValid()) << n;
  }
}

TEST(SkinBitmap, TwentyFourBitFileLoadsWithoutPalette) {
  CSkinBitmap bitmap;
  ASSERT_EQ(bitmap.LoadFile(WriteBytes("true.bmp", TwentyFourBitFile()).c_str()), 1);
  EXPECT_TRUE(bitmap.HasBitmap());
  // LoadFile always asks for a palette; its absence at 24 bits per pixel must not make the load
  // fail.
  EXPECT_FALSE(bitmap.Palette().IsValid());
  EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(0, 0, 255));
}

TEST(SkinBitmap, FourBitFileLoadsWithItsSixteenColours) {
  CSkinBitmap bitmap;
  ASSERT_EQ(bitmap.LoadFile(WriteBytes("mid.bmp", SkinFile("BKG_MID")).c_str()), 1);
  EXPECT_EQ(bitmap.Width(), 161);
  EXPECT_EQ(bitmap.Height(), 158);
  ASSERT_EQ(bitmap.Palette().Entries().size(), 16u);
  EXPECT_EQ(bitmap.Palette().Colors().size(), 16);
  // Samples 10 rows by 13 columns, 130 pixels. Each must be a colour of the table, which also
  // shows that picture and palette agree on the opaque top byte.
  for (int y = 0; y < bitmap.Height(); y += 17)
    for (int x = 0; x < bitmap.Width(); x += 13)
      EXPECT_TRUE(bitmap.Palette().Colors().contains(bitmap.Image().pixel(x, y))) << x << "," << y;
}

TEST(SkinBitmap, ResourcesLoadByNameAndTheSkinLoadsWhole) {
  CSkinBitmap missing;
  EXPECT_EQ(missing.LoadResource("BKG_NONE", 1), 0);
  EXPECT_FALSE(missing.HasBitmap());
  EXPECT_FALSE(missing.Palette().IsValid());
  CSkinBitmap plain;
  ASSERT_EQ(plain.LoadResource("BKG_TOP", 0), 1);
  EXPECT_FALSE(plain.Palette().IsValid());

  ASSERT_EQ(LoadSkinBitmaps(), 1);
  const SkinPieces pieces = SkinPieces::Global();
  EXPECT_TRUE(pieces.Complete());
  EXPECT_EQ(g_BkgUL.Width(), 41);
  EXPECT_EQ(g_BkgRT.Height(), 108);
  // Both middles come from the same resource; only the one loaded with withPalette 1 carries a
  // palette.
  EXPECT_TRUE(g_BkgMidPalette.Palette().IsValid());
  EXPECT_FALSE(g_BkgMid.Palette().IsValid());
  UnloadSkinBitmaps();
  EXPECT_FALSE(SkinPieces::Global().Complete());
}

TEST(SkinBitmap, NarrowWindowKeepsTheCornersOnTop) {
  ASSERT_EQ(LoadSkinBitmaps(), 1);
  QImage canvas(60, 50, QImage::Format_RGB32);
  // A colour set before painting, so that a place the frame leaves uncovered does not pass for a
  // skin pixel by being blank.
  canvas.fill(Qt::magenta);
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter painter(&canvas);
    PaintSkinFrame(painter, 60, 50, SkinPieces::Global());
  }
  // Upper right (at 19, 0) covers the upper left; the lower ones (at y 9) cover both.
  EXPECT_EQ(canvas.pixel(25, 5), g_BkgUR.Image().pixel(6, 5));
  // Canvas positions become piece positions by subtracting the corner's origin: 45 - 9 = 36 here,
  // and for the lower right 30 - 19 = 11 and 30 - 9 = 21. The point (2, 2) lies left of 19 and
  // above 9, so there the upper left is still visible.
  EXPECT_EQ(canvas.pixel(5, 45), g_BkgLL.Image().pixel(5, 36));
  EXPECT_EQ(canvas.pixel(30, 30), g_BkgLR.Image().pixel(11, 21));
  EXPECT_EQ(canvas.pixel(2, 2), g_BkgUL.Image().pixel(2, 2));
  UnloadSkinBitmaps();
}
