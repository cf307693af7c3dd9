// corvane-raster-seeds <folder>: writes <folder>/gif, jpeg, png, tiff and pcx, each holding a
// few small pictures of that format in the layouts its reader handles (JPEGs with and without an
// Exif orientation).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "images/Jpeg.h"
#include "images/testing/ExifFixtures.h"
#include "images/testing/RasterFixtures.h"

using namespace rastertest;

namespace {

// The result of mkdir is ignored because the folder usually exists from the file before; if it
// could not be made, fopen fails instead. Only the last level is created, so the parent must be
// there already.
bool Put(const std::string& folder, const std::string& name, const std::string& bytes) {
  ::mkdir(folder.c_str(), 0755);
  std::FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // The file is closed even after a short write, and the close counts towards success because
  // buffered bytes may reach the disk only then.
  return std::fclose(out) == 0 && ok;
}

// A repeatable pattern, so each run writes the same pictures. The step is 13 per byte with 5 more
// after every 17, wrapped to a byte: with seed 1, v[0] is 1, v[1] is 14 and v[17] is 221 + 5 + 1 =
// 227.
std::vector<uint8_t> Bytes(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 13 + i / 17 * 5 + static_cast<size_t>(seed)) & 0xFF);
  return v;
}

GifFrame Frame(int left, int top, int w, int h, int colours, int delay) {
  GifFrame f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.delay = delay;
  // The delay doubles as the seed, so frames with different delays get different pixels; the
  // remainder below then keeps each pixel under the colour count.
  f.pixels = Bytes(static_cast<size_t>(w * h), delay);
  for (uint8_t& p : f.pixels) p = static_cast<uint8_t>(p % colours);
  return f;
}

bool Gifs(const std::string& dir) {
  GifSpec still{16, 12, MakePalette(4), 0, -1, {Frame(0, 0, 16, 12, 4, 0)}};
  // The second frame covers only part of the picture, columns 4 to 13 and rows 3 to 11 of 24 by
  // 20.
  GifSpec anim{24, 20, MakePalette(32), 3, 2, {Frame(0, 0, 24, 20, 32, 5), Frame(4, 3, 10, 9, 32, 7)}};
  anim.frames[1].interlace = true;
  anim.frames[1].transparent = 2;
  anim.frames[1].disposal = 2;
  anim.frames[1].localPalette = MakePalette(16, 4);
  // One seed is even and the other odd, so with two colours every pixel changes between the
  // frames.
  GifSpec mono{33, 5, MakePalette(2), 1, 0, {Frame(0, 0, 33, 5, 2, 10), Frame(0, 0, 33, 5, 2, 4321)}};
  return Put(dir, "still.gif", WriteGif(still)) && Put(dir, "anim.gif", WriteGif(anim)) &&
         Put(dir, "mono.gif", WriteGif(mono));
}

bool Pngs(const std::string& dir) {
  PngSpec palette;
  palette.width = 9;
  palette.height = 7;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.bitDepth = 2;
  palette.palette = MakePalette(4);
  // Only the first two of the four palette entries get an alpha value; PNG treats the rest as
  // opaque.
  palette.transparency = {0, 128};
  PngSpec rgba;
  rgba.width = 8;
  rgba.height = 8;
  rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  rgba.bitDepth = 16;
  rgba.interlace = true;
  PngSpec grey;
  grey.width = 12;
  grey.height = 4;
  grey.colorType = PNG_COLOR_TYPE_GRAY;
  grey.bitDepth = 4;
  grey.background = true;
  grey.backgroundValue.gray = 3;
  for (PngSpec* s : {&palette, &rgba, &grey}) {
    const size_t channels = s->colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    // Rounds the bits of a row up to whole bytes: the palette picture needs 9 * 2 = 18 bits, so 3
    // bytes, the grey one 6 and the 16-bit RGBA one 64.
    const size_t rowBytes = (size_t{s->width} * channels * static_cast<size_t>(s->bitDepth) + 7) / 8;
    for (uint32_t y = 0; y < s->height; ++y) s->rows.push_back(Bytes(rowBytes, static_cast<int>(y)));
  }
  return Put(dir, "palette.png", WritePng(palette)) && Put(dir, "rgba16.png", WritePng(rgba)) &&
         Put(dir, "grey.png", WritePng(grey));
}

// The folder is made here as well as in Put, because WriteTiffTo gets a path inside it and runs as
// an argument, before the body of Put.
bool Tiffs(const std::string& dir) {
  ::mkdir(dir.c_str(), 0755);
  TiffSpec strips;
  strips.width = 10;
  strips.height = 9;
  // Nine rows at four to a strip leave a last strip of a single row.
  strips.rowsPerStrip = 4;
  strips.compression = COMPRESSION_LZW;
  strips.data = Bytes(10 * 9 * 3, 1);
  TiffSpec tiles = strips;
  tiles.width = 20;
  tiles.height = 18;
  // Tiles of 16 over 20 by 18 pixels make a grid of two by two, with the right and bottom ones
  // only partly filled.
  tiles.tileSide = 16;
  tiles.compression = COMPRESSION_NONE;
  tiles.data = Bytes(20 * 18 * 3, 2);
  TiffSpec palette;
  palette.width = 6;
  palette.height = 5;
  palette.samples = 1;
  palette.bitsPerSample = 4;
  palette.photometric = PHOTOMETRIC_PALETTE;
  palette.compression = COMPRESSION_PACKBITS;
  // Three colours of 16 entries each, as 4-bit samples need; the largest value, 47 * 1300 = 61100,
  // still fits 16 bits.
  for (int i = 0; i < 48; ++i) palette.colormap.push_back(static_cast<uint16_t>(i * 1300));
  palette.data = Bytes(3 * 5, 3);
  return Put(dir, "strips.tif", WriteTiffTo(strips, dir + "/strips.tif")) &&
         Put(dir, "tiles.tif", WriteTiffTo(tiles, dir + "/tiles.tif")) &&
         Put(dir, "palette.tif", WriteTiffTo(palette, dir + "/palette.tif"));
}

bool Jpegs(const std::string& dir) {
  // 16 by 16 fills whole 8 by 8 blocks, while 13 by 9 leaves partial ones at the right and bottom
  // edges.
  return Put(dir, "colour.jpg", WriteJpegWithLibrary(16, 16, 3, Bytes(16 * 16 * 3, 4), 72, 72, 1)) &&
         Put(dir, "grey.jpg", WriteJpegWithLibrary(13, 9, 1, Bytes(13 * 9, 5))) &&
         // Phone photographs: an Exif block of each byte order, one with its rows and columns swapped.
         Put(dir, "exif-ii.jpg", WithExif(WriteJpegWithLibrary(12, 8, 3, Bytes(12 * 8 * 3, 6)), ExifMarker(ExifBody(6, false)))) &&
         Put(dir, "exif-mm.jpg", WithExif(WriteJpegWithLibrary(12, 8, 1, Bytes(12 * 8, 7)), ExifMarker(ExifBody(3, true))));
}

bool Pcxs(const std::string& dir) {
  PcxSpec tail;
  tail.width = 11;
  tail.height = 6;
  tail.tail = true;
  tail.tailPalette = MakePalette(256);
  // PCX lines take an even number of bytes, so 11 pixels are stored as 12.
  tail.lines = Bytes(12 * 6, 6);
  PcxSpec ega;
  ega.version = 3;
  ega.bitsPerPixel = 1;
  ega.planes = 4;
  ega.width = 17;
  ega.height = 5;
  // 17 pixels of one bit need 3 bytes, made even as 4, for each of 4 planes and 5 rows.
  ega.lines = Bytes(4 * 4 * 5, 7);
  PcxSpec rgb;
  rgb.planes = 3;
  rgb.width = 5;
  rgb.height = 4;
  rgb.lines = Bytes(6 * 3 * 4, 8);
  return Put(dir, "tail.pcx", WritePcx(tail)) && Put(dir, "ega.pcx", WritePcx(ega)) && Put(dir, "rgb.pcx", WritePcx(rgb));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvane-raster-seeds <folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  ::mkdir(root.c_str(), 0755);
  // The first failure stops the chain, so the later folders are then not written.
  const bool ok = Gifs(root + "/gif") && Pngs(root + "/png") && Tiffs(root + "/tiff") && Jpegs(root + "/jpeg") &&
                  Pcxs(root + "/pcx");
  if (!ok) std::fprintf(stderr, "corvane-raster-seeds: cannot write into %s\n", root.c_str());
  return ok ? 0 : 1;
}
