#pragma once
// Test-only writers of picture files (GIF through giflib, PNG through libpng, TIFF through
// libtiff, PCX by hand), giflib's own decode as the oracle of the GIF tests, and a reader of
// packed bitmap pixels. The decoders' tests make every fixture with these.
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/PackedBitmap.h"
#include "storage/PmtTestCourse.h"
#include "testsupport/TestEnv.h"

namespace rastertest {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A palette of n colours that differ from one another.
inline std::vector<Rgb> MakePalette(int n, int seed = 1) {
  std::vector<Rgb> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    p[static_cast<size_t>(i)] = {static_cast<uint8_t>((i * 37 + seed * 11) & 0xFF),
                                 static_cast<uint8_t>((i * 91 + seed * 53) & 0xFF),
                                 static_cast<uint8_t>((i * 151 + seed * 7) & 0xFF)};
  return p;
}

// Pixel x, y (y from the top) of a packed bitmap as a colour, through the table for indexed ones.
inline Rgb PixelOf(const corvane::CPackedBitmap& dib, int x, int y) {
  const uint8_t* row = dib.Row(y);
  const uint16_t bits = corvane::GetDibBitCount(dib.Bytes());
  if (!row) return {};
  uint32_t index = 0;
  switch (bits) {
    case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    case 4: index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; break;
    case 8: index = row[x]; break;
    case 24: return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    case 32: return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
    default: return {};
  }
  const uint8_t* table = dib.Data() + corvane::GetDibColorTableOffset(dib.Bytes());
  if (index >= corvane::GetDibTableEntries(dib.Bytes())) return {};
  return {table[index * 4 + 2], table[index * 4 + 1], table[index * 4]};
}

// The palette index of pixel x, y of an indexed bitmap.
inline uint32_t IndexOf(const corvane::CPackedBitmap& dib, int x, int y) {
  const uint8_t* row = dib.Row(y);
  switch (corvane::GetDibBitCount(dib.Bytes())) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return row[x];
  }
}

// ---- GIF ----

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlace = false;
  std::vector<Rgb> localPalette;  // empty: the global one
  std::vector<uint8_t> pixels;    // width x height indices, rows from the top
  int delay = 0;
  int transparent = -1;
  int disposal = 0;
  bool control = true;  // write a graphic control extension
};

struct GifSpec {
  int width = 0, height = 0;
  std::vector<Rgb> palette;
  int background = 0;
  int loops = -1;  // NETSCAPE2.0 loop count; -1: none
  std::vector<GifFrame> frames;
};

inline int AppendOutput(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

inline ColorMapObject* MakeMap(const std::vector<Rgb>& palette) {
  std::vector<GifColorType> colours(palette.size());
  for (size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  return GifMakeMapObject(static_cast<int>(palette.size()), colours.data());
}

// Rows of an interlaced image in the order they are stored.
inline std::vector<int> InterlaceOrder(int height) {
  std::vector<int> order;
  const int start[4] = {0, 4, 2, 1};
  const int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  return order;
}

inline std::string WriteGif(const GifSpec& spec) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendOutput, &error);
  if (!gif) return {};
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MakeMap(spec.palette);
  EGifPutScreenDesc(gif, spec.width, spec.height, 8, spec.background, global);
  GifFreeMapObject(global);
  if (spec.loops >= 0) {
    const uint8_t loop[3] = {1, static_cast<uint8_t>(spec.loops & 0xFF), static_cast<uint8_t>(spec.loops >> 8)};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
  }
  for (const GifFrame& f : spec.frames) {
    if (f.control) {
      GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = f.localPalette.empty() ? nullptr : MakeMap(f.localPalette);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
    if (local) GifFreeMapObject(local);
    std::vector<uint8_t> line(static_cast<size_t>(f.width));
    std::vector<int> rows;
    if (f.interlace) rows = InterlaceOrder(f.height);
    else for (int y = 0; y < f.height; ++y) rows.push_back(y);
    for (int y : rows) {
      std::memcpy(line.data(), f.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(f.width), line.size());
      EGifPutLine(gif, line.data(), f.width);
    }
    // giflib keeps its own copy of a local table and does not always free it at the close.
    if (gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
  }
  EGifCloseFile(gif, &error);
  return out;
}

struct MemoryInput {
  const std::string* bytes;
  size_t pos = 0;
};

inline int ReadInput(GifFileType* gif, GifByteType* data, int n) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const size_t take = std::min(static_cast<size_t>(n), in->bytes->size() - in->pos);
  std::memcpy(data, in->bytes->data() + in->pos, take);
  in->pos += take;
  return static_cast<int>(take);
}

// giflib's rasters composed into canvases as GIF89a describes it, one per frame that has a delay
// (or the last): a canvas of the logical screen's size starting as the background (clear in a
// picture whose first image has a transparent index), each image
// drawn at its place through its own table (local, else global), transparent pixels keeping what
// lies beneath, and after an image was shown its disposal: 2 clears its rectangle to the
// background (to transparent in a picture with transparent pixels), 3 puts back what lay beneath
// it. Indices are kept too, for files without local
// tables.
struct ComposedFrame {
  std::vector<uint8_t> indices;  // width x height, rows from the top
  std::vector<uint32_t> rgb;     // 0x00RRGGBB, rows from the top
  int delay = 0;
};

inline std::vector<ComposedFrame> ComposeWithGiflib(const std::string& bytes, int* width = nullptr,
                                                    int* height = nullptr) {
  MemoryInput in{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadInput, &error);
  std::vector<ComposedFrame> frames;
  if (!gif) return frames;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return frames;
  }
  const int w = gif->SWidth, h = gif->SHeight;
  if (width) *width = w;
  if (height) *height = h;
  const auto colourOf = [](const ColorMapObject* map, int index) -> uint32_t {
    if (!map || index >= map->ColorCount) return 0;
    const GifColorType c = map->Colors[index];
    return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
  };
  const uint8_t bg = static_cast<uint8_t>(gif->SBackGroundColor);
  const uint32_t bgRgb = colourOf(gif->SColorMap, bg);
  // A picture with transparent pixels starts on a clear screen and its disposals clear to
  // transparent, as browsers show it: such pixels hold the first image's transparent index, whose
  // table entry the canvas shows as the transparent grey.
  GraphicsControlBlock first{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  if (gif->ImageCount > 0) DGifSavedExtensionToGCB(gif, 0, &first);
  const bool clearStart = first.TransparentColor != NO_TRANSPARENT_COLOR;
  const uint8_t clearIndex = clearStart ? static_cast<uint8_t>(first.TransparentColor) : bg;
  constexpr uint32_t kClearRgb = 0xA0A0A4;
  bool transparentSeen = clearStart;
  std::vector<uint8_t> canvas(static_cast<size_t>(w * h), clearIndex);
  std::vector<uint32_t> rgb(static_cast<size_t>(w * h), clearStart ? kClearRgb : bgRgb);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& im = gif->SavedImages[i];
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    transparentSeen = transparentSeen || gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    const GifImageDesc& d = im.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    const std::vector<uint8_t> beneath = canvas;
    const std::vector<uint32_t> beneathRgb = rgb;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const uint8_t p = im.RasterBits[y * d.Width + x];
        const int cx = d.Left + x, cy = d.Top + y;
        if (cx >= w || cy >= h || p == gcb.TransparentColor) continue;
        canvas[static_cast<size_t>(cy * w + cx)] = p;
        rgb[static_cast<size_t>(cy * w + cx)] = colourOf(map, p);
      }
    if (gcb.DelayTime != 0 || i == gif->ImageCount - 1) frames.push_back({canvas, rgb, gcb.DelayTime});
    for (int y = d.Top; y < d.Top + d.Height && y < h; ++y)
      for (int x = d.Left; x < d.Left + d.Width && x < w; ++x) {
        const size_t at = static_cast<size_t>(y * w + x);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
          canvas[at] = transparentSeen ? clearIndex : bg;
          rgb[at] = transparentSeen ? kClearRgb : bgRgb;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
          canvas[at] = beneath[at];
          rgb[at] = beneathRgb[at];
        }
      }
  }
  DGifCloseFile(gif, &error);
  return frames;
}

// ---- PNG ----

struct PngSpec {
  uint32_t width = 0, height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlace = false;
  std::vector<Rgb> palette;
  std::vector<uint8_t> transparency;  // tRNS alpha of palette entries
  bool transparentColor = false;      // tRNS of a grey or RGB picture
  png_color_16 transparentValue{};
  bool background = false;
  png_color_16 backgroundValue{};
  std::vector<std::vector<uint8_t>> rows;  // as the file stores them (16 bits big-endian)
};

inline void AppendPng(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
inline void FlushPng(png_structp) {}

inline std::string WritePng(const PngSpec& spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (const Rgb& c : spec.palette) pal.push_back({c.r, c.g, c.b});
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  if (!spec.transparency.empty())
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
  if (spec.transparentColor) png_set_tRNS(png, info, nullptr, 0, &spec.transparentValue);
  if (spec.background) png_set_bKGD(png, info, &spec.backgroundValue);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const auto& r : spec.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- TIFF ----

struct TiffSpec {
  uint32_t width = 0, height = 0;
  uint16_t samples = 3;
  uint16_t bitsPerSample = 8;
  uint16_t photometric = PHOTOMETRIC_RGB;
  uint16_t compression = COMPRESSION_NONE;
  uint32_t rowsPerStrip = 0;  // 0: one strip
  uint32_t tileSide = 0;      // not 0: tiles of this side
  uint16_t extraSample = 0;   // EXTRASAMPLE_ASSOCALPHA / UNASSALPHA with 4 samples
  std::vector<uint16_t> colormap;  // red, green, blue arrays (3 x 2^bits) for palette pictures
  std::vector<uint8_t> data;       // packed rows, contig samples, rows from the top
};

// Writes the TIFF at path and returns its bytes.
inline std::string WriteTiffTo(const TiffSpec& spec, const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, spec.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, spec.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, spec.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, spec.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (spec.extraSample) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &spec.extraSample);
  if (!spec.colormap.empty()) {
    const size_t n = spec.colormap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, spec.colormap.data(), spec.colormap.data() + n, spec.colormap.data() + 2 * n);
  }
  const size_t rowBytes = (size_t{spec.width} * spec.samples * spec.bitsPerSample + 7) / 8;
  if (spec.tileSide) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, spec.tileSide);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, spec.tileSide);
    const size_t pixelBytes = size_t{spec.samples} * spec.bitsPerSample / 8;
    std::vector<uint8_t> tile(TIFFTileSize(tif));
    for (uint32_t ty = 0; ty < spec.height; ty += spec.tileSide)
      for (uint32_t tx = 0; tx < spec.width; tx += spec.tileSide) {
        std::fill(tile.begin(), tile.end(), 0);
        for (uint32_t y = 0; y < spec.tileSide && ty + y < spec.height; ++y)
          for (uint32_t x = 0; x < spec.tileSide && tx + x < spec.width; ++x)
            std::memcpy(tile.data() + (size_t{y} * spec.tileSide + x) * pixelBytes,
                        spec.data.data() + (ty + y) * rowBytes + (tx + x) * pixelBytes, pixelBytes);
        TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
      }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip ? spec.rowsPerStrip : spec.height);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < spec.height; ++y) {
      std::memcpy(row.data(), spec.data.data() + y * rowBytes, rowBytes);
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
  }
  TIFFClose(tif);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {};
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
  std::fclose(in);
  return bytes;
}

inline std::string WriteTiff(const TiffSpec& spec) { return WriteTiffTo(spec, testenv::MakeTempDir("tiff") + "/fixture.tif"); }

// ---- PCX ----

struct PcxSpec {
  uint8_t manufacturer = 10;
  uint8_t version = 5;
  uint8_t bitsPerPixel = 8;
  uint8_t planes = 1;
  uint16_t width = 0, height = 0;
  uint16_t bytesPerLine = 0;  // 0: the smallest even count
  std::vector<Rgb> headerPalette;  // up to 16
  bool tail = false;               // 256-colour tail
  uint8_t tailMarker = 12;
  std::vector<Rgb> tailPalette;
  std::vector<uint8_t> lines;  // bytesPerLine x planes bytes a line, lines from the top
  bool runsAcrossLines = false;  // code the whole picture as one stream
};

inline uint16_t PcxBytesPerLine(const PcxSpec& s) {
  if (s.bytesPerLine) return s.bytesPerLine;
  const unsigned bytes = (unsigned{s.width} * s.bitsPerPixel + 7) / 8;
  return static_cast<uint16_t>(bytes + (bytes & 1));
}

inline void PcxEncode(const uint8_t* data, size_t n, std::string& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 63 && data[i + run] == data[i]) ++run;
    if (run > 1 || (data[i] & 0xC0) == 0xC0) {
      out += static_cast<char>(0xC0 | run);
      out += static_cast<char>(data[i]);
    } else {
      out += static_cast<char>(data[i]);
    }
    i += run;
  }
}

inline std::string WritePcx(const PcxSpec& s) {
  std::string out(128, '\0');
  const uint16_t bpl = PcxBytesPerLine(s);
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
  };
  out[0] = static_cast<char>(s.manufacturer);
  out[1] = static_cast<char>(s.version);
  out[2] = 1;
  out[3] = static_cast<char>(s.bitsPerPixel);
  put16(4, 0);
  put16(6, 0);
  put16(8, static_cast<uint16_t>(s.width - 1));
  put16(10, static_cast<uint16_t>(s.height - 1));
  for (size_t i = 0; i < s.headerPalette.size() && i < 16; ++i) {
    out[16 + i * 3] = static_cast<char>(s.headerPalette[i].r);
    out[17 + i * 3] = static_cast<char>(s.headerPalette[i].g);
    out[18 + i * 3] = static_cast<char>(s.headerPalette[i].b);
  }
  out[65] = static_cast<char>(s.planes);
  put16(66, bpl);
  const size_t lineBytes = size_t{bpl} * s.planes;
  if (s.runsAcrossLines) {
    PcxEncode(s.lines.data(), s.lines.size(), out);
  } else {
    for (size_t y = 0; y * lineBytes < s.lines.size(); ++y) PcxEncode(s.lines.data() + y * lineBytes, lineBytes, out);
  }
  if (s.tail) {
    out += static_cast<char>(s.tailMarker);
    for (size_t i = 0; i < 256; ++i) {
      const Rgb c = i < s.tailPalette.size() ? s.tailPalette[i] : Rgb{};
      out += static_cast<char>(c.r);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.b);
    }
  }
  return out;
}

// ---- Where a fixture is read from ----

// Puts the bytes on disk and, under the same name, into a course; returns the disk path.
struct PictureFiles {
  std::string dir;
  std::string coursePath;

  PictureFiles() : dir(testenv::MakeTempDir("pictures")), coursePath(dir + "/pictures.vcc") {}

  std::string OnDisk(const std::string& name, const std::string& bytes) const {
    const std::string path = dir + "/" + name;
    testenv::WriteFileBytes(path, bytes);
    return path;
  }
  bool MakeCourse(const pmttest::Subfiles& subfiles) const { return pmttest::MakeCourse(coursePath, subfiles); }
  bool OpenCourse(CPmtFile& pmt) const { return pmt.OpenFile(coursePath, 0) && pmt.LoadTables(); }
};

}  // namespace rastertest

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace rastertest {

// A JPEG made by the library itself: grey (1 component), colour (3) or inks (4: CMYK samples,
// stored as CMYK, or as YCCK when asked; the library marks both as Adobe's, inks inverted), with
// the JFIF densities given.
inline std::string WriteJpegWithLibrary(uint32_t w, uint32_t h, int components, const std::vector<uint8_t>& data,
                                        uint16_t xDensity = 1, uint16_t yDensity = 1, uint8_t unit = 0,
                                        bool ycck = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
  cinfo.X_density = xDensity;
  cinfo.Y_density = yDensity;
  cinfo.density_unit = unit;
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (uint32_t y = 0; y < h; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(data.data() + size_t{y} * w * static_cast<size_t>(components));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(mem), size);
  free(mem);
  return out;
}

// The library's own decode of the bytes: quantised with the reader's settings (indices, rows
// from the top, and the colour map as blue, green, red, 0 entries), or full colour (red, green,
// blue rows from the top) for checking what a writer stored.
struct LibraryJpeg {
  uint32_t width = 0, height = 0;
  int colours = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> table;
};

// scaleDenominator (1, 2, 4 or 8): the library's own reduction while decoding.
inline LibraryJpeg DecodeJpegWithLibrary(const std::string& bytes, bool quantise, unsigned scaleDenominator = 1) {
  LibraryJpeg q;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  if (quantise) {
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 256;
    cinfo.two_pass_quantize = TRUE;
    cinfo.dither_mode = JDITHER_FS;
  } else {
    cinfo.out_color_space = JCS_RGB;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = scaleDenominator;
  jpeg_start_decompress(&cinfo);
  q.width = cinfo.output_width;
  q.height = cinfo.output_height;
  const size_t stride = size_t{q.width} * static_cast<size_t>(cinfo.output_components);
  q.pixels.resize(stride * q.height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = q.pixels.data() + size_t{cinfo.output_scanline} * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  q.table.assign(1024, 0);
  if (quantise) {
    q.colours = cinfo.actual_number_of_colors;
    const bool colour = cinfo.out_color_components >= 3;
    for (int i = 0; i < q.colours; ++i) {
      q.table[static_cast<size_t>(i) * 4 + 0] = cinfo.colormap[colour ? 2 : 0][i];
      q.table[static_cast<size_t>(i) * 4 + 1] = cinfo.colormap[colour ? 1 : 0][i];
      q.table[static_cast<size_t>(i) * 4 + 2] = cinfo.colormap[0][i];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return q;
}

}  // namespace rastertest
